#include "simulation/simulate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/parm.h"
#include "generators/random.h"
#include "generators/solar.h"
#include "sim_fixture.h"
#include "simulation/day_weather.h"
#include "simulation/summary.h"

namespace vork {
namespace {

using testing_support::Columns;
using testing_support::ColumnsValue;
using testing_support::SimTest;

TEST_F(SimTest, OneYearFromJanuaryFirstWritesEveryDayAndTheHeaderOnTheFifteenth) {
  Begin(2001, 1, 1, 1);
  BSIM();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_EQ(dly.size(), 365u);
  for (size_t i = 0; i < dly.size(); ++i) {
    if (i == 14) continue;
    ASSERT_EQ(dly[i].size(), 69u) << "record " << i + 1;
  }
  EXPECT_EQ(Columns(dly[0], 1, 14), "  2001   1   1");
  EXPECT_EQ(Columns(dly[59], 1, 14), "  2001   3   1");  // a common year
  EXPECT_EQ(Columns(dly[364], 1, 14), "  2001  12  31");

  const std::string& h = dly[14];
  ASSERT_EQ(h.size(), 166u);
  EXPECT_EQ(Columns(h, 1, 14), "  2001   1  15");
  EXPECT_EQ(Columns(h, 80, 99), "            STATION1");
  EXPECT_EQ(Columns(h, 100, 166),
            "  LAT=  40.50  LONG= -90.25  ELEV=  210.0 m  Y-M-D   2024    3    8");
  EXPECT_EQ(Columns(h, 38, 38), ".");  // precipitation without decimals ends in column 38
  EXPECT_EQ(Columns(h, 69, 79), std::string(11, ' '));

  // The ordinary records carry the same nine values one column further right.
  const std::string& d = dly[13];
  EXPECT_EQ(Columns(d, 15, 15), " ");
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Columns(d, 19 + 6 * k, 19 + 6 * k), ".") << "field " << k;

  std::vector<std::string> err = Err();
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0], "     # MISSING DAYS--TEMP=        0  PRCP=        0");
}

TEST_F(SimTest, HeaderRecordOnlyOnDayFifteenOfTheFirstYear) {
  struct {
    int32_t month, day, years;
    size_t records;
    int header;  // one-based record holding the header, 0 for none
  } cases[] = {
      {1, 10, 1, 356, 6},
      {1, 15, 1, 351, 1},
      {1, 16, 2, 350 + 365, 0},  // not in the second year either
      {12, 1, 1, 31, 0},
  };
  for (const auto& c : cases) {
    PrepareStation();
    Begin(2001, c.month, c.day, c.years);
    BSIM();
    Finish();
    std::vector<std::string> dly = Dly();
    ASSERT_EQ(dly.size(), c.records) << c.month << "/" << c.day;
    for (size_t i = 0; i < dly.size(); ++i) {
      bool header = static_cast<int>(i) + 1 == c.header;
      EXPECT_EQ(dly[i].size(), header ? 166u : 69u)
          << c.month << "/" << c.day << " record " << i + 1;
    }
    EXPECT_EQ(Columns(dly[0], 7, 14), (c.month < 10 ? "   " : "  ") + std::to_string(c.month) +
                                       (c.day < 10 ? "   " : "  ") + std::to_string(c.day));
  }
}

TEST_F(SimTest, LeapYearsFollowTheSwitch) {
  struct {
    int32_t leap_switch;
    size_t records;
    const char* march_first;
  } cases[] = {{0, 366 + 365, "  2000   3   1"}, {1, 365 + 365, "  2000   3   1"}};
  for (const auto& c : cases) {
    PrepareStation();
    LEAP_SWITCH = c.leap_switch;
    Begin(2000, 1, 1, 2);
    BSIM();
    Finish();
    std::vector<std::string> dly = Dly();
    ASSERT_EQ(dly.size(), c.records) << c.leap_switch;
    int32_t march = c.leap_switch == 0 ? 60 : 59;
    EXPECT_EQ(Columns(dly[march], 1, 14), c.march_first);
    EXPECT_EQ(Columns(dly.back(), 1, 14), "  2001  12  31");
  }
}

