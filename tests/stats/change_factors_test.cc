// Change factors: the scenario file as read, the changed statistics, and
// vork-stats --change as the user runs it (what it writes, what it refuses).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "stats/change_factors.h"
#include "stats/sha256.h"
#include "tool_runner.h"

namespace vork::stats {
namespace {

TEST(Sha256, KnownDigests) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the padding needs a second block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // A mismatch prints the length, as the last message is a million bytes long.
  for (const auto& c : cases) EXPECT_EQ(c.digest, Sha256Hex(c.message)) << c.message.size();
}

TEST(ChangeFactors, MonthRowsOverrideTheAllRowFieldByField) {
  ChangeFactors f;
  std::string err;
  // The blank line is skipped and the plus sign accepted. Row 7 leaves dtmax_C empty, so July ends
  // with 2 from the all row and its own 0.8.
  ASSERT_TRUE(ParseChangeFactors("month,dtmax_C,prcp_factor\nall,+2,1.1\n\n7,,0.8\n", "dir/f.csv",
                                 &f, &err))
      << err;
  EXPECT_EQ("f.csv", f.name);
  EXPECT_EQ(2.0, f.value[kDtmax][7]) << "an empty field keeps the all row's";
  // Compared exactly with double literals: 0.8 and 1.1 have no exact float, so the parsed values
  // must be kept in double precision.
  EXPECT_EQ(0.8, f.value[kPrcpFactor][7]);
  EXPECT_EQ(1.1, f.value[kPrcpFactor][1]);
  EXPECT_EQ(1.0, f.value[kWetDaysFactor][1]) << "a missing column is no change";
  EXPECT_EQ(0.0, f.value[kDtmin][12]);
  EXPECT_TRUE(f.column[kDtmax]);
  EXPECT_FALSE(f.column[kDtmin]);

  // A spreadsheet's file: byte-order mark, CR LF, other case, blanks.
  ASSERT_TRUE(ParseChangeFactors("\xEF\xBB\xBFMonth, DTMIN_C\r\n 1 , -1.5\r\n", "g.csv", &f, &err))
      << err;
  EXPECT_EQ(-1.5, f.value[kDtmin][1]);
  EXPECT_EQ(0.0, f.value[kDtmin][2]);
}

TEST(ChangeFactors, BadFilesAreRefusedWithLineAndColumn) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"month,tmax_delta\n1,2\n", "f.csv line 1, column 2: unknown column \"tmax_delta\""},
      {"month,dtmax_C,dtmax_c\n", "f.csv line 1, column 3: column dtmax_c given twice"},
      {"dtmax_C\n2\n", "f.csv line 1: the header names no month column"},
      {"month,dtmax_C\n13,2\n", "f.csv line 2, column 1: month \"13\" is neither 1-12 nor all"},
      {"month,dtmax_C\n0,2\n", "month \"0\" is neither"},
      {"month,dtmax_C\n3,2\n\n3,1\n", "f.csv line 4: month 3 given twice"},
      {"month,dtmax_C\nall,2\nALL,1\n", "f.csv line 3: a second all row"},
      {"month,prcp_factor\nall,0\n", "line 2, column 2 (prcp_factor): a factor must be above 0, not 0"},
      {"month,wetdays_factor\n5,-1.2\n", "(wetdays_factor): a factor must be above 0, not -1.2"},
      {"month,dtmax_C\n5,two\n", "(dtmax_C): \"two\" is not a number"},
      {"month,dtmax_C\n5,nan\n", "\"nan\" is not a number"},
      {"month,dtmax_C\n5,+-1\n", "\"+-1\" is not a number"},
      {"month,dtmax_C\n5,1,2\n", "f.csv line 2: 3 fields, the header has 2"},
      {"\n\n", "f.csv: empty"},
  };
  for (const auto& c : cases) {
    ChangeFactors f;
    std::string err;
    EXPECT_FALSE(ParseChangeFactors(c.text, "f.csv", &f, &err)) << c.text;
    EXPECT_NE(std::string::npos, err.find(c.message)) << c.text << "\n" << err;
  }
}

