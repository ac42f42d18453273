/*
 * Writes small site files into a scratch directory, runs the site readers on them, and compares
 * the global values, the printed block and the error texts with what is expected. The fixture
 * restores the station defaults and sets the file name before each test. Reading is sequential on
 * unit 11: titles first, then the control record, then the parameters, each call going on from the
 * record where the last one stopped.
 */
#include "driver/site.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/errors.h"
#include "common/parm.h"
#include "common/units.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

// The control record: eight four-column integers.
std::string Control(int years, int year, int month, int day, int observed, int cycles, int leap) {
  // Eight fields of width 4 make 32 characters. The width is a minimum, so a value of five digits
  // would widen its field and shift the ones after it.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d%4d%4d%4d%4d%4d", years, year, month, day, 99, observed,
                cycles, leap);
  return buf;
}

class Site : public ::testing::Test {
 protected:
  // The reader is given the plain name SITE.DAT, so dir_ must be the working directory by the time
  // a test reads.
  void SetUp() override {
    SetStationDefaults();
    SITE_FILE_NAME.Set("SITE.DAT");
  }
  // Writes the site file and reads it up to the control record.
  void ReadUpToControl(const std::string& control,
                       const std::string& params = "    45.0   -93.0     1.0   300.0") {
    // Table tests come here many times within one test, so they rely on ReadSiteTitles starting
    // again at the first record of the rewritten file.
    dir_.Put("SITE.DAT", {"TITLE ONE", "TITLE TWO", "TITLE THREE", control, params, "NOSUCH.DLY"});
    ReadSiteTitles();
    ReadSiteControl();
  }
  // Returns an empty string when the record is accepted, which lets the tables use "" for success.
  // The parameter record is not read here.
  std::string ControlError(const std::string& control) {
    try {
      ReadUpToControl(control);
    } catch (const RunError& e) {
      return e.what();
    }
    return "";
  }
  testing_support::EnteredScratchDir dir_;
};

TEST_F(Site, RecordsAndSiteBlock) {
  ReadUpToControl(Control(10, 1987, 1, 1, 0, 11, 1),
                  "    4520   -93.5     1.0   300.0     0.0    0.70    1.20     0.0");
  ReadSiteParameters();  // OBSERVED_CODE 0: the sixth record is not read
  EXPECT_EQ("TITLE THREE", TITLE(3).Trimmed());
  EXPECT_EQ(10, SIM_YEARS);
  EXPECT_EQ(1987, CUR_YEAR);
  EXPECT_EQ(11, SEED_CYCLES);
  // The code is year * 10000 + month * 100 + day: 1987, 1, 1 gives 19870101.
  EXPECT_EQ(19870101, BEGIN_DATE_CODE);
  EXPECT_EQ(1, LEAP_SHORTFALL);
  EXPECT_EQ(45.2f, SITE_LATITUDE);  // two implied decimals
  EXPECT_EQ(-93.5f, SITE_LONGITUDE);
  EXPECT_EQ(0.70f, BTA);
  EXPECT_EQ(1.20f, EXPK);
  // The fifth and eighth parameter fields are 0.0 in this record, so these two are the replacement
  // values.
  EXPECT_EQ(10.0f, YWI);
  EXPECT_EQ(0.5f, WIND_EXP_PARM);
  // The unit has to be open before the block is written, and closed before the file is read back
  // so that no buffered text is missed.
  OpenOutput(KW(1), "S.OUT");
  WriteSiteBlock();
  CloseUnit(KW(1));
  std::vector<std::string> want = {
      "         SIMULATION DURATION =   10 Y",
      "         BEGINNING DATE = 1987   1   1",
      "         LEAP YEAR IGNORED",
      "         LATITUDE =   45.20DEG",
      "         LONGITUDE =  -93.50DEG",
      "         ELEVATION =   300.0 M",
  };
  EXPECT_EQ(want, dir_.Lines("S.OUT"));
}

TEST_F(Site, SmallPeriodAndExponentAreReplaced) {
  struct {
    const char* ywi;
    const char* exponent;
    float want_ywi, want_exponent;
  } cases[] = {
      {"     0.0", "     0.0", 10.0f, 0.5f},
      {"        ", "        ", 10.0f, 0.5f},  // blank fields read as 0
      {"    -1.0", "   -0.20", 10.0f, 0.5f},
      {"    25.0", "    1.30", 25.0f, 1.3f},
  };
  for (const auto& c : cases) {
    // The record is eight fields of eight columns. The case texts are the fifth and the eighth,
    // and each must be exactly eight characters long to keep the others in place.
    ReadUpToControl(
        Control(1, 1990, 1, 1, 0, 0, 0),
        std::string("    45.0   -93.0     1.0   300.0") + c.ywi + "    0.70    1.20" + c.exponent);
    ReadSiteParameters();
    EXPECT_EQ(c.want_ywi, YWI) << c.ywi;
    EXPECT_EQ(c.want_exponent, WIND_EXP_PARM) << c.exponent;
  }
}

