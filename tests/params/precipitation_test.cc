/*
 * Checks how rainfall inputs are repaired, classified and calibrated, one preparation step at a
 * time. The steps exchange data through global monthly tables and write report and error lines,
 * which are compared along with the changed values. Calibration also consumes random stream 3: its
 * state IX(3) is compared with a replay from the built-in seed, so one draw more or fewer fails
 * the test.
 */
#include <cmath>

#include "generators/random.h"
#include "params/prepare_steps.h"
#include "support/report_files.h"

namespace vork {
namespace {

using Precipitation = testing_support::ReportFilesTest;

// T10 moves to column 10, hence nine blanks before the text.
const std::string kT10(9, ' ');  // a record positioned with T10

// Every month usable for the skewed normal distribution.
void SetPositiveDeviations() {
  for (int32_t m = 1; m <= 12; ++m) {
    RST(2, m) = 5.0f;
    RST(3, m) = 1.0f;
  }
}

// IX(3) after n draws from its built-in seed.
int32_t Stream3After(int32_t n) {
  // The replay reseeds and advances the same IX(3) that the caller compares, so the state is put
  // back. Without that the comparison would hold whatever the code had drawn, and a later step
  // would not continue the real sequence.
  int32_t saved = IX(3);
  AINIX();
  for (int32_t i = 0; i < n; ++i) AUNIF(3);
  int32_t state = IX(3);
  IX(3) = saved;
  return state;
}

// Digits are taken from the right, at most four, and a 0 ends the reading: 1432 yields 2, 3, 4, 1,
// while 105 yields 5 and stops, leaving KGN(1) at 0. The names follow that order. Zero and
// negative codes mean that everything is generated.
TEST_F(Precipitation, ObservedCodeSetsFlagsAndStatusLine) {
  struct {
    int32_t code;
    const char* line;
    int32_t kgn[5];
  } cases[] = {
      {0, "**********RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED**********", {0, 0, 0, 0, 0}},
      {-3, "**********RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED**********", {0, 0, 0, 0, 0}},
      {10, "**********RAIN IS INPUT**********", {0, 0, 0, 0, 0}},
      {1, "**********RAIN IS INPUT**********", {1, 0, 0, 0, 0}},
      {2, "**********RAIN, TEMP, ARE INPUT**********", {0, 1, 0, 0, 0}},
      {105, "**********RAIN, RHUM, ARE INPUT**********", {0, 0, 0, 0, 1}},
      {32, "**********RAIN, TEMP,  RAD, ARE INPUT**********", {0, 1, 1, 0, 0}},
      {1432, "**********RAIN, TEMP,  RAD, WSPD, ARE INPUT**********", {1, 1, 1, 1, 0}},
      {12345, "**********RAIN, RHUM, WSPD,  RAD, TEMP, ARE INPUT**********", {0, 1, 1, 1, 1}},
      // Digits 6..9 name nothing; they still count towards the four read.
      {62, "**********RAIN, TEMP, ARE INPUT**********", {0, 1, 0, 0, 0}},
      {9, "**********RAIN IS INPUT**********", {0, 0, 0, 0, 0}},
      {123456, "**********RAIN, RHUM, WSPD,  RAD, ARE INPUT**********", {0, 0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    // Cleared so that flags set by one code cannot show up in the next row.
    KGN.Fill(0);
    OBSERVED_CODE = c.code;
    MarkObservedVariables();
    for (int32_t d = 1; d <= 5; ++d) EXPECT_EQ(c.kgn[d - 1], KGN(d)) << c.code << " digit " << d;
    EXPECT_EQ(c.code, OBSERVED_CODE);
  }
  std::vector<std::string> out = Out();
  ASSERT_EQ(2 * std::size(cases), out.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ("", out[2 * i]) << cases[i].code;
    EXPECT_EQ(kT10 + cases[i].line, out[2 * i + 1]) << cases[i].code;
  }
}

// Both limits, 0.3 and 0.95, belong to the accepted range; a value beyond them becomes 0.75, not
// the nearer limit.
TEST_F(Precipitation, WetDryCoefficientOutsideItsRangeBecomesDefault) {
  struct {
    float given, want;
    const char* shown;
  } cases[] = {
      {0.3f, 0.3f, "  0.300"},   {0.95f, 0.95f, "  0.950"}, {0.29f, 0.75f, "  0.750"},
      {0.96f, 0.75f, "  0.750"}, {-2.0f, 0.75f, "  0.750"}, {0.5f, 0.5f, "  0.500"},
  };
  for (const auto& c : cases) {
    BTA = c.given;
    ClampWetDryCoefficient();
    EXPECT_EQ(c.want, BTA) << c.given;
  }
  std::vector<std::string> out = Out();
  ASSERT_EQ(2 * std::size(cases), out.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(kT10 + "WET-DRY PROB COEF = " + cases[i].shown, out[2 * i + 1]);
  }
}

TEST_F(Precipitation, SkewedNormalWhenEveryMonthHasDeviationAndSkew) {
  SetPositiveDeviations();
  EXPK = 0.0f;
  int32_t before = IX(3);
  ChooseRainDistribution();
  EXPECT_EQ(0, RAIN_DIST_EXPONENTIAL);
  EXPECT_EQ(0.0f, EXPK);  // left as read
  // Choosing the skewed normal draws nothing; its draws come later, month by month, in
  // CalibrateRainAmount.
  EXPECT_EQ(before, IX(3));
  std::vector<std::string> out = Out();
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(kT10 + "RAINFALL DIST IS SKEWED NORMAL", out[1]);
  EXPECT_TRUE(Err().empty());
}

// An exponent above 0 and up to 1.6 is kept, others become 1.3. One month whose deviation or skew
// is not positive puts the whole year in exponential mode, and the error file names the first such
// month, here 4.
TEST_F(Precipitation, ExponentialExponentClampedAndFirstBadMonthNamed) {
  struct {
    float given, want;
  } cases[] = {{1.6f, 1.6f}, {1.61f, 1.3f}, {0.0f, 1.3f}, {-1.0f, 1.3f}, {0.5f, 0.5f}};
  SetPositiveDeviations();
  RST(3, 4) = 0.0f;   // first unusable month
  RST(2, 7) = -1.0f;  // not named: only the first counts
  for (const auto& c : cases) {
    EXPK = c.given;
    ChooseRainDistribution();
    EXPECT_EQ(1, RAIN_DIST_EXPONENTIAL);
    EXPECT_EQ(c.want, EXPK) << c.given;
  }
  std::vector<std::string> out = Out();
  std::vector<std::string> err = Err();
  ASSERT_EQ(2 * std::size(cases), out.size());
  ASSERT_EQ(2 * std::size(cases), err.size());
  const char* shown[] = {"1.60", "1.30", "1.30", "1.30", "0.50"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(kT10 + "RAINFALL DIST IS EXPONENTIAL--PARM =  " + shown[i], out[2 * i + 1]);
    EXPECT_EQ("     NEG RF STDV OR SKCF MO=  4  RST(2,3)=  5.000 0.000", err[2 * i]);
    EXPECT_EQ(std::string("     RF GEN W MOD EXP FN, EXPK=   ") + shown[i] + "0", err[2 * i + 1]);
  }
}

// The zero skew in January forces exponential mode. ChooseRainDistribution spends 10000 draws on
// the factor it returns, and the step for May carries on with draw 10001, so the two calls must
// keep this order.
TEST_F(Precipitation, ExponentialCalibrationAtBuiltInSeeds) {
  SetPositiveDeviations();
  RST(3, 1) = 0.0f;
  EXPK = 1.3f;
  float REXP = ChooseRainDistribution();
  EXPECT_NEAR(0.8749f, REXP, 0.00005f);
  EXPECT_EQ(Stream3After(10000), IX(3));

  // Each month then takes one carried draw and scales its mean per wet day.
  RST(1, 5) = 8.0f;
  CalibrateRainAmount(5, REXP);
  EXPECT_EQ(8.0f * REXP, RST(1, 5));
  EXPECT_EQ(1.0f, PCF(5));
  EXPECT_EQ(Stream3After(10001), IX(3));
}

// Here the mean stays at 10 and the correction goes into PCF; in exponential mode PCF is 1 and the
// mean itself is scaled. The expected 1.0107 belongs to this exact sequence of draws.
TEST_F(Precipitation, SkewedNormalCorrectionFactorAtBuiltInSeeds) {
  RAIN_DIST_EXPONENTIAL = 0;
  RST(1, 1) = 10.0f;
  RST(2, 1) = 12.0f;
  RST(3, 1) = 2.0f;
  CalibrateRainAmount(1, 1.0f);
  EXPECT_NEAR(1.0107f, PCF(1), 0.00005f);
  EXPECT_EQ(10.0f, RST(1, 1));
  EXPECT_EQ(Stream3After(1001), IX(3));
}

TEST_F(Precipitation, WetDryProbabilitiesKeptOrRebuilt) {
  BTA = 0.75f;
  struct {
    float prw1, prw2, wet_days;
    float want_prw1, want_prw2, want_wet_days;
    const char* first_err;  // empty: kept, no .ERR lines
    const char* second_err;
  } cases[] = {
      {0.25f, 0.5f, 3.0f, 0.25f, 0.5f, 10.33333f, "", ""},
      // Equal probabilities are unusable.
      {0.3f, 0.3f, 6.0f, 0.1451637f, 0.3951637f, 6.0f,
       "WET|DRY PROB MO=  1  PRW(1,2)=  0.300 0.300  BTA= ",
       "WET|DRY PROB MO=  1  PRW(1,2)=  0.145 0.395  BTA=   0.750  RAIN DAYS=  6.00"},
      // No wet-after-dry chance and hardly any wet days: floored at 0.1.
      {0.0f, 0.5f, 0.05f, 0.002421774f, 0.2524218f, 0.1f,
       "WET|DRY PROB MO=  1  PRW(1,2)=  0.000 0.500  BTA= ",
       "WET|DRY PROB MO=  1  PRW(1,2)=  0.002 0.252  BTA=   0.750  RAIN DAYS=  0.10"},
  };
  for (const auto& c : cases) {
    PRW(1, 1) = c.prw1;
    PRW(2, 1) = c.prw2;
    UAVM(1) = c.wet_days;
    SetWetDryProbabilities(1);
    EXPECT_NEAR(c.want_prw1, PRW(1, 1), 1e-6f) << c.prw1 << " " << c.prw2;
    EXPECT_NEAR(c.want_prw2, PRW(2, 1), 1e-6f) << c.prw1 << " " << c.prw2;
    EXPECT_NEAR(c.want_wet_days, UAVM(1), 1e-5f) << c.prw1 << " " << c.prw2;
  }
  std::vector<std::string> err = Err();
  std::vector<std::string> want;
  for (const auto& c : cases) {
    // Kept probabilities write nothing, and comparing the full list also catches a surplus line.
    if (*c.first_err == '\0') continue;
    want.push_back(c.first_err);
    want.push_back(c.second_err);
  }
  EXPECT_EQ(want, err);
}

TEST_F(Precipitation, HalfHourFractionFromEachKindOfInput) {
  YWI = 10.0f;
  float XY2 = 0.5f / YWI;
  struct {
    float extm, wi, apm, obmx;
    float want_alph, want_p5mx;
  } cases[] = {
      // Largest half-hour amounts: mean of an exponential with that quantile.
      {25.0f, 20.0f, 1.0f, 20.0f, 0.343162f, 20.0f},
      {25.0f, 2.0f, 1.0f, 20.0f, 0.1f, 2.0f},
      // Fractions as read; P5MX keeps the value before the clamp.
      {0.3f, 0.3f, 1.0f, 20.0f, 0.3f, 15.9f},
      {0.3f, 0.05f, 1.0f, 20.0f, 0.1f, 2.65f},
      {0.97f, 0.97f, 1.0f, 20.0f, 0.95f, 51.41f},
      // No half-hour data: the temperature estimate, at least 0.05.
      {0.0f, 0.0f, 1.0f, 20.0f, 0.3725f, 19.7425f},
      {0.0f, 0.0f, 1.0f, -30.0f, 0.195562f, 10.36481f},
      {0.0f, 0.0f, 0.1f, 20.0f, 0.1f, 2.65f},
      {0.0f, 0.0f, 5.0f, 20.0f, 0.95f, 98.7125f},
  };
  float T3 = 0.3725f / (20.0f + 20.0f);
  for (const auto& c : cases) {
    EXTM = c.extm;
    WI(1) = c.wi;
    APM = c.apm;
    OBMX(1) = c.obmx;
    RMO(1) = 99.9f;
    UAVM(1) = 9.99f;  // X1 = 10 mm per wet day
    SetHalfHourParameters(1, XY2, T3);
    EXPECT_NEAR(c.want_alph, WI(1), 2e-6f) << c.extm << " " << c.wi << " " << c.apm;
    EXPECT_NEAR(c.want_p5mx, SM(1), 1e-4f) << c.extm << " " << c.wi << " " << c.apm;
  }
}

}  // namespace
}  // namespace vork
