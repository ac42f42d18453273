/*
 * Checks the integral that scales wind speeds and the step that turns a wind file into monthly
 * means and cumulative direction weights. Row and SameRow build the text records, one speed row
 * followed by sixteen sector rows; Run writes them to a scratch file, calls PrepareWind and
 * returns its report. The numeric results are read from the globals UAVM and DIR.
 */
#include "generators/wind_params.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/errors.h"
#include "common/parm.h"
#include "common/units.h"
#include "generator_test_util.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

using testing_support::ScratchDir;

TEST(AEXINT, PinnedIntegrals) {
  // Not the gamma function (0.8862, 1, 1.1667): these values scale the
  // simulated speeds.
  struct {
    float P, want;
  } cases[] = {
      {0.5f, 0.880749166f},
      {1.0f, 1.00096476f},
      {1.3f, 1.16751516f},
  };
  for (const auto& c : cases) {
    // AEXINT returns its result through S; the preset -1 cannot pass for an integral if S is left
    // unwritten.
    float S = -1.0f;
    AEXINT(c.P, S);
    EXPECT_EQ(c.want, S) << c.P;
  }
}

// One wind-file record: twelve F6.2 fields, then a label in columns 73-80.
std::string Row(const float (&v)[12], const char* label = "") {
  // Twelve fields of six characters fill columns 1-72. A value too wide for its field, such as
  // 1000.00, would push the later fields and the label to the right.
  std::string line;
  char field[16];
  for (float x : v) {
    std::snprintf(field, sizeof field, "%6.2f", x);
    line += field;
  }
  return line + label + "\r\n";
}

std::string SameRow(float x, int32_t count = 1) {
  float v[12];
  for (float& e : v) e = x;
  std::string rows;
  for (int32_t n = 0; n < count; ++n) rows += Row(v, "  SECTOR");
  return rows;
}

class PrepareWindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    WIND_EXP_PARM = 0.5f;
    for (int32_t I = 1; I <= 12; ++I) UAV0(I) = 2.0f + 0.25f * static_cast<float>(I);
    // -7 is no cumulative fraction, so an entry that PrepareWind left unwritten fails the
    // comparisons.
    DIR.Fill(-7.0f);
    ASSERT_TRUE(dir_.ok());
  }
  void TearDown() override { CloseAllUnits(); }

  // Runs the wind step on the data records `records`; returns the report.
  std::string Run(const std::string& records) {
    dir_.PutText("WIND.DAT", records);
    OpenInput(KR(9), dir_.File("WIND.DAT"));
    OpenOutput(KW(1), dir_.File("WIND.OUT"));
    PrepareWind();
    // The report is closed before it is read back, so that buffered text has reached the file.
    CloseUnit(KW(1));
    CloseUnit(KR(9));
    return dir_.Text("WIND.OUT");
  }

  ScratchDir dir_;
};

TEST_F(PrepareWindTest, SpeedsAndReport) {
  // February missing: taken from the statistics file (2.50).
  const float speeds[12] = {3.0f, 0.0f, 4.5f, 5.25f, 6.0f, 2.0f,
                            1.0f, 1.5f, 3.75f, 4.0f, 8.0f, 10.0f};
  std::string report = Run(Row(speeds, "    WSPD") + SameRow(0.0f, 16));

  float S = 0;
  AEXINT(0.5f, S);
  float used[12];
  float sum = 0.0f;
  for (int32_t I = 1; I <= 12; ++I) {
    used[I - 1] = I == 2 ? 2.5f : speeds[I - 1];
    sum = sum + used[I - 1];
    // For January, 3.0 / 0.880749166 gives about 3.406.
    EXPECT_EQ(used[I - 1] / S, UAVM(I)) << I;
  }
  // The report row shows the means before the rescaling.
  EXPECT_EQ(
      " WSPD     3.00     2.50     4.50     5.25     6.00     2.00     1.00     1.50"
      "     3.75     4.00     8.00    10.00     4.29  WSPD\r\n"
      "\r\n"
      "         WIND SPEED MOD EXP POWER PARM =   0.50\r\n",
      report);
  // 51.5 / 12 is the 4.29 printed as the last number of the report row.
  EXPECT_EQ(51.5f, sum);

  // Sixteen missing direction rows: equal weights in every month.
  for (int32_t I = 1; I <= 12; ++I) {
    for (int32_t J = 1; J <= 16; ++J) {
      ASSERT_EQ(static_cast<float>(J) / 16.0f, DIR(I, J)) << I << " " << J;
    }
  }
}

