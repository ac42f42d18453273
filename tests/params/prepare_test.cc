/*
 * Runs the whole parameter preparation on one station and checks the combined effect: report
 * lines, error lines, final globals and the number of random draws. The fixture fills the inputs;
 * a test may alter some, calls PrepareParameters once, and then reads the files and globals.
 */
#include "params/prepare.h"

#include <cmath>
#include <cstdio>

#include "generators/random.h"
#include "generators/solar.h"
#include "support/report_files.h"

namespace vork {
namespace {

// A station whose whole WEATHER DATA block can be worked out by hand: warm
// January, one month without skew (exponential mode), December's wet-dry
// probabilities unusable, radiation in langleys, February's humidity missing,
// no half-hour data.
class PrepareStation : public testing_support::ReportFilesTest {
 protected:
  void SetUp() override {
    testing_support::ReportFilesTest::SetUp();
    TITLE(1).Set("PARAMS FIXTURE");
    SITE_FILE_NAME.Set("SITE.DAT");
    WPM1_FILE_NAME.Set("STN.WP1");
    WIND_FILE_NAME.Set("STN.WND");
    LEAP_SHORTFALL = 1;
    SIM_YEARS = 25;
    YWI = 10.0f;
    APM = 1.0f;
    BTA = 0.5f;
    // 0 lies outside the accepted exponents, so 1.3 must replace it.
    EXPK = 0.0f;
    OBSERVED_CODE = 0;
    float rad = 40.0f / 57.29578f;
    SIN_LAT = std::sin(rad);
    COS_LAT = std::cos(rad);
    TAN_LAT = std::tan(rad);
    for (int32_t m = 1; m <= 12; ++m) {
      OBMX(m) = 20.0f;
      OBMN(m) = 10.0f;
      SDTMX(m) = 4.0f;
      SDTMN(m) = 3.0f;
      // 3 mm a day. NC holds leap-year offsets, so February has 29 days and gives 87.0, and the
      // year sums to 3 * 366 = 1098.
      RMO(m) = 3.0f * static_cast<float>(NC(m + 1) - NC(m));
      RST(2, m) = 8.0f;
      RST(3, m) = 1.0f;
      PRW(1, m) = 0.25f;
      PRW(2, m) = 0.5f;
      // Wet days follow from the probabilities instead: days * 0.25 / (1 - 0.5 + 0.25), a third of
      // the month.
      UAVM(m) = 0.0f;
      WI(m) = 0.0f;
      OBSL(m) = 500.0f;
      RH(m) = 0.65f;
    }
    OBMX(1) = 30.0f;
    SDTMX(1) = 38.0f;  // extremes: 0.25 * (38 - 30), 0.25 * (10 + 6)
    SDTMN(1) = -6.0f;
    RST(3, 3) = 0.0f;
    // The first probability must be below the second to be usable, so December's are rebuilt from
    // its wet days: 0.5 * 10 / 31 = 0.161, and that plus 1 - 0.5 = 0.661.
    PRW(1, 12) = 0.3f;
    PRW(2, 12) = 0.2f;
    UAVM(12) = 9.9999f;
    RH(2) = 0.0f;
  }

