// A station whose every variable is observed, radiation in langleys and
// humidity as dew points, over two years: values at and just beyond each
// limit of the observed path, a snow pack that melts from a known surface
// temperature, and windy days in two months. Every expected value below was
// worked by hand from the file; every observed day is known, so the draws of
// each stream are counted exactly.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/parm.h"
#include "generators/random.h"
#include "sim_fixture.h"
#include "simulation/simulate.h"
#include "simulation/summary.h"
#include "support/observed_days.h"

namespace vork {
namespace {

using testing_support::Columns;
using testing_support::SimTest;

// Draws taken from stream j since the simulation started (IX0), counted by
// stepping a copy; -1 when more than `limit`.
int32_t DrawsTaken(int32_t j, int32_t limit = 5000) {
  const int32_t now = IX(j);
  IX(j) = IX0(j);
  int32_t n = 0;
  while (IX(j) != now && n <= limit) {
    AUNIF(j);
    ++n;
  }
  IX(j) = now;
  return n > limit ? -1 : n;
}

// 29 November 2001 to 31 December 2002, one record a day. Columns 16-20
// radiation (langleys), then maximum, minimum, rainfall, humidity, wind.
std::string ObservedFile() {
  std::string text =
      "  2001  11  29  400.   8.0   2.0   0.0  0.65   6.0   0.0\n"    // a fraction; wind at 6.0
      "  2001  11  30  200.  -1.0  -7.0  40.0  -9.0 900.0   0.0\n"    // snow; wind at its limit
      "  2001  12   1  500.   6.0   0.0   3.0  -2.0  6.01   0.0\n"    // melt; windy
      "  2001  12   2  200. 100.0  12.0   0.0   8.0   2.0   0.0\n"    // maximum at its limit
      "  2001  12   3  200. 100.5  -5.0   0.0  -9.0 900.5   0.0\n"    // beyond: both replaced
      "  2001  12   4 21510  -1.0  -5.0   0.0  -9.0   2.0   0.0\n"    // 899.98 MJ: kept
      "  2001  12   5 21515  -2.0  -8.0   0.0 -10.0   2.0   0.0\n"    // 900.19 MJ: replaced
      "  2001  12   6    0.  -2.0  -8.0   0.0 -10.0   2.0   0.0\n";   // none: replaced
  // Quiet days: below 10 MJ nothing melts, no rain, no wind above 6.
  // 7 December 2001 to the end of 2002.
  for (const std::string& line : testing_support::ObservedDays(2001, 12, 7, 25 + 365, [](int) {
         return "  200.   5.0  -1.0   0.0  -3.0   2.0   0.0";
       })) {
    text += line + "\n";
  }
  return text;
}

TEST_F(SimTest, ObservedLangleyStationWithDewPointsWorkedByHand) {
  struct {
    int32_t kgn_humidity;
    const char* first_humidity;  // "" when generated
    int32_t residual_draws, humidity_draws;
  } cases[] = {
      {1, "  0.65", 9, 0},
      // Humidity not among the observed variables: a fraction is generated
      // (one more WGN, one draw of its own), a dew point still converted.
      {0, "", 12, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kgn_humidity);
    PrepareStation();
    RAD_UNIT_FACTOR = 0.04184f;  // as parameter preparation leaves a langley station
    for (int32_t m = 1; m <= 12; ++m) UAVM(m) = 1.0f;  // a generated wind never exceeds 6
    Observe(ObservedFile());
    KGN(5) = c.kgn_humidity;
    Begin(2001, 11, 29, 2);
    BSIM();
    const float pack = SNOW_WATER;
    const int32_t draws[8] = {0,
                              DrawsTaken(IDG(1)),
                              DrawsTaken(IDG(2)),
                              DrawsTaken(IDG(3)),
                              DrawsTaken(IDG(4)),
                              DrawsTaken(IDG(5)),
                              DrawsTaken(IDG(6)),
                              DrawsTaken(IDG(7))};
    WriteSummary();
    Finish();

    std::vector<std::string> dly = Dly();
    ASSERT_EQ(dly.size(), 2u + 31u + 365u);
    auto values = [&](int day) { return Columns(dly[day - 1], 1, 51); };
    // 400 ly = 16.736 MJ.
    if (c.kgn_humidity == 1) {
      EXPECT_EQ(values(1), "  2001  11  29  16.74  8.00  2.00  0.00  0.65  6.00");
    } else {
      EXPECT_EQ(Columns(dly[0], 1, 39), "  2001  11  29  16.74  8.00  2.00  0.00");
      EXPECT_NE(Columns(dly[0], 40, 45), "  0.65");
    }
    // Dew point -9 at a mean of -4: ASVP(264) / ASVP(269) = 0.681. The
    // precipitation is shown although it fell as snow.
    EXPECT_EQ(values(2), "  2001  11  30   8.37 -1.00 -7.00 40.00  0.68900.00");
    EXPECT_EQ(values(3), "  2001  12   1  20.92  6.00  0.00  3.00  0.70  6.01");
    // At the temperature limit of 100 both values are kept; dew point 8 at 56.
    EXPECT_EQ(values(4), "  2001  12   2   8.37100.00 12.00  0.00  0.07  2.00");
    // Beyond it only the maximum is replaced, above 1.2 x -5; beyond 900 the
    // wind is replaced by a generated one.
    EXPECT_EQ(Columns(dly[4], 1, 21), "  2001  12   3   8.37");
    EXPECT_NE(Columns(dly[4], 22, 27), "100.50");
    EXPECT_GE(std::stof(Columns(dly[4], 22, 27)), -4.0f);
    EXPECT_EQ(Columns(dly[4], 28, 39), " -5.00  0.00");
    EXPECT_LT(std::stof(Columns(dly[4], 46, 51)), 6.0f);
    // 21510 ly = 899.98 MJ is kept; 21515 ly = 900.19 MJ and 0 are replaced.
    EXPECT_EQ(values(6), "  2001  12   4 899.98 -1.00 -5.00  0.00  0.63  2.00");
    EXPECT_EQ(Columns(dly[6], 22, 51), " -2.00 -8.00  0.00  0.68  2.00");
    EXPECT_NE(Columns(dly[6], 16, 21), "900.19");
    EXPECT_GT(std::stof(Columns(dly[6], 16, 21)), 0.0f);
    EXPECT_GT(std::stof(Columns(dly[7], 16, 21)), 0.0f);
    EXPECT_EQ(values(9), "  2001  12   7   8.37  5.00 -1.00  0.00  0.69  2.00");
    EXPECT_EQ(values(398), "  2002  12  31   8.37  5.00 -1.00  0.00  0.69  2.00");

    // Surface temperature from 6.0 (November's mean): 5.7052 after the first
    // day, 0.4302 after the snow day, 2.2341 on the melt day. The pack
    // temperature is then 0.3333 x (2 x 2.2341 + 3) = 2.48915, the melt
    // sqrt(6 x 20.92) x (0.54 x 2.48915 + 1.52) = 32.0886 of the 40 mm pack.
    EXPECT_FLOAT_EQ(pack, 7.9113884f);

    // One draw a day for the wind direction; three residuals for each of the
    // three replaced temperature and radiation days (and the generated
    // humidity); one wind speed; one half-hour fraction on the melt day, whose
    // rain and melt reach 12.7 mm; nothing for rain.
    EXPECT_EQ(draws[6], 398);
    EXPECT_EQ(draws[2], c.residual_draws);
    EXPECT_EQ(draws[7], c.humidity_draws);
    EXPECT_EQ(draws[5], 1);
    EXPECT_EQ(draws[4], 1);
    EXPECT_EQ(draws[1], 0);
    EXPECT_EQ(draws[3], 0);
    EXPECT_EQ(Err().back(), "     # MISSING DAYS--TEMP=        1  PRCP=        0");

    // Windy days (above 6.0): 30 November and 1 December 2001 only.
    std::vector<std::string> out = Out();
    std::vector<std::string> dayw;
    for (const std::string& line : out) {
      if (Columns(line, 1, 5) == " DAYW") dayw.push_back(line);
    }
    ASSERT_EQ(dayw.size(), 3u);  // two yearly tables, then the summary
    EXPECT_EQ(Columns(dayw[0], 96, 122), "     1.00     1.00     2.00");
    for (int k = 0; k < 13; ++k) EXPECT_EQ(Columns(dayw[1], 6 + 9 * k, 14 + 9 * k), "     0.00") << k;
    // The summary: the mean of each month over the two years, and their sum.
    EXPECT_EQ(Columns(dayw[2], 96, 122), "     0.50     0.50     1.00");
  }
}

}  // namespace
}  // namespace vork
