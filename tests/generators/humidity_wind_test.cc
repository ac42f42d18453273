#include "generators/humidity_wind.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"
#include "generators/random.h"
#include "generator_test_util.h"

namespace vork {
namespace {

using testing_support::ForceNextDraw;
using testing_support::StepsBetween;

class HumidityWindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
    CUR_MONTH = 3;
  }

  // Month m with equal sectors: DIR(m, J) = J/16.
  static void EqualSectors(int32_t m) {
    for (int32_t J = 1; J <= 16; ++J) DIR(m, J) = static_cast<float>(J) / 16.0f;
  }
};

TEST_F(HumidityWindTest, HumidityLimits) {
  struct {
    float R;
    double draw;
    float want, tolerance;
  } cases[] = {
      // R = 0.5: limits 0.5 (1 - e^-0.5) and 0.5 + 0.5 e^-0.5, mean 0.5.
      {0.5f, 1.0E-9, 0.19673f, 1.0E-4f},
      {0.5f, 1.0, 0.80327f, 1.0E-4f},
      {0.5f, 0.5, 0.5f, 1.0E-4f},
      // R = 1: the upper half of the triangle lands at the cap.
      {1.0f, 0.6, 0.99f, 0.0f},
      {1.0f, 1.0, 0.99f, 0.0f},
  };
  for (const auto& c : cases) {
    DAY_RH_COND_MEAN = c.R;
    ForceNextDraw(IDG(7), c.draw);
    WRLHUM();
    EXPECT_NEAR(c.want, DAY_RH, c.tolerance) << c.R << " draw " << c.draw;
  }
}

TEST_F(HumidityWindTest, SaturatedMeanMostlyCapped) {
  DAY_RH_COND_MEAN = 1.0f;
  int32_t capped = 0;
  for (int32_t n = 0; n < 2000; ++n) {
    WRLHUM();
    ASSERT_LT(DAY_RH, 1.0f);
    if (DAY_RH == 0.99f) ++capped;
  }
  EXPECT_GT(capped, 1000);
}

TEST_F(HumidityWindTest, WindSpeed) {
  UAVM(3) = 4.0f;
  WIND_EXP_PARM = 0.5f;
  ForceNextDraw(IDG(5), 1.0);
  WNSPD();
  EXPECT_EQ(0.0f, DAY_WIND_SPEED);
  // (-ln e^-4)^0.5 = 2.
  ForceNextDraw(IDG(5), std::exp(-4.0));
  WNSPD();
  EXPECT_NEAR(8.0f, DAY_WIND_SPEED, 1.0E-4f);
}

TEST_F(HumidityWindTest, DirectionWithEqualSectors) {
  EqualSectors(3);
  const float two_pi = TWO_PI;
  struct {
    double draw;
    float want;
  } cases[] = {
      {0.01, two_pi * (0.01f - 0.03125f) + two_pi},  // first half of sector 1
      {0.04, two_pi * (0.04f - 0.03125f)},
      {0.5, two_pi * (0.5f - 0.03125f)},
      {0.99, two_pi * (0.99f - 0.03125f)},
      {1.0, two_pi * 15.5f / 16.0f},  // falls through to sector 16
  };
  for (const auto& c : cases) {
    ForceNextDraw(IDG(6), c.draw);
    WNDIR();
    EXPECT_NEAR(c.want, DAY_WIND_DIR, 5.0E-6f) << c.draw;
    EXPECT_GE(DAY_WIND_DIR, 0.0f);
  }
}

TEST_F(HumidityWindTest, DirectionSkipsEmptySectors) {
  // Sectors 2..15 empty, 16 holds half.
  for (int32_t J = 1; J <= 15; ++J) DIR(3, J) = 0.5f;
  DIR(3, 16) = 1.0f;
  ForceNextDraw(IDG(6), 0.75);
  WNDIR();
  // Middle of sector 16, centred on 15/16 of a turn.
  EXPECT_NEAR(TWO_PI * 15.0f / 16.0f, DAY_WIND_DIR, 5.0E-6f);

  // An empty last sector met by a draw of 1.0 gives its far edge, not NaN.
  EqualSectors(3);
  DIR(3, 15) = 1.0f;
  ForceNextDraw(IDG(6), 1.0);
  WNDIR();
  EXPECT_NEAR(TWO_PI * 15.5f / 16.0f, DAY_WIND_DIR, 5.0E-6f);
}

TEST_F(HumidityWindTest, EachDrawsOnceFromItsStream) {
  for (int32_t v = 1; v <= 9; ++v) IDG(v) = 10 - v;  // 5 stays 5
  EqualSectors(3);
  UAVM(3) = 3.0f;
  WIND_EXP_PARM = 0.5f;
  DAY_RH_COND_MEAN = 0.6f;
  struct {
    void (*routine)();
    int32_t variable;
  } cases[] = {{WRLHUM, 7}, {WNSPD, 5}, {WNDIR, 6}};
  for (const auto& c : cases) {
    Array1<int32_t, 10> before = IX;
    c.routine();
    for (int32_t j = 1; j <= 10; ++j) {
      EXPECT_EQ(j == IDG(c.variable) ? 1 : 0, StepsBetween(before(j), IX(j)))
          << "variable " << c.variable << " stream " << j;
    }
  }
}

}  // namespace
}  // namespace vork
