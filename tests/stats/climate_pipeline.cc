/*
 * Carries a daily record through vork-stats and the simulator and reduces it to monthly figures at
 * both ends. RunPipeline fills a scratch directory and runs the two tools in turn, the second on
 * the statistics the first wrote, then parses the daily file. Records, CSV lines and simulated
 * days all go through a MonthlyAccumulator, so one set of formulas serves them, while the callers
 * decide which days are wet. A failed step throws.
 */
#include "climate_pipeline.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/calendar.h"
#include "tool_runner.h"

namespace vork::testing_support {

const char* const kMonthLabels[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void MonthlyAccumulator::Add(int year, int month, double prcp, bool wet, double tmax, double tmin) {
  Sums& s = sums_[month];
  // Years are counted by the change of year, so days out of date order could count one twice. A
  // month with a single day still adds a whole year to the divisor.
  if (year != s.last_year) {
    s.last_year = year;
    s.years += 1;
  }
  s.days += 1;
  s.prcp += prcp;
  s.tmax += tmax;
  s.tmin += tmin;
  if (wet) {
    s.wet += 1;
    s.s1 += prcp;
    s.s2 += prcp * prcp;
    s.s3 += prcp * prcp * prcp;
  }
  // The first day follows nothing and enters neither count. Successive calls are taken as
  // successive days; the dates are not compared.
  if (have_previous_ && previous_wet_) {
    s.after_wet += 1;
    s.wet_to_wet += wet ? 1 : 0;
  }
  have_previous_ = true;
  previous_wet_ = wet;
}

MonthlyClimate MonthlyAccumulator::Result() const {
  MonthlyClimate c;
  for (int m = 1; m <= 12; ++m) {
    const Sums& s = sums_[m];
    if (s.years == 0) continue;
    c.wet[m] = s.wet / s.years;
    c.prcp[m] = s.prcp / s.years;
    c.tmax[m] = s.tmax / s.days;
    c.tmin[m] = s.tmin / s.days;
    c.pww[m] = s.after_wet > 0 ? s.wet_to_wet / s.after_wet : 0;
    c.wet_days[m] = s.wet;
    const double n = s.wet;
    // The skew divides by n - 2, so with fewer than three wet days sd and skew both stay 0.
    if (n < 3) continue;
    // Wet days of 1, 2 and 6 mm give s1 = 9 and s2 = 41: (41 - 81 / 3) / 2 = 7, an sd of 2.65 and
    // a skew of 1.46.
    const double var = (s.s2 - s.s1 * s.s1 / n) / (n - 1);
    // Equal amounts have no spread, and rounding may even leave var just below 0; the skew would
    // divide by it.
    if (var <= 0) continue;
    c.sd[m] = std::sqrt(var);
    c.skew[m] = (n * n * s.s3 - 3 * n * s.s1 * s.s2 + 2 * s.s1 * s.s1 * s.s1) /
                (n * (n - 1) * (n - 2) * var * c.sd[m]);
  }
  return c;
}

MonthlyClimate RecordClimate(const std::vector<RecordedDay>& days) {
  MonthlyAccumulator acc;
  // A day of 0.4 mm adds to the month's precipitation but not to its wet days or their amounts.
  for (const RecordedDay& d : days) acc.Add(d.year, d.month, d.prcp, d.prcp >= 1.0, d.tmax, d.tmin);
  return acc.Result();
}

MonthlyClimate CsvClimate(const std::vector<std::string>& csv) {
  MonthlyAccumulator acc;
  for (size_t i = 1; i < csv.size(); ++i) {
    std::stringstream fields(csv[i]);
    std::string date, prcp, tmax, tmin;
    std::getline(fields, date, ',');
    std::getline(fields, prcp, ',');
    std::getline(fields, tmax, ',');
    std::getline(fields, tmin, ',');
    const double p = std::stod(prcp);
    acc.Add(std::stoi(date.substr(0, 4)), std::stoi(date.substr(5, 2)), p, p >= 1.0,
            std::stod(tmax), std::stod(tmin));
  }
  return acc.Result();
}

namespace {

std::string Source() { return VORK_SOURCE_DIR; }

void Fail(const std::string& what) { throw std::runtime_error(what); }

// Reads the daily file as it streams by: year, month, day, then radiation,
// Tmax, Tmin and precipitation in six-column fields. The header record of
// day 15 holds the same values one column to the left, precipitation
// without decimals.
MonthlyClimate DailyClimate(const std::string& path, size_t expected_days, int* overflowed) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  MonthlyAccumulator acc;
  size_t days = 0;
  for (std::string r; std::getline(in, r); ++days) {
    // The length tells the header record from the others, so a carriage return left on a 69-column
    // record would make it pass for one.
    if (!r.empty() && r.back() == '\r') r.pop_back();
    if (r.size() < 69) Fail(path + ": short record " + std::to_string(days + 1));
    const bool header = r.size() > 69;
    const size_t first = header ? 14 : 15;
    const char* p = r.c_str();
    const int year = std::atoi(p + 2), month = std::atoi(p + 6);
    // Each field is cut out first because neighbours may touch: 10.00 followed by 100.00 would
    // otherwise read as 10.001.
    const double tmax = std::strtod(r.substr(first + 6, 6).c_str(), nullptr);
    const double tmin = std::strtod(r.substr(first + 12, 6).c_str(), nullptr);
    const std::string field = r.substr(first + 18, 6);
    double prcp = std::strtod(field.c_str(), nullptr);
    // Asterisks parse as 0, which would turn the wettest days into dry ones.
    if (field.find('*') != std::string::npos) {
      prcp = 1000.0;
      ++*overflowed;
    }
    // The month indexes the accumulator's sums, so it is checked before Add.
    if (month < 1 || month > 12) Fail(path + ": bad month in record " + std::to_string(days + 1));
    acc.Add(year, month, prcp, prcp > 0.0, tmax, tmin);
  }
  if (days != expected_days) {
    Fail(path + ": " + std::to_string(days) + " records, expected " +
         std::to_string(expected_days));
  }
  return acc.Result();
}

WrittenStats ReadWritten(const std::vector<std::string>& lines) {
  if (lines.size() < 16) Fail("the statistics file has " + std::to_string(lines.size()) + " lines");
  WrittenStats w;
  for (int r = 1; r <= 14; ++r) {
    const std::string& line = lines[r + 1];  // after two header lines
    for (int m = 1; m <= 12; ++m) {
      w.rows[r][m] = std::strtod(line.substr(6 * (m - 1), 6).c_str(), nullptr);
    }
  }
  return w;
}

// The daily file has one record per day: four years are 1461.
size_t DaysFrom2001(int years) {
  size_t days = 0;
  for (int y = 2001; y < 2001 + years; ++y) {
    days += IsLeapYear(y) ? 366 : 365;
  }
  return days;
}

}  // namespace

PipelineResult RunPipeline(const std::vector<std::string>& csv, int years,
                           const std::string& stats_args) {
  // A fifth digit would not fit the field replaced below and would be cut off by the four-column
  // replacement or shift what follows.
  if (years < 1 || years > 9999) Fail("years must fit four columns");
  TempDir dir;
  for (const char* name : {"VORKFILE.DAT", "SITES.LST", "WPM1.LST", "WIND.LST"}) {
    std::filesystem::copy_file(Source() + "/examples/run/" + name, dir.File(name));
  }
  // Line 4 of the site file starts with the number of years, in four columns.
  std::vector<std::string> site =
      testing_support::ReadLines(Source() + "/examples/run/SEATTLE.SIT");
  if (site.size() < 5) Fail("examples/run/SEATTLE.SIT is short");
  char field[8];
  std::snprintf(field, sizeof field, "%4d", years);
  site[3].replace(0, 4, field);
  dir.Put("SEATTLE.SIT", site, "\r\n");
  dir.Put("VORKRUN.DAT", {"SEATTLE 1 1 1", "END 0 0 0"}, "\r\n");
  dir.Put("in.csv", csv, "\n");

  PipelineResult result;
  std::string err;
  const std::string args = stats_args.empty() ? "" : stats_args + " ";
  // The bundled record's wind is not what these runs look at.
  if (dir.Stats("--calm " + args + "in.csv SEATTLE.WP1 SEATTLE.WND", &err) != 0) {
    Fail("vork-stats: " + err);
  }
  // Kept now because the program's run below is handed the same err.
  result.stats_stderr = err;
  result.written = ReadWritten(dir.Lines("SEATTLE.WP1"));
  if (dir.Run(std::string("'") + VORK_BINARY + "' >/dev/null", &err) != 0) Fail("vork: " + err);
  result.simulated =
      DailyClimate(dir.File("SEATTLE.DLY"), DaysFrom2001(years), &result.overflowed_days);
  return result;
}

}  // namespace vork::testing_support
