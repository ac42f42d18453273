// The observed path of the daily simulation, driven by small observed files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/parm.h"
#include "generators/random.h"
#include "generators/temperature.h"
#include "sim_fixture.h"
#include "simulation/simulate.h"
#include "simulation/summary.h"

namespace vork {
namespace {

using testing_support::Columns;
using testing_support::ColumnsValue;
using testing_support::SimTest;

// Columns of the ordinary daily record.
float Rad(const std::string& r) { return ColumnsValue(r, 16, 21); }
float Tmax(const std::string& r) { return ColumnsValue(r, 22, 27); }
float Tmin(const std::string& r) { return ColumnsValue(r, 28, 33); }
std::string Prcp(const std::string& r) { return Columns(r, 34, 39); }
std::string Rhum(const std::string& r) { return Columns(r, 40, 45); }
std::string Wind(const std::string& r) { return Columns(r, 46, 51); }

TEST_F(SimTest, ObservedValuesAreUsedAsRead) {
  Observe(
      "  2001   1  14  15.0  20.0  10.0  12.0  0.75   3.0   0.0\n"
      "  2001   1  15  15.0  20.0  10.0  12.0  0.75   3.0   0.0\n"
      "  2001   1  16   7.5  -1.5  -6.0   0.5  0.40   2.5   0.0\n");
  Begin(2001, 1, 14, 1);
  BSIM();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_GE(dly.size(), 3u);
  EXPECT_EQ(Columns(dly[0], 1, 51), "  2001   1  14  15.00 20.00 10.00 12.00  0.75  3.00");
  // The header record: values from column 15, precipitation without decimals.
  EXPECT_EQ(Columns(dly[1], 1, 50), "  2001   1  15 15.00 20.00 10.00   12.  0.75  3.00");
  // Below 1 mm the day is dry.
  EXPECT_EQ(Columns(dly[2], 1, 51), "  2001   1  16   7.50 -1.50 -6.00  0.00  0.40  2.50");
  EXPECT_EQ(Err()[0], "     # MISSING DAYS--TEMP=        0  PRCP=        0");
}

TEST_F(SimTest, ObservedHumidityOutsideTheFractionRangeIsADewPoint) {
  Observe(
      "  2001   3   6  15.0  20.0  10.0   0.0  0.75   3.0   0.0\n"
      "  2001   3   7  15.0  20.0  10.0   0.0-99.00   3.0   0.0\n"
      "  2001   3   8  15.0  20.0  10.0   0.0999.00   3.0   0.0\n"
      "  2001   3   9  15.0  30.0  20.0   0.0  0.75   3.0   0.0\n");
  Begin(2001, 3, 6, 1);
  BSIM();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_GE(dly.size(), 4u);
  EXPECT_EQ(Rhum(dly[0]), "  0.75");  // a fraction, kept
  EXPECT_EQ(Rhum(dly[1]), "  0.00");  // dew point -99: nearly dry air, not generated
  EXPECT_EQ(Rhum(dly[2]), "  0.99");  // dew point 999: capped
  // Once a dew point was seen, 0.75 is a dew point of 0.75 deg C at a mean of 25.
  char want[16];
  std::snprintf(want, sizeof want, "%6.2f", ASVP(0.75f + 273.0f) / ASVP(25.0f + 273.0f));
  EXPECT_EQ(Rhum(dly[3]), want);
  EXPECT_EQ(DEWPOINT_INPUT, 1);

  // The file ends on 10 March: the announcement, then generated weather.
  std::vector<std::string> out = Out();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(out[1], "         2001   3  10 RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED");
  EXPECT_EQ(OBSERVED_CODE, 0);
  EXPECT_EQ(dly.size(), 301u);
  EXPECT_NE(Wind(dly[4]), "  3.00");
}

// Unusable temperatures and rainfall are replaced; the replaced days of an
// observed temperature count as missing, those of rainfall always.
TEST_F(SimTest, UnusableObservedValuesAreReplacedAndCounted) {
  const char* kFile =
      "  2001  12  20  15.0  25.0  25.0   0.0  0.75   3.0   0.0\n"   // not ordered
      "  2001  12  21  15.0 999.0  12.0   0.0  0.75   3.0   0.0\n"   // maximum missing
      "  2001  12  22  15.0  20.0  10.0   0.0  0.75   3.0   0.0\n"   // usable
      "  2001  12  23  15.0  12.0 999.0   0.0  0.75   3.0   0.0\n"   // not ordered
      "  2001  12  24  15.0  20.0  10.0  -1.0  0.75   3.0   0.0\n"   // wet, amount missing
      "  2001  12  25  15.0  20.0  10.0 950.0  0.75   3.0   0.0\n"   // nothing known
      "  2001  12  26   0.0  20.0  10.0  12.0  0.75   0.0   0.0\n";  // radiation, wind missing
  struct {
    int32_t kgn_temp;
    const char* missing;
  } cases[] = {
      {1, "     # MISSING DAYS--TEMP=        3  PRCP=        2"},
      {0, "     # MISSING DAYS--TEMP=        0  PRCP=        2"},
  };
  for (const auto& c : cases) {
    PrepareStation();
    Observe(kFile);
    KGN(2) = c.kgn_temp;
    Begin(2001, 12, 20, 1);
    BSIM();
    Finish();
    std::vector<std::string> dly = Dly();
    ASSERT_EQ(dly.size(), 12u);
    EXPECT_FALSE(Tmax(dly[0]) == 25.0f && Tmin(dly[0]) == 25.0f) << c.kgn_temp;
    EXPECT_FALSE(Tmax(dly[3]) == 12.0f) << c.kgn_temp;
    if (c.kgn_temp == 1) {
      // Only the maximum is generated, at least 20 % above the minimum.
      EXPECT_EQ(Tmin(dly[1]), 12.0f);
      EXPECT_GE(Tmax(dly[1]), 14.4f);
      EXPECT_EQ(Tmax(dly[2]), 20.0f);
      EXPECT_EQ(Tmin(dly[2]), 10.0f);
    } else {
      EXPECT_FALSE(Tmax(dly[2]) == 20.0f && Tmin(dly[2]) == 10.0f);
    }
    EXPECT_NE(Prcp(dly[5]), "950.00");
    EXPECT_EQ(Prcp(dly[6]), " 12.00");
    EXPECT_GT(Rad(dly[6]), 0.0f);
    EXPECT_GT(ColumnsValue(dly[6], 46, 51), 0.0f);
    EXPECT_EQ(Err().back(), c.missing) << c.kgn_temp;
  }
}

TEST_F(SimTest, SnowFallsOnColdDaysAndMeltsNoMoreThanThePack) {
  Observe(
      "  2001  12  30   5.0  -2.0  -8.0   8.0  0.80   2.0   0.0\n"
      "  2001  12  31  25.0  20.0  10.0   5.0  0.60   2.0   0.0\n");
  Begin(2001, 12, 30, 1);
  BSIM();
  WriteSummary();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_EQ(dly.size(), 2u);
  EXPECT_EQ(Prcp(dly[0]), "  8.00");  // shown although it fell as snow
  EXPECT_EQ(Prcp(dly[1]), "  5.00");
  // The second day melts the whole 8 mm pack; rain and melt reach 12.7 mm, so
  // the energy routine takes its one draw, on that day only.
  EXPECT_EQ(SNOW_MELT, 8.0f);
  EXPECT_EQ(SNOW_WATER, 0.0f);
  EXPECT_GT(DAY_EI, 0.0f);
  int32_t saved = IX(IDG(4));
  IX(IDG(4)) = IX0(IDG(4));
  AUNIF(IDG(4));
  EXPECT_EQ(saved, IX(IDG(4)));

  // The yearly table: December only.
  std::vector<std::string> out = Out();
  auto row = [&](const char* label) {
    for (const std::string& line : out) {
      if (Columns(line, 1, 5) == label) return line;
    }
    return std::string();
  };
  EXPECT_EQ(Columns(row(" PRCP"), 105, 113), "    13.00");
  EXPECT_EQ(Columns(row(" SNOF"), 105, 113), "     8.00");
  char ei[16];
  std::snprintf(ei, sizeof ei, "%9.2f", DAY_EI);
  EXPECT_EQ(Columns(row("   EI"), 105, 113), ei);
  EXPECT_EQ(Columns(row(" DAYP"), 105, 122), "     2.00     2.00");
}

}  // namespace
}  // namespace vork