// The weights on days of January and at the year's end, with monthly values
// 30 x month so that every interpolated value is a whole number.
TEST_F(SimTest, InterpolationWeighsTheMonthsAroundTheDayFifteenDaysAhead) {
  for (int32_t m = 1; m <= 12; ++m) OBMX(m) = 30.0f * static_cast<float>(m);
  LEAP_SHORTFALL = 1;
  WET_DRY_STATE = 1;
  struct {
    int32_t day;
    float want;
  } cases[] = {
      {1, 184.0f},   // 14/30 December, 16/30 January
      {15, 30.0f},   // January alone
      {16, 30.0f},
      {17, 31.0f},   // 29/30 January, 1/30 February
      {45, 60.0f},    // 14 February: February alone
      {46, 61.0f},    // 15 February: 1/30 March already
      {350, 360.0f},  // 16 December: December alone
      {351, 349.0f},  // 17 December: 1/30 January of the next year
      {355, 305.0f},  // 21 December: 25/30 December, 5/30 January
  };
  for (const auto& c : cases) {
    int32_t MOP = 1;
    SetDayParameters(c.day, 365, MOP);
    EXPECT_EQ(DAY_TMAX_MEAN, c.want) << "day " << c.day;
  }
}

TEST_F(SimTest, InterpolationTakesEachParameterFromItsOwnArray) {
  LEAP_SHORTFALL = 1;
  for (int32_t m = 1; m <= 12; ++m) {
    float x = static_cast<float>(m);
    RST(1, m) = 1 + x;
    RST(2, m) = 2 + x;
    RST(3, m) = 3 + x;
    PRW(1, m) = 4 + x;
    PRW(2, m) = 5 + x;
    OBMX(m) = 6 + x;
    OBMN(m) = 7 + x;
    RH(m) = 8 + x;
    SDTMX(m) = 9 + x;
    SDTMN(m) = 10 + x;
    OBSL(m) = 11 + x;
  }
  for (int32_t state : {1, 2}) {
    WET_DRY_STATE = state;
    int32_t MOP = 1;
    SetDayParameters(15, 365, MOP);  // January alone: every value is 1 + its offset
    EXPECT_EQ(MOP, 1);
    EXPECT_EQ(DAY_RAIN_MEAN, 2.0f);
    EXPECT_EQ(DAY_RAIN_STDEV, 3.0f);
    EXPECT_EQ(DAY_RAIN_SKEW, 4.0f);
    EXPECT_EQ(DAY_WET_PROB, state == 1 ? 5.0f : 6.0f);  // the row of yesterday's state
    EXPECT_EQ(DAY_TMAX_MEAN, 7.0f);
    EXPECT_EQ(DAY_TMIN_MEAN, 8.0f);
    EXPECT_EQ(DAY_HUMID_MEAN, 9.0f);
    EXPECT_EQ(DAY_TMAX_SDEV, 10.0f);
    EXPECT_EQ(DAY_TMIN_SDEV, 11.0f);
    EXPECT_EQ(DAY_RAD_MEAN, 12.0f);
  }
}

TEST_F(SimTest, SameInputsGiveIdenticalFiles) {
  std::string first[3];
  for (int run = 0; run < 2; ++run) {
    PrepareStation();
    Begin(2001, 3, 5, 3);
    BSIM();
    WriteSummary();
    Finish();
    std::string files[3] = {dir_.Text("S.OUT"), dir_.Text("S.DLY"), dir_.Text("S.ERR")};
    for (int f = 0; f < 3; ++f) {
      if (run == 0) {
        first[f] = files[f];
        EXPECT_FALSE(first[f].empty()) << f;
      } else {
        EXPECT_EQ(files[f], first[f]) << f;
      }
    }
  }
}

