// The program's radiation and humidity in expected values. A day's mean
// radiation is blended from two months and, with the month's wet-day
// fraction WFT, raised on dry days and cut by a quarter on wet ones; a
// generated day at or below 0 becomes 5 % of the day's clear-sky maximum.
// Humidity takes the month's own value, conditioned the same way (wet days
// pulled towards 1), drawn from a triangle whose mean is moved to its mode
// and capped: a draw of 1 or more is written 0.99.
#ifndef VORK_TOOLS_STATS_SURFACE_MODEL_H_
#define VORK_TOOLS_STATS_SURFACE_MODEL_H_

#include <optional>

#include "monthly_stats.h"
#include "rain_model.h"

namespace vork::stats {

// Monthly mean radiation of the rows OBSL (MJ/m2) with the rainfall `rain`.
// With the station's latitude the floor on a day's radiation is modelled;
// without it the floor is left out (it moves a month by well under 1 %
// where the clear-sky maximum exceeds the month's mean by a few MJ/m2).
// Uses the library's shared state, as rain_model.h.
void ExpectedRadiation(const F12& obsl, const RainClimate& rain, std::optional<float> latitude,
                       F12* out);

// Monthly mean relative humidity of the rows RH (fractions) with the
// rainfall `rain`.
void ExpectedHumidity(const F12& rh, const RainClimate& rain, F12* out);

// The mean humidity of a month whose written RH is `rh`, with wet-day
// fraction `wft` and share of wet draws `q`.
double MonthHumidity(float rh, float wft, double q);

// The mean share of wet draws of each month's days.
void MonthWetDraws(const RainClimate& rain, double share[13]);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_SURFACE_MODEL_H_
