// The first half of a simulated day: its parameters interpolated from the
// monthly arrays, then its weather, observed or generated. BSIM calls these
// in this order for every day.
#ifndef VORK_SIMULATION_DAY_WEATHER_H_
#define VORK_SIMULATION_DAY_WEATHER_H_

#include <cstdint>

namespace vork {

// Sets DAY_RAIN_MEAN ... DAY_RAD_MEAN for day of year IDA of a year of ND
// days, weighting the months on either side of the day 15 days ahead, so a
// monthly value holds for the middle of its month. MOP is the month of that
// day, carried from day to day within a year (start the year with 1). Reads
// RST, PRW (row WET_DRY_STATE), OBMX, OBMN, RH, SDTMX, SDTMN, OBSL, NC,
// LEAP_SHORTFALL.
void SetDayParameters(int32_t IDA, int32_t ND, int32_t& MOP);

// SetDayParameters with the same results, looked up: they depend only on the
// day, the year's length and the wet-dry state while the monthly arrays stay
// as they are, as they do through a simulation. ForgetDayParameters empties
// the table; call it whenever those arrays may have changed.
void LookUpDayParameters(int32_t IDA, int32_t ND, int32_t& MOP);
void ForgetDayParameters();

// The day's rain, temperatures, radiation, humidity and wind speed, all from
// the generators. Draw order: WRWD(0), WGN, WTAIR, WSOLRA, WRLHUM, WNSPD;
// the wind direction (WNDIR) follows in the day's accumulation, for
// generated and observed days alike.
void GeneratedWeather();

// The day's weather from the next record of KR(2), replacing unusable or
// unobserved values by generated ones and counting the days whose observed
// temperature or rainfall had to be replaced. When the record cannot be read,
// writes the switch-over line to KW(1), sets OBSERVED_CODE = 0 and generates
// the whole day (and, through OBSERVED_CODE, every later day).
void ObservedWeather();

}  // namespace vork

#endif  // VORK_SIMULATION_DAY_WEATHER_H_
