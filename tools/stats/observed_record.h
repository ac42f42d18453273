// An observed day as vork-stats's readers (daily_records.h) give it, and
// what they found besides: the types below the readers and the CSV header
// they classify (csv_header.h).
#ifndef VORK_TOOLS_STATS_OBSERVED_RECORD_H_
#define VORK_TOOLS_STATS_OBSERVED_RECORD_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vork::stats {

// The variables a day may carry. Humidity comes either as a fraction or as
// a dew point; each is kept apart so that they are never averaged together.
enum Var : int32_t {
  kRad,        // solar radiation, as given (MJ/m2 or langleys)
  kTmax,       // deg C
  kTmin,       // deg C
  kRain,       // mm
  kRh,         // relative humidity, fraction
  kDewPoint,   // deg C
  kWindSpeed,  // m/s
  kWindDir,    // degrees clockwise from north
  kVarCount
};

// The units of the columns whose header names none, as a national
// service's export leaves them: unstated (read as mm, deg C, m/s), or
// stated on the command line as the export's metric or standard (US
// customary: inches, deg F, mph) choice.
enum class UnitSystem : int32_t { kUnstated, kMetric, kStandard };

struct DailyRecord {
  int32_t year = 0, month = 0, day = 0;
  int32_t line = 0;  // line of the input file, for messages
  float value[kVarCount] = {};
  bool have[kVarCount] = {};
};

// What a reader found besides the records: which variables the input can
// carry at all, and the lines it could not use.
struct ReadResult {
  std::vector<DailyRecord> records;
  bool column[kVarCount] = {};
  // Read from a column whose header names another unit, converted: the
  // warnings that guess a unit from the values do not apply to it.
  bool converted[kVarCount] = {};
  std::vector<std::string> notes;  // one line each, for standard error
  // What the likely cause of a failure is made of.
  bool fixed_layout = false;      // line 1 holds no comma
  int32_t bad_dates = 0;          // lines skipped for their date
  int32_t hot_temperatures = 0;   // temperatures above any in deg C, as deg F are
  int32_t hot_days[13] = {};      // by month: lines holding such a temperature
  int32_t percent_humidity = 0;   // humidities above 1 and up to 100, as percent are
};

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_OBSERVED_RECORD_H_
