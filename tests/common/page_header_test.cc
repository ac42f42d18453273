/*
 * Checks the page header and the general information block line by line, and the clock reading by
 * range. The fixture fills the global run date, titles and file names and opens the report unit; a
 * test then calls the writers, closes the unit and compares the lines read back. The timer test
 * stands outside the fixture, as it writes no report.
 */
#include "common/page_header.h"

#include <gtest/gtest.h>

#include <string>

#include "common/parm.h"
#include "common/units.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

class PageHeader : public ::testing::Test {
 protected:
  // The header takes its content from these globals, so they are set before any writer runs.
  // One-digit date and time values show the blank padding, and the three titles cover a short, an
  // empty and a full 80-character text.
  void SetUp() override {
    SetStationDefaults();
    RUN_YEAR = 2021;
    RUN_MONTH = 3;
    RUN_DAY = 8;
    START_HOUR = 9;
    START_MINUTE = 5;
    START_SECOND = 3;
    TITLE(1).Set("FIRST TITLE");
    TITLE(2).Set("");
    TITLE(3).Set(std::string(80, 'X'));
    SITE_FILE_NAME.Set("A_SITE_FILE_NAME.DAT");  // 20 characters: A12 keeps 12
    WPM1_FILE_NAME.Set("STN.WP1");
    WIND_FILE_NAME.Set("STN.WND");
    OpenOutput(KW(1), "P.OUT");
  }
  // The unit is closed before the file is read back, so a test calls this once, after its last
  // write.
  std::vector<std::string> Close() {
    CloseUnit(KW(1));
    return dir_.Lines("P.OUT");
  }
  testing_support::EnteredScratchDir dir_;
};

TEST_F(PageHeader, StampTitlesAndSiteFile) {
  APAGE(0);
  auto lines = Close();
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ("1", lines[0]);
  const std::string& stamp = lines[1];
  EXPECT_EQ("    VORK1101  2021   3   8   9: 5: 3", stamp);
  EXPECT_EQ("VORK1101", stamp.substr(4, 8));   // columns 5-12
  EXPECT_EQ("2021", stamp.substr(14, 4));      // columns 15-18
  EXPECT_EQ('3', stamp[21]);                   // column 22
  EXPECT_EQ('8', stamp[25]);                   // column 26
  EXPECT_EQ(" 9: 5: 3", stamp.substr(28, 8));  // columns 29-36, blanks not zeros
  EXPECT_EQ("", lines[2]);
  EXPECT_EQ(std::string(10, ' ') + "FIRST TITLE" + std::string(69, ' '), lines[3]);
  EXPECT_EQ(std::string(90, ' '), lines[4]);  // an empty title is still 80 blanks
  EXPECT_EQ(std::string(10, ' ') + std::string(80, 'X'), lines[5]);
  EXPECT_EQ("     A_SITE_FILE_", lines[6]);
}

// A page is seven lines, or nine with the two extra files. The flagged page fills indexes 0-8 and
// the plain one 9-15, 16 in all, which also shows that the flag does not carry over to the next
// page.
TEST_F(PageHeader, NonZeroFlagAddsStatisticsAndWindFiles) {
  APAGE(1);
  APAGE(0);
  auto lines = Close();
  ASSERT_EQ(16u, lines.size());
  EXPECT_EQ("     A_SITE_FILE_", lines[6]);
  EXPECT_EQ("     STN.WP1     ", lines[7]);
  EXPECT_EQ("     STN.WND     ", lines[8]);
  EXPECT_EQ("1", lines[9]);  // every page starts with the page mark
  EXPECT_EQ("     A_SITE_FILE_", lines[15]);
}

TEST_F(PageHeader, GeneralInformationBlock) {
  WriteGeneralInformation();
  auto lines = Close();
  ASSERT_EQ(8u, lines.size());
  EXPECT_EQ("", lines[0]);
  EXPECT_EQ("", lines[1]);
  EXPECT_EQ(" " + std::string(20, '_') + "GENERAL INFORMATION" + std::string(22, '_'), lines[2]);
  EXPECT_EQ("", lines[3]);
  EXPECT_EQ("", lines[4]);
  EXPECT_EQ(" -----VARIABLE NAMES", lines[5]);
  const std::string& numbers = lines[6];
  ASSERT_EQ(99u, numbers.size());
  for (int k = 1; k <= 20; ++k) {
    std::string want = std::to_string(k);
    // As a zero-based offset, end is one past the last digit. For k = 12 it is 59, so the digits
    // are at offsets 57 and 58; k = 20 ends in column 99, the length of the line.
    size_t end = static_cast<size_t>(5 * k - 1);  // number k ends in column 5k-1
    EXPECT_EQ(want, numbers.substr(end - want.size(), want.size())) << k;
  }
  EXPECT_EQ("  TMX  TMN  RAD PRCP SNOF WSPD RHUM   EI DAYP DAYW HRLT ALPH SDMX SDMN TEMP",
            lines[7]);
}

TEST(Timer, ReadsTheLocalClock) {
  // -1 lies outside each range below, so a value ATIMER leaves unset fails its check.
  RUN_YEAR = RUN_MONTH = RUN_DAY = -1;
  START_HOUR = START_MINUTE = START_SECOND = -1;
  ATIMER(0);
  EXPECT_GE(RUN_YEAR, 2020);
  EXPECT_GE(RUN_MONTH, 1);
  EXPECT_LE(RUN_MONTH, 12);
  EXPECT_GE(RUN_DAY, 1);
  EXPECT_LE(RUN_DAY, 31);
  EXPECT_GE(START_HOUR, 0);
  EXPECT_LE(START_HOUR, 23);
  EXPECT_GE(START_MINUTE, 0);
  EXPECT_LE(START_MINUTE, 59);
  EXPECT_GE(START_SECOND, 0);
  EXPECT_LE(START_SECOND, 59);
}

}  // namespace
}  // namespace vork
