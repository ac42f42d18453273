/*
 * Checks the conversions between a date and its day of the year, in both directions, against
 * worked values. The length of the year enters as a shortfall: 1 in a year of 365 days, 0 in a
 * leap year. ALPYR sets it and ADAJ takes it as an argument, while AXMON and AICL read it from the
 * global LEAP_SHORTFALL, so a test must set that before it calls them. One test chains the three
 * conversions over whole years.
 */
#include "common/calendar.h"

#include <gtest/gtest.h>

#include "common/parm.h"

namespace vork {
namespace {

class CalendarTest : public ::testing::Test {
 protected:
  // The tests write to globals that outlive them, so the defaults are set again before each one.
  void SetUp() override { SetStationDefaults(); }
};

// With switch 1 the shortfall is 1 whatever the year. With switch 0 the century rule decides: 1900
// gives 1, but 2000 and 2400 divide by 400 and give 0.
TEST_F(CalendarTest, LeapYears) {
  struct {
    int32_t year, want_with_switch_0, want_with_switch_1;
  } cases[] = {
      {1900, 1, 1}, {2000, 0, 1}, {1996, 0, 1}, {1997, 1, 1}, {2100, 1, 1}, {2400, 0, 1},
  };
  for (const auto& c : cases) {
    // Neither possible answer, so a call that leaves s alone is noticed.
    int32_t s = -7;
    ALPYR(c.year, s, 0);
    EXPECT_EQ(c.want_with_switch_0, s) << c.year;
    ALPYR(c.year, s, 1);
    EXPECT_EQ(c.want_with_switch_1, s) << c.year;
  }
  EXPECT_EQ(0, LeapSwitchValue(0));
  EXPECT_EQ(0, LeapSwitchValue(-3));
  EXPECT_EQ(1, LeapSwitchValue(1));
  EXPECT_EQ(1, LeapSwitchValue(5));
}

// The offsets in the table count 29 days for February, and the shortfall comes off from March on:
// 1 March is 60 + 1 - 1 = 60 in a common year and 61 in a leap year.
TEST_F(CalendarTest, DayOfYearFromDate) {
  struct {
    int32_t shortfall, month, day, want;
  } cases[] = {
      {1, 3, 1, 60},  {1, 12, 31, 365}, {1, 1, 1, 1},   {1, 2, 28, 59},
      {1, 2, 30, 61}, {1, 3, 2, 61},  // 30 February is 2 March
      {0, 3, 1, 61},  {0, 2, 29, 60},   {0, 12, 31, 366},
  };
  for (const auto& c : cases) {
    int32_t doy = -1;
    ADAJ(NC, doy, c.month, c.day, c.shortfall);
    EXPECT_EQ(c.want, doy) << c.month << "/" << c.day << " shortfall " << c.shortfall;
  }
}

// AXMON takes the month to start from in its second argument and leaves the answer there. With
// shortfall 1, November ends on day 334, so day 335 started from 11 moves on to 12.
TEST_F(CalendarTest, MonthFromDayOfYear) {
  struct {
    int32_t shortfall, day_of_year, month_in, want;
  } cases[] = {
      {1, 59, 1, 2},   {1, 60, 1, 3},   {0, 60, 1, 2},   {0, 61, 1, 3},
      {1, 31, 7, 1},   {1, 1, 12, 1},   // day 31 or before: January whatever is passed
      {1, 100, 6, 6},  // a month passed in past the true one stays
      {1, 100, 1, 4},  {1, 365, 1, 12}, {1, 366, 1, 1},  // beyond the year: January
      {0, 366, 1, 12}, {0, 367, 11, 1}, {1, 200, 13, 1},
      {1, 100, 0, 4},  {1, 100, -5, 4},  // below 1: searched from January
      {1, 334, 10, 11}, {1, 335, 11, 12},
  };
  for (const auto& c : cases) {
    LEAP_SHORTFALL = c.shortfall;
    int32_t m = c.month_in;
    AXMON(c.day_of_year, m);
    EXPECT_EQ(c.want, m) << "day " << c.day_of_year << " from " << c.month_in << " shortfall " << c.shortfall;
  }
}

// The days before the month come off the day of the year: day 60 is 60 - 59 = 1 March in a common
// year and 60 - 31 = 29 February in a leap year.
TEST_F(CalendarTest, DayOfMonth) {
  struct {
    int32_t shortfall, day_of_year, month, want;
  } cases[] = {
      {1, 60, 3, 1}, {0, 60, 2, 29}, {0, 61, 3, 1}, {1, 365, 12, 31}, {0, 366, 12, 31}, {1, 31, 1, 31},
  };
  for (const auto& c : cases) {
    LEAP_SHORTFALL = c.shortfall;
    CUR_DAY_OF_YEAR = c.day_of_year;
    CUR_MONTH = c.month;
    AICL();
    EXPECT_EQ(c.want, CUR_DAY_OF_MONTH) << c.day_of_year << " " << c.month;
  }
}

// Callers never pass these; a stray month is clamped into 1..12 rather than
// read outside the table.
TEST_F(CalendarTest, MonthsOutsideTheYearStayInTheTable) {
  // Month 0 counts as January, so day 5 stays 5. Month 13 counts as December, 334 + 5 = 339, and
  // day 340 in month 14 is 340 - 334 = 6.
  int32_t doy = -1;
  ADAJ(NC, doy, 0, 5, 1);
  EXPECT_EQ(5, doy);
  ADAJ(NC, doy, 13, 5, 1);
  EXPECT_EQ(339, doy);
  LEAP_SHORTFALL = 1;
  CUR_DAY_OF_YEAR = 340;
  CUR_MONTH = 14;
  AICL();
  EXPECT_EQ(6, CUR_DAY_OF_MONTH);
}

TEST_F(CalendarTest, EveryDayRoundTrips) {
  for (int32_t shortfall = 0; shortfall <= 1; ++shortfall) {
    LEAP_SHORTFALL = shortfall;
    // Carried from one day to the next, so each search starts from the month found for the day
    // before.
    int32_t month = 1;
    for (int32_t doy = 1; doy <= NC(13) - shortfall; ++doy) {
      AXMON(doy, month);
      CUR_DAY_OF_YEAR = doy;
      CUR_MONTH = month;
      AICL();
      int32_t back = 0;
      ADAJ(NC, back, month, CUR_DAY_OF_MONTH, shortfall);
      ASSERT_EQ(doy, back) << "shortfall " << shortfall;
      ASSERT_GE(CUR_DAY_OF_MONTH, 1);
      ASSERT_LE(CUR_DAY_OF_MONTH, 31);
    }
    EXPECT_EQ(12, month);
  }
}

// The number is replaced by its last digit and the second argument gets the rest. Both keep the
// sign, as C++ division does: -4321 gives -1 and -432.
TEST_F(CalendarTest, SplitLastDigit) {
  struct {
    int32_t number, want_digit, want_rest;
  } cases[] = {
      {4321, 1, 432}, {7, 7, 0}, {0, 0, 0}, {10, 0, 1}, {12345, 5, 1234}, {-4321, -1, -432}, {1999999, 9, 199999},
  };
  for (const auto& c : cases) {
    int32_t n = c.number, rest = -1;
    AISPL(n, rest);
    EXPECT_EQ(c.want_digit, n) << c.number;
    EXPECT_EQ(c.want_rest, rest) << c.number;
  }
}

}  // namespace
}  // namespace vork
