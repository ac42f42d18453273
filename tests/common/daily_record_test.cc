// The daily record's lengths and columns, which readers use without the
// layouts, agree with what the layouts write.
#include <gtest/gtest.h>

#include <string>

#include "common/daily_record.h"
#include "common/layout.h"

namespace vork {
namespace {

TEST(DailyRecord, ColumnsAreWhereTheLayoutsWriteThem) {
  // The fourth value is the precipitation looked up below; the others are single digits, so no
  // neighbouring field can pass for it.
  const float v[daily::kValueCount] = {1, 2, 3, 987.65f, 5, 6, 7, 8, 9};
  std::string record, header;
  ASSERT_TRUE(
      Layout(daily::kRecordLayout).Write({2001, 1, 2, Out(v, daily::kValueCount)}, &record));
  ASSERT_TRUE(Layout(daily::kHeaderRecordLayout)
                  .Write({2001, 1, 15, Out(v, daily::kValueCount), "STATION", 47.5f, -122.25f,
                          100.0f, 2027, 1, 3},
                         &header));
  // The length constants leave out the CR LF, so both endings are checked before 2 is subtracted.
  ASSERT_EQ("\r\n", record.substr(record.size() - 2));
  ASSERT_EQ("\r\n", header.substr(header.size() - 2));
  EXPECT_EQ(daily::kRecordLength, static_cast<int32_t>(record.size()) - 2);
  EXPECT_EQ(daily::kHeaderRecordLength, static_cast<int32_t>(header.size()) - 2);
  // Columns count from 1, substr from 0. The value fills all six characters, so a column off by
  // one fails.
  EXPECT_EQ("987.65", record.substr(daily::kPrcpColumn - 1, 6));
  // The header layout writes no decimals: 987.65 rounds to 988.
  EXPECT_EQ("  988.", header.substr(daily::kHeaderPrcpColumn - 1, 6));
  EXPECT_EQ("Y-M-D", header.substr(daily::kRunDateLabelColumn - 1, 5));
  EXPECT_EQ(" 2027    1    3", header.substr(daily::kRunDateColumn - 1, daily::kRunDateWidth));
}

}  // namespace
}  // namespace vork
