/*
 * Checks the monthly table's heading and rows as finished text: a test writes through the library,
 * fetches the lines with Out(), then compares slices by column. Columns() counts from 1 and
 * includes both ends, so 6 to 14 is one nine-column field. Heading and rows are tested apart, and
 * together they fix how month names sit over values.
 */
#include "common/monthly_table.h"

#include "support/report_files.h"

namespace vork {
namespace {

using testing_support::Columns;
using MonthlyTable = testing_support::ReportFilesTest;

// Month k ends in column 9k+4: JAN in 13, DEC in 112, and the yearly name, with its own leading
// blank, in 121.
TEST_F(MonthlyTable, HeadingPutsNAndMonthsInTheirColumns) {
  WriteTableHeading(100);
  std::vector<std::string> out = Out();
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(std::string(60, ' ') + "100", out[0]);
  std::string months = std::string(10, ' ') + "JAN";
  for (const char* mon : {"FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV",
                          "DEC", " YR"}) {
    months += std::string(6, ' ') + mon;
  }
  EXPECT_EQ(months, out[1]);
  EXPECT_EQ("DEC", Columns(out[1], 110, 112));
  EXPECT_EQ(" YR", Columns(out[1], 119, 121));
}

TEST_F(MonthlyTable, RowsKeepLabelsAndFieldsInFixedColumns) {
  float months[12];
  for (int k = 0; k < 12; ++k) months[k] = 1.3f * static_cast<float>(k + 1);
  struct {
    RowForm form;
    const char* jan;     // columns 6-14
    const char* dec;     // columns 105-113
    const char* annual;  // columns 114-122
  } cases[] = {
      {RowForm::k13F2, "     1.30", "    15.60", "    -7.40"},
      {RowForm::k13F1, "      1.3", "     15.6", "     -7.4"},
      {RowForm::k13F0, "       1.", "      16.", "      -7."},
      {RowForm::k12F2, "     1.30", "    15.60", "         "},
      {RowForm::k12F3, "    1.300", "   15.600", "         "},
  };
  // Each form gets the same annual value. The two k12 forms leave its nine columns blank rather
  // than closing up, so the second label stays in 125-128.
  for (const auto& c : cases) WriteTableRow(c.form, " TMX", months, -7.4f);
  std::vector<std::string> out = Out();
  ASSERT_EQ(5u, out.size());
  for (size_t i = 0; i < 5; ++i) {
    const std::string& row = out[i];
    SCOPED_TRACE("row " + std::to_string(i) + ": '" + row + "'");
    EXPECT_EQ(128u, row.size());
    EXPECT_EQ("  TMX", Columns(row, 1, 5));
    EXPECT_EQ(" TMX", Columns(row, 125, 128));
    EXPECT_EQ("  ", Columns(row, 123, 124));
    EXPECT_EQ(cases[i].jan, Columns(row, 6, 14));
    EXPECT_EQ(cases[i].dec, Columns(row, 105, 113));
    EXPECT_EQ(cases[i].annual, Columns(row, 114, 122));
  }
}

// 123456789.00 needs 12 columns and the field has nine; -0.004 rounds to zero but keeps its sign.
TEST_F(MonthlyTable, ValueTooWideForItsFieldIsAsterisks) {
  float months[12] = {123456789.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.004f};
  WriteTableRow(RowForm::k12F2, "PRCP", months);
  std::vector<std::string> out = Out();
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("*********", Columns(out[0], 6, 14));
  EXPECT_EQ("     0.00", Columns(out[0], 15, 23));
  EXPECT_EQ("    -0.00", Columns(out[0], 105, 113));
}

}  // namespace
}  // namespace vork
