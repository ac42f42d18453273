/*
 * Checks the temperature, radiation and humidity steps, singly or in short chains, on hand-set
 * globals. Order matters in the chains: missing radiation is estimated before ScanYearStatistics
 * looks for the yearly maximum, SetUnitsAndFactors turns that maximum into a unit factor,
 * AddAnnualSums converts and adds month by month, and SetAnnualMeans divides last.
 */
#include <cmath>

#include "params/prepare_steps.h"
#include "support/report_files.h"

namespace vork {
namespace {

using TemperatureParams = testing_support::ReportFilesTest;

void SetLatitude(float degrees) {
  float rad = degrees / 57.29578f;
  SIN_LAT = std::sin(rad);
  COS_LAT = std::cos(rad);
  TAN_LAT = std::tan(rad);
}

TEST_F(TemperatureParams, MidMonthDayAndItsAstronomy) {
  // Midpoints of the leap-year month limits, rounded down: (31 + 60) / 2 = 45 for February, (213 +
  // 244) / 2 = 228 for August.
  const int32_t kMiddle[12] = {15, 45, 75, 106, 136, 167, 197, 228, 259, 289, 320, 350};
  SetLatitude(40.0f);
  for (int32_t m = 1; m <= 12; ++m) {
    SetMidMonthAstronomy(m);
    EXPECT_EQ(kMiddle[m - 1], CUR_DAY_OF_YEAR) << m;
    EXPECT_EQ(DAY_RAD_MAX, TSR(m)) << m;
    EXPECT_EQ(DAY_LENGTH, THRL(m)) << m;
  }
  EXPECT_LT(THRL(1), 10.0f);  // short winter days at 40 N
  EXPECT_GT(THRL(6), 14.0f);
}

// The gap decides: 38 - (-6) = 44 is above 10, so the pair becomes 0.25 * (38 - 30) = 2 and 0.25 *
// (10 + 6) = 4. In the last row 24.5 lies above the mean minimum of 15, and the result, -2.375,
// stays negative.
TEST_F(TemperatureParams, ExtremesMoreThanTenApartBecomeDeviations) {
  struct {
    float sdtmx, sdtmn, obmx, obmn, want_sdtmx, want_sdtmn;
  } cases[] = {
      {4.0f, 3.0f, 30.0f, 10.0f, 4.0f, 3.0f},
      {38.0f, -6.0f, 30.0f, 10.0f, 2.0f, 4.0f},
      {13.0f, 3.0f, 30.0f, 10.0f, 13.0f, 3.0f},  // exactly 10 apart: stays
      {35.0f, 24.5f, 25.0f, 15.0f, 2.5f, -2.375f},
  };
  for (const auto& c : cases) {
    SDTMX(3) = c.sdtmx;
    SDTMN(3) = c.sdtmn;
    OBMX(3) = c.obmx;
    OBMN(3) = c.obmn;
    ConvertTemperatureExtremes(3);
    EXPECT_EQ(c.want_sdtmx, SDTMX(3)) << c.sdtmx << " " << c.sdtmn;
    EXPECT_EQ(c.want_sdtmn, SDTMN(3)) << c.sdtmx << " " << c.sdtmn;
  }
}

// The estimate is 0.21 * DAY_RAD_MAX * sqrt(range): 0.21 * 20 * sqrt(16) = 16.8. A reading as tiny
// as 5.0E-11 counts as missing.
TEST_F(TemperatureParams, MissingRadiationEstimatedFromRange) {
  DAY_RAD_MAX = 20.0f;
  struct {
    float obsl, obmx, obmn, want;
  } cases[] = {
      {0.0f, 25.0f, 9.0f, 16.8f},
      {5.0E-11f, 10.0f, 10.0f, 0.0f},
      {12.5f, 25.0f, 9.0f, 12.5f},  // read values stay
      // Maximum below minimum: no range, and above all no NaN.
      {0.0f, 5.0f, 9.0f, 0.0f},
  };
  for (const auto& c : cases) {
    OBSL(7) = c.obsl;
    OBMX(7) = c.obmx;
    OBMN(7) = c.obmn;
    EstimateRadiation(7);
    EXPECT_FALSE(std::isnan(OBSL(7)));
    EXPECT_FLOAT_EQ(c.want, OBSL(7)) << c.obsl << " " << c.obmx << " " << c.obmn;
  }
}

TEST_F(TemperatureParams, YearStatisticsAndMonthStartTemperatures) {
  for (int32_t m = 1; m <= 12; ++m) {
    OBMX(m) = static_cast<float>(m);
    OBMN(m) = static_cast<float>(m) - 10.0f;
    OBSL(m) = 10.0f;
    RH(m) = 0.5f;
    WI(m) = 0.2f;
  }
  OBMN(8) = -30.0f;
  OBSL(4) = 30.0f;
  RH(11) = 0.9f;
  WI(2) = 0.4f;
  float BIG = ScanYearStatistics();
  EXPECT_EQ(30.0f, BIG);
  EXPECT_EQ(0.9f, UPRH);
  EXPECT_EQ(0.4f, EXTM);
  EXPECT_EQ(-30.0f, DAY_TMIN);
  // A month starts at the average of its own and the previous month's maxima and minima: 6 / 4 =
  // 1.5 here.
  EXPECT_EQ(0.25f * (12.0f + 2.0f + 1.0f - 9.0f), TAV(1));  // December to January
  EXPECT_EQ(0.25f * (5.0f - 5.0f + 4.0f - 6.0f), TAV(5));
  EXPECT_EQ(78.0f, ANNUAL_INPUT_VALUES(1));  // still the sum

  // Needs the sum left by the scan: it becomes the mean, 78 / 12 = 6.5, and T3 rests on that mean,
  // 0.3725 / (6.5 + 20).
  float T3 = SetUnitsAndFactors(BIG);
  EXPECT_EQ(6.5f, ANNUAL_INPUT_VALUES(1));
  EXPECT_EQ(0.3725f / 26.5f, T3);
  EXPECT_EQ(1.0f, RAD_UNIT_FACTOR);
}

// The limit is strict: 100 stays in the units read, 450 does not. An estimate counts like a
// reading, so it has to be made before the scan.
TEST_F(TemperatureParams, LangleysRecognisedByAnyMonthAbove100) {
  struct {
    float rad4;        // April, the others 15
    bool estimated;    // April missing, estimated from DAY_RAD_MAX
    float want_factor;
  } cases[] = {
      {15.0f, false, 1.0f},
      {100.0f, false, 1.0f},
      {450.0f, false, 0.04184f},
      {0.0f, true, 0.04184f},  // 0.21 * 200 * 3 = 126
  };
  for (const auto& c : cases) {
    OBSL.Fill(15.0f);
    OBSL(4) = c.rad4;
    OBMX.Fill(12.0f);
    OBMN.Fill(3.0f);
    DAY_RAD_MAX = 200.0f;
    if (c.estimated) EstimateRadiation(4);
    ANNUAL_INPUT_VALUES.Fill(0.0f);
    SetUnitsAndFactors(ScanYearStatistics());
    EXPECT_EQ(c.want_factor, RAD_UNIT_FACTOR) << c.rad4;
    float read_sum = 0.0f;
    for (int32_t m = 1; m <= 12; ++m) {
      // Taken before AddAnnualSums, which converts OBSL in place; a second call for the same month
      // would convert it again.
      float read = OBSL(m);
      read_sum = read_sum + read;
      AddAnnualSums(m);
      EXPECT_EQ(read * c.want_factor, OBSL(m)) << c.rad4 << " month " << m;
    }
    SetAnnualMeans();
    // The sum is built in the units read and multiplied once; adding converted months could round
    // differently and break the exact comparison.
    EXPECT_EQ(read_sum * c.want_factor / 12.0f, ANNUAL_INPUT_VALUES(5)) << c.rad4;
  }
}

TEST_F(TemperatureParams, AnnualSumsAndMeans) {
  for (int32_t m = 1; m <= 12; ++m) {
    OBMN(m) = 2.0f;
    RMO(m) = 50.0f;
    UAVM(m) = 8.0f;
    OBSL(m) = 18.0f;
  }
  RAD_UNIT_FACTOR = 1.0f;
  for (int32_t m = 1; m <= 12; ++m) AddAnnualSums(m);
  SetAnnualMeans();
  EXPECT_EQ(2.0f, ANNUAL_INPUT_VALUES(2));
  EXPECT_EQ(600.0f, ANNUAL_INPUT_VALUES(3));  // totals stay totals
  EXPECT_EQ(96.0f, ANNUAL_INPUT_VALUES(4));
  EXPECT_EQ(18.0f, ANNUAL_INPUT_VALUES(5));
}

// A yearly maximum UPRH above 1 marks the whole year as dew points, so 0.5 and -3 are converted
// too, not taken as a fraction or a gap. The result relates vapour pressure at the dew point to
// that at 15 degrees, hence 1 when the two are equal.
TEST_F(TemperatureParams, DewPointsBecomeRelativeHumidity) {
  OBMX.Fill(20.0f);
  OBMN.Fill(10.0f);  // TM = 15
  for (int32_t m = 1; m <= 12; ++m) RH(m) = static_cast<float>(m + 1);  // 2 .. 13
  RH(2) = 15.0f;  // at TM: saturated
  RH(3) = 5.0f;
  RH(4) = 0.5f;   // small or negative dew points are dew points too
  RH(5) = -3.0f;
  UPRH = 15.0f;
  for (int32_t m = 1; m <= 12; ++m) SetRelativeHumidity(m);
  EXPECT_EQ(1.0f, RH(2));
  EXPECT_NEAR(0.511498f, RH(3), 2e-6f);
  EXPECT_NEAR(0.371489f, RH(4), 2e-6f);
  EXPECT_NEAR(0.287276f, RH(5), 2e-6f);
  for (int32_t m = 1; m <= 12; ++m) {
    EXPECT_GT(RH(m), 0.0f) << m;
    EXPECT_LE(RH(m), 1.0f) << m;
  }
  std::vector<std::string> err = Err();
  ASSERT_EQ(12u, err.size());
  EXPECT_EQ("     RELATIVE HUMIDITY CORRECTED MO=  2  RH=   1.00  TMX=  20.00  TMN=  10.00", err[1]);
  EXPECT_EQ("     RELATIVE HUMIDITY CORRECTED MO= 12  RH=   0.88  TMX=  20.00  TMN=  10.00", err[11]);
}

// With UPRH at 0.65 the values are fractions and 0 means missing. The estimate is 0.9 without a
// range, lower for a range of 10, and slightly above 0.9 for a negative one.
TEST_F(TemperatureParams, MissingHumidityEstimatedFromRange) {
  RH.Fill(0.65f);
  OBMX.Fill(20.0f);
  OBMN.Fill(10.0f);
  RH(6) = 0.0f;
  OBMX(6) = 14.0f;
  OBMN(6) = 14.0f;  // D = 0
  RH(9) = 0.0f;     // D = 10
  RH(10) = 0.0f;
  OBMX(10) = 8.0f;
  OBMN(10) = 12.0f;  // D = -4
  UPRH = 0.65f;
  for (int32_t m = 1; m <= 12; ++m) SetRelativeHumidity(m);
  EXPECT_EQ(0.9f, RH(6));
  EXPECT_NEAR(0.759979f, RH(9), 2e-6f);
  EXPECT_NEAR(0.911655f, RH(10), 2e-6f);
  for (int32_t m : {1, 2, 3, 4, 5, 7, 8, 11, 12}) EXPECT_EQ(0.65f, RH(m)) << m;
  std::vector<std::string> err = Err();
  ASSERT_EQ(12u, err.size());  // one line every month, repaired or not
  EXPECT_EQ("     RELATIVE HUMIDITY CORRECTED MO=  1  RH=   0.65  TMX=  20.00  TMN=  10.00", err[0]);
  EXPECT_EQ("     RELATIVE HUMIDITY CORRECTED MO=  6  RH=   0.90  TMX=  14.00  TMN=  14.00", err[5]);
  EXPECT_EQ("     RELATIVE HUMIDITY CORRECTED MO= 10  RH=   0.91  TMX=   8.00  TMN=  12.00", err[9]);
}

}  // namespace
}  // namespace vork
