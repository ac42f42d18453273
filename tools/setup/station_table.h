// The station table of vork-setup: a CSV a user writes in a spreadsheet,
// one station a line, read and checked whole before anything is written.
#ifndef VORK_TOOLS_SETUP_STATION_TABLE_H_
#define VORK_TOOLS_SETUP_STATION_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vork::setup {

// What the command line sets for every station without its own value.
struct TableDefaults {
  int32_t years = 30;
  int32_t begin_year = 2001;
  int32_t begin_month = 1;
  int32_t begin_day = 1;
  // For stations with a record and no value of their own.
  bool calm = false;
  std::string units;  // "", "metric" or "standard"
};

struct Station {
  int32_t line = 0;  // of the table, for messages
  std::string name;
  // Rounded to the two decimals of their fields.
  double latitude = 0, longitude = 0, elevation = 0;
  // Paths as the table gives them, relative to the table's directory, and
  // the table columns they came from (for messages). With a record, `wind`
  // is the monthly wind file that stands in for a record without wind speeds.
  std::string record, statistics, wind, observed;
  int32_t record_column = 0, statistics_column = 0, wind_column = 0, observed_column = 0;
  // What vork-stats is told about the record: 0 m/s where it has no wind
  // speeds, and the units of an export that does not name them.
  bool calm = false;
  std::string units;
  int32_t calm_column = 0, units_column = 0;
  int32_t years = 0, begin_year = 0, begin_month = 0, begin_day = 0;
  int32_t leap_switch = 0;  // 0 leap years considered, 1 ignored
  int32_t observed_code = 0;
  int32_t seed_cycle = -1;  // -1: chosen by vork-setup
  double rain_fraction_factor = 1.0, p5mx_years = 10.0, wet_dry_coefficient = 0.75,
         rain_exponent = 1.3, wind_exponent = 0.5;
  std::string title;
};

// "line 7, column 5 (record)": where a value of the station's row stands in
// the table; "line 7 (--units)" for one the command line gave. `column` is
// record, statistics, wind, observed, calm or units.
std::string FileCell(const Station& s, const std::string& column);

// The table's stations, or false with one line in *err naming the table's
// line and column: a missing or unknown column, a value out of its range or
// of the wrong form, a name the program cannot hold, two names that would
// name the same files.
bool ReadStationTable(const std::string& path, const TableDefaults& defaults,
                      std::vector<Station>* stations, std::string* err);

}  // namespace vork::setup

#endif  // VORK_TOOLS_SETUP_STATION_TABLE_H_
