// Observed daily records in the program's own layout: date in columns 3-14,
// then seven six-column values (radiation, Tmax, Tmin, rain, humidity or
// dew point, wind speed, unused). Values the program would regenerate are
// taken as missing here, by the program's own tests.
#include "common/input_records.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "daily_records.h"

namespace vork::stats {
namespace {

bool Blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

bool ReadObservedRecords(std::string_view text, std::string_view name, ReadResult* result,
                         std::string* err) {
  static const Layout kDailyRecord(kObservedDayLayout);
  (void)name;  // every failure here is a note on one line, never fatal
  (void)err;
  for (int32_t v : {kRad, kTmax, kTmin, kRain, kRh, kDewPoint, kWindSpeed}) {
    result->column[v] = true;
  }
  const std::vector<std::string_view> lines = SplitLines(text);
  // Once a dew point was seen the program takes every later humidity as one.
  bool dew_points = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (Blank(lines[n])) continue;
    const int32_t number = static_cast<int32_t>(n + 1);
    const std::string where = "line " + std::to_string(number) + ": ";
    // One line at a time, so that a bad line costs only itself.
    TextRecords src = TextRecords::OneRecord(lines[n], number);
    DailyRecord rec;
    rec.line = number;
    float x[7] = {};
    ReadError e;
    if (!kDailyRecord.Read(&src, {rec.year, rec.month, rec.day, In(x, 7)}, &e)) {
      result->notes.push_back(where + "cannot read the record (" + e.Detail() +
                              "); line skipped");
      continue;
    }
    if (rec.month < 1 || rec.month > 12 || rec.day < 1 ||
        rec.day > MonthLength(rec.year, rec.month)) {
      result->notes.push_back(where + "no valid date in columns 3-14; line skipped");
      continue;
    }
    auto take = [&rec](int32_t v, float value, bool usable) {
      rec.value[v] = value;
      rec.have[v] = usable;
    };
    take(kRad, x[0], x[0] >= 1.0E-5f && x[0] <= 900.0f);
    take(kTmax, x[1], x[1] <= 100.0f);
    take(kTmin, x[2], x[2] <= 100.0f);
    // The program reads any temperature up to 100; above 60 it is deg F.
    if ((x[1] > 60.0f && x[1] <= 100.0f) || (x[2] > 60.0f && x[2] <= 100.0f)) {
      ++result->hot_temperatures;
      ++result->hot_days[rec.month];
    }
    if (rec.have[kTmax] && rec.have[kTmin] && x[1] < x[2]) {
      result->notes.push_back(where + "maximum below minimum temperature; both taken as missing");
      rec.have[kTmax] = rec.have[kTmin] = false;
    }
    take(kRain, x[3], x[3] >= 0.0f && x[3] <= 900.0f);
    const bool plausible_dew_point = x[4] >= -90.0f && x[4] <= 60.0f;
    if (x[4] < 0.0f || x[4] > 1.0f || dew_points) {
      // A missing-value marker such as 999 is no dew point and sets no latch.
      dew_points = dew_points || plausible_dew_point;
      take(kDewPoint, x[4], plausible_dew_point);
    } else {
      take(kRh, x[4], x[4] >= 1.0E-5f);
    }
    take(kWindSpeed, x[5], x[5] >= 1.0E-5f && x[5] <= 900.0f);
    result->records.push_back(rec);
  }
  return true;
}

}  // namespace vork::stats
