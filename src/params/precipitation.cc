// Precipitation side of parameter preparation: observed variables, wet-dry
// chain, rainfall distribution and its calibration, half-hour fractions.
#include <cmath>

#include "common/calendar.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "generators/distributions.h"
#include "generators/rain.h"
#include "generators/random.h"
#include "params/prepare_steps.h"
#include "params/rain_preparation.h"

namespace vork {

// NC holds running day counts, so December reads NC(13). The table has 366 days, which gives
// February 29 whatever the year.
float MonthLength(int32_t m) { return static_cast<float>(NC(m + 1) - NC(m)); }

void WriteWeatherDataHeading() {
  static const Layout kHeading(
      R"L((/,/,1X,"____________________WEATHER DATA________________________",/))L");
  static const Layout kPeriod(R"L((T10,"PERIOD OF RECORD FOR P5MX =",F4.0," Y"))L");
  Write(KW(1), kHeading);
  Write(KW(1), kPeriod, {YWI});
}

void MarkObservedVariables() {
  static const Layout kGenerated(
      R"L((/,T10,"**********RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED**********"))L");
  static const Layout kRainOnly(R"L((/,T10,"**********RAIN IS INPUT**********"))L");
  static const Layout kOne(R"L((/,T10,"**********RAIN,",1X,A4,", ARE INPUT**********"))L");
  static const Layout kTwo(R"L((/,T10,"**********RAIN,",2(1X,A4,",")," ARE INPUT**********"))L");
  static const Layout kThree(R"L((/,T10,"**********RAIN,",3(1X,A4,",")," ARE INPUT**********"))L");
  static const Layout kFour(R"L((/,T10,"**********RAIN,",4(1X,A4,",")," ARE INPUT**********"))L");
  // HED index of the label of digits 1..5; rain has none.
  static const int32_t kLabelOfDigit[6] = {0, 0, 15, 3, 6, 7};

  // Returns before touching KGN, whose flags keep their values.
  if (OBSERVED_CODE <= 0) {
    Write(KW(1), kGenerated);
    return;
  }
  Array1<int32_t, 4> KDT;
  KDT.Fill(1);
  // K is the next free slot of KDT, so K - 1 labels have been stored when the loop ends.
  int32_t K = 1;
  int32_t N = OBSERVED_CODE;
  // Code 32 gives digit 2, then 3: KGN(2) and KGN(3) are set, HED(15) and HED(3) are stored, and
  // kTwo is written. In 203 the 0 ends the loop after the 3, so the 2 is not reached.
  for (int32_t pass = 1; pass <= 4; ++pass) {
    int32_t d = N;
    int32_t R = 0;
    AISPL(d, R);
    if (d == 0) break;
    // The site reader refuses digits 6..9; should one get here, it names no
    // variable and must not reach outside KGN.
    if (d >= 1 && d <= 5) {
      KGN(d) = 1;
      // Digit 1 sets KGN(1) but stores no label, because the status lines already say RAIN.
      if (d >= 2) {
        KDT(K) = kLabelOfDigit[d];
        ++K;
      }
    }
    N = R;
  }
  switch (K - 1) {
    case 0:
      Write(KW(1), kRainOnly);
      break;
    case 1:
      Write(KW(1), kOne, {HED(KDT(1))});
      break;
    case 2:
      Write(KW(1), kTwo, {HED(KDT(1)), HED(KDT(2))});
      break;
    case 3:
      Write(KW(1), kThree, {HED(KDT(1)), HED(KDT(2)), HED(KDT(3))});
      break;
    default:
      Write(KW(1), kFour, {HED(KDT(1)), HED(KDT(2)), HED(KDT(3)), HED(KDT(4))});
      break;
  }
}

void ClampWetDryCoefficient() {
  static const Layout kLine(R"L((/,T10,"WET-DRY PROB COEF = ",F7.3))L");
  // An outlying value goes to 0.75, not to the nearer bound: 0.96 becomes 0.75. This has to come
  // before SetWetDryProbabilities, which rebuilds months from BTA.
  if (BTA < 0.3f || BTA > 0.95f) BTA = 0.75f;
  Write(KW(1), kLine, {BTA});
}

float ChooseRainDistribution() {
  static const Layout kSkewed(R"L((/,T10,"RAINFALL DIST IS SKEWED NORMAL"))L");
  static const Layout kErr(
      R"L((5X,"NEG RF STDV OR SKCF MO= ",I2,2X,"RST(2,3)= ",2F6.3,/,5X,"RF GEN W MOD EXP FN, EXPK= ",F7.3))L");
  static const Layout kExponential(R"L((/,T10,"RAINFALL DIST IS EXPONENTIAL--PARM = ",F5.2))L");

  int32_t found = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    // One month without a usable deviation or skew switches the whole year to the exponential
    // form. The search stops there, so the .ERR line names only the first such month.
    if (RST(2, m) < 1.0E-5f || RST(3, m) < 1.0E-5f) {
      found = m;
      break;
    }
  }
  if (found == 0) {
    RAIN_DIST_EXPONENTIAL = 0;
    Write(KW(1), kSkewed);
    return 1.0f;
  }
  if (EXPK < 1.0E-10f || EXPK > 1.6f) EXPK = kDefaultRainExponent;
  Write(KW(3), kErr, {found, RST(2, found), RST(3, found), EXPK});
  Write(KW(1), kExponential, {EXPK});
  RAIN_DIST_EXPONENTIAL = 1;
  // Calibrated on the station's own stream.
  return ExponentialCalibration(EXPK, [] { return AUNIF(IDG(3)); });
}

