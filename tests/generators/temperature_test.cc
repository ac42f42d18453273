#include "generators/temperature.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/random.h"
#include "generator_test_util.h"

namespace vork {
namespace {

using testing_support::StepsBetween;

class TemperatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
    CUR_MONTH = 6;
    WFT.Fill(0.0f);
    RH.Fill(0.7f);
    RESID_CARRY_UNIFORM = 0.90749598f;
  }

  // The three deviates the next WGN call will form, without moving stream j.
  static void NextDeviates(int32_t j, float E[3]) {
    int32_t saved = IX(j);
    float carried = RESID_CARRY_UNIFORM;
    for (int32_t I = 0; I < 3; ++I) {
      float V2 = AUNIF(j);
      E[I] = ADSTN(carried, V2);
      carried = V2;
    }
    IX(j) = saved;
  }
};

TEST_F(TemperatureTest, FirstCallIsBTimesE) {
  IDG(2) = 5;
  IDG(5) = 2;
  float E[3];
  NextDeviates(5, E);
  Array1<int32_t, 10> before = IX;
  WGN();
  EXPECT_EQ(0.767f * E[0], WX(1));
  EXPECT_EQ(0.304f * E[0] + 0.692f * E[1], WX(2));
  EXPECT_EQ((0.274f * E[0] + -0.33f * E[1]) + 0.873f * E[2], WX(3));
  for (int32_t I = 1; I <= 3; ++I) EXPECT_EQ(WX(I), XIM(I));
  for (int32_t j = 1; j <= 10; ++j) EXPECT_EQ(j == 5 ? 3 : 0, StepsBetween(before(j), IX(j))) << j;
}

TEST_F(TemperatureTest, SecondCallAddsYesterdaysResiduals) {
  WGN();
  const float P1 = XIM(1), P2 = XIM(2), P3 = XIM(3);
  float E[3];
  NextDeviates(IDG(2), E);
  WGN();
  // Sums in column order, the lag part added last.
  float want1 = ((0.767f * E[0] + 0.0f * E[1]) + 0.0f * E[2]) +
                ((0.594f * P1 + 0.076f * P2) + -0.018f * P3);
  float want2 = ((0.304f * E[0] + 0.692f * E[1]) + 0.0f * E[2]) +
                ((0.454f * P1 + 0.261f * P2) + -0.129f * P3);
  float want3 = ((0.274f * E[0] + -0.33f * E[1]) + 0.873f * E[2]) +
                ((-0.004f * P1 + -0.037f * P2) + 0.222f * P3);
  EXPECT_EQ(want1, WX(1));
  EXPECT_EQ(want2, WX(2));
  EXPECT_EQ(want3, WX(3));
}

TEST_F(TemperatureTest, ConditionedMeans) {
  struct {
    float wft, rh, rain;
    float tmax, rad, rhum;
  } cases[] = {
      // No wet days: a dry day keeps the plain means.
      {0.0f, 0.7f, 0.0f, 25.0f, 20.0f, 0.7f},
      // ... and a wet day loses the full half range, a quarter of the
      // radiation and moves nine tenths towards saturation.
      {0.0f, 0.7f, 3.0f, 20.0f, 15.0f, 0.97f},
      {0.5f, 0.7f, 0.0f, 27.5f, 20.0f / 0.875f, 0.25f / 0.55f},
      {0.5f, 0.7f, 1.0f, 22.5f, 0.75f * (20.0f / 0.875f), (0.25f / 0.55f) * 0.1f + 0.9f},
      // Dry-day humidity below 0.05 falls back to half the monthly mean.
      {0.5f, 0.1f, 0.0f, 27.5f, 20.0f / 0.875f, 0.05f},
  };
  for (const auto& c : cases) {
    WFT(6) = c.wft;
    RH(6) = c.rh;
    DAY_RAIN = c.rain;
    DAY_TMAX_MEAN = 25.0f;
    DAY_TMIN_MEAN = 15.0f;
    DAY_RAD_MEAN = 20.0f;
    WGN();
    EXPECT_FLOAT_EQ(c.tmax, DAY_TMAX_COND_MEAN) << c.wft << " " << c.rh << " " << c.rain;
    EXPECT_FLOAT_EQ(c.rad, DAY_RAD_COND_MEAN) << c.wft << " " << c.rh << " " << c.rain;
    EXPECT_FLOAT_EQ(c.rhum, DAY_RH_COND_MEAN) << c.wft << " " << c.rh << " " << c.rain;
  }
}

