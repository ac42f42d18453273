// Shared parts of the two readers: dates, lines, the file and the check of
// the record's order.
#include "daily_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/calendar.h"
#include "csv_header.h"

namespace vork::stats {

// Appends to *text rather than replacing it, so callers pass an empty string; after a failed read
// *text still holds the bytes that came before the failure.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* err) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = std::strerror(errno);
    return false;
  }
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      // A signal can interrupt the read before any byte arrives; that is no error, so the same
      // read is tried again.
      if (errno == EINTR) continue;
      *err = std::strerror(errno);
      // Closed only after the message is built from errno, since close may change errno.
      close(fd);
      return false;
    }
    text->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

int32_t DayNumber(int32_t year, int32_t month, int32_t day) {
  return static_cast<int32_t>(DaysFromCivil(year, month, day));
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

// The views point into the caller's buffer, which must outlive them. A final line ending adds no
// empty last line, but blank lines inside the text are kept, so an index still matches the line's
// place in the file: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // A lone CR ends a line too, as old spreadsheets on some systems save.
    const size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR LF must count as one ending, or every line of such a file would be followed by an empty
    // one. The size test covers a CR that is the very last byte.
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  return lines;
}

namespace {

// Puts the records in date order, drops a day given twice alike and names
// the gaps, so that the statistics never pair two days that are not
// consecutive. Gaps named one by one up to this many; beyond, one line sums
// them up, so that a record of many single missing days does not bury the
// other notes (and its longest gap) under them.
constexpr size_t kGapsNamed = 5;

// A value is compared only where both records have it, so what a record holds for an absent
// variable makes no difference. Present in one and absent in the other counts as different.
bool SameValues(const DailyRecord& a, const DailyRecord& b) {
  for (int32_t v = 0; v < kVarCount; ++v) {
    if (a.have[v] != b.have[v] || (a.have[v] && a.value[v] != b.value[v])) return false;
  }
  return true;
}

// Works on result->records in place: sorts, merges repeats, then adds the notes. When two records
// of one day disagree it returns false with the records sorted but the repeats still in them.
bool CheckOrder(ReadResult* result, std::string_view name, std::string* err) {
  std::vector<DailyRecord>& recs = result->records;
  auto day = [](const DailyRecord& r) { return DayNumber(r.year, r.month, r.day); };
  auto earlier = [&day](const DailyRecord& a, const DailyRecord& b) { return day(a) < day(b); };
  // Exports come newest first, or by station and year; the order of the
  // lines carries no information, the dates do.
  const auto unsorted = std::is_sorted_until(recs.begin(), recs.end(), earlier);
  if (unsorted != recs.end()) {
    // The note is built before the sort, because afterwards the iterator would point at some other
    // record. The record before it exists, as is_sorted_until never returns the first element of a
    // range that has one.
    result->notes.push_back("line " + std::to_string(unsorted->line) + ": date " +
                            DateText(*unsorted) + " comes after " +
                            DateText(*(unsorted - 1)) + ": the records were put in date order");
    // A stable sort leaves records of one day in the order they were read, so the first one read
    // is kept and later ones are reported as repeating it.
    std::stable_sort(recs.begin(), recs.end(), earlier);
  }
  std::vector<DailyRecord> kept;
  kept.reserve(recs.size());
  std::vector<std::string> gaps;
  int32_t missing = 0, longest = 0, repeated = 0;
  std::string longest_text, first_repeat;
  for (const DailyRecord& r : recs) {
    if (!kept.empty()) {
      const DailyRecord& last = kept.back();
      // Never negative after the sort: 0 is the same day, 1 the next day. From 2011-02-27 to
      // 2011-03-01 the step is 2, so one day is missing.
      const int32_t step = day(r) - day(last);
      if (step == 0) {
        if (!SameValues(r, last)) {
          *err = std::string(name) + ": line " + std::to_string(r.line) + " gives " +
                 DateText(r) + " other values than line " + std::to_string(last.line) +
                 ": which one holds cannot be told; keep one";
          return false;
        }
        if (repeated++ == 0) {
          first_repeat = "line " + std::to_string(r.line) + " repeats line " +
                         std::to_string(last.line);
        }
        continue;
      }
      if (step > 1) {
        const std::string text = std::to_string(step - 1) + " day(s) missing between " +
                                 DateText(last) + " and " + DateText(r);
        gaps.push_back("gap in the record: " + text);
        missing += step - 1;
        // The strict comparison keeps the earliest of several equally long gaps.
        if (step - 1 > longest) {
          longest = step - 1;
          longest_text = text;
        }
      }
    }
    kept.push_back(r);
  }
  recs.swap(kept);
  if (repeated > 0) {
    result->notes.push_back(std::to_string(repeated) + " day(s) given twice with the same "
                            "values, taken once (" + first_repeat + ")");
  }
  // Five gaps give five notes; a sixth replaces them all with the single summary.
  if (gaps.size() <= kGapsNamed) {
    result->notes.insert(result->notes.end(), gaps.begin(), gaps.end());
  } else {
    result->notes.push_back("gaps in the record: " + std::to_string(gaps.size()) + " gaps, " +
                            std::to_string(missing) + " day(s) missing in all; the longest: " +
                            longest_text);
  }
  return true;
}

}  // namespace

