// The daily-file reader's quick digit path against the program's layout
// reader: every value the layout can write in its six columns, read back
// bit for bit the same.
#include "export/daily_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/daily_record.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "support/scratch_dir.h"

namespace vork::exporter {
namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST(DailyReader, QuickValuesAreTheLayoutReadersValues) {
  // Negative zero, the widest and narrowest of each sign, halfway cases of
  // the rounding, and values of every width.
  const float odd[] = {-0.0f,  0.0f,    0.004f,  -0.004f, 0.005f,  -0.005f, 0.01f,   -0.01f, 0.99f,
                       -0.99f, 1.0f,    -1.0f,   9.99f,   -9.99f,  10.0f,   -10.0f,  99.99f, -99.99f,
                       100.0f, 999.99f, 999.994f, -99.994f, 123.45f, -12.35f, 6.28f, 0.125f, -0.125f,
                       0.3f,   -0.3f,   42.005f, 555.555f, -55.555f};
  const Layout layout(daily::kRecordLayout);
  std::string file;
  std::vector<std::string> records;
  const size_t n = std::size(odd);
  // Every value in every column: record r puts odd[(r + k) % n] in column k.
  const int64_t first = DaysFromCivil(2001, 3, 1);
  for (size_t r = 0; r < n; ++r) {
    int32_t year, month, day;
    CivilFromDays(first + static_cast<int64_t>(r), &year, &month, &day);
    float v[9];
    for (int k = 0; k < 9; ++k) v[k] = odd[(r + static_cast<size_t>(k)) % n];
    std::string rec;
    layout.Write({year, month, day, Out(v, 9)}, &rec);
    records.push_back(rec.substr(0, rec.size() - 2));
    file += rec;
  }
  testing_support::ScratchDir dir;
  testing_support::WriteFile(dir.File("ODD.DLY"), file);
  DailyReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(dir.File("ODD.DLY"), &error)) << error;
  for (size_t r = 0; r < n; ++r) {
    Day got;
    ASSERT_TRUE(reader.Next(&got, &error)) << r << ": " << error;
    float want[9];
    int32_t y, m, d;
    TextRecords src = TextRecords::OneRecord(records[r], static_cast<int32_t>(r + 1));
    ReadError err;
    ASSERT_TRUE(layout.Read(&src, {y, m, d, In(want, 9)}, &err)) << err.Detail();
    EXPECT_EQ(y, got.year);
    EXPECT_EQ(m, got.month);
    EXPECT_EQ(d, got.day);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(Bits(want[k]), Bits(got.v[k])) << records[r] << " column " << k << ": " << want[k] << " "
                                               << got.v[k];
    }
  }
  Day end;
  EXPECT_FALSE(reader.Next(&end, &error));
  EXPECT_EQ("", error);
}

}  // namespace
}  // namespace vork::exporter
