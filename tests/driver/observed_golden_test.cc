// The kept output of the observed station (tests/driver/observed_run/),
// checked against its observed file and by hand where the byte comparison
// alone would keep a wrong value: the file positioned at the begin date, the
// observed values in the daily records, the switch-over, the missing-day
// counts, the langley and dew-point statistics, the windy days of the summary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/columns.h"
#include "support/scratch_dir.h"

namespace vork::testing_support {
namespace {

namespace fs = std::filesystem;
using testing_support::Columns;
using testing_support::ReadLines;

std::string F62(float x) {
  char b[16];
  std::snprintf(b, sizeof b, "%6.2f", x);
  return b;
}

class ObservedGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path root = VORK_SOURCE_DIR;
    obs_ = ReadLines(root / "tests/driver/observed_run/WETCOAST.OBS");
    const fs::path kept = root / "tests/driver/golden_observed";
    out_ = ReadLines(kept / "WETCOAST.OUT");
    dly_ = ReadLines(kept / "WETCOAST.DLY");
    err_ = ReadLines(kept / "WETCOAST.ERR");
    ASSERT_EQ(obs_.size(), 48u);
    ASSERT_EQ(dly_.size(), 730u);  // 2013 and 2014 from 1 January
  }
  // Rows of the report with this label, in order: the input table's, the
  // yearly tables', the summary's.
  std::vector<std::string> Rows(const char* label) const {
    std::vector<std::string> rows;
    for (const std::string& line : out_) {
      if (Columns(line, 1, 5) == label) rows.push_back(line);
    }
    return rows;
  }
  std::vector<std::string> obs_, out_, dly_, err_;
};

// The file starts on 25 December 2012: seven records are passed over and
// the first simulated day, 1 January 2013, reads the eighth. Every observed
// day to 10 February shows the file's values, radiation times 0.04184.
TEST_F(ObservedGolden, DailyRecordsShowTheObservedDays) {
  for (size_t day = 1; day <= 41; ++day) {
    const std::string& o = obs_[day + 6];
    const std::string& d = dly_[day - 1];
    SCOPED_TRACE(o);
    const int shift = day == 15 ? -1 : 0;  // the header record starts a column earlier
    auto field = [&](int k) { return Columns(d, 16 + shift + 6 * k, 21 + shift + 6 * k); };
    EXPECT_EQ(Columns(d, 1, 14), Columns(o, 1, 14));
    const float ly = std::stof(Columns(o, 16, 20));
    const float tmax = std::stof(Columns(o, 21, 26));
    const float rain = std::stof(Columns(o, 33, 38));
    if (ly > 0) {
      EXPECT_EQ(field(0), F62(ly * 0.04184f));
    }
    if (tmax < 100) {
      EXPECT_EQ(field(1), F62(tmax));
    }
    EXPECT_EQ(field(2), F62(std::stof(Columns(o, 27, 32))));
    if (rain >= 0 && rain <= 900 && day != 15) {
      EXPECT_EQ(field(3), F62(rain < 1 ? 0.0f : rain));
    }
    EXPECT_EQ(field(5), F62(std::stof(Columns(o, 45, 50))));
  }
  // 80 ly = 3.3472 MJ; dew point -3.8 at a mean of 1.1: ASVP(269.2) /
  // ASVP(274.1) = 0.6975.
  EXPECT_EQ(Columns(dly_[0], 1, 69),
            "  2013   1   1   3.35  5.00 -2.80  0.00  0.70  2.70  3.75  0.00  0.00");
  // Day 15: the header record, precipitation without decimals.
  EXPECT_EQ(Columns(dly_[14], 1, 50), "  2013   1  15  3.35  6.70 -0.60    0.  0.71  2.30");
  // 20 January, maximum 999: only the maximum is generated. 25 January, rain
  // -1: a wet day, its amount drawn. 1 February: radiation, maximum and rain
  // generated. 5 February, radiation 0: generated, and its shortfall index
  // stays on the following observed days.
  EXPECT_NE(Columns(dly_[19], 22, 27), "999.00");
  EXPECT_EQ(Columns(dly_[19], 28, 33), " -0.60");
  EXPECT_GE(std::stof(Columns(dly_[24], 34, 39)), 1.0f);
  EXPECT_GT(std::stof(Columns(dly_[35], 16, 21)), 0.0f);
  EXPECT_EQ(Columns(dly_[35], 64, 69), Columns(dly_[40], 64, 69));
  EXPECT_EQ(err_.back(), "     # MISSING DAYS--TEMP=        2  PRCP=        2");
}

// The file ends after 10 February: the report says so once, with the date of
// the first generated day.
TEST_F(ObservedGolden, ReportAnnouncesTheObservedVariablesAndTheSwitchOver) {
  int input = 0, switched = 0;
  for (const std::string& line : out_) {
    input += line == "         **********RAIN, TEMP,  RAD, WSPD, RHUM, ARE INPUT**********";
    switched +=
        line == "         2013   2  11 RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED";
  }
  EXPECT_EQ(input, 1);
  EXPECT_EQ(switched, 1);
  // Statistics in langleys: 70 ly = 2.93 MJ in January, 510 ly = 21.34 in June.
  std::vector<std::string> rad = Rows("  RAD");
  ASSERT_FALSE(rad.empty());
  EXPECT_EQ(Columns(rad[0], 6, 14), "     2.93");
  EXPECT_EQ(Columns(rad[0], 51, 59), "    21.34");
  // Dew points of 2 deg C at a January mean of 5.465: ASVP(275) / ASVP(278.465).
  EXPECT_EQ(err_[1], "     RELATIVE HUMIDITY CORRECTED MO=  1  RH=   0.78  TMX=   8.23  TMN=   2.70");
}

// The summary's windy days: each month the mean of the two years, the annual
// value the sum of the twelve means.
TEST_F(ObservedGolden, SummaryWindyDaysAreMeansOfTheYears) {
  std::vector<std::string> dayw = Rows(" DAYW");
  ASSERT_EQ(dayw.size(), 3u);
  auto at = [](const std::string& row, int k) { return std::stof(Columns(row, 6 + 9 * k, 14 + 9 * k)); };
  float sum = 0;
  for (int k = 0; k < 12; ++k) {
    EXPECT_EQ(at(dayw[2], k), (at(dayw[0], k) + at(dayw[1], k)) / 2) << k;
    sum += at(dayw[2], k);
  }
  EXPECT_EQ(at(dayw[2], 12), sum);
  EXPECT_EQ(Columns(dayw[2], 114, 122), "    25.50");
}

}  // namespace
}  // namespace vork::testing_support