TEST_F(TemperatureTest, Temperatures) {
  DAY_TMAX_SDEV = 2.0f;
  DAY_TMIN_SDEV = 3.0f;
  DAY_HUMID_MEAN = 7.0f;
  struct {
    float tmax_mean, tmin_mean, wx1, wx2, wx3;
    float tmax, tmin, temp3;
  } cases[] = {
      {12.0f, 9.0f, -1.0f, 1.0f, 0.5f, 10.0f, 12.0f - 4.0f, 8.5f},  // min 12 above max 10
      {-8.0f, -9.0f, -1.0f, 1.0f, 0.0f, -10.0f, -12.0f, 7.0f},     // min -6 above max -10
      {20.0f, 10.0f, 0.5f, -0.5f, 0.0f, 21.0f, 8.5f, 7.0f},
  };
  for (const auto& c : cases) {
    DAY_TMAX_COND_MEAN = c.tmax_mean;
    DAY_TMIN_MEAN = c.tmin_mean;
    WX(1) = c.wx1;
    WX(2) = c.wx2;
    WX(3) = c.wx3;
    WTAIR();
    EXPECT_FLOAT_EQ(c.tmax, DAY_TMAX) << c.tmax_mean;
    EXPECT_FLOAT_EQ(c.tmin, DAY_TMIN) << c.tmax_mean;
    EXPECT_FLOAT_EQ(c.temp3, DAY_TEMP3) << c.tmax_mean;
  }
}

TEST_F(TemperatureTest, OneObservedTemperature) {
  DAY_TMAX_SDEV = 2.0f;
  DAY_TMIN_SDEV = 3.0f;
  DAY_TMAX_COND_MEAN = 22.0f;
  DAY_TMIN_MEAN = 12.0f;
  WX(1) = 1.0f;
  WX(2) = 2.0f;
  WX(3) = -1.0f;
  // Observed maximum 20: generated minimum 18 is held at 16.
  DAY_TMAX = 20.0f;
  WTAIX();
  EXPECT_FLOAT_EQ(20.0f, DAY_TMAX);
  EXPECT_FLOAT_EQ(16.0f, DAY_TMIN);
  EXPECT_FLOAT_EQ(9.0f, DAY_TEMP3);
  // Observed maximum -5: the limit is -6.
  DAY_TMAX = -5.0f;
  WTAIX();
  EXPECT_FLOAT_EQ(-6.0f, DAY_TMIN);
  EXPECT_FLOAT_EQ(-6.0f, DAY_TEMP3);
  // Maximum missing (100 or more), observed minimum 30: generated 24 is
  // raised to 36; the third temperature keeps its value.
  DAY_TMAX = 100.0f;
  DAY_TMIN = 30.0f;
  DAY_TEMP3 = 4.5f;
  WTAIX();
  EXPECT_FLOAT_EQ(36.0f, DAY_TMAX);
  EXPECT_FLOAT_EQ(30.0f, DAY_TMIN);
  EXPECT_FLOAT_EQ(4.5f, DAY_TEMP3);
  DAY_TMAX = 999.0f;
  DAY_TMIN = 10.0f;
  WTAIX();
  EXPECT_FLOAT_EQ(24.0f, DAY_TMAX);
}

TEST_F(TemperatureTest, Radiation) {
  struct {
    float rad_max, cond_mean, wx3;
    float rad, shortfall;
  } cases[] = {
      {30.0f, 20.0f, 0.0f, 20.0f, 1.143f - 1.429f * 20.0f / 30.0f},
      {30.0f, 20.0f, 2.0f, 25.0f, 0.0f},    // above 0.8 of the maximum
      {30.0f, 20.0f, -10.0f, 1.5f, 1.0f},  // negative: 5 % of the maximum, index capped
      {30.0f, 20.0f, -6.8f, 3.0f, 1.0f},   // 0.1 of the maximum
      {0.0f, 0.0f, 1.5f, 0.0f, 0.0f},      // no sunrise
      {0.0f, 2.0f, 1.0f, 1.5f, 0.0f},
  };
  for (const auto& c : cases) {
    DAY_RAD_MAX = c.rad_max;
    DAY_RAD_COND_MEAN = c.cond_mean;
    WX(3) = c.wx3;
    WSOLRA();
    EXPECT_FLOAT_EQ(c.rad, DAY_RAD) << c.rad_max << " " << c.cond_mean << " " << c.wx3;
    EXPECT_NEAR(c.shortfall, DAY_RAD_SHORTFALL, 1.0E-6f)
        << c.rad_max << " " << c.cond_mean << " " << c.wx3;
  }
}

TEST(ASVP, SaturationVapourPressure) {
  EXPECT_NEAR(0.602f, ASVP(273.0f), 0.0005f);
  EXPECT_NEAR(2.305f, ASVP(293.0f), 0.0005f);
  EXPECT_NEAR(7.2708f, ASVP(313.0f), 0.0005f);
}

}  // namespace
}  // namespace vork