  // The report after the page header, which APAGE(1) makes nine records.
  std::vector<std::string> Block() {
    // A fatal ASSERT cannot be used in a function that returns a value, so the size is tested
    // again by hand. Without the early return, out[8] and begin() + 9 would run past the end of a
    // short report.
    std::vector<std::string> out = Out();
    EXPECT_GE(out.size(), 9u);
    if (out.size() < 9) return {};
    EXPECT_EQ("1", out[0]);
    EXPECT_EQ("     STN.WND     ", out[8]);  // A12 of the 20-character name
    return std::vector<std::string>(out.begin() + 9, out.end());
  }
};

// IX(3) after n draws from its built-in seed.
int32_t Stream3After(int32_t n) {
  // Reseeds the live stream and does not restore it, so callers copy IX(3) before calling.
  AINIX();
  for (int32_t i = 0; i < n; ++i) AUNIF(3);
  return IX(3);
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// " " + label + fields + (annual, or 9 blanks) + "  " + label.
std::string Row(const char* label, const std::string& fields, const char* annual = nullptr) {
  return std::string(" ") + label + fields + (annual ? annual : std::string(9, ' ')) + "  " +
         label;
}

TEST_F(PrepareStation, WeatherDataBlockLineByLine) {
  PrepareParameters();
  int32_t stream3 = IX(3);
  std::vector<std::string> block = Block();
  std::vector<std::string> err = Err();
  const std::string T10(9, ' ');
  const std::string L31 = "    10.33", L30 = "    10.00", L29 = "     9.67";

  // Derived fields: annual TMX (30 + 11 * 20) / 12 = 20.83; RAD 500 * 0.04184 = 20.92; annual DAYP
  // 6 * 10.333 + 9.667 + 4 * 10 + 10 = 121.67. The bare RAMX and HRLT entries are filled in below.
  std::vector<std::string> want = {
      "",
      "",
      " ____________________WEATHER DATA________________________",
      "",
      T10 + "PERIOD OF RECORD FOR P5MX = 10. Y",
      "",
      T10 + "**********RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED**********",
      "",
      T10 + "WET-DRY PROB COEF =   0.500",
      "",
      T10 + "RAINFALL DIST IS EXPONENTIAL--PARM =  1.30",
      Repeat("  1.00", 12),
      "",
      T10 + "ANNUAL HEAT UNITS =    5624. C",
      "",
      " -----AVE MO VALUES",
      std::string(61, ' ') + "25",
      "          JAN      FEB      MAR      APR      MAY      JUN      JUL      AUG      SEP"
      "      OCT      NOV      DEC       YR",
      Row(" TMX", "    30.00" + Repeat("    20.00", 11), "    20.83"),
      Row(" TMN", Repeat("    10.00", 12), "    10.00"),
      Row("SDMX", "     2.00" + Repeat("     4.00", 11)),
      Row("SDMN", "     4.00" + Repeat("     3.00", 11)),
      Row("PRCP", "     93.0     87.0     93.0     90.0     93.0     90.0     93.0     93.0"
                  "     90.0     93.0     90.0     93.0", "   1098.0"),
      Row("SDRF", Repeat("     8.00", 12)),
      Row("SKRF", "     1.00     1.00     0.00" + Repeat("     1.00", 9)),
      Row("PW/D", Repeat("    0.250", 11) + "    0.161"),
      Row("PW/W", Repeat("    0.500", 11) + "    0.661"),
      Row("DAYP", L31 + L29 + L31 + L30 + L31 + L30 + L31 + L31 + L30 + L31 + L30 + L30,
          "   121.67"),
      // 5.3 * 9 mm per wet day * ALPH, before the clamp; December 9.3 mm.
      Row("P5MX", "    21.76" + Repeat("    17.41", 10) + "    17.99"),
      Row(" RAD", Repeat("    20.92", 12), "    20.92"),
      "RAMX",
      "HRLT",
      Row(" TDP", "    0.650    0.760" + Repeat("    0.650", 10)),
      // 0.3725 / (250 / 12 + 20) * (TX + 20)
      Row("ALPH", "    0.456" + Repeat("    0.365", 11)),
  };
  // The astronomy rows, from the mid-month days.
  const int32_t kMiddle[12] = {15, 45, 75, 106, 136, 167, 197, 228, 259, 289, 320, 350};
  // These two rows are computed with WHLRMX instead of written out, so they check the choice of
  // days and the layout, not the astronomy itself.
  std::string ramx, hrlt;
  char field[16];
  for (int32_t m = 1; m <= 12; ++m) {
    CUR_DAY_OF_YEAR = kMiddle[m - 1];
    WHLRMX();
    std::snprintf(field, sizeof field, "%9.2f", DAY_RAD_MAX);
    ramx += field;
    std::snprintf(field, sizeof field, "%9.2f", DAY_LENGTH);
    hrlt += field;
  }
  // Positions count from the end: RAMX, HRLT, TDP, ALPH. A row added after HRLT would move both
  // indexes.
  want[want.size() - 4] = Row("RAMX", ramx);
  want[want.size() - 3] = Row("HRLT", hrlt);

  ASSERT_EQ(want.size(), block.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], block[i]) << "report line " << i;

  std::vector<std::string> want_err = {
      "     NEG RF STDV OR SKCF MO=  3  RST(2,3)=  8.000 0.000",
      "     RF GEN W MOD EXP FN, EXPK=   1.300",
      "WET|DRY PROB MO= 12  PRW(1,2)=  0.300 0.200  BTA= ",
      "WET|DRY PROB MO= 12  PRW(1,2)=  0.161 0.661  BTA=   0.500  RAIN DAYS= 10.00",
  };
  // A humidity line appears for every month, changed or not, and follows December's wet-dry lines,
  // because humidity is handled in a later pass over the year.
  for (int32_t m = 1; m <= 12; ++m) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "     RELATIVE HUMIDITY CORRECTED MO= %2d  RH=   %s  TMX=  %s  TMN=  10.00", m,
                  m == 2 ? "0.76" : "0.65", m == 1 ? "30.00" : "20.00");
    want_err.push_back(line);
  }
  EXPECT_EQ(want_err, err);