bool LooksFahrenheit(const ReadResult& result, int32_t* month) {
  int32_t days[13] = {};
  for (const DailyRecord& r : result.records) {
    if (r.month >= 1 && r.month <= 12) ++days[r.month];
  }
  // A few hot outliers (typing errors) are no sign; a tenth of a month is.
  int32_t worst = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    // The first test is needed because a month without days or hot days would pass the second one
    // (0 < 0 is false). Of 31 days, 4 hot ones count (40 >= 31) and 3 do not (30 < 31).
    if (result.hot_days[m] == 0 || result.hot_days[m] * 10 < days[m]) continue;
    // Compares the shares hot/days by cross-multiplying, in 64 bits so that the products cannot
    // overflow and no fraction is rounded. On a tie the earlier month stays.
    if (worst == 0 || static_cast<int64_t>(result.hot_days[m]) * days[worst] >
                          static_cast<int64_t>(result.hot_days[worst]) * days[m]) {
      worst = m;
    }
  }
  if (month != nullptr) *month = worst;
  return worst != 0;
}

// The first match wins, so only one cause is given even when several apply.
std::string LikelyCause(const ReadResult& result) {
  if (LooksFahrenheit(result)) {
    return "temperatures look like degrees Fahrenheit (" +
           std::to_string(result.hot_temperatures) + " above 60): vork-stats reads deg C";
  }
  if (result.bad_dates > 0) return "dates must be YYYY-MM-DD (or YYYYMMDD, YYYY/MM/DD)";
  if (result.fixed_layout && result.records.empty()) {
    return "no comma, semicolon or tab in line 1: read as the fixed layout (2X,3I4,7F6.0)";
  }
  return "";
}

bool ReadObservedFile(const std::string& path, ReadResult* result, std::string* err,
                   UnitSystem units) {
  std::error_code ec;
  // Opening a directory for reading can succeed and fail only at the read, so it is caught here
  // with a clearer message. With ec nothing is thrown; a path that does not exist yields false and
  // gets its reason from ReadWholeFile.
  if (std::filesystem::is_directory(path, ec)) {
    *err = "input file " + path + " is a directory";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, &text, err)) {
    *err = "cannot read input file " + path + " (" + *err + ")";
    return false;
  }
  return ReadObservedText(std::move(text), path, result, err, units);
}

bool ReadObservedText(std::string text, const std::string& path, ReadResult* result,
                   std::string* err, UnitSystem units) {
  // The mark has to go before the header is looked for, or it would stick to the first column's
  // name.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a spreadsheet's UTF-8 mark
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
    *err = path + " is UTF-16 text (\"Unicode text\"): save it as CSV in UTF-8";
    return false;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    *err = "input file " + path + " is empty";
    return false;
  }
  size_t header = 0;
  char separator = 0;
  FindHeader(SplitLines(text), &header, &separator);
  // Set before the records are read, since LikelyCause needs it when no record results.
  result->fixed_layout = separator == 0;
  if (separator == 0 && units == UnitSystem::kStandard) {
    *err = path + " is in the observed daily layout, whose units are fixed (mm, deg C, m/s): "
           "--units standard is for CSV exports";
    return false;
  }
  const bool ok = separator != 0
                      ? ReadCsvRecords(text, path, result, err, separator, header, units)
                      : ReadObservedRecords(text, path, result, err);
  // The order is checked only on a complete read, and the test for no records comes last, so the
  // notes gathered so far remain in *result.
  if (!ok || !CheckOrder(result, path, err)) return false;
  if (result->records.empty()) {
    *err = "no usable daily record in " + path;
    return false;
  }
  return true;
}

}  // namespace vork::stats