// The streams restart from IX0 and the residual memory from zero, whatever
// a previous simulation left.
TEST_F(SimTest, AinlzRestartsTheStreamsAndClearsTheRunSums) {
  Begin(2001, 1, 1, 1);
  BSIM();
  ASSERT_NE(IX(1), IX0(1));
  AINLZ();
  for (int32_t J = 1; J <= 9; ++J) EXPECT_EQ(IX(J), IX0(J)) << J;
  for (int32_t I = 1; I <= 3; ++I) EXPECT_EQ(XIM(I), 0.0f);
  EXPECT_EQ(SMDT(1), 0.0f);
  EXPECT_EQ(SRD(7), 0.0f);
  EXPECT_EQ(SMM(1, 12), 0.0f);
  EXPECT_EQ(MIN_ANNUAL_RAIN, 1.0E10f);
  EXPECT_EQ(MIN_ANNUAL_WET_DAYS, 365.0f);
  EXPECT_EQ(WET_DRY_STATE, 1);
  EXPECT_EQ(SNOW_WATER, 0.0f);
  EXPECT_EQ(MISSING_TEMP_DAYS + MISSING_PRCP_DAYS, 0);
}

TEST_F(SimTest, NoYearsSimulatesNothingAndWritesTheMissingRecord) {
  for (int32_t years : {0, -2}) {
    PrepareStation();
    Begin(2001, 1, 1, years);
    BSIM();
    EXPECT_EQ(SIM_YEAR_INDEX, years + 1);
    Finish();
    EXPECT_TRUE(Dly().empty());
    EXPECT_TRUE(Out().empty());
    ASSERT_EQ(Err().size(), 1u);
  }
}

// A begin day past the end of its year simulates nothing in that year; the
// next year runs in full with months closed at their ends.
TEST_F(SimTest, BeginDayPastTheYearsEndStartsWithTheNextYear) {
  Begin(2001, 1, 1, 2);
  BEGIN_DAY_OF_YEAR = 366;
  CUR_DAY_OF_YEAR = 366;
  CUR_MONTH = STAT_MONTH = 12;
  BSIM();
  Finish();
  std::vector<std::string> dly = Dly();
  ASSERT_EQ(dly.size(), 365u);
  EXPECT_EQ(Columns(dly[0], 1, 14), "  2002   1   1");
  int tables = 0;
  for (const std::string& line : Out()) tables += Columns(line, 1, 5) == "  TMX";
  EXPECT_EQ(tables, 1);
}

// Day length and the radiation limit are worked out once per day of the
// year and station: the values of a later year and of the next station are
// still WHLRMX's own.
TEST_F(SimTest, DayLengthAndRadiationLimitFollowTheStation) {
  struct Latitude {
    float s, c, t;
  };
  const Latitude north70{0.9397f, 0.3420f, 2.7475f}, equator{0.0f, 1.0f, 0.0f};
  auto run = [&](const Latitude& lat) {
    PrepareStation();
    SIN_LAT = lat.s;
    COS_LAT = lat.c;
    TAN_LAT = lat.t;
    Begin(2000, 1, 1, 2);  // a leap year, then a common one
    BSIM();
    const float length = DAY_LENGTH, rad_max = DAY_RAD_MAX;
    CUR_DAY_OF_YEAR = 365;  // the last day simulated, 31 December 2001
    WHLRMX();
    EXPECT_EQ(length, DAY_LENGTH) << lat.s;
    EXPECT_EQ(rad_max, DAY_RAD_MAX) << lat.s;
    Finish();
    return dir_.Text("S.DLY") + dir_.Text("S.OUT");
  };
  const std::string alone = run(north70);
  run(equator);
  EXPECT_EQ(alone, run(north70));
}

}  // namespace
}  // namespace vork