// Usable probabilities win over the given wet days: 0.2 and 0.5 in a 30-day month give 30 * 0.2 /
// 0.7 = 8.57 days. Otherwise the wet days and BTA rebuild the pair.
void SetWetDryProbabilities(int32_t m) {
  static const Layout kErr(
      R"L(("WET|DRY PROB MO= ",I2,2X,"PRW(1,2)= ",2F6.3,2X,"BTA= ",F7.3,2X,"RAIN DAYS= ",F5.2))L");
  float XM = MonthLength(m);
  if (PRW(2, m) > PRW(1, m) && PRW(1, m) > 0.0f) {
    UAVM(m) = ChainWetDays(XM, PRW(1, m), PRW(2, m));
    return;
  }
  // Written before the rebuild, while PRW still holds the rejected values.
  Write(KW(3), kErr, {m, PRW(1, m), PRW(2, m)});
  if (UAVM(m) < 0.1f) UAVM(m) = 0.1f;
  PRW(1, m) = BTA * (UAVM(m) + 0.0001f) / XM;
  // Makes 1 - PRW(2) + PRW(1) equal BTA, so the chain returns the wet days it came from. With 6
  // days of 30 and BTA 0.75 the pair is 0.15 and 0.40, and 30 * 0.15 / 0.75 = 6.
  PRW(2, m) = 1.0f - BTA + PRW(1, m);
  Write(KW(3), kErr, {m, PRW(1, m), PRW(2, m), BTA, UAVM(m)});
}

// Needs the UAVM(m) that SetWetDryProbabilities leaves.
void SetMeanRainPerWetDay(int32_t m) { RST(1, m) = MeanRainPerWetDay(RMO(m), UAVM(m)); }

void CalibrateRainAmount(int32_t m, float REXP) {
  // Drawn in both modes, so even an exponential month advances the stream by one.
  RAIN_CARRY_UNIFORM = AUNIF(IDG(3));
  if (RAIN_DIST_EXPONENTIAL == 1) {
    RST(1, m) = RST(1, m) * REXP;
    // The correction is already in RST(1, m), so the factor is neutral.
    PCF(m) = 1.0f;
    return;
  }
  // The generator's own amounts, carried uniform and all: its 0.01 mm floor
  // lifts the mean, and PCF takes that back out.
  DAY_RAIN_MEAN = RST(1, m);
  DAY_RAIN_STDEV = RST(2, m);
  DAY_RAIN_SKEW = RST(3, m);
  // Each trial pairs the carried uniform with one new draw, then carries the new one on.
  PCF(m) = SkewedCorrectionFactor(DAY_RAIN_MEAN, DAY_RAIN_STDEV, DAY_RAIN_SKEW, [] {
    float V4 = AUNIF(IDG(3));
    float Z = ADSTN(RAIN_CARRY_UNIFORM, V4);
    RAIN_CARRY_UNIFORM = V4;
    return Z;
  });
}

void WriteCorrectionFactors() {
  static const Layout kLine(R"L((12F6.2,8X))L");
  Write(KW(1), kLine, {PCF});
}

void SetWetDayFraction(int32_t m) { WFT(m) = UAVM(m) / MonthLength(m); }

void SetHalfHourParameters(int32_t m, float XY2, float T3) {
  float X1 = RMO(m) / (UAVM(m) + 1.0E-10f);
  float TX = OBMX(m) > 1.0f ? OBMX(m) : 1.0f;
  // EXTM is the year's largest WI, so all twelve months take the same branch: amounts, fractions
  // or missing values.
  if (EXTM >= 1.0f) {
    // WI holds P5MX: the (1 - F) quantile of an exponential half-hour
    // amount gives its mean.
    float F = XY2 / (UAVM(m) + static_cast<float>(kWetDayPad));
    // Saved first, since the next line overwrites WI(m).
    SM(m) = WI(m);
    WI(m) = -SM(m) / std::log(F);
    WI(m) = APM * WI(m) / (X1 + 1.0f);
  } else if (EXTM >= 1.0E-10f) {
    SM(m) = 5.3f * X1 * WI(m);
  } else {
    // T3 holds the annual mean maximum, so months warmer than average get a larger fraction.
    float estimate = APM * T3 * (TX + 20.0f);
    WI(m) = estimate > 0.05f ? estimate : 0.05f;
    SM(m) = 5.3f * X1 * WI(m);
  }
  // Clamped last: SM(m) above was worked out from the unclamped fraction.
  if (WI(m) < 0.1f) WI(m) = 0.1f;
  if (WI(m) > 0.95f) WI(m) = 0.95f;
}

}  // namespace vork
