// The check's reading of the program's daily file.
#include <gtest/gtest.h>

#include <string>

#include "stats/check_run.h"

namespace vork::stats {
namespace {

// A day of 1000 mm or more fills its precipitation field with asterisks;
// the check counts it, as 1000 mm, instead of failing on the whole run.
TEST(CheckRun, CountsDaysTooLargeForTheDailyFile) {
  const std::string dly =
      "  2001   1   1  4.11  9.01  0.28    0.  0.87  1.52  3.75  0.62  0.32"
      "          CHECK                 LAT=   0.00  LONG=   0.00  ELEV=    0.0 m  Y-M-D   2024    1    1\r\n"
      "  2001   1   2   3.42  9.27  0.97******  0.60  5.54  4.67 -2.51  0.48\r\n"
      "  2001   1   3   3.42 11.27  0.97 12.00  0.60  5.54  4.67 -2.51  0.48\r\n";
  Simulated sim;
  std::string err;
  ASSERT_TRUE(ReadSimulated(dly, &sim, &err)) << err;
  EXPECT_EQ(1, sim.overflow_days);
  EXPECT_FLOAT_EQ(2.0f, sim.wet_days(1));
  EXPECT_FLOAT_EQ(1012.0f, sim.rain(1));
  EXPECT_FLOAT_EQ(1.0f, sim.p_wet_wet(1));
  EXPECT_NEAR((9.01f + 9.27f + 11.27f) / 3.0f, sim.tmax(1), 1e-4f);
}

// The daily file holds four-digit years: a check of 8000 years or more
// starts early enough to end in 9999 at the latest (from 2001 it could not
// be read back).
TEST(CheckRun, LongChecksEndByTheYear9999) {
  const struct {
    int32_t years;
    const char* control;
  } cases[] = {{1, "   12001"}, {30, "  302001"}, {7999, "79992001"},
               {8000, "80002000"}, {9999, "9999   1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(c.control) + "   1   1   0   0   0   0\r\n", CheckControlRecord(c.years))
        << c.years;
  }
}

}  // namespace
}  // namespace vork::stats
