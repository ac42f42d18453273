// Synthetic but plausible station climates for the benchmark's working
// directory: every station differs, and together they take the program's
// main alternative paths (skewed normal and exponential rainfall, extremes
// in place of deviations, missing radiation and humidity, dew points,
// langleys, rebuilt wet-dry probabilities, missing wind rows).
#ifndef VORK_BENCH_CLIMATE_H_
#define VORK_BENCH_CLIMATE_H_

#include <cstdint>

#include "common/parm.h"

namespace vork::bench {

// Rows of a station's files in file order, without their header records.
constexpr int32_t kWpm1Rows = 14;  // OBMX ... UAV0
constexpr int32_t kWindRows = 17;  // mean speeds, then sectors 1..16

struct StationClimate {
  // Site file.
  float latitude, longitude, apm, elevation, ywi, bta, expk, wind_exp;
  int32_t begin_year, begin_month, begin_day, seed_cycles, leap_switch;
  // Whole degrees for the list entries: a list coordinate is read with no
  // implied decimals, and the site sits a fraction of a degree away, so a
  // nearest search finds the station's own entry.
  float list_latitude, list_longitude;
  // Run list: 0 asks for the nearest entry.
  bool nearest_wpm1, nearest_wind;
  F12 wpm1[kWpm1Rows];
  F12 wind[kWindRows];
};

// Fills *c for station `index` (0-based). The same index always gives the
// same climate. REQUIRES: 0 <= index < 8000.
void MakeClimate(int32_t index, StationClimate* c);

// Simulated days from the begin date to 31 December of the last year.
int64_t SimulatedDays(const StationClimate& c, int32_t years);

}  // namespace vork::bench

#endif  // VORK_BENCH_CLIMATE_H_
