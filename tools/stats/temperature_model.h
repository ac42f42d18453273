// The program's temperatures in expected values. Each day's means and
// deviations are blended from two months; a dry day's maximum is raised and
// a wet day's lowered by half the diurnal range, by the month's wet-day
// fraction of the written probabilities against the share of wet draws the
// rainfall makes; and a generated minimum above the maximum is put below
// it, as often as the program's own residuals make one (residual_law.h).
#ifndef VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_
#define VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_

#include "monthly_stats.h"
#include "rain_model.h"

namespace vork::stats {

// The temperature rows as the program reads them: TMX, TMN, SDMX, SDMN.
struct TemperatureRows {
  F12 tmx, tmn, sdx, sdn;
};

// Per month: means of the daily maxima and minima, and their standard
// deviations around the month's mean over all its days (the wet/dry shift,
// the blending within the month and the swap included).
struct TemperatureClimate {
  F12 tmax, tmin, sd_tmax, sd_tmin;
};

// What a long simulation gives for the rows with the rainfall `rain` (its
// wet draws and wet-day fractions). Uses the library's shared state, as
// rain_model.h.
void ExpectedTemperatures(const TemperatureRows& rows, const RainClimate& rain,
                          TemperatureClimate* out);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_TEMPERATURE_MODEL_H_
