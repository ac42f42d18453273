/*
 * Checks where WREAD leaves an observed weather file for a given begin date. A test writes records
 * that carry their own number as first value, calls WREAD through Position, and reads one more
 * record to see which comes next. A file that ends before the begin date must set OBSERVED_CODE to
 * 0 with one report line, while an unreadable first record must raise RunError. The settings are
 * globals, so they are set before WREAD is called.
 */
#include "driver/observed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "support/observed_days.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

// `count` records of consecutive real calendar days (February 29 included in
// leap years) from y-m-d; value 1 holds the record's one-based number.
std::vector<std::string> DailyFile(int y, int m, int d, int count) {
  // n counts from 0. "%5d." fills a six-column field and brings its own decimal point, so record
  // 367 reads back as 367.
  return testing_support::ObservedDays(y, m, d, count, [](int n) {
    char values[64];
    std::snprintf(values, sizeof values, "%5d.  20.5   8.5   0.0  0.65   3.2   0.0", n + 1);
    return std::string(values);
  });
}

class Observed : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    OBSERVED_CODE = 12;
    OpenOutput(KW(1), "O.OUT");
  }
  // Positions the file for the begin date; returns the number of the record
  // the simulation would read next (0 when observed input was switched off).
  int Position(const std::vector<std::string>& lines, int32_t begin, int32_t leap) {
    dir_.Put("OBS.DLY", lines);
    OpenInput(KR(2), "OBS.DLY");
    BEGIN_DATE_CODE = begin;
    LEAP_SWITCH = leap;
    WREAD();
    if (OBSERVED_CODE == 0) return 0;
    // Two blanks, three date fields of four columns, then the values; only value 1, in columns
    // 15-20, is taken.
    static const Layout kRecord(R"L((2X,3I4,7F6.0))L");
    int32_t y, m, d;
    float value = 0;
    Read(KR(2), kRecord, {y, m, d, value});
    return static_cast<int>(value);
  }
  // Closes the report unit and nothing reopens it, so this comes after a test's last Position
  // call.
  std::vector<std::string> Report() {
    CloseUnit(KW(1));
    return dir_.Lines("O.OUT");
  }
  testing_support::EnteredScratchDir dir_;
};

// The walk counts days rather than matching dates: with leap years ignored, record 366 of the file
// from 1 January 1980 stands for 1 January 1981, though it is dated 31 December 1980.
TEST_F(Observed, PositionsAtTheBeginDate) {
  auto two_years = DailyFile(1980, 1, 1, 731);
  struct {
    const char* what;
    std::vector<std::string> lines;
    int32_t begin, leap;
    int next;
  } cases[] = {
      {"first record is the begin date", DailyFile(1981, 1, 1, 5), 19810101, 0, 1},
      {"starts after the begin date", DailyFile(1981, 3, 1, 5), 19810101, 0, 1},
      {"1980 has 366 days", two_years, 19810101, 0, 367},
      {"leap years ignored: 365 days", two_years, 19810101, 1, 366},
      {"any positive switch ignores them", two_years, 19810101, 7, 366},
      {"across a year end into a leap February", DailyFile(1979, 12, 30, 100), 19800301, 0, 63},
      {"the begin date is the last record", DailyFile(1980, 12, 30, 3), 19810101, 0, 3},
  };
  // A first record dated month 13 of 1979 walks on from 1 January 1980:
  // its second record stands for 1 January, the sixth for the begin date.
  auto month13 = DailyFile(1980, 1, 1, 10);
  // Its value is 0, so the ten records after it keep the numbers 1 to 10 and the sixth record
  // reads as 5.
  month13.insert(month13.begin(), "  1979  13  20    0.  20.5   8.5   0.0  0.65   3.2   0.0");
  OBSERVED_CODE = 12;
  EXPECT_EQ(5, Position(month13, 19800105, 0)) << "first month above 12";
  for (const auto& c : cases) {
    OBSERVED_CODE = 12;
    EXPECT_EQ(c.next, Position(c.lines, c.begin, c.leap)) << c.what;
  }
  EXPECT_TRUE(Report().empty());
}

TEST_F(Observed, FileEndingBeforeTheBeginDateSwitchesOff) {
  struct {
    const char* what;
    std::vector<std::string> lines;
    int32_t begin, leap;
  } cases[] = {
      {"ends two days before", DailyFile(1980, 12, 1, 30), 19810101, 0},
      {"ends long before", DailyFile(1980, 1, 1, 100), 19810101, 0},
      // The walk never produces February 29 when leap years are ignored.
      {"begin date the walk skips", DailyFile(1988, 1, 1, 400), 19880229, 1},
  };
  for (const auto& c : cases) {
    // The case before left this at 0.
    OBSERVED_CODE = 12;
    EXPECT_EQ(0, Position(c.lines, c.begin, c.leap)) << c.what;
  }
  auto report = Report();
  ASSERT_EQ(3u, report.size());
  for (const auto& line : report) {
    EXPECT_EQ("         START DATE EXCEEDS WEATHER FILE--WEATHER GENERATED", line);
  }
}

TEST_F(Observed, UnreadableLaterRecordEndsTheWalkQuietly) {
  auto lines = DailyFile(1980, 1, 1, 40);
  // Offset 20 is column 21, the second value of the record for 10 January, which the walk passes
  // on its way to 1 February.
  lines[9].replace(20, 6, "  ab.c");
  EXPECT_EQ(0, Position(lines, 19800201, 0));
  EXPECT_EQ(1u, Report().size());
}

TEST_F(Observed, UnreadableFirstRecordIsAnError) {
  struct {
    std::vector<std::string> lines;
    const char* want;
  } cases[] = {
      {{}, "end-of-file during read, unit 12, file OBS.DLY (line 1)"},
      {{"  1980   1  x1   5.0"},
       "input conversion error, unit 12, file OBS.DLY (line 1, columns 11-14: \"  x1\")"},
      {{"                    "},
       "observed weather file starts with month 0, unit 12, file OBS.DLY (line 1)"},
  };
  for (const auto& c : cases) {
    try {
      Position(c.lines, 19810101, 0);
      // Without this a case that raises nothing would pass.
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const RunError& e) {
      EXPECT_EQ(std::string(c.want), e.what());
    }
  }
}

}  // namespace
}  // namespace vork
