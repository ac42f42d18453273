// The climate beyond the means as the report and the check state it, on
// records small enough to work out by hand; and the counts behind them that
// are easy to get subtly wrong (sectors, transitions over a gap, the widths
// of the table on standard error, the short-record threshold).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/calibration.h"
#include "stats/check_run.h"
#include "stats/climate_summary.h"
#include "stats/fit_report.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

struct HandDay {
  int year, month, day;
  double prcp, tmax;
  double dir = 275.0;
};

int LengthOf(int year, int month) { return stats::MonthLength(year, month); }

// 2001 and 2003, whole years, 2002 missing. Dry days of Tmax 10 but for
// January (2001: 4 deg C, 2003: 8) and one hot day a year (30 and 34).
// Wet days: 2001-01-30 5 mm, 01-31 7 mm, 02-01 3 mm (one spell of three,
// begun in January); 2003-01-11 2 mm, 01-12 4 mm, 01-20 1 mm (the
// threshold).
std::vector<HandDay> HandRecord() {
  std::vector<HandDay> days;
  for (int year : {2001, 2003}) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= LengthOf(year, m); ++d) {
        HandDay x{year, m, d, 0.0, 10.0};
        if (m == 1) x.tmax = year == 2001 ? 4.0 : 8.0;
        if (year == 2001 && m == 7 && d == 15) x.tmax = 30.0;
        if (year == 2003 && m == 8 && d == 1) x.tmax = 34.0;
        const std::map<std::pair<int, int>, double> wet =
            year == 2001 ? std::map<std::pair<int, int>, double>{{{1, 30}, 5.0}, {{1, 31}, 7.0},
                                                                  {{2, 1}, 3.0}}
                         : std::map<std::pair<int, int>, double>{{{1, 11}, 2.0}, {{1, 12}, 4.0},
                                                                  {{1, 20}, 1.0}};
        const auto it = wet.find({m, d});
        if (it != wet.end()) x.prcp = it->second;
        days.push_back(x);
      }
    }
  }
  return days;
}

std::vector<std::string> HandCsv(const std::vector<HandDay>& days) {
  std::vector<std::string> lines = {"date,precipitation,temp_max,temp_min,wind,wind_dir"};
  char buf[128];
  for (const HandDay& x : days) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%.1f,%.1f,%.1f,3.0,%.1f", x.year, x.month,
                  x.day, x.prcp, x.tmax, x.tmax - 5.0, x.dir);
    lines.push_back(buf);
  }
  return lines;
}

// The report's rows by column name, month 1-12.
std::map<std::string, std::vector<std::string>> ReportColumns(const std::string& text) {
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  std::stringstream header(line);
  for (std::string f; std::getline(header, f, ',');) names.push_back(f);
  for (auto& n : names) out[n].push_back("");  // month 0
  while (std::getline(in, line)) {
    std::stringstream row(line);
    size_t k = 0;
    for (std::string f; k < names.size(); ++k) {
      if (!std::getline(row, f, ',')) f.clear();
      out[names[k]].push_back(f);
    }
  }
  return out;
}

// January and February of the hand record, by hand. Daily Tmax of January:
// 31 days of 4 and 31 of 8, mean 6, sample sd sqrt(62 * 4 / 61). Monthly
// January totals 12 and 7 mm, mean Tmax 4 and 8: sd 5 / sqrt 2 and sqrt 8.
// Wet spells begun in January: 3 (into February), 2, 1: mean 2, 95th
// percentile 2 + 0.9 = 2.9; the one complete dry spell 7 days (13-19 January
// 2003; the others touch the record's ends or the missing year). Wet-day
// amounts 1, 2, 4, 5, 7: 99th percentile 5 + 0.96 x 2. The years: largest
// days 7 and 4 mm, hottest 30 and 34 deg C.
void ExpectHandFigures(const std::map<std::string, std::vector<std::string>>& c,
                       const std::string& p) {
  const struct {
    const char* column;
    int month;
    double value, tolerance;
  } cases[] = {
      {"sd_tmax_C", 1, std::sqrt(62.0 * 4.0 / 61.0), 0.0006},
      {"sd_tmin_C", 1, std::sqrt(62.0 * 4.0 / 61.0), 0.0006},
      {"iav_prcp_mm", 1, 5.0 / std::sqrt(2.0), 0.0006},
      {"iav_tmax_C", 1, std::sqrt(8.0), 0.0006},
      {"years_prcp", 1, 2, 0},
      {"years_tmax", 1, 2, 0},
      {"iav_prcp_mm", 2, 3.0 / std::sqrt(2.0), 0.0006},  // 3 mm in 2001, none in 2003
      {"wet_spell_mean_d", 1, 2.0, 0.006},
      {"wet_spell_p95_d", 1, 2.9, 0.006},
      {"dry_spell_mean_d", 1, 7.0, 0.006},
      {"dry_spell_p95_d", 1, 7.0, 0.006},
      {"wet_spell_mean_d", 2, 0.0, 0.006},
      {"wet_amount_p99_mm", 1, 5.0 + 0.96 * 2.0, 0.006},
      {"wet_amount_p99_mm", 2, 3.0, 0.006},
      {"annual_max_prcp_mm", 1, 5.5, 0.006},
      {"annual_max_prcp_mm", 12, 5.5, 0.006},
      {"hottest_day_C", 1, 32.0, 0.006},
  };
  for (const auto& k : cases) {
    const std::string name = p + k.column;
    ASSERT_TRUE(c.count(name)) << name;
    EXPECT_NEAR(k.value, std::stod(c.at(name)[k.month]), k.tolerance) << name << " " << k.month;
  }
}