TEST_F(Site, LeapSwitch) {
  struct {
    int year, leap;
    int32_t shortfall;
    const char* line;
  } cases[] = {
      {1988, 0, 0, "         LEAP YEAR CONSIDERED"}, {1988, -1, 0, "         LEAP YEAR CONSIDERED"},
      {1987, 0, 1, "         LEAP YEAR CONSIDERED"}, {1988, 1, 1, "         LEAP YEAR IGNORED"},
      {1988, 2, 1, "         LEAP YEAR IGNORED"},  // any positive switch ignores
  };
  for (const auto& c : cases) {
    ReadUpToControl(Control(1, c.year, 3, 1, 0, 0, c.leap));
    // The shortfall is already set by the control record. It is 1 for 1987 even when leap years
    // count, while the printed line follows the switch alone.
    EXPECT_EQ(c.shortfall, LEAP_SHORTFALL) << c.year << " " << c.leap;
    ReadSiteParameters();
    OpenOutput(KW(1), "S.OUT");
    WriteSiteBlock();
    CloseUnit(KW(1));
    EXPECT_EQ(c.line, dir_.Lines("S.OUT").at(2)) << c.year << " " << c.leap;
  }
}

// A 29 February needs both a leap year and a switch that does not ignore them. 30 February is in
// no calendar, so its message gives no reason in brackets.
TEST_F(Site, BeginDateMustBeADayOfTheCalendar) {
  struct {
    int year, month, day, leap;
    const char* error;  // "" = accepted
  } cases[] = {
      {1988, 2, 29, 0, ""},
      {2000, 2, 29, 0, ""},
      {1987, 12, 31, 1, ""},
      {1987, 13, 1, 0, "begin month 13 outside 1-12"},
      {1987, 0, 1, 0, "begin month 0 outside 1-12"},
      {1987, 1, 0, 0, "begin day 0 outside month 1 of 1987"},
      {1987, 1, 32, 0, "begin day 32 outside month 1 of 1987"},
      {1987, 4, 31, 0, "begin day 31 outside month 4 of 1987"},
      {1987, 2, 29, 0, "begin day 29 outside month 2 of 1987 (not a leap year)"},
      {1900, 2, 29, 0, "begin day 29 outside month 2 of 1900 (not a leap year)"},
      {1988, 2, 29, 1, "begin day 29 outside month 2 of 1988 (leap years ignored)"},
      {1988, 2, 30, 0, "begin day 30 outside month 2 of 1988"},
  };
  for (const auto& c : cases) {
    std::string got = ControlError(Control(1, c.year, c.month, c.day, 0, 0, c.leap));
    std::string want = *c.error ? std::string(c.error) + ", unit 11, file SITE.DAT" : "";
    EXPECT_EQ(want, got) << c.year << "-" << c.month << "-" << c.day << " leap " << c.leap;
  }
}

// Digits are taken from the right: 1065 passes its 5 and fails on the 6, and 6123 fails at its
// fourth digit. A negative code is accepted.
TEST_F(Site, ObservedCodeDigitsAboveFiveAreRefused) {
  struct {
    int code;
    int bad_digit;  // 0 = accepted
  } cases[] = {
      {6, 6},    {16, 6},   {1065, 6}, {9, 9},
      {106, 6},  {6123, 6}, {5432, 0}, {60, 0},  // the scan stops at the 0 before the 6
      {7180, 0},                                 // and at once here
      {0, 0},    {-7, 0},
  };
  for (const auto& c : cases) {
    std::string got = ControlError(Control(1, 1990, 1, 1, c.code, 0, 0));
    std::string want = c.bad_digit == 0
                           ? ""
                           : "observed code " + std::to_string(c.code) + ": digit " +
                                 std::to_string(c.bad_digit) +
                                 " names no weather variable (1-5), unit 11, file SITE.DAT";
    EXPECT_EQ(want, got) << c.code;
  }
}

TEST_F(Site, ShortSiteFileIsAnError) {
  dir_.Put("SITE.DAT", {"ONE", "TWO", "THREE", Control(1, 1990, 1, 1, 0, 0, 0)});
  ReadSiteTitles();
  ReadSiteControl();
  try {
    ReadSiteParameters();
    // Without this a read that throws nothing would let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ("end-of-file during read, unit 11, file SITE.DAT (line 5)", std::string(e.what()));
  }
}

}  // namespace
}  // namespace vork
