/*
 * Checks the rain amount formula and the daily wet or dry choice against worked values. The
 * fixture writes the station and day globals that WRWD reads; the tests call WRWD, often after
 * forcing a draw, and read the outcome from WET_DRY_STATE, DAY_RAIN and RAIN_CARRY_UNIFORM.
 * Streams are reached through IDG, so an occurrence draw is forced on IDG(1) and an amount draw on
 * IDG(3).
 */
#include "generators/rain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/random.h"
#include "generator_test_util.h"

namespace vork {
namespace {

using testing_support::ForceNextDraw;
using testing_support::ForceNextState;
using testing_support::StepsBetween;

TEST(WRAIN, MeanFloorAndCube) {
  // Z = R6 makes the cube 1 and returns the mean untouched.
  for (float mean : {0.01f, 3.7f, 12.345f, 80.0f}) {
    EXPECT_EQ(mean, WRAIN(0.5f, 0.5f, 8.0f, 3.0f, mean)) << mean;
    EXPECT_EQ(mean, WRAIN(0.25f, 0.25f, 2.0f, 1.5f, mean)) << mean;
  }
  EXPECT_EQ(0.01f, WRAIN(0.5f, -10.0f, 8.0f, 3.0f, 10.0f));
  // (1.25 - 0.5) * 0.5 + 1 = 1.375, and its cube less 1 is 1.599609375; times 2 * 8 / 3 and added
  // to the mean of 10 this gives 18.53125.
  EXPECT_EQ(18.53125f, WRAIN(0.5f, 1.25f, 8.0f, 3.0f, 10.0f));
  // The cube rounded once from double: a float cube gives 5.06180286.
  EXPECT_EQ(5.06180239f, WRAIN(0.5f, -0.659999967f, 8.0f, 3.0f, 10.0f));
}

class WRWDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
    CUR_MONTH = 4;
    PCF.Fill(1.0f);
    // Month 4 alone differs from 1, so an amount scaled by another month's factor would miss the
    // expected values.
    PCF(4) = 1.25f;
    RAIN_DIST_EXPONENTIAL = 0;
    DAY_RAIN_MEAN = 10.0f;
    DAY_RAIN_STDEV = 8.0f;
    DAY_RAIN_SKEW = 3.0f;
    EXPK = 1.3f;
    RAIN_CARRY_UNIFORM = 0.39908776f;
  }
};

TEST_F(WRWDTest, WetDayRate) {
  struct {
    float prob;
    int32_t days;
    int32_t min_wet, max_wet;
  } cases[] = {
      {0.0f, 100000, 60, 150},  // about one in a thousand: 1 - RN <= 0.001
      {1.0f, 10000, 10000, 10000},
      {0.5f, 10000, 4800, 5200},
  };
  for (const auto& c : cases) {
    DAY_WET_PROB = c.prob;
    int32_t wet = 0;
    for (int32_t d = 0; d < c.days; ++d) {
      WRWD(0);
      if (WET_DRY_STATE == 2) {
        ++wet;
        ASSERT_GE(DAY_RAIN, 0.01f * 1.25f);
      } else {
        ASSERT_EQ(1, WET_DRY_STATE);
        ASSERT_EQ(0.0f, DAY_RAIN);
      }
    }
    EXPECT_GE(wet, c.min_wet) << c.prob;
    EXPECT_LE(wet, c.max_wet) << c.prob;
  }
}

TEST_F(WRWDTest, OccurrenceThreshold) {
  DAY_WET_PROB = 0.3f;
  struct {
    double draw;
    int32_t state;
  } cases[] = {{0.69, 1}, {0.70, 2}, {0.9995, 2}, {0.05, 1}};
  // With probability 0.3 a day turns wet once 1 - RN falls to 0.3: a draw of 0.70 is wet, while
  // 0.69 leaves 0.31 and is dry.
  for (const auto& c : cases) {
    ForceNextDraw(IDG(1), c.draw);
    int32_t rain_stream = IX(IDG(3));
    WRWD(0);
    EXPECT_EQ(c.state, WET_DRY_STATE) << c.draw;
    // Only a wet day draws an amount.
    EXPECT_EQ(c.state == 2 ? 1 : 0, StepsBetween(rain_stream, IX(IDG(3)))) << c.draw;
  }
}

TEST_F(WRWDTest, KnownWetDrawsAmountOnly) {
  // The swaps keep IDG a permutation, so stream 9 belongs to variable 3 alone.
  IDG(1) = 6;
  IDG(6) = 1;
  IDG(3) = 9;
  IDG(9) = 3;
  DAY_WET_PROB = 0.0f;
  Array1<int32_t, 10> before = IX;
  WRWD(1);
  EXPECT_EQ(2, WET_DRY_STATE);
  for (int32_t j = 1; j <= 10; ++j) EXPECT_EQ(j == 9 ? 1 : 0, StepsBetween(before(j), IX(j))) << j;
}

TEST_F(WRWDTest, SkewedNormalAmount) {
  ForceNextState(IDG(3), 1234567890);
  float V4 = static_cast<float>(1234567890 * 4.656612875E-10);
  // Saved first because WRWD replaces the carried uniform with its new draw.
  float carried = RAIN_CARRY_UNIFORM;
  WRWD(1);
  float Z = ADSTN(carried, V4);
  EXPECT_EQ(WRAIN(3.0f / 6.0f, Z, 8.0f, 3.0f, 10.0f) * 1.25f, DAY_RAIN);
  EXPECT_EQ(V4, RAIN_CARRY_UNIFORM);
  // A deeply negative deviate gives the floor, then the monthly factor.
  RAIN_CARRY_UNIFORM = 1.0E-30f;
  // A second uniform of 0.5 turns the deviate into -sqrt(-2 ln 1E-30), about -11.75.
  ForceNextDraw(IDG(3), 0.5);
  WRWD(1);
  EXPECT_EQ(0.01f * 1.25f, DAY_RAIN);
}

TEST_F(WRWDTest, ExponentialAmount) {
  RAIN_DIST_EXPONENTIAL = 1;
  EXPK = 1.0f;
  // (-ln e^-1)^1 = 1: the mean itself, without the monthly factor.
  ForceNextDraw(IDG(3), std::exp(-1.0));
  WRWD(1);
  EXPECT_NEAR(10.0f, DAY_RAIN, 1.0E-4f);
  EXPECT_EQ(0.39908776f, RAIN_CARRY_UNIFORM);
  // A draw of 1.0 is a wet day without rain.
  EXPK = 1.3f;
  DAY_WET_PROB = 1.0f;
  ForceNextDraw(IDG(3), 1.0);
  WRWD(0);
  EXPECT_EQ(0.0f, DAY_RAIN);
  EXPECT_EQ(2, WET_DRY_STATE);
}

}  // namespace
}  // namespace vork
