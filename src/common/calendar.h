// Calendar helpers over the 366-day table NC and LEAP_SHORTFALL.
#ifndef VORK_COMMON_CALENDAR_H_
#define VORK_COMMON_CALENDAR_H_

#include <cstdint>

#include "common/parm.h"

namespace vork {

// shortfall = 1; for a leap year (Gregorian rule) shortfall = leap_switch.
// Callers pass a switch already reduced to 0 or 1 (LeapSwitchValue).
void ALPYR(int32_t year, int32_t& shortfall, int32_t leap_switch);
// The site file's LEAP_SWITCH as 0 (leap years considered: 0 or negative)
// or 1 (ignored: positive).
int32_t LeapSwitchValue(int32_t leap_switch);
// day_of_year = table(month) + day, less the shortfall after February.
// REQUIRES: 1 <= month <= 12.
void ADAJ(const Array1<int32_t, 13>& table, int32_t& day_of_year, int32_t month,
          int32_t day, int32_t shortfall);
// Moves `month` forward to the month that contains day_of_year (reads NC,
// LEAP_SHORTFALL); a day beyond the year gives 1.
void AXMON(int32_t day_of_year, int32_t& month);
// CUR_DAY_OF_MONTH from CUR_DAY_OF_YEAR and CUR_MONTH.
void AICL();
// rest = number without its last decimal digit; number = that digit.
void AISPL(int32_t& number, int32_t& rest);

}  // namespace vork

#endif  // VORK_COMMON_CALENDAR_H_
