// A station's .DLY file read back: its days, and the station's name,
// position and run date from the day-15 header record when it has one.
#ifndef VORK_TOOLS_EXPORT_DAILY_FILE_H_
#define VORK_TOOLS_EXPORT_DAILY_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vork::exporter {

// The nine values of a record, in the order of the record.
enum Value { kRad, kTmax, kTmin, kPrcp, kRh, kWind, kWindDir, kTemp3, kShortfall, kValueCount };

struct Day {
  int32_t year, month, day;
  float v[kValueCount];
  // Decimals the file gives the value: 2, but the header record writes its
  // precipitation in whole millimetres.
  int8_t decimals[kValueCount];
};

struct Station {
  std::string file;  // as named on the command line
  std::string name;  // from the header record, else the file name without .DLY
  bool has_header = false;
  // Position and run date: only with a header record.
  float lat = 0, lon = 0, elev = 0;
  int32_t run_year = 0, run_month = 0, run_day = 0;
  // True when a leap year of the run has no 29 February (leap years
  // ignored by the run).
  bool leap_days_missing = false;
  std::vector<Day> days;
};

// Reads `path`. On failure returns false with one line in *error naming the
// file and the line.
bool ReadDailyFile(const std::string& path, Station* station, std::string* error);

// Days since 1970-01-01.
int64_t DayNumber(int32_t year, int32_t month, int32_t day);

}  // namespace vork::exporter

#endif  // VORK_TOOLS_EXPORT_DAILY_FILE_H_
