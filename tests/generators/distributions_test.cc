#include "generators/distributions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/parm.h"
#include "generators/random.h"
#include "generator_test_util.h"

namespace vork {
namespace {

using testing_support::ForceNextDraw;
using testing_support::StepsBetween;

TEST(ADSTN, SpecialArguments) {
  for (float V2 : {0.001f, 0.25f, 0.5f, 0.9f, 1.0f}) EXPECT_EQ(0.0f, ADSTN(1.0f, V2)) << V2;
  for (float V1 : {0.001f, 0.3f, 0.9f}) {
    float R = std::sqrt(-2.0f * std::log(V1));
    EXPECT_NEAR(0.0f, ADSTN(V1, 0.25f), 1.0E-6f * R) << V1;
    EXPECT_EQ(-R, ADSTN(V1, 0.5f)) << V1;
    EXPECT_FLOAT_EQ(R, ADSTN(V1, 1.0f)) << V1;
  }
}

class ATRITest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
  }
};

TEST_F(ATRITest, ForcedDraws) {
  struct {
    float L, M, U;
    int32_t K;
    double draw;
    float want;
    float tolerance;
  } cases[] = {
      // No upper tail: L + sqrt(RN (U - L)(M - L)).
      {0.2f, 0.8f, 0.8f, 5, 0.25, 0.2f + std::sqrt(0.25f * 0.6f * 0.6f), 1.0E-6f},
      {0.2f, 0.8f, 0.8f, 5, 1.0, 0.8f, 1.0E-6f},
      // Symmetric triangle: the mode at the middle draw.
      {0.0f, 0.5f, 1.0f, 5, 0.5, 0.5f, 1.0E-6f},
      {0.0f, 0.5f, 1.0f, 5, 0.125, 0.25f, 1.0E-6f},
      {0.0f, 0.5f, 1.0f, 5, 0.875, 0.75f, 1.0E-6f},
      // Other variables keep their plain value, even above 1.
      {0.3f, 0.9f, 1.2f, 5, 1.0, 1.2f, 1.0E-3f},
      // Fractions near the top: 1.0 * 0.9 / (2.2 / 3) is above 1, capped.
      {0.3f, 0.9f, 1.0f, 7, 1.0, 0.99f, 0.0f},
      {0.3f, 0.9f, 1.0f, 4, 0.999, 0.99f, 0.0f},
      // Fractions rescaled to the mode: 0.25 * 0.5 / 0.5.
      {0.0f, 0.5f, 1.0f, 4, 0.125, 0.25f, 1.0E-6f},
      // A draw of 1.0 whose tail argument rounds below zero gives U, not NaN.
      {0.01f, 0.02f, 0.10f, 5, 1.0, 0.10f, 0.0f},
  };
  for (const auto& c : cases) {
    ForceNextDraw(IDG(c.K), c.draw);
    float got = ATRI(c.L, c.M, c.U, c.K);
    EXPECT_NEAR(c.want, got, c.tolerance)
        << c.L << " " << c.M << " " << c.U << " K=" << c.K << " draw " << c.draw;
  }
}

TEST_F(ATRITest, OneDrawFromItsOwnStream) {
  IDG(4) = 8;
  IDG(8) = 4;
  Array1<int32_t, 10> before = IX;
  ATRI(0.0f, 0.3f, 0.9f, 4);
  for (int32_t j = 1; j <= 10; ++j) EXPECT_EQ(j == 8 ? 1 : 0, StepsBetween(before(j), IX(j))) << j;
}

TEST_F(ATRITest, FractionMeanIsTheMode) {
  // Triangle (0, 0.3, 0.9) has mean 0.4; the rescaled draws average 0.3.
  double sum = 0;
  const int32_t n = 20000;
  for (int32_t i = 0; i < n; ++i) {
    float x = ATRI(0.0f, 0.3f, 0.9f, 4);
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
  }
  EXPECT_NEAR(0.3, sum / n, 0.005);
}

}  // namespace
}  // namespace vork
