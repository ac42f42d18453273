/*
 * Prints the monthly input table from hand-set globals and checks it by column: a blank line, a
 * title, the number of years, the month heading and sixteen rows.
 */
#include "params/prepare_steps.h"

#include "support/report_files.h"

namespace vork {
namespace {

using testing_support::Columns;
using InputTable = testing_support::ReportFilesTest;

TEST_F(InputTable, TitleHeadingAndSixteenRowsInOrder) {
  SIM_YEARS = 100;
  for (int32_t m = 1; m <= 12; ++m) {
    OBMX(m) = static_cast<float>(m);
    RST(2, m) = 4.5f;
    RST(3, m) = -1.0f;  // exponential mode: shown as read
    PRW(1, m) = 0.1234f;
    RMO(m) = 80.3f;
  }
  ANNUAL_INPUT_VALUES(1) = 6.5f;
  // 12 * 80.3 would be 963.6, so reading back 963.0 shows that the annual column prints the stored
  // value and sums nothing itself.
  ANNUAL_INPUT_VALUES(3) = 963.0f;
  WriteInputTable();
  std::vector<std::string> out = Out();
  ASSERT_EQ(20u, out.size());
  EXPECT_EQ("", out[0]);
  EXPECT_EQ(" -----AVE MO VALUES", out[1]);
  EXPECT_EQ(std::string(60, ' ') + "100", out[2]);
  EXPECT_EQ("JAN", Columns(out[3], 11, 13));

  struct {
    const char* label;
    bool annual;
  } rows[] = {
      {" TMX", true},  {" TMN", true},  {"SDMX", false}, {"SDMN", false},
      {"PRCP", true},  {"SDRF", false}, {"SKRF", false}, {"PW/D", false},
      {"PW/W", false}, {"DAYP", true},  {"P5MX", false}, {" RAD", true},
      {"RAMX", false}, {"HRLT", false}, {" TDP", false}, {"ALPH", false},
  };
  // A row is a blank, a four-character label, twelve fields of nine (columns 6 to 113), the annual
  // field (114 to 122), two blanks and the label again. Rows without an annual value must keep
  // nine blanks there, or the second label would shift.
  for (size_t i = 0; i < 16; ++i) {
    const std::string& row = out[4 + i];
    SCOPED_TRACE(row);
    EXPECT_EQ(std::string(" ") + rows[i].label, Columns(row, 1, 5));
    EXPECT_EQ(rows[i].label, Columns(row, 125, 128));
    EXPECT_EQ(rows[i].annual, Columns(row, 114, 122) != std::string(9, ' '));
  }
  EXPECT_EQ("     1.00", Columns(out[4], 6, 14));
  EXPECT_EQ("    12.00", Columns(out[4], 105, 113));
  EXPECT_EQ("     6.50", Columns(out[4], 114, 122));
  EXPECT_EQ("     80.3", Columns(out[8], 6, 14));
  EXPECT_EQ("    963.0", Columns(out[8], 114, 122));
  EXPECT_EQ("     4.50", Columns(out[9], 6, 14));
  EXPECT_EQ("    -1.00", Columns(out[10], 6, 14));
  EXPECT_EQ("    0.123", Columns(out[11], 6, 14));
}

}  // namespace
}  // namespace vork
