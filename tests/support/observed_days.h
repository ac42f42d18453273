// Test helper: the records of an observed daily file for consecutive
// calendar days. Its calendar is its own, independent of the program's.
#ifndef VORK_TESTS_SUPPORT_OBSERVED_DAYS_H_
#define VORK_TESTS_SUPPORT_OBSERVED_DAYS_H_

#include <cstdio>
#include <string>
#include <vector>

namespace vork::testing_support {

// `count` records from year-month-day on, 29 February included in leap
// years: the date in columns 3-14, then values(n) for the n-th record
// (n = 0, 1, ...) from column 15 on.
template <typename Values>
std::vector<std::string> ObservedDays(int year, int month, int day, int count, Values values) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> lines;
  char date[32];
  for (int n = 0; n < count; ++n) {
    std::snprintf(date, sizeof date, "  %4d%4d%4d", year, month, day);
    lines.push_back(date + std::string(values(n)));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (++day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  return lines;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_OBSERVED_DAYS_H_
