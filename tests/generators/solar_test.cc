/*
 * Compares the day length and maximum radiation that WHLRMX leaves in DAY_LENGTH and DAY_RAD_MAX
 * with pinned values, once SetLatitude and CUR_DAY_OF_YEAR have supplied its inputs.
 */
#include "generators/solar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"

namespace vork {
namespace {

// Derives all three latitude terms from one angle, so they agree with each other when WHLRMX runs.
void SetLatitude(float degrees) {
  float rad = degrees / 57.29578f;
  SIN_LAT = std::sin(rad);
  COS_LAT = std::cos(rad);
  TAN_LAT = std::tan(rad);
}

TEST(WHLRMX, DayLengthAndMaximumRadiation) {
  SetStationDefaults();
  struct {
    float latitude;
    int32_t day;
    float length, length_tol;
    float rad_max, rad_tol;
  } cases[] = {
      // Equator near the equinox: 7.72 * pi/2 hours, 30 times the distance factor.
      {0.0f, 80, 12.13f, 0.01f, 30.0f * (1.0f + 0.0335f * std::sin(168.2f / 58.13f)), 0.001f},
      // Polar night: no sunrise.
      {80.0f, 355, 0.0f, 0.0f, 0.0f, 0.0f},
      {-80.0f, 172, 0.0f, 0.0f, 0.0f, 0.0f},
      // Polar day: the hour angle is 3.1416.
      {80.0f, 172, 7.72f * 3.1416f, 0.0f, 35.808f, 0.001f},
      {-80.0f, 355, 24.25f, 0.01f, 38.218f, 0.001f},
  };
  for (const auto& c : cases) {
    SetLatitude(c.latitude);
    CUR_DAY_OF_YEAR = c.day;
    WHLRMX();
    // A tolerance of 0 demands the exact value, so a polar night must give 0, not merely something
    // small.
    EXPECT_NEAR(c.length, DAY_LENGTH, c.length_tol) << c.latitude << " day " << c.day;
    EXPECT_NEAR(c.rad_max, DAY_RAD_MAX, c.rad_tol) << c.latitude << " day " << c.day;
  }
}

TEST(WHLRMX, MidLatitudeSolstices) {
  SetStationDefaults();
  SetLatitude(45.0f);
  CUR_DAY_OF_YEAR = 172;
  WHLRMX();
  // Copied because the second call overwrites both results.
  float summer = DAY_LENGTH;
  float summer_rad = DAY_RAD_MAX;
  CUR_DAY_OF_YEAR = 355;
  WHLRMX();
  EXPECT_NEAR(15.600f, summer, 0.001f);
  EXPECT_NEAR(33.484f, summer_rad, 0.001f);
  EXPECT_NEAR(8.654f, DAY_LENGTH, 0.001f);
  EXPECT_NEAR(8.299f, DAY_RAD_MAX, 0.001f);
}

}  // namespace
}  // namespace vork
