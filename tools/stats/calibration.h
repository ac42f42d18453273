// Statistics rows that make the program reproduce the observed months.
// The program drops every generated amount under 1 mm as a dry day, blends
// each day's parameters with the neighbouring month's and shifts the
// temperatures of wet and dry days, so the observed statistics themselves
// would give it too few wet days, too little rain and temperatures off by
// up to a degree. The targets and the rainfall rows' residuals and bounds
// are in calibration_objective.h, the solver that fits those rows in
// bounded_least_squares.h.
#ifndef VORK_TOOLS_STATS_CALIBRATION_H_
#define VORK_TOOLS_STATS_CALIBRATION_H_

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "monthly_stats.h"
#include "rain_model.h"

namespace vork::stats {

// What the simulated climate should be, month by month, on the program's
// calendar (February 28.25 days).
struct Targets {
  F12 wet, rain, p_wet_wet;  // wet days, mm, P(W|W)
  F12 kept_mean, cv, skew;   // of the wet-day amounts, after pooling
  F12 tmax, tmin;            // monthly means, deg C
  F12 sd_tmax, sd_tmin;      // of the daily values around the month's mean
  F12 rad, humidity;         // monthly means; 0 where the record has none
  bool pooled_shape[13] = {};    // the month's own amounts were too few
};

// The expected simulated climate of a statistics file's rows.
struct Expected {
  RainClimate rain;
  F12 tmax, tmin, sd_tmax, sd_tmin;
  F12 rad, humidity;  // 0 where the rows leave them to the program
};

// The calibration and what it leaves for the fit report.
struct Fit {
  Targets target;
  Expected model;
  // Misses are taken relative to the larger of the observed value and a
  // fifth of the mean month (at least 0.3 days and 1 mm), so that a nearly
  // dry month is not judged by tenths of a millimetre.
  F12 wet_scale, rain_scale;
  float years = 0;  // length of the record
  // Months whose Tmax (Tmin) spread is out of reach: the deviation written
  // is the least the program reads and the spread is still wider.
  bool sd_tmax_floor[13] = {}, sd_tmin_floor[13] = {};
  bool tmin_at_tmax[13] = {};  // TMN held at TMX, the mean minimum missed
};

// The least temperature deviation written: the program reads 0.01 as
// written, and a deviation of 0 would be no variable at all.
constexpr float kLeastDeviation = 0.01f;
// A month's spread misses when off by more than both of these.
constexpr double kSpreadShare = 0.10, kSpreadDegrees = 0.3;
inline bool SpreadMisses(double simulated, double observed) {
  const double d = std::fabs(simulated - observed);
  return d > kSpreadShare * observed && d > kSpreadDegrees;
}

// The month's miss, relative to its scale.
inline double Miss(double simulated, double observed, double scale) {
  return scale > 0 ? (simulated - observed) / scale : 0.0;
}

// Rewrites the precipitation rows (PRCP, SDRF, SKRF, PW/D, PW/W), the
// temperature rows (TMX, TMN, SDMX, SDMN), radiation and humidity of *st so
// that a long simulation keeps, month by month, the observed wet days,
// precipitation, persistence, the shape of the wet-day amounts, the mean
// temperatures and their daily spread, mean radiation and humidity; fills
// *fit. Notes on what was assumed or is out of reach go to *notes.
// `latitude` (degrees north), when known, lets the radiation model put in
// the program's floor on a day's radiation.
// REQUIRES: FormatStatsFile accepts *st.
void Calibrate(MonthlyStats* st, Fit* fit, std::vector<std::string>* notes,
               std::optional<float> latitude = std::nullopt);

// False with *err naming the first month and its values when a row of *st
// leaves what the program reads as meant: TMN above TMX, a deviation under
// 0 (or SDMX more than 10 above SDMN, read as extremes), a probability
// outside 0..1, a humidity fraction above 1.
bool CheckDomain(const MonthlyStats& st, std::string* err);

// The targets and the expected climate of the rows of *st as they stand
// (for --raw), without changing them.
void Assess(const MonthlyStats& st, Fit* fit, std::optional<float> latitude = std::nullopt);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CALIBRATION_H_
