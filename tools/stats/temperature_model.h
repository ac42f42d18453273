// The program's mean temperatures in expected values. Each day's means are
// blended from two months; a dry day's maximum is raised and a wet day's
// lowered by half the diurnal range, by the month's wet-day fraction of the
// written probabilities against the share of wet draws the rainfall makes;
// and a generated minimum above the maximum is put below it, as often as
// the program's own residuals make one (residual_law.h).
#ifndef VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_
#define VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_

#include "monthly_stats.h"
#include "rain_model.h"

namespace vork::stats {

// Monthly means of the daily maxima and minima a long simulation gives for
// the rows TMX, TMN, SDMX, SDMN with the rainfall `rain` (its wet draws and
// wet-day fractions). Uses the library's shared state, as rain_model.h.
void ExpectedTemperatures(const F12& tmx, const F12& tmn, const F12& sdx,
                          const F12& sdn, const RainClimate& rain, F12* tmax,
                          F12* tmin);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_
