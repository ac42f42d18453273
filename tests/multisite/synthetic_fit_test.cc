// The fit against a known truth: five stations' records made by a group run
// with known latent correlations, fitted back from 30 years of them, and a
// long run on the fit that gives the records' pairwise statistics again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "multisite/latent_file.h"
#include "stats/multisite_stats.h"
#include "stats/tool_runner.h"

namespace vork::testing_support {
namespace {

std::string Program(const char* name) {
  return (std::filesystem::path(VORK_BINARY).parent_path() / name).string();
}

// Stations on a line at 0, 1, 2, 4 and 7 units: latent exp(-d / 6), from
// 0.31 to 0.85, every month and variable (positive definite).
constexpr double kPlace[5] = {0, 1, 2, 4, 7};
double Truth(int a, int b) { return std::exp(-std::fabs(kPlace[a] - kPlace[b]) / 6); }

// Five stations of the statistics in SYN.WP1 and SYN.WND.
void MakeGroup(const TempDir& dir, int years, const std::string& stats_prefix) {
  std::vector<std::string> lists[3], run;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "S" + std::to_string(i + 1);
    char control[40];
    std::snprintf(control, sizeof control, "%4d%4d%4d%4d%4d%4d%4d%4d", years, 1981, 1, 1, 0, 0,
                  i + 1, 0);
    dir.Put(name + ".SIT", {name, "", "", control,
                            "   52.10    5.18    1.00    2.00   10.00    0.75    1.30    0.50"});
    const std::string files[3] = {name + ".SIT", stats_prefix + std::to_string(i + 1) + ".WP1",
                                  stats_prefix + std::to_string(i + 1) + ".WND"};
    for (int k = 0; k < 3; ++k) {
      char entry[60];
      std::snprintf(entry, sizeof entry, " %4d %-12s   52.10    5.18", i + 1, files[k].c_str());
      lists[k].push_back(entry);
    }
    run.push_back(name + " " + std::to_string(i + 1) + " " + std::to_string(i + 1) + " " +
                  std::to_string(i + 1));
  }
  run.push_back("END 0 0 0");
  dir.Put("SITES.LST", lists[0]);
  dir.Put("WPM1.LST", lists[1]);
  dir.Put("WIND.LST", lists[2]);
  dir.Put("VORKRUN.DAT", run);
  dir.Put("VORKFILE.DAT", {"SITES     SITES.LST", "WPM1      WPM1.LST", "WIND      WIND.LST"});
}

TEST(MultisiteSynthetic, ThirtyYearsOfRecordsGiveTheLatentCorrelationsBack) {
  TempDir truth_dir, fit_dir;
  const std::string de_bilt = std::string(VORK_SOURCE_DIR) + "/examples/data/europe-2000-2009/de-bilt.csv";
  // The truth: De Bilt's climate at five places, 30 years.
  ASSERT_EQ(truth_dir.Stats("--calm '" + de_bilt + "' T.WP1 T.WND"), 0);
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(truth_dir.Run("cp T.WP1 T" + std::to_string(i) + ".WP1 && cp T.WND T" +
                            std::to_string(i) + ".WND"),
              0);
  }
  MakeGroup(truth_dir, 30, "T");
  multisite::LatentCorrelations truth;
  truth.stations = {"S1", "S2", "S3", "S4", "S5"};
  for (auto& month : truth.m) {
    for (auto& m : month) {
      m = multisite::Matrix::Identity(5);
      for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 5; ++b) {
          if (a != b) m(a, b) = Truth(a, b);
        }
      }
    }
  }
  truth_dir.PutText("TRUTH.csv", multisite::FormatLatentCorrelations(truth));
  std::string err;
  ASSERT_EQ(truth_dir.Run("'" + Program("vork-multisite") + "' --seed 7 TRUTH.csv >/dev/null", &err),
            0)
      << err;
  // Its daily files as records; each station's statistics from them.
  std::string table = "station,records,wpm1\n";
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    stats::DailySeries s;
    ASSERT_TRUE(stats::SeriesFromDailyFile(truth_dir.Text("S" + n + ".DLY"), "S" + n, &s, &err));
    std::ostringstream csv;
    csv << "date,radiation,tmax,tmin,precipitation\n";
    for (size_t d = 0; d < s.month.size(); ++d) {
      int y = 1981, m = 1, day = 1;
      // Day numbers back to dates: the series starts on 1 January 1981.
      const int32_t target = s.first_day + static_cast<int32_t>(d);
      for (y = 1981; stats::DayNumber(y + 1, 1, 1) <= target; ++y) {
      }
      for (m = 1; m < 12 && stats::DayNumber(y, m + 1, 1) <= target; ++m) {
      }
      day = target - stats::DayNumber(y, m, 1) + 1;
      char line[120];
      std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f\n", y, m, day, s.rad[d],
                    s.tmax[d], s.tmin[d], s.rain[d]);
      csv << line;
    }
    fit_dir.PutText("R" + n + ".csv", csv.str());
    ASSERT_EQ(fit_dir.Stats("--calm R" + n + ".csv F" + n + ".WP1 F" + n + ".WND"), 0);
    table += "S" + n + ",R" + n + ".csv,F" + n + ".WP1\n";
  }
  fit_dir.PutText("TABLE.csv", table);
  MakeGroup(fit_dir, 300, "F");
  ASSERT_EQ(fit_dir.Stats("--multisite --refine . TABLE.csv LATENT.csv", &err), 0) << err;
  multisite::LatentCorrelations fitted;
  ASSERT_TRUE(multisite::ReadLatentCorrelations(fit_dir.File("LATENT.csv"), &fitted, &err)) << err;
  // Each pair's twelve months: their mean near the truth, and most single
  // months within 0.05 of it. Every month carries the noise of 30 years
  // (over seeds, 62 to 95 % of the months are within 0.05: occurrence and
  // amounts, from the days wet at both, the fewest).
  const double kWithin[multisite::kSlotCount] = {0.45, 0.5, 0.8, 0.7, 0.85};
  for (int s = 0; s < multisite::kSlotCount; ++s) {
    int near = 0;
    for (int a = 0; a < 5; ++a) {
      for (int b = a + 1; b < 5; ++b) {
        double mean = 0;
        for (int m = 0; m < 12; ++m) {
          mean += fitted.m[m][s](a, b) / 12;
          near += std::fabs(fitted.m[m][s](a, b) - Truth(a, b)) <= 0.05;
        }
        EXPECT_NEAR(mean, Truth(a, b), 0.08) << multisite::kSlotNames[s] << " S" << a + 1 << " S"
                                             << b + 1;
      }
    }
    EXPECT_GE(near / 120.0, kWithin[s]) << multisite::kSlotNames[s];
  }
  // A long run on the fit gives the records' pairwise statistics.
  ASSERT_EQ(fit_dir.Run("sed -i '4s/^ 300/1000/' S?.SIT && '" + Program("vork-multisite") +
                            "' LATENT.csv >/dev/null",
                        &err),
            0)
      << err;
  ASSERT_EQ(fit_dir.Stats("--multisite TABLE.csv --check . CHECK.csv", &err), 0) << err;
  const std::map<std::string, double> kTolerance = {
      {"joint_wet", 0.025}, {"amount", 0.08}, {"tmax", 0.05}, {"tmin", 0.05}, {"radiation", 0.08}};
  const std::vector<std::string> check = fit_dir.Lines("CHECK.csv");
  ASSERT_EQ(check.size(), 1u + 12 * 10 * 5);
  for (size_t i = 1; i < check.size(); ++i) {
    char stat[20] = {};
    double observed = 0, simulated = 0;
    ASSERT_EQ(std::sscanf(check[i].c_str(), "%*d,S%*d,S%*d,%19[a-z_],%lf,%lf", stat, &observed,
                          &simulated),
              3)
        << check[i];
    EXPECT_NEAR(simulated, observed, kTolerance.at(stat)) << check[i];
  }
}

}  // namespace
}  // namespace vork::testing_support
