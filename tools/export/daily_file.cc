// Reading .DLY files through the program's own two record layouts. Every
// record is written back through its layout and must give the same
// characters: a file the program did not write, or one cut short or
// edited, is refused at its first differing line instead of being guessed at.
#include "daily_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "common/array.h"
#include "common/calendar.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "simulation/daily_output.h"

namespace vork::exporter {
namespace {

// The layout is built from its description on the first call and kept for the process, so reading
// thousands of records does not build it again.
const Layout& DailyLayout() {
  static const Layout layout(kDailyRecordLayout);
  return layout;
}
const Layout& HeaderLayout() {
  static const Layout layout(kHeaderRecordLayout);
  return layout;
}

// Length of the records a layout writes, without CR LF.
size_t RecordLength(bool header) {
  // The lengths are measured rather than written down: each layout writes one record of zeros and
  // the two characters of its CR LF are taken off. They therefore follow any change to the layout.
  // Index 0 is the daily record, 1 the header record.
  static const size_t lengths[2] = {
      [] {
        std::string out;
        float v[kValueCount] = {};
        DailyLayout().Write({0, 0, 0, Out(v, kValueCount)}, &out);
        return out.size() - 2;
      }(),
      [] {
        std::string out;
        float v[kValueCount] = {};
        HeaderLayout().Write({0, 0, 0, Out(v, kValueCount), "", 0.0f, 0.0f, 0.0f, 0, 0, 0}, &out);
        return out.size() - 2;
      }()};
  return lengths[header ? 1 : 0];
}

// First one-based column where a and b differ.
size_t FirstDifference(std::string_view a, std::string_view b) {
  // When one text is the start of the other, the result is one past the shorter text. "12.50"
  // against "12.5 " gives column 5.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i + 1;
}

std::string Date(int32_t y, int32_t m, int32_t d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

int64_t DayNumber(int32_t y, int32_t m, int32_t d) {
  // Days from civil (H. Hinnant's algorithm).
  const int64_t yy = y - (m <= 2 ? 1 : 0);
  // Division in C++ rounds toward zero, so negative years are shifted by 399 first to get the
  // 400-year block below them.
  const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
  const int64_t yoe = yy - era * 400;
  // Months count from March here, which puts the leap day at the end of the year. April is month
  // 1, and (153 * 1 + 2) / 5 = 31 days lie before it.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the block is 4 and doe is 369 * 365 + 92 - 3 + 306 = 135080. With 4 * 146097 =
  // 584388 that makes 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

// Takes a freshly made Station: only days is cleared here, while has_header and leap_days_missing
// are set but not reset. After a failure the station may be partly filled.
bool ReadDailyFile(const std::string& path, Station* st, std::string* error) {
  auto fail = [&](int32_t line, const std::string& what) {
    *error = path + (line > 0 ? ": line " + std::to_string(line) : "") + ": " + what;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(0, std::string("cannot be opened: ") + std::strerror(errno));
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();

  st->file = path;
  {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // base name. "out/SITE1.DLY" gives SITE1, which a header record replaces later.
    std::string base = path.substr(path.find_last_of('/') + 1);
    const size_t dot = base.find_last_of('.');
    st->name = dot == std::string::npos ? base : base.substr(0, dot);
  }
  st->days.clear();
  const size_t daily_length = RecordLength(false);
  const size_t header_length = RecordLength(true);

  int32_t line = 0;
  bool leap_day_seen = false;
  std::string rewritten;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    // A last record without its LF still counts; pos then passes the end of the text and the loop
    // stops.
    if (end == std::string::npos) end = text.size();
    std::string_view rec(text.data() + pos, end - pos);
    pos = end + 1;
    ++line;
    if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
    // The length alone decides which layout reads the record, so any other length has to be
    // refused before that choice.
    if (rec.size() != daily_length && rec.size() != header_length) {
      return fail(line, "a record of " + std::to_string(rec.size()) +
                            " columns; a daily record has " + std::to_string(daily_length) +
                            " (the day-15 header record " + std::to_string(header_length) + ")");
    }
    const bool header = rec.size() == header_length;
    Day day{};
    Text<20> name;
    float lat = 0, lon = 0, elev = 0;
    int32_t ry = 0, rm = 0, rd = 0;
    TextRecords src = TextRecords::OneRecord(rec, line);
    ReadError err;
    const bool ok =
        header ? HeaderLayout().Read(&src, {day.year, day.month, day.day, In(day.v, kValueCount),
                                            name, lat, lon, elev, ry, rm, rd},
                                     &err)
               : DailyLayout().Read(&src, {day.year, day.month, day.day, In(day.v, kValueCount)},
                                    &err);
    // The line number is left out of the prefix here; the details come from the read error.
    if (!ok) return fail(0, err.Detail() + " is not a number");
    rewritten.clear();
    if (header) {
      HeaderLayout().Write({day.year, day.month, day.day, Out(day.v, kValueCount), name, lat, lon,
                            elev, ry, rm, rd},
                           &rewritten);
    } else {
      DailyLayout().Write({day.year, day.month, day.day, Out(day.v, kValueCount)}, &rewritten);
    }
    // The layout ends its record with CR LF, which rec has already lost, so both are dropped
    // before comparing.
    rewritten.resize(rewritten.size() - 2);
    // Reading alone would accept a number in another form, such as 1.5 where the layout writes
    // 1.50. Writing it back shows the difference.
    if (rewritten != rec) {
      return fail(line, "column " + std::to_string(FirstDifference(rec, rewritten)) +
                            " is not as vork writes a daily record");
    }
    // The month is tested first, so DaysInMonth is called only with 1 to 12.
    if (day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > DaysInMonth(day.year, day.month)) {
      return fail(line, "no such date: year " + std::to_string(day.year) + ", month " +
                            std::to_string(day.month) + ", day " + std::to_string(day.day));
    }
    for (int k = 0; k < kValueCount; ++k) day.decimals[k] = 2;
    if (!st->days.empty()) {
      const Day& prev = st->days.back();
      // Day numbers make the step independent of month and year ends: 31 December 1987 to 1
      // January 1988 is 1.
      const int64_t step = DayNumber(day.year, day.month, day.day) -
                           DayNumber(prev.year, prev.month, prev.day);
      const bool skips_leap_day = step == 2 && day.month == 3 && day.day == 1;
      if (step != 1 && !skips_leap_day) {
        return fail(line, Date(day.year, day.month, day.day) + " does not follow " +
                              Date(prev.year, prev.month, prev.day));
      }
      if (skips_leap_day) st->leap_days_missing = true;
    }
    // A run either has every 29 February or none.
    if (day.month == 2 && day.day == 29) leap_day_seen = true;
    // Tested after both flags are updated, so either order is caught. If 29 February 1988 is
    // present and 28 February 1992 is followed by 1 March, the 1 March line is refused.
    if (leap_day_seen && st->leap_days_missing) {
      return fail(line, "29 February is in one leap year of the file and not in another");
    }
    if (header) {
      // A header may be the first record of the file, when there is no earlier year to compare
      // with. A second header is refused.
      if (st->has_header || day.month != 1 || day.day != 15 ||
          (!st->days.empty() && st->days.front().year != day.year)) {
        return fail(line, "a header record on a day other than 15 January of the first year");
      }
      // Replaces the 2 that the loop above gave every value.
      day.decimals[kPrcp] = 0;
      st->has_header = true;
      st->name = std::string(name.Trimmed());
      st->lat = lat;
      st->lon = lon;
      st->elev = elev;
      st->run_year = ry;
      st->run_month = rm;
      st->run_day = rd;
    }
    st->days.push_back(day);
  }
  // Reached with no days only when the file is empty, since a blank line already fails the length
  // test.
  if (st->days.empty()) return fail(0, "no daily records");
  return true;
}

}  // namespace vork::exporter