TEST(ClimateFigures, ReportAndCheckStateTheHandWorkedValues) {
  TempDir dir;
  dir.Put("in.csv", HandCsv(HandRecord()), "\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--raw --report r.csv in.csv S.WP1 S.WND", &err)) << err;
  EXPECT_NE(std::string::npos,
            err.find("year-to-year figures of the report: 12 month(s) and 1 year(s) of the "
                     "record left out"))
      << err;
  ExpectHandFigures(ReportColumns(dir.Text("r.csv")), "obs_");

  // The same days as the program's daily file: the check's figures.
  std::string dly;
  char buf[128];
  for (const HandDay& x : HandRecord()) {
    std::snprintf(buf, sizeof buf, "  %4d%4d%4d %6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f\r\n",
                  x.year, x.month, x.day, 10.0, x.tmax, x.tmax - 5.0, x.prcp, 0.7, 3.0, 0.0,
                  0.0, 0.0);
    dly += buf;
  }
  stats::Simulated sim;
  ASSERT_TRUE(stats::ReadSimulated(dly, &sim, &err)) << err;
  stats::Fit fit;
  stats::MonthlyStats w;
  ExpectHandFigures(ReportColumns(stats::FitReportCsv(fit, w, sim.climate, &sim)), "sim_");
}

TEST(ClimateFigures, PercentileInterpolatesBetweenOrderStatistics) {
  const struct {
    std::vector<float> values;
    double p, want;
  } cases[] = {
      {{}, 0.95, 0.0},
      {{4.0f}, 0.99, 4.0},
      {{3.0f, 1.0f, 2.0f}, 0.95, 2.9},
      {{7.0f, 1.0f, 5.0f, 2.0f, 4.0f}, 0.99, 6.92},
      {{1.0f, 1.0f, 1.0f, 9.0f}, 0.5, 1.0},
  };
  for (auto c : cases) EXPECT_NEAR(c.want, stats::Percentile(&c.values, c.p), 1e-6) << c.p;
}

// A direction belongs to the sector centred within 11.25 degrees of it:
// 20 degrees is NNE, 350 N; sectors shifted by half would put them in N and
// NNW.
TEST(ClimateFigures, WindDirectionsFallInTheSectorCentredOnThem) {
  std::vector<HandDay> days = HandRecord();
  for (HandDay& x : days) x.dir = x.month == 1 ? 20.0 : x.month == 2 ? 350.0 : 11.0;
  TempDir dir;
  dir.Put("in.csv", HandCsv(days), "\n");
  ASSERT_EQ(0, dir.Stats("--raw in.csv S.WP1 S.WND"));
  const std::vector<std::string> wnd = dir.Lines("S.WND");
  ASSERT_EQ(19u, wnd.size());
  for (int j = 1; j <= 16; ++j) {
    EXPECT_EQ(j == 2 ? "100.00" : "  0.00", wnd[2 + j].substr(0, 6)) << "January sector " << j;
    EXPECT_EQ(j == 1 ? "100.00" : "  0.00", wnd[2 + j].substr(6, 6)) << "February sector " << j;
    EXPECT_EQ(j == 1 ? "100.00" : "  0.00", wnd[2 + j].substr(12, 6)) << "March sector " << j;
  }
}