  // Exponential mode: 10000 calibration draws and one per month.
  EXPECT_EQ(Stream3After(10012), stream3);
  EXPECT_EQ(1, RAIN_DIST_EXPONENTIAL);
  EXPECT_EQ(1.3f, EXPK);
  EXPECT_EQ(0.04184f, RAD_UNIT_FACTOR);
  // Month-start means are 17.5 for January and February and 15 otherwise. On top of 15 * 365 =
  // 5475 come 2.5 * 31 = 77.5 in January, 33.75 while February falls and 37.5 while December
  // rises: 5623.75.
  EXPECT_NEAR(5623.75f, ANNUAL_HEAT_UNITS, 0.01f);
  for (int32_t d = 1; d <= 5; ++d) EXPECT_EQ(0, KGN(d)) << d;
  for (int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(1.0f, PCF(m));
    EXPECT_NEAR(UAVM(m) / static_cast<float>(NC(m + 1) - NC(m)), WFT(m), 1e-7f) << m;
  }
}

// With a skew in March every month can use the skewed normal. June lacks radiation and has its
// maximum below its minimum; the square root of that range would be NaN and spread into the annual
// mean, so the estimate has to be 0.
TEST_F(PrepareStation, SkewedNormalTrialsAndNegativeRangeWithoutRadiation) {
  RST(3, 3) = 1.0f;
  OBSL.Fill(15.0f);
  OBSL(6) = 0.0f;
  OBMX(6) = 5.0f;  // below the minimum of 10
  PrepareParameters();
  int32_t stream3 = IX(3);
  std::vector<std::string> block = Block();
  ASSERT_GT(block.size(), 12u);
  EXPECT_EQ("         RAINFALL DIST IS SKEWED NORMAL", block[10]);
  std::string pcf;
  char field[8];
  for (int32_t m = 1; m <= 12; ++m) {
    // Loose bounds, since PCF comes from random trials; the printed figures are then compared with
    // the stored ones.
    EXPECT_GT(PCF(m), 0.95f) << m;
    EXPECT_LT(PCF(m), 1.1f) << m;
    std::snprintf(field, sizeof field, "%6.2f", PCF(m));
    pcf += field;
  }
  EXPECT_EQ(pcf, block[11]);
  // 1001 draws a month: the carried uniform and 1000 trial amounts.
  EXPECT_EQ(Stream3After(12012), stream3);
  EXPECT_EQ(0.0f, OBSL(6));
  EXPECT_EQ(1.0f, RAD_UNIT_FACTOR);
  for (const std::string& line : block) {
    EXPECT_EQ(std::string::npos, line.find("NaN")) << line;
    EXPECT_EQ(std::string::npos, line.find("nan")) << line;
  }
  EXPECT_FALSE(std::isnan(ANNUAL_INPUT_VALUES(5)));
}

}  // namespace
}  // namespace vork
