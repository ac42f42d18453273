// The daily simulation of one station.
#ifndef VORK_SIMULATION_SIMULATE_H_
#define VORK_SIMULATION_SIMULATE_H_

#include <cstdint>

namespace vork {

// The calendar and start values before BSIM, for a begin date of `month` and
// `day` in CUR_YEAR (LEAP_SHORTFALL already that year's): BEGIN_DAY_OF_YEAR,
// CUR_DAY_OF_YEAR, CUR_MONTH, STAT_MONTH, DAY_TAVG, SURFACE_TEMP.
// REQUIRES: a valid date (the site reader checks it).
void SetUpBeginDate(int32_t month, int32_t day);
// Simulation state and accumulators to their start values; streams back to IX0.
void AINLZ();
// Every day from the begin date to 31 December of the last year: .DLY
// records, yearly tables, observed input, the missing-data record.
void BSIM();

}  // namespace vork

#endif  // VORK_SIMULATION_SIMULATE_H_