// Every month alike: 31 days, 10 wet of 1, 2, 6 and 11 mm in the record
// (mean 5), P(W|D) 0.2, P(W|W) 0.5.
MonthlyStats Month() {
  MonthlyStats st;
  st.threshold = 1.0f;
  for (int32_t m = 1; m <= 12; ++m) {
    st.tmax_mean(m) = 10.0f;
    st.tmin_mean(m) = 2.0f;
    st.tmax_sd(m) = 3.0f;
    st.tmin_sd(m) = 2.0f;
    st.rain(m) = 60.0f;
    st.wet_days(m) = 10.0f;
    st.length(m) = 31.0f;
    st.p_wet_dry(m) = 0.2f;
    st.p_wet_wet(m) = 0.5f;
    st.after_wet(m) = 40.0f;
    // The count, then the sums of the amounts, their squares and their cubes: 1+2+6+11 = 20,
    // 1+4+36+121 = 162, 1+8+216+1331 = 1556. The sd below is the root of (162 - 20*20/4) / 3 =
    // 20.667, which is 4.5461.
    st.amounts[m] = {4, 20, 162, 1556};
    st.rain_mean(m) = 5.0f;
    st.rain_sd(m) = 4.5461f;
    st.rad(m) = 10.0f;
    st.humidity(m) = 0.7f;
    st.wind(m) = 3.0f;
  }
  return st;
}

ChangeFactors Parsed(const std::string& text) {
  ChangeFactors f;
  std::string err;
  // EXPECT and not ASSERT: gtest's fatal checks return without a value, which a function returning
  // ChangeFactors does not allow. After a failed parse the test goes on with whatever f holds.
  EXPECT_TRUE(ParseChangeFactors(text, "f.csv", &f, &err)) << err;
  return f;
}

// Sample skew from the count and the power sums, with the small-sample correction. It needs at
// least three amounts and a variance above 0, or it divides by zero.
double Skew(const MonthlyStats::Amounts& a) {
  const double n = a.n, var = (a.s2 - a.s1 * a.s1 / n) / (n - 1);
  return (n * n * a.s3 - 3 * n * a.s1 * a.s2 + 2 * a.s1 * a.s1 * a.s1) /
         (n * (n - 1) * (n - 2) * var * std::sqrt(var));
}

TEST(ChangeFactors, ChangedClimateKeepsPersistenceAndTheShapeAboveTheThreshold) {
  MonthlyStats st = Month();
  std::vector<std::string> notes;
  std::string err;
  ASSERT_TRUE(ApplyChange(Parsed("month,dtmax_C,dtmin_C,prcp_factor,wetdays_factor,"
                                 "sd_tmax_factor,rad_factor,rh_delta,wind_factor\n"
                                 "all,2,1,1.2,0.8,1.5,0.9,-0.1,1.1\n"),
                          &st, &notes, &err))
      << err;
  EXPECT_TRUE(notes.empty());
  EXPECT_FLOAT_EQ(12.0f, st.tmax_mean(3));
  EXPECT_FLOAT_EQ(3.0f, st.tmin_mean(3));
  EXPECT_FLOAT_EQ(4.5f, st.tmax_sd(3));
  // The change names no factor for the Tmin spread, so it must not follow the Tmax one.
  EXPECT_FLOAT_EQ(2.0f, st.tmin_sd(3));
  EXPECT_FLOAT_EQ(72.0f, st.rain(3));
  EXPECT_FLOAT_EQ(8.0f, st.wet_days(3));
  // The wet fraction follows the wet days, P(W|W) - P(W|D) stays 0.3.
  EXPECT_FLOAT_EQ(0.16f, st.p_wet_dry(3));
  // The wet fraction 0.2 / (1 - 0.3) = 0.2857 times 0.8 is 0.2286, so P(W|D) = 0.2286 * 0.7 = 0.16
  // and P(W|W) = 0.16 + 0.3 = 0.46.
  EXPECT_FLOAT_EQ(0.46f, st.p_wet_wet(3));
  // 1.5 times the mean per wet day: the excesses 0, 1, 5, 10 over 1 mm
  // scale by 6.5 / 4, to 1, 2.625, 9.125 and 17.25 mm.
  const double x[] = {1.0, 2.625, 9.125, 17.25};
  MonthlyStats::Amounts want{4, 0, 0, 0};
  for (double v : x) want.s1 += v, want.s2 += v * v, want.s3 += v * v * v;
  EXPECT_DOUBLE_EQ(want.s1, st.amounts[3].s1);
  EXPECT_DOUBLE_EQ(want.s2, st.amounts[3].s2);
  EXPECT_DOUBLE_EQ(want.s3, st.amounts[3].s3);
  // Stretching the excesses is a shift and a positive scaling of the amounts, which leaves the
  // skew unchanged apart from rounding.
  EXPECT_NEAR(Skew(Month().amounts[3]), Skew(st.amounts[3]), 1e-12);
  EXPECT_FLOAT_EQ(7.5f, st.rain_mean(3));
  // The spread grows by 6.5 / 4 = 1.625 and not by the mean's 1.5, because the 1 mm below the
  // threshold is not stretched.
  EXPECT_FLOAT_EQ(4.5461f * 1.625f, st.rain_sd(3));
  EXPECT_EQ(4, st.amounts[3].n) << "the record's counts stay: they are its evidence";
  EXPECT_FLOAT_EQ(40.0f, st.after_wet(3));
  EXPECT_FLOAT_EQ(9.0f, st.rad(3));
  EXPECT_FLOAT_EQ(0.6f, st.humidity(3));
  EXPECT_FLOAT_EQ(3.3f, st.wind(3));
}