TEST_F(PrepareWindTest, NoJanuarySpeedKeepsPlainMeans) {
  // January is now zero in both the statistics and the record, and then no month is divided by the
  // integral.
  UAV0(1) = 0.0f;
  const float speeds[12] = {0.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f,
                            7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f};
  Run(Row(speeds) + SameRow(1.0f, 16));
  for (int32_t I = 1; I <= 12; ++I) EXPECT_EQ(speeds[I - 1], UAVM(I)) << I;
}

TEST_F(PrepareWindTest, CumulativeDirections) {
  // Sector J has frequency J in every month, except sector 5, empty in
  // January and so replaced by 1 in every month.
  std::string records = SameRow(2.0f);
  for (int32_t J = 1; J <= 16; ++J) {
    float v[12];
    for (float& e : v) e = static_cast<float>(J);
    if (J == 5) v[0] = 0.0f;
    records += Row(v);
  }
  Run(records);
  for (int32_t I = 1; I <= 12; ++I) {
    float cumulative = 0.0f;
    for (int32_t J = 1; J <= 16; ++J) {
      // The total is 136 - 5 + 1 = 132, so DIR(I, 5) is 11 / 132 and DIR(I, 16) is 1.
      cumulative += J == 5 ? 1.0f : static_cast<float>(J);
      ASSERT_EQ(cumulative / 132.0f, DIR(I, J)) << I << " " << J;
    }
  }
}

TEST_F(PrepareWindTest, MonthWithoutFrequenciesGetsEqualWeights) {
  // January positive in every sector, March all zero, May cancelling out.
  std::string records = SameRow(2.0f);
  for (int32_t J = 1; J <= 16; ++J) {
    float v[12];
    for (float& e : v) e = 4.0f;
    v[2] = 0.0f;
    // Eight sectors of 1.5 and eight of -1.5 leave May a total of zero. January's 4 keeps the
    // sector rows from being replaced by 1, which would hide the zero totals.
    v[4] = J % 2 == 0 ? 1.5f : -1.5f;
    records += Row(v);
  }
  Run(records);
  for (int32_t J = 1; J <= 16; ++J) {
    float equal = static_cast<float>(J) / 16.0f;
    EXPECT_EQ(equal, DIR(3, J)) << J;
    EXPECT_EQ(equal, DIR(5, J)) << J;
    EXPECT_EQ(equal, DIR(1, J)) << J;
  }
}

TEST_F(PrepareWindTest, ShortOrBadFileIsAnError) {
  struct {
    std::string records;
    const char* words;
  } cases[] = {
      {SameRow(2.0f) + SameRow(1.0f, 15), "end-of-file"},
      {"", "end-of-file"},
      {SameRow(2.0f) + SameRow(1.0f, 3) + "  1.00  x.yz\r\n" + SameRow(1.0f, 12),
       "input conversion error"},
  };
  // The first case lacks one sector row. The last has all sixteen, so the unreadable second field
  // of its fourth sector row is what fails, not the record count.
  for (const auto& c : cases) {
    try {
      Run(c.records);
      ADD_FAILURE() << "no error for: " << c.words;
    } catch (const RunError& e) {
      std::string message = e.what();
      EXPECT_NE(std::string::npos, message.find(c.words)) << message;
      EXPECT_NE(std::string::npos, message.find("unit 19")) << message;
      EXPECT_NE(std::string::npos, message.find("WIND.DAT")) << message;
    }
    // An error leaves Run before its own closes, and the next case opens the same units again.
    CloseAllUnits();
  }
}

}  // namespace
}  // namespace vork
