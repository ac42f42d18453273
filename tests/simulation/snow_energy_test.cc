#include "simulation/snow_energy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"
#include "generators/random.h"

namespace vork {
namespace {

TEST(HSNOM, MeltsFromTemperatureAndRadiationUpToThePack) {
  struct {
    float pack, surface, tavg;
    float want_melt;
  } cases[] = {
      {20.0f, 0.0f, 0.0f, 12.16f},  // sqrt(4 x 16) x 1.52
      {3.0f, 0.0f, 0.0f, 3.0f},     // capped by the pack
      {20.0f, -10.0f, 1.0f, 0.0f},  // a cold pack: the melt term is negative
  };
  for (const auto& c : cases) {
    DAY_TMAX = 4.0f;
    DAY_RAD = 16.0f;
    SURFACE_TEMP = c.surface;
    DAY_TAVG = c.tavg;
    SNOW_WATER = c.pack;
    SNOW_MELT = 0;
    HSNOM();
    EXPECT_FLOAT_EQ(SNOW_MELT, c.want_melt) << c.pack << " " << c.surface;
    EXPECT_FLOAT_EQ(SNOW_WATER, c.pack - c.want_melt);
  }
}

// A pack warmer than 0 deg C: the surface temperature weighs twice in the
// pack temperature, 0.3333 x (1.5 + 1.5 + 2) = 1.6665, and the melt is
// sqrt(9 x 16) x (0.54 x 1.6665 + 1.52) = 12 x 2.41991 = 29.0389.
TEST(HSNOM, WarmPackWorkedByHand) {
  DAY_TMAX = 9.0f;
  DAY_RAD = 16.0f;
  SURFACE_TEMP = 1.5f;
  DAY_TAVG = 2.0f;
  SNOW_WATER = 50.0f;
  SNOW_MELT = 0;
  HSNOM();
  EXPECT_FLOAT_EQ(SNOW_MELT, 29.03892f);
  EXPECT_FLOAT_EQ(SNOW_WATER, 50.0f - 29.03892f);
}

class HRFEITest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
    CUR_MONTH = 6;
    WI(6) = 0.3f;
    DAY_PEAK_RATE = 0;
    DAY_EI = 0;
  }
  // The state stream IDG(4) would be in after one draw from `from`.
  static int32_t OneDrawFrom(int32_t from) {
    int32_t saved = IX(IDG(4));
    IX(IDG(4)) = from;
    AUNIF(IDG(4));
    int32_t next = IX(IDG(4));
    IX(IDG(4)) = saved;
    return next;
  }
};

// Melt alone can call the routine: its draw is taken, the energy is 0.
TEST_F(HRFEITest, NoRainTakesTheDrawAndGivesNoEnergy) {
  int32_t before = IX(IDG(4));
  DAY_RAIN = 0;
  HRFEI();
  EXPECT_EQ(IX(IDG(4)), OneDrawFrom(before));
  EXPECT_FLOAT_EQ(DAY_PEAK_RATE, 0.001f);
  EXPECT_EQ(DAY_EI, 0.0f);
  EXPECT_FALSE(std::signbit(DAY_EI));
}

TEST_F(HRFEITest, HeavyRainHasEnergyAndAPeakRateFromItsHalfHourFraction) {
  for (float rain : {12.7f, 40.0f, 150.0f}) {
    DAY_RAIN = rain;
    DAY_PEAK_RATE = 0;
    HRFEI();
    EXPECT_GT(DAY_EI, 0.0f) << rain;
    // The rescaled half-hour fraction stays within (0.01, 0.99]: -2 ln(1 - fraction)
    // bounds the rate.
    EXPECT_GT(DAY_PEAK_RATE, rain * 0.02f) << rain;
    EXPECT_LE(DAY_PEAK_RATE, rain * 9.22f) << rain;
  }
}

// 20 mm in June (half-hour fraction 0.3) with a draw forced to 0.4: the
// upper limit is 1 - e^-(125 / 25) = 0.993262; the draw lies above the
// mode's 0.287084, so the fraction is 0.993262 - sqrt(Q) rescaled by 0.3 over
// the mean (0.993262 + 0.3 + 0.02083) / 3, which gives 0.244686. Then the
// peak rate -2 ln(0.755314) x 20 + 0.001 = 11.2259, the half-hour term
// 40 x 0.244686 + 0.001 = 9.78844 and the energy
// 20 x (8.9 x (log10 11.2259 - 0.4343) + 12.1) x 9.78844 / 1000 = 3.44195.
TEST_F(HRFEITest, ForcedDrawWorkedByHand) {
  IX(IDG(4)) = 281535400;  // the next state is 858993459, a draw of 0.4
  DAY_RAIN = 20.0f;
  HRFEI();
  EXPECT_EQ(IX(IDG(4)), 858993459);
  EXPECT_NEAR(DAY_PEAK_RATE, 11.225873f, 2e-5f);
  EXPECT_NEAR(DAY_EI, 3.4419475f, 5e-6f);
}

TEST_F(HRFEITest, APeakRateAlreadySetIsKept) {
  DAY_RAIN = 20.0f;
  DAY_PEAK_RATE = 0.01f;  // energy factor 8.9 x (log10 0.01 - 0.4343) + 12.1 < 0
  HRFEI();
  EXPECT_EQ(DAY_PEAK_RATE, 0.01f);
  EXPECT_EQ(DAY_EI, 0.0f);
}

}  // namespace
}  // namespace vork