// Wet on 5, 6, 9, 11 and 12 January 2003 with the 10th missing: the days
// after a wet day are the 6th (wet), 7th, 12th (wet) and 13th; the 11th
// follows no recorded day. P(W|W) 2 / 4, not 3 / 5.
TEST(ClimateFigures, TransitionsAreNotCountedAcrossAGap) {
  std::vector<HandDay> days;
  for (const HandDay& x : HandRecord()) {
    if (x.year != 2003) continue;
    if (x.month == 1 && x.day == 10) continue;
    HandDay y = x;
    if (x.month == 1) {
      const int d = x.day;
      y.prcp = d == 5 || d == 6 || d == 9 || d == 11 || d == 12 ? 3.0 : 0.0;
    }
    days.push_back(y);
  }
  TempDir dir;
  dir.Put("in.csv", HandCsv(days), "\n");
  ASSERT_EQ(0, dir.Stats("--raw in.csv S.WP1 S.WND"));
  EXPECT_EQ(" 0.500", dir.Lines("S.WP1")[10].substr(0, 6));
}

// The targets are on the program's calendar, a leap year in four: four wet
// days in the 28 days of February 2001 are 4 x 28.25 / 28 a February, in
// the 29 of 2004 4 x 28.25 / 29; over 2001-2004, 16 wet days are 4.
TEST(ClimateFigures, FebruaryTargetsTakeTheLeapCycle) {
  const struct {
    std::vector<int> years;
    double wet;
  } cases[] = {
      {{2001}, 4.0 * 28.25 / 28.0},
      {{2004}, 4.0 * 28.25 / 29.0},
      {{2001, 2002, 2003, 2004}, 4.0},
  };
  for (const auto& c : cases) {
    std::vector<HandDay> days;
    for (int year : c.years) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= LengthOf(year, m); ++d) {
          // Four wet days a month, one a week.
          days.push_back({year, m, d, d % 7 == 3 && d < 28 ? 5.0 : 0.0, 10.0});
        }
      }
    }
    TempDir dir;
    dir.Put("in.csv", HandCsv(days), "\n");
    std::string err;
    ASSERT_EQ(0, dir.Stats("--raw --report r.csv in.csv S.WP1 S.WND", &err)) << err;
    const auto columns = ReportColumns(dir.Text("r.csv"));
    EXPECT_NEAR(c.wet, std::stod(columns.at("obs_wet_days")[2]), 0.0006) << c.years.size();
    EXPECT_NEAR(4.0, std::stod(columns.at("obs_wet_days")[1]), 0.0006) << "31 days are 31";
  }
}

// The table on standard error keeps its columns whatever a value is.
TEST(ClimateFigures, TableFieldsKeepTheirWidths) {
  const struct {
    double v;
    int width, decimals;
    const char* want;
  } cases[] = {
      {3.14159, 7, 2, "   3.14"},   {12345.678, 7, 2, "12345.7"}, {1234567.8, 7, 2, "1234568"},
      {123456789.0, 7, 2, "*******"}, {-0.5, 6, 1, "  -0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, stats::TableField(c.v, c.width, c.decimals));

  stats::Fit fit;
  stats::MonthlyStats observed;
  for (int m = 1; m <= 12; ++m) {
    fit.target.wet(m) = 10.0f;
    fit.target.rain(m) = m == 1 ? 1234567.0f : 60.0f;
    fit.wet_scale(m) = 10.0f;
    fit.rain_scale(m) = fit.target.rain(m);
    fit.model.rain.wet_days(m) = m <= 2 ? 5.0f : 10.0f;
    fit.model.rain.rain(m) = 30.0f;
    observed.amounts[m].n = 100;
  }
  fit.years = 30;
  const std::vector<std::string> lines = stats::FitSummary(fit, observed, nullptr);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1].size(), lines[2].size()) << lines[2];
  EXPECT_EQ(lines[2].size(), lines[3].size()) << lines[2] << "\n" << lines[3];
}

// Ten calendar years (3652 days) are not short; 3634 days are 9.9 years.
TEST(ClimateFigures, ShortRecordWarningGoesByTheTenthsItShows) {
  for (const auto& [days, warned] : {std::pair{3652, false}, std::pair{3634, true},
                                     std::pair{3287, true}, std::pair{3653, false}}) {
    stats::Fit fit;
    stats::MonthlyStats observed;
    for (int m = 1; m <= 12; ++m) observed.amounts[m].n = 100;
    fit.years = static_cast<float>(days / 365.25);
    bool said = false;
    for (const std::string& line : stats::FitSummary(fit, observed, nullptr)) {
      said = said || line.find("the record covers") != std::string::npos;
    }
    EXPECT_EQ(warned, said) << days;
  }
}

}  // namespace
}  // namespace vork::testing_support
