/*
 * Feeds generated statistics and wind files to ReadWpm1File and OpenWindFile and checks where the
 * values land. Each generated value encodes its record and month, so a row stored in the wrong
 * array or a shifted month shows up as a wrong number. The targets are global arrays, which the
 * fixture resets before each test.
 */
#include "driver/statistics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

// A row of twelve F6.2 fields, value = base + month / 100, and its label in
// columns 73-80.
std::string Row(float base, const char* label) {
  std::string row;
  char field[16];
  for (int m = 1; m <= 12; ++m) {
    // Record 16 in December gives " 16.12". Twelve such fields fill columns 1-72, which puts the
    // label at 73.
    std::snprintf(field, sizeof field, "%6.2f", static_cast<double>(base) + m / 100.0);
    row += field;
  }
  return row + label;
}

// Rows for records 3 to 16, record r holding r + month / 100.
std::vector<std::string> Wpm1File() {
  // Two heading records come first, so record r sits at index r - 1.
  std::vector<std::string> lines = {"STATION 1 STATISTICS", "  JAN   FEB   MAR"};
  for (int r = 3; r <= 16; ++r) lines.push_back(Row(static_cast<float>(r), "LABEL 12"));
  return lines;
}

class Statistics : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    WPM1_FILE_NAME.Set("STN.WP1");
    WIND_FILE_NAME.Set("STN.WND");
  }
  testing_support::EnteredScratchDir dir_;
};

TEST_F(Statistics, RowsFillTheMonthlyArrays) {
  auto lines = Wpm1File();
  // A value without a decimal point has two implied decimals.
  lines[2].replace(0, 6, "  2530");
  lines.push_back("records after the sixteenth are not read");
  dir_.Put("STN.WP1", lines);
  // Marks the whole array so that the row the file does not supply can be seen to stay untouched,
  // while records 8 and 9 overwrite rows 2 and 3.
  RST.Fill(-7.0f);
  ReadWpm1File();
  EXPECT_EQ(25.3f, OBMX(1));
  EXPECT_EQ(3.12f, OBMX(12));
  struct {
    const char* name;
    float got;
    float want;
  } cases[] = {
      {"OBMN(1)", OBMN(1), 4.01f},
      {"SDTMX(6)", SDTMX(6), 5.06f},
      {"SDTMN(12)", SDTMN(12), 6.12f},
      {"RMO(2)", RMO(2), 7.02f},
      {"RST(2,3)", RST(2, 3), 8.03f},
      {"RST(3,12)", RST(3, 12), 9.12f},
      {"PRW(1,1)", PRW(1, 1), 10.01f},
      {"PRW(2,7)", PRW(2, 7), 11.07f},
      {"UAVM(4)", UAVM(4), 12.04f},
      {"WI(5)", WI(5), 13.05f},
      {"OBSL(8)", OBSL(8), 14.08f},
      {"RH(9)", RH(9), 15.09f},
      {"UAV0(12)", UAV0(12), 16.12f},
      {"RST(1,5)", RST(1, 5), -7.0f},  // the mean per wet day is not in the file
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, c.got) << c.name;
}

TEST_F(Statistics, ShortOrBadFileIsAnError) {
  auto short_file = Wpm1File();
  short_file.pop_back();
  auto bad_file = Wpm1File();
  bad_file[6].replace(6, 6, "  1x.2");  // record 7, February
  struct {
    std::vector<std::string> lines;
    const char* want;
  } cases[] = {
      {short_file, "end-of-file during read, unit 18, file STN.WP1 (line 16)"},
      {bad_file,
       "input conversion error, unit 18, file STN.WP1 (line 7, columns 7-12: \"  1x.2\")"},
  };
  for (const auto& c : cases) {
    dir_.Put("STN.WP1", c.lines);
    try {
      ReadWpm1File();
      ADD_FAILURE() << "no error for " << c.want;
    } catch (const RunError& e) {
      EXPECT_EQ(std::string(c.want), e.what());
    }
  }
}

TEST_F(Statistics, SameFileTwiceIsReadFromItsStart) {
  dir_.Put("STN.WP1", Wpm1File());
  ReadWpm1File();
  // Cleared so that the 3.01 below can come only from the second read.
  OBMX.Fill(0.0f);
  ReadWpm1File();
  EXPECT_EQ(3.01f, OBMX(1));
}

TEST_F(Statistics, WindFileIsLeftAtItsFirstDataRecord) {
  dir_.Put("STN.WND", {"WIND HEADER 1", "WIND HEADER 2", Row(4.0f, "WSPD"), Row(1.0f, "N")});
  OpenWindFile();
  static const Layout kRow(R"L((12F6.2,8X))L");
  F12 speeds;
  // The next record must be the one based on 4. Skipping one header too many would deliver the row
  // based on 1.
  Read(KR(9), kRow, {speeds});
  EXPECT_EQ(4.01f, speeds(1));
  EXPECT_EQ(4.12f, speeds(12));
}

}  // namespace
}  // namespace vork
