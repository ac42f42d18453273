// vork-stats --change as the user runs it: the scenario named in the header
// records, bad scenarios refused with nothing written, and the Seattle record
// under three scenarios, simulated for 2000 years, against the unchanged run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "climate_pipeline.h"
#include "stats/monthly_stats.h"
#include "stats/sha256.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

// Runs vork-stats on the Seattle record with scenario files and checks what comes out at two
// levels. The ScenarioFiles tests call the tool in a temporary directory and read its exit status,
// its stderr and the files it wrote. The SeattleScenarios tests go further, through RunPipeline,
// and compare simulated monthly climates with the simulation of the unchanged record. Those four
// simulations are made once in SetUpTestSuite and shared by the tests through Run, whose index
// follows the order of the factors list there.
const std::string kSeattle =
    std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv";

// Months count from 1 and take six characters each, so month 3 is read from characters 12 to 17. A
// blank field reads as 0, and a row that ends before the field starts makes substr throw.
double Field(const std::string& row, int m) {
  return std::strtod(row.substr(6 * (m - 1), 6).c_str(), nullptr);
}

TEST(ScenarioFiles, HeaderNamesTheScenarioAndOnlyTheChangedRowsMove) {
  TempDir dir;
  // The same string is written to the file and hashed for the expected header, so the two cannot
  // drift apart when the factors are edited.
  const std::string factors = "month,dtmax_C,prcp_factor,wind_factor\nall,2,1.2,1.1\n";
  dir.PutText("plus2.csv", factors);
  std::string err;
  ASSERT_EQ(0, dir.Stats("--raw '" + kSeattle + "' B.WP1 B.WND", &err)) << err;
  ASSERT_EQ(0, dir.Stats("--raw --change plus2.csv '" + kSeattle + "' C.WP1 C.WND", &err)) << err;
  // The header carries the first 16 hex digits of the hash. With these two file names it comes to
  // 78 characters, so a name more than two characters longer would break the 80-column check
  // below.
  const std::string header = " seattle-weather-2012-2015.csv CHANGED BY plus2.csv (SHA-256 " +
                             stats::Sha256Hex(factors).substr(0, 16) + ")";
  const std::vector<std::string> base = dir.Lines("B.WP1"), changed = dir.Lines("C.WP1");
  const std::vector<std::string> base_wind = dir.Lines("B.WND"), wind = dir.Lines("C.WND");
  // Fatal on purpose: the checks below index up to changed[14], which must not run on a shorter
  // file.
  ASSERT_EQ(16u, changed.size());
  EXPECT_EQ(header, changed[0]);
  EXPECT_EQ(header, wind[0]);
  EXPECT_LE(header.size(), 80u);
  EXPECT_EQ(base[1], changed[1]) << "the period record is the record's";
  for (int m = 1; m <= 12; ++m) {
    // The tolerances leave room for values rounded to two decimals in both files: 0.005 + 0.005 =
    // 0.01 for a shift, and 1.2 * 0.005 + 0.005 = 0.011 for the precipitation factor.
    EXPECT_NEAR(Field(base[2], m) + 2.0, Field(changed[2], m), 0.0101) << "TMX, month " << m;
    EXPECT_NEAR(Field(base[6], m) * 1.2, Field(changed[6], m), 0.0115) << "PRCP, month " << m;
    EXPECT_NEAR(Field(base_wind[2], m) * 1.1, Field(wind[2], m), 0.0115) << "WSPD, month " << m;
  }
  // Record numbers count from 1, lines from 0. Records 3 and 7 are the temperature and
  // precipitation rows checked above; 8 and 9 are not compared.
  for (int r : {4, 5, 6, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(base[r - 1], changed[r - 1]) << "record " << r;
  }
}

TEST(ScenarioFiles, BadScenarioWritesNothing) {
  const struct {
    const char* factors;
    const char* message;
  } cases[] = {
      {"month,wetdays_factor\n7,0\n", "bad.csv line 2, column 2 (wetdays_factor): a factor "
                                      "must be above 0, not 0; nothing written"},
      {"month,wetdays_factor\n1,2.1\n", "bad.csv: January: wetdays_factor 2.1 makes P(W|W) 1.009"},
      {"month,dtmax\n", "bad.csv line 1, column 2: unknown column \"dtmax\" (known: month, "},
      {"month,dtmax_C,dtmin_C\nall,-10,10\n",
       "bad.csv: January: the changed mean minimum 12.6968 deg C is above the changed mean "
       "maximum -1.771 deg C (dtmax_C -10, dtmin_C 10)"},
  };
  // A fresh directory per case, so that a file left by one case cannot be mistaken for output of
  // the next.
  for (const auto& c : cases) {
    TempDir dir;
    dir.PutText("bad.csv", c.factors);
    std::string err;
    EXPECT_EQ(1, dir.Stats("--change bad.csv --report fit.csv '" + kSeattle + "' S.WP1 S.WND",
                           &err));
    // The messages are searched for as substrings, which is why some in the table stop in the
    // middle of a sentence.
    EXPECT_NE(std::string::npos, err.find("vork-stats: " + std::string(c.message))) << err;
    EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
    for (const char* name : {"S.WP1", "S.WND", "fit.csv"}) EXPECT_FALSE(dir.Exists(name)) << name;
  }
  TempDir dir;
  std::string err;
  EXPECT_EQ(1, dir.Stats("--change none.csv '" + kSeattle + "' S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos, err.find("cannot read the change factors none.csv")) << err;
  std::filesystem::create_directory(dir.File("sub"));
  EXPECT_EQ(1, dir.Stats("--change sub '" + kSeattle + "' S.WP1 S.WND", &err));
  EXPECT_NE(std::string::npos, err.find("the change factors sub is a directory")) << err;
  // The factors file and the first output share a name here; just the exit status is checked.
  EXPECT_EQ(1, dir.Stats("--change S.WP1 '" + kSeattle + "' S.WP1 S.WND", &err));
}

// Nights warmed until the diurnal range is under 2 deg C: the program puts
// a minimum above the maximum below it, so the mean minimum may be out of
// reach. Never a TMN above TMX, never a runaway: the month is named with
// what it reaches, or the scenario is refused saying why.
TEST(ScenarioFiles, WarmNightsNeverWriteTmnAboveTmx) {
  for (int dtmin : {4, 5}) {
    TempDir dir;
    dir.PutText("warm.csv", "month,dtmin_C\nall," + std::to_string(dtmin) + "\n");
    std::string err;
    // The status is kept rather than asserted to be 0, because refusing the scenario is as valid
    // an outcome as writing it.
    const int status =
        dir.Stats("--change warm.csv --check 300 '" + kSeattle + "' S.WP1 S.WND", &err);
    if (status != 0) {
      EXPECT_EQ(1, status) << dtmin;
      EXPECT_NE(std::string::npos, err.find("is above the changed mean maximum")) << err;
      EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
      EXPECT_FALSE(dir.Exists("S.WP1"));
      continue;
    }
    const std::vector<std::string> wp1 = dir.Lines("S.WP1");
    ASSERT_EQ(16u, wp1.size());
    int held = 0;
    for (int m = 1; m <= 12; ++m) {
      const double tmx = Field(wp1[2], m), tmn = Field(wp1[3], m);
      EXPECT_LE(tmn, tmx) << "+" << dtmin << ", month " << m;
      EXPECT_GT(tmn, -50.0) << "+" << dtmin << ", month " << m;
      // Exact comparison works because both numbers are parsed from the written text. A month held
      // at its maximum must be named on stderr; kMonthNames counts from 0, hence m - 1.
      if (tmn == tmx) {
        ++held;
        EXPECT_NE(std::string::npos, err.find(std::string(stats::kMonthNames[m - 1]) +
                                              ": a mean Tmin of"))
            << "+" << dtmin << ", month " << m << "\n" << err;
      }
    }
    // Without a held month the message check above would never have run.
    EXPECT_GT(held, 0) << "+" << dtmin << ": the winter nights are out of reach\n" << err;
  }
}

// The deviation factors move the simulated spread, not the written row:
// the calibration aims at the changed spread.
TEST(ScenarioFiles, DeviationFactorMovesTheSimulatedSpread) {
  TempDir dir;
  dir.PutText("wide.csv", "month,sd_tmax_factor,sd_tmin_factor\nall,1.3,0.8\n");
  std::string err;
  ASSERT_EQ(0, dir.Stats("--report base.csv '" + kSeattle + "' S.WP1 S.WND", &err)) << err;
  ASSERT_EQ(0, dir.Stats("--change wide.csv --check 1000 --report r.csv '" + kSeattle +
                             "' S.WP1 S.WND",
                         &err))
      << err;
  const std::vector<std::string> base = dir.Lines("base.csv"), changed = dir.Lines("r.csv");
  ASSERT_EQ(13u, changed.size());
  auto column = [](const std::vector<std::string>& lines, const std::string& name, int m) {
    std::vector<std::string> header, row;
    for (auto* out : {&header, &row}) {
      std::stringstream s(out == &header ? lines[0] : lines[m]);
      for (std::string f; std::getline(s, f, ',');) out->push_back(f);
    }
    const auto at = std::find(header.begin(), header.end(), name) - header.begin();
    return std::stod(row.at(static_cast<size_t>(at)));
  };
  for (int m = 1; m <= 12; ++m) {
    // Simulated spread under the scenario over observed spread without it: an observed 4.0 must
    // simulate at 5.0 to 5.4.
    EXPECT_NEAR(1.3, column(changed, "sim_sd_tmax_C", m) / column(base, "obs_sd_tmax_C", m),
                0.05)
        << "month " << m;
    EXPECT_NEAR(0.8, column(changed, "sim_sd_tmin_C", m) / column(base, "obs_sd_tmin_C", m),
                0.04)
        << "month " << m;
  }
}

// July has under two wet days a year: over 400 years its wet days and
// precipitation still move by chance about 5 % from run to run, so the
// scenarios are judged over 2000.
constexpr int kYears = 2000;

class SeattleScenarios : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<std::string> csv = testing_support::ReadLines(kSeattle);
    // The position in this list is the index given to Run: 0 unchanged, 1 warmer, 2 more
    // precipitation, 3 fewer wet days. Append new scenarios at the end, or the tests compare the
    // wrong runs.
    const char* const factors[] = {
        nullptr,
        "month,dtmax_C,dtmin_C\nall,2,2\n",
        "month,prcp_factor\nall,1.2\n",
        "month,wetdays_factor\nall,0.8\n",
    };
    runs_ = new std::vector<MonthlyClimate>;
    for (const char* f : factors) {
      std::string args;
      if (f != nullptr) {
        // The size is read before push_back, so the file written and the one passed in args have
        // the same number; the first scenario becomes f1.csv.
        dir_->PutText("f" + std::to_string(runs_->size()) + ".csv", f);
        args = "--change '" + dir_->File("f" + std::to_string(runs_->size()) + ".csv") + "'";
      }
      runs_->push_back(RunPipeline(csv, kYears, args).simulated);
    }
  }
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static const MonthlyClimate& Run(int i) { return (*runs_)[i]; }

  static inline TempDir* dir_ = new TempDir;
  static std::vector<MonthlyClimate>* runs_;
};

std::vector<MonthlyClimate>* SeattleScenarios::runs_ = nullptr;

TEST_F(SeattleScenarios, WarmerByTwoDegrees) {
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(Run(0).tmax[m] + 2.0, Run(1).tmax[m], 0.3) << kMonthLabels[m] << " Tmax";
    EXPECT_NEAR(Run(0).tmin[m] + 2.0, Run(1).tmin[m], 0.3) << kMonthLabels[m] << " Tmin";
  }
}

TEST_F(SeattleScenarios, MorePrecipitationOnTheSameWetDays) {
  for (int m = 1; m <= 12; ++m) {
    // The margin is 5 % of the scaled target: 100 mm unchanged must become 120 mm, give or take 6.
    EXPECT_NEAR(1.2 * Run(0).prcp[m], Run(2).prcp[m], 0.05 * 1.2 * Run(0).prcp[m])
        << kMonthLabels[m] << " precipitation, mm";
    EXPECT_NEAR(Run(0).wet[m], Run(2).wet[m], 0.05 * Run(0).wet[m])
        << kMonthLabels[m] << " wet days";
  }
}

// Together the two checks imply that the mean amount per wet day rises by 1 / 0.8 = 1.25.
TEST_F(SeattleScenarios, FewerWetDaysWithTheSamePrecipitation) {
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(0.8 * Run(0).wet[m], Run(3).wet[m], 0.05 * 0.8 * Run(0).wet[m])
        << kMonthLabels[m] << " wet days";
    EXPECT_NEAR(Run(0).prcp[m], Run(3).prcp[m], 0.05 * Run(0).prcp[m])
        << kMonthLabels[m] << " precipitation, mm";
  }
}

}  // namespace
}  // namespace vork::testing_support
