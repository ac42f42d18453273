/*
 * Checks the heat-unit sum over a range of days and the daily interpolation of month-start
 * temperatures beneath it. Inputs and results pass through shared globals: a test sets
 * LEAP_SHORTFALL and TAV, calls the code, then reads the sum and the day and month left behind.
 */
#include "params/heat_units.h"

#include "params/prepare_steps.h"
#include "support/report_files.h"

namespace vork {
namespace {

using HeatUnits = testing_support::ReportFilesTest;

TEST_F(HeatUnits, ConstantTenGives3650AndItsLine) {
  LEAP_SHORTFALL = 1;
  TAV.Fill(10.0f);
  WriteAnnualHeatUnits();
  // 365 days * 10 degrees = 3650, so no base is subtracted; the day counter ends one past the last
  // day summed.
  EXPECT_EQ(3650.0f, ANNUAL_HEAT_UNITS);
  EXPECT_EQ(366, CUR_DAY_OF_YEAR);
  EXPECT_EQ(12, CUR_MONTH);
  std::vector<std::string> out = Out();
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ("", out[0]);
  EXPECT_EQ("         ANNUAL HEAT UNITS =    3650. C", out[1]);
}

TEST_F(HeatUnits, OnlyPositiveExcessesCount) {
  struct {
    float tav[12];
    int32_t shortfall;
    float base, want;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0.0f, 0.0f},
      {{-5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5}, 0, 0.0f, 0.0f},
      // Up through June (from exactly 0 on its first day) to 31 on 1 July,
      // down through July: 31 * (0 + ... + 29) / 30 + (31 + ... + 1).
      {{0, 0, 0, 0, 0, 0, 31, 0, 0, 0, 0, 0}, 1, 0.0f, 945.5f},
      {{6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, 0, 5.0f, 365.0f},
  };
  for (const auto& c : cases) {
    LEAP_SHORTFALL = c.shortfall;
    for (int32_t m = 1; m <= 12; ++m) TAV(m) = c.tav[m - 1];
    EXPECT_NEAR(c.want, CAHU(1, 365, c.base), 1e-3f) << c.want;
  }
}

// An empty range still moves the current day to its start, 10, and resets the month from 7 to 1.
TEST_F(HeatUnits, EmptyRangeSumsNothing) {
  CUR_MONTH = 7;
  TAV.Fill(10.0f);
  EXPECT_EQ(0.0f, CAHU(10, 5, 0.0f));
  EXPECT_EQ(10, CUR_DAY_OF_YEAR);
  EXPECT_EQ(1, CUR_MONTH);
}

// The shortfall shortens February alone: day 59 is 28/28 of the way to March in a common year but
// 28/29 in a leap year. Later months keep their leap-year offsets, so day 197 is 197 - 182 = 15
// days into July.
TEST_F(HeatUnits, InterpolationShortensOnlyFebruary) {
  F12 X;
  for (int32_t m = 1; m <= 12; ++m) X(m) = static_cast<float>(10 * m);
  struct {
    int32_t shortfall, month, day;
    float want;
  } cases[] = {
      {1, 2, 59, 30.0f},  // 28 February of a common year reaches March
      {1, 3, 60, 30.0f},  // and 1 March starts there again
      {0, 2, 59, 20.0f + 28.0f / 29.0f * 10.0f},
      {0, 2, 60, 30.0f},
      {1, 1, 1, 10.0f + 10.0f / 31.0f},
      {1, 12, 366, 10.0f},  // December interpolates towards January
      {1, 7, 197, 70.0f + 10.0f * 15.0f / 31.0f},
  };
  for (const auto& c : cases) {
    LEAP_SHORTFALL = c.shortfall;
    CUR_MONTH = c.month;
    CUR_DAY_OF_YEAR = c.day;
    EXPECT_FLOAT_EQ(c.want, ARALT(X)) << c.shortfall << " " << c.month << " " << c.day;
  }
}

}  // namespace
}  // namespace vork
