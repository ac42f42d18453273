// The calendar: the 366-day table, month lengths and the leap-year rule,
// for the program, the tools and the bench; and the routines over the
// station's copy of the table, NC, and LEAP_SHORTFALL.
#ifndef VORK_COMMON_CALENDAR_H_
#define VORK_COMMON_CALENDAR_H_

#include <cstdint>

#include "common/parm.h"

namespace vork {

// Days before month m (kDaysBeforeMonth[m - 1]) of the 366-day year every
// station starts from (February 29 days); kDaysBeforeMonth[12] = 366.
inline constexpr int32_t kDaysBeforeMonth[13] = {0,   31,  60,  91,  121, 152, 182,
                                                 213, 244, 274, 305, 335, 366};

// Days of month m in the 366-day year (February 29). REQUIRES: 1 <= m <= 12.
constexpr int32_t TableMonthDays(int32_t m) {
  return kDaysBeforeMonth[m] - kDaysBeforeMonth[m - 1];
}

// The Gregorian rule.
constexpr bool IsLeapYear(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days of month m of the calendar year. REQUIRES: 1 <= m <= 12.
constexpr int32_t DaysInMonth(int32_t year, int32_t m) {
  return m == 2 && !IsLeapYear(year) ? 28 : TableMonthDays(m);
}

// Day of the calendar year, 1 January = 1. REQUIRES: 1 <= month <= 12.
constexpr int32_t DayOfYear(int32_t year, int32_t month, int32_t day) {
  return kDaysBeforeMonth[month - 1] + day - (month > 2 && !IsLeapYear(year) ? 1 : 0);
}

// Days since 1970-01-01 of a Gregorian date (proleptic), and back
// (H. Hinnant's algorithms, counting from 1 March so February comes last).
constexpr int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr void CivilFromDays(int64_t days, int32_t* year, int32_t* month, int32_t* day) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  *month = static_cast<int32_t>(m);
  *day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
}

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