TEST(ChangeFactors, ImpossibleClimatesAreRefused) {
  // Here P(W|W) - P(W|D) is 0.4 and the wet fraction 0.5 / 0.6 = 0.833. Times 1.5 that is 1.25, so
  // P(W|D) becomes 0.75 and P(W|W) 1.15. The 15 wet days would still fit the month, so only the
  // probability gives the case away.
  MonthlyStats persistent = Month();
  persistent.p_wet_dry(5) = 0.5f;
  persistent.p_wet_wet(5) = 0.9f;
  MonthlyStats dew = Month();
  dew.dew_points = true;
  const struct {
    MonthlyStats st;
    const char* change;
    const char* message;
  } cases[] = {
      {Month(), "4,,4", "f.csv: April: wetdays_factor 4 makes 40 wet days in a month of 31 days"},
      {persistent, "5,,1.5", "May: wetdays_factor 1.5 makes P(W|W) 1.15: a probability must"},
      {Month(), "6,0.2,", "June: prcp_factor / wetdays_factor = 0.2 makes the mean amount of a "
                          "wet day 1 mm, not above the wet-day threshold of 1 mm"},
  };
  for (const auto& c : cases) {
    MonthlyStats st = c.st;
    std::vector<std::string> notes;
    std::string err;
    // Each change is one data row under this header; "4,,4" leaves the precipitation factor at 1.
    // April counts 31 days because Month() gives that length to every month.
    const bool ok = ApplyChange(Parsed(std::string("month,prcp_factor,wetdays_factor\n") +
                                       c.change + "\n"),
                                &st, &notes, &err);
    EXPECT_FALSE(ok) << c.change;
    EXPECT_NE(std::string::npos, err.find(c.message)) << c.change << "\n" << err;
  }
  // These cases bring their own header. Added to a humidity of 0.7, 0.4 gives 1.1 and -0.7 gives
  // 0, and both ends are refused. The last factor lifts the Tmax sd from 3 to 15.
  const struct {
    MonthlyStats st;
    const char* change;
    const char* message;
  } others[] = {
      {Month(), "month,rh_delta\n8,0.4\n", "August: rh_delta 0.4 makes the mean humidity 1.1"},
      {Month(), "month,rh_delta\n8,-0.7\n", "makes the mean humidity 0: a fraction must stay"},
      {dew, "month,rh_delta\nall,0.05\n", "but the record gives dew points"},
      {Month(), "month,sd_tmax_factor\n9,5\n", "vork would read them as extreme temperatures"},
  };
  for (const auto& c : others) {
    MonthlyStats st = c.st;
    std::vector<std::string> notes;
    std::string err;
    EXPECT_FALSE(ApplyChange(Parsed(c.change), &st, &notes, &err)) << c.change;
    EXPECT_NE(std::string::npos, err.find(c.message)) << c.change << "\n" << err;
  }
}

TEST(ChangeFactors, MissingRowsStayMissingAndAreSaid) {
  MonthlyStats st = Month();
  // A row of zeros stands for a variable the record lacks. The factor of 1.1 leaves the zeros
  // alone and gives one note for the whole row, not one per month; the wind factor of 1 adds none.
  st.rad.Fill(0.0f);
  std::vector<std::string> notes;
  std::string err;
  ASSERT_TRUE(ApplyChange(Parsed("month,rad_factor,wind_factor\nall,1.1,1\n"), &st, &notes, &err));
  EXPECT_EQ(0.0f, st.rad(1));
  ASSERT_EQ(1u, notes.size());
  EXPECT_NE(std::string::npos, notes[0].find("rad_factor not applied where the record has no "
                                             "radiation"))
      << notes[0];
}

}  // namespace
}  // namespace vork::stats
