// Fuzzes vork-stats' reading of daily records (CSV of any separator, or the
// observed daily layout) and the monthly statistics made of them.
//
// Input: the file's bytes.
//
// Besides the sanitizers: a failure is one line; the records read are real
// dates in strictly increasing order with finite values; the
// statistics of a record that gives them fit their files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stats/daily_records.h"
#include "stats/monthly_stats.h"
#include "stats/stats_files.h"

namespace vork::fuzzing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "daily_records_fuzz: %s\n", what);
    std::abort();
  }
}

bool OneLine(const std::string& s) {
  return !s.empty() && s.size() < 1000 && s.find_first_of("\r\n") == std::string::npos;
}

}  // namespace
}  // namespace vork::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vork::stats;
  using vork::fuzzing::Check;
  using vork::fuzzing::OneLine;
  ReadResult input;
  std::string err;
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool read = ReadObservedText(text, "fuzz.csv", &input, &err);
  // A national export without its units is read again in one of its two
  // systems, by the input's length: its columns are read then too.
  if (!read && err.find("--units") != std::string::npos) {
    Check(OneLine(err), "a failure that is not one line");
    input = ReadResult();
    err.clear();
    read = ReadObservedText(text, "fuzz.csv", &input, &err,
                         size % 2 == 0 ? UnitSystem::kMetric : UnitSystem::kStandard);
  }
  if (!read) {
    Check(OneLine(err), "a failure that is not one line");
    return 0;
  }
  Check(!input.records.empty(), "success without a record");
  for (const std::string& note : input.notes) {
    Check(note.find_first_of("\r\n") == std::string::npos, "a note of several lines");
  }
  int32_t last = 0;
  for (size_t i = 0; i < input.records.size(); ++i) {
    const DailyRecord& r = input.records[i];
    Check(r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= MonthLength(r.year, r.month),
          "no such date");
    const int32_t day = DayNumber(r.year, r.month, r.day);
    Check(i == 0 || day > last, "dates out of order or repeated");
    last = day;
    for (int32_t v = 0; v < kVarCount; ++v) {
      Check(!r.have[v] || (r.value[v] == r.value[v] && r.value[v] - r.value[v] == 0.0f),
            "a value that is not a finite number");
    }
  }
  MonthlyStats st;
  std::vector<std::string> notes;
  if (!ComputeMonthlyStats(input, kDefaultWetThreshold, true, &st, &notes, &err)) {
    Check(OneLine(err), "a failure of the statistics that is not one line");
    return 0;
  }
  std::string stats_text, wind_text;
  if (FormatStatsFile(st, "fuzz.csv", &stats_text, &err) &&
      FormatWindFile(st, "fuzz.csv", &wind_text, &err)) {
    auto records = [](const std::string& t) {
      size_t n = 0;
      for (size_t at = t.find("\r\n"); at != std::string::npos; at = t.find("\r\n", at + 2)) ++n;
      return n;
    };
    Check(records(stats_text) == 16 && records(wind_text) == 19, "records of the files");
  } else {
    Check(OneLine(err), "a failure to write that is not one line");
  }
  return 0;
}
