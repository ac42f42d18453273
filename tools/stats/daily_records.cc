// Shared parts of the two readers: dates, lines, the file and the check of
// the record's order.
#include "daily_records.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "common/calendar.h"

namespace vork::stats {

int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
  // Civil-from-days inverted: counts from 1 March so February comes last.
  const int32_t y = month <= 2 ? year - 1 : year;
  const int32_t era = (y >= 0 ? y : y - 399) / 400;
  const int32_t yoe = y - era * 400;
  const int32_t mp = (month + 9) % 12;
  const int32_t doy = (153 * mp + 2) / 5 + day - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int32_t MonthLength(int32_t year, int32_t month) {
  return DaysInMonth(year, month);
}

std::string DateText(const DailyRecord& r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(r.year),
                static_cast<int>(r.month), static_cast<int>(r.day));
  return buf;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

namespace {

// Drops records that do not move forward in time and names the gaps, so
// that the statistics never pair two days that are not consecutive.
// Gaps named one by one up to this many; beyond, one line sums them up, so
// that a record of many single missing days does not bury the other notes
// (and its longest gap) under them.
constexpr size_t kGapsNamed = 5;

void CheckOrder(ReadResult* result) {
  std::vector<DailyRecord> kept;
  kept.reserve(result->records.size());
  std::vector<std::string> gaps;
  int32_t missing = 0, longest = 0;
  std::string longest_text;
  for (const DailyRecord& r : result->records) {
    if (!kept.empty()) {
      const DailyRecord& last = kept.back();
      const int32_t step = DayNumber(r.year, r.month, r.day) -
                           DayNumber(last.year, last.month, last.day);
      if (step <= 0) {
        ++result->bad_dates;
        result->notes.push_back("line " + std::to_string(r.line) + ": date " + DateText(r) +
                                " does not follow " + DateText(last) + "; line skipped");
        continue;
      }
      if (step > 1) {
        const std::string text = std::to_string(step - 1) + " day(s) missing between " +
                                 DateText(last) + " and " + DateText(r);
        gaps.push_back("gap in the record: " + text);
        missing += step - 1;
        if (step - 1 > longest) {
          longest = step - 1;
          longest_text = text;
        }
      }
    }
    kept.push_back(r);
  }
  result->records.swap(kept);
  if (gaps.size() <= kGapsNamed) {
    result->notes.insert(result->notes.end(), gaps.begin(), gaps.end());
  } else {
    result->notes.push_back("gaps in the record: " + std::to_string(gaps.size()) + " gaps, " +
                            std::to_string(missing) + " day(s) missing in all; the longest: " +
                            longest_text);
  }
}

}  // namespace

std::string LikelyCause(const ReadResult& result) {
  // A few hot outliers are no cause; a tenth of the days is.
  if (result.hot_temperatures > 0 &&
      static_cast<size_t>(result.hot_temperatures) * 10 >= result.records.size()) {
    return "temperatures look like degrees Fahrenheit (" +
           std::to_string(result.hot_temperatures) + " above 60): vork-stats reads deg C";
  }
  if (result.bad_dates > 0) return "dates must be YYYY-MM-DD in increasing order";
  if (result.fixed_layout && result.records.empty()) {
    return "no comma in line 1: read as the fixed layout (2X,3I4,7F6.0)";
  }
  return "";
}

bool ReadDailyFile(const std::string& path, ReadResult* result, std::string* err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *err = "cannot open input file " + path;
    return false;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a spreadsheet's UTF-8 mark
  const std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  const bool csv = first.find(',') != std::string_view::npos;
  result->fixed_layout = !csv;
  const bool ok = csv ? ReadCsvRecords(text, path, result, err)
                      : ReadObservedRecords(text, path, result, err);
  if (!ok) return false;
  CheckOrder(result);
  if (result->records.empty()) {
    *err = "no usable daily record in " + path;
    return false;
  }
  return true;
}

}  // namespace vork::stats
