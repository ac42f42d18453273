#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/layout.h"
#include "records.h"

namespace vork {
namespace {

using testing_support::Written;

// The one field a single-item layout writes, without its CR LF.
std::string Field(const char* layout, Out value) {
  std::string s = Written(layout, {value});
  EXPECT_GE(s.size(), 2u);
  EXPECT_EQ("\r\n", s.substr(s.size() - 2)) << layout;
  return s.substr(0, s.size() - 2);
}

TEST(LayoutWrite, Integers) {
  struct {
    const char* layout;
    int32_t value;
    const char* want;
  } cases[] = {
      {"(I4)", 12, "  12"},
      {"(I4)", -123, "-123"},
      {"(I4)", 0, "   0"},
      {"(I4)", 12345, "****"},
      {"(I4)", -1234, "****"},  // the sign needs a column too
      {"(I12)", std::numeric_limits<int32_t>::min(), " -2147483648"},
      {"(I12)", std::numeric_limits<int32_t>::max(), "  2147483647"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, Field(c.layout, c.value)) << c.layout << " " << c.value;
}

TEST(LayoutWrite, Reals) {
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    const char* layout;
    float value;
    const char* want;
  } cases[] = {
      {"(F6.2)", 1.5f, "  1.50"},
      {"(F6.2)", 0.5f, "  0.50"},
      {"(F6.0)", 12.0f, "   12."},
      {"(F6.2)", 999.99f, "999.99"},
      {"(F6.2)", 1000.0f, "******"},
      {"(F6.2)", 999.996f, "******"},  // rounds up to 1000.00
      {"(F6.2)", -99.99f, "-99.99"},
      {"(F6.2)", -100.0f, "******"},
      // Below one the zero before the point goes first when room is short.
      {"(F4.2)", 0.5f, "0.50"},
      {"(F3.2)", 0.5f, ".50"},
      {"(F4.2)", -0.5f, "-.50"},
      {"(F3.2)", -0.5f, "***"},
      // Negative values keep their sign even when they round to zero.
      {"(F5.0)", -0.4f, "  -0."},
      {"(F6.2)", -0.001f, " -0.00"},
      {"(F6.2)", -0.0f, " -0.00"},
      {"(F6.2)", 0.0f, "  0.00"},
      {"(F6.0)", 0.0f, "    0."},
      // Halfway values go to the even digit, the others to the nearest
      // output of their exact binary value.
      {"(F6.2)", 0.125f, "  0.12"},
      {"(F6.2)", 0.375f, "  0.38"},
      {"(F6.2)", 2.675f, "  2.67"},   // 2.67499995...
      {"(F9.2)", 1.005f, "     1.00"},  // 1.00499999...
      {"(F9.2)", -12.345f, "   -12.35"},  // 12.3450002...
      {"(F6.0)", 0.5f, "    0."},
      {"(F6.0)", 1.5f, "    2."},
      {"(F6.0)", 2.5f, "    2."},
      {"(F6.1)", 0.25f, "   0.2"},
      {"(F6.1)", 0.35f, "   0.3"},  // 0.34999999...
      {"(F6.3)", 0.0005f, " 0.001"},  // 0.000500000023...
      {"(F9.0)", 16777216.0f, "16777216."},
      {"(F12.3)", 1e10f, "************"},
      {"(F16.1)", 1e10f, "   10000000000.0"},
      // Wider than the fast path: more than nine decimals, or huge.
      {"(F14.10)", 1.5f, "  1.5000000000"},
      {"(F14.10)", 0.1f, "  0.1000000015"},
      {"(F43.1)", 3.0e38f, "  300000000549775575777803994281145270272.0"},
      {"(F6.2)", std::nanf(""), "******"},
      {"(F6.2)", inf, "******"},
      {"(F6.2)", -inf, "******"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, Field(c.layout, c.value)) << c.layout << " " << c.value;
}

TEST(LayoutWrite, Texts) {
  struct {
    const char* layout;
    const char* value;
    const char* want;
  } cases[] = {
      {"(A4)", "ab", "  ab"},  // right-aligned
      {"(A4)", "abcd", "abcd"},
      {"(A4)", "abcdef", "abcd"},  // cut to its leftmost w
      {"(A4)", "", "    "},
      {"(A)", "ab  ", "ab  "},  // full length, trailing blanks kept
      {"(A,\"|\")", "", "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, Field(c.layout, c.value)) << c.layout << " '" << c.value << "'";
  EXPECT_EQ(" TMX    80", Written("(A,I6)", {Text<4>(" TMX"), 80}).substr(0, 10));
}

TEST(LayoutWrite, Positioning) {
  struct {
    const char* layout;
    int32_t values;  // writes 1 or 1, 2
    const char* want;
  } cases[] = {
      {"(I4,8X)", 1, "   1\r\n"},  // a trailing skip writes nothing
      {"(I4,8X,I4)", 2, "   1           2\r\n"},
      {"(T10,I2,T1,I2)", 2, " 2        1\r\n"},  // moving left, then writing
      {"(I4,T2,I1)", 2, " 2 1\r\n"},  // overwrites in place, blanks too
      {"(I4,T3,\"x\")", 1, "  x1\r\n"},
      {"(10X,T3,I1)", 1, "  1\r\n"},
      {"(I1,/)", 1, "1\r\n\r\n"},  // the empty record a slash starts stays
      {"(I1,/,/,I1)", 2, "1\r\n\r\n2\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, c.values == 1 ? Written(c.layout, {1}) : Written(c.layout, {1, 2})) << c.layout;
  }
}

TEST(LayoutWrite, StopsAtTheFirstDataItemWithoutAValue) {
  EXPECT_EQ("   1 X \r\n", Written(R"L((I4," X ",I4," Y"))L", {1}));
  EXPECT_EQ("\r\n\r\n\r\n -----GENERATOR SEEDS AFTER\r\n",
            Written(R"L((/,/,/,1X,"-----GENERATOR SEEDS AFTER",I3," CYCLES",/,1(5X,9I12)))L", {}));
  EXPECT_EQ("\r\n", Written("(I4)", {}));
}

TEST(LayoutWrite, LongListsResumeAtTheLastTopLevelGroup) {
  Text<80> one("TITLE ONE"), two("TITLE TWO");
  std::string pad(10, ' ');
  EXPECT_EQ("\r\n" + pad + std::string(one.view()) + "\r\n" + pad + std::string(two.view()) + "\r\n",
            Written("(/,1(10X,A80))", {one, two}));

  Array1<Text<4>, 22> labels;
  for (int32_t k = 1; k <= 22; ++k) labels(k) = Text<4>(std::to_string(k));
  std::string want;
  // Appended piece by piece: "literal" + std::string here draws a false
  // -Wrestrict warning from GCC 12.
  for (int32_t k = 1; k <= 20; ++k) want.append(" ").append(labels(k).view());
  want.append("\r\n ").append(labels(21).view());
  want.append(" ").append(labels(22).view()).append("\r\n");
  std::string got;
  static const Layout layout("(20(1X,A4))");
  std::initializer_list<Out> values = {labels(1), labels(2), labels(3), labels(4), labels(5), labels(6),
                                       labels(7), labels(8), labels(9), labels(10), labels(11), labels(12),
                                       labels(13), labels(14), labels(15), labels(16), labels(17), labels(18),
                                       labels(19), labels(20), labels(21), labels(22)};
  ASSERT_TRUE(layout.Write(values, &got));
  EXPECT_EQ(want, got);

  // Without a group the whole layout repeats.
  EXPECT_EQ("  1  2\r\n  3  4\r\n  5\r\n", Written("(2I3)", {1, 2, 3, 4, 5}));
  // The rightmost group at the outer level, not one nested inside it, and
  // what follows the group is written each time.
  EXPECT_EQ("1 2  3 |\r\n 4  5 |\r\n 6  7 |\r\n", Written(R"L((I1,2(I2,1X),"|"))L", {1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ("A 1 2 3\r\n 4 5 6\r\n", Written("(A1,1(3(I2)))", {"A", 1, 2, 3, 4, 5, 6}));
}

TEST(LayoutWrite, ReportRecords) {
  Array1<float, 9> day{{0.0f, 23.5f, 11.25f, 18.7f, 0.86f, 3.2f, 270.0f, -4.1f, 12.0f}};
  EXPECT_EQ("  1997   3   1   0.00 23.50 11.25 18.70  0.86  3.20270.00 -4.10 12.00\r\n",
            Written("(2X,3I4,1X,9F6.2)", {1997, 3, 1, day}));

  float months[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.345f};
  EXPECT_EQ(" PRCP     1.00     2.00     3.00     4.00     5.00     6.00     7.00     8.00"
            "     9.00    10.00    11.00    12.35    78.35  PRCP\r\n",
            Written("(1X,A4,13F9.2,2X,A4)", {"PRCP", Out(months, 12), 78.35f, "PRCP"}));

  std::string heading = Written(
      R"L((59X,I4,/,T11,"JAN",6X,"FEB",6X,"MAR",6X,"APR",6X,"MAY",6X,"JUN",6X,"JUL",6X,"AUG",6X,"SEP",6X,"OCT",6X,"NOV",6X,"DEC",6X," YR"))L",
      {1997});
  EXPECT_EQ(std::string(59, ' ') + "1997\r\n" + std::string(10, ' ') +
                "JAN      FEB      MAR      APR      MAY      JUN      JUL      AUG      SEP      OCT"
                "      NOV      DEC       YR\r\n",
            heading);

  Array1<int32_t, 9> seeds{{1, 22, 333, 4444, 55555, 666666, 7777777, 88888888, 999999999}};
  EXPECT_EQ("\r\n\r\n\r\n -----GENERATOR SEEDS AFTER 10 CYCLES\r\n     "
            "           1          22         333        4444       55555"
            "      666666     7777777    88888888   999999999\r\n",
            Written(R"L((/,/,/,1X,"-----GENERATOR SEEDS AFTER",I3," CYCLES",/,1(5X,9I12)))L", {10, seeds}));
}

// A layout of numeric fields and blanks is written by its compiled field
// writers; the same layout with a text item at its end is interpreted (the
// text item, without a value, ends the record). Both must give every record
// alike: values of every magnitude, sign, rounding tie and kind of float, as
// single values and as arrays, and lists shorter than the layout.
TEST(LayoutWrite, CompiledRecordsMatchTheInterpreter) {
  const Layout compiled("(2X,3I4,1X,9F6.2)");
  const Layout interpreted("(2X,3I4,1X,9F6.2,A)");
  std::vector<float> reals = {0.0f,     -0.0f,    0.005f,   -0.005f,  0.015f,   0.125f,  -0.125f,
                              9.995f,   99.995f,  -99.995f, 999.99f,  999.995f, -99.99f, 1000.0f,
                              -100.0f,  1e-40f,   -1e-40f,  3.4e38f,  std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::nanf("")};
  // Every 2^32 / 65521-th bit pattern: all exponents, both signs.
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65521) {
    const uint32_t b = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &b, sizeof f);
    reals.push_back(f);
  }
  const int32_t ints[] = {0, 1, -1, 9999, -999, 10000, -1000, 1997};
  for (size_t k = 0; k < reals.size(); ++k) {
    float day[9];
    for (int32_t j = 0; j < 9; ++j) day[j] = reals[(k + static_cast<size_t>(j) * 7919) % reals.size()];
    const int32_t year = ints[k % 8], month = ints[(k / 8) % 8];
    std::string a, b;
    ASSERT_TRUE(compiled.Write({year, month, 1, Out(day, 9)}, &a));
    ASSERT_TRUE(interpreted.Write({year, month, 1, Out(day, 9)}, &b));
    ASSERT_EQ(b, a) << k;
    a.clear();
    b.clear();
    ASSERT_TRUE(compiled.Write({year, month, 1, day[0], day[1], day[2], day[3], day[4], day[5], day[6],
                                day[7], day[8]},
                               &a));
    ASSERT_TRUE(interpreted.Write({year, month, 1, Out(day, 9)}, &b));
    ASSERT_EQ(b, a) << k;
    a.clear();
    b.clear();
    ASSERT_TRUE(compiled.Write({year, month, 1, Out(day, static_cast<int32_t>(k % 9))}, &a));
    ASSERT_TRUE(interpreted.Write({year, month, 1, Out(day, static_cast<int32_t>(k % 9))}, &b));
    ASSERT_EQ(b, a) << k;
    // Plain arrays: the field writers when the counts are the layout's,
    // else the interpreter (fewer reals end the record early).
    const int32_t date[] = {year, month, 1};
    for (int32_t reals_given : {9, static_cast<int32_t>(k % 9)}) {
      a.clear();
      b.clear();
      ASSERT_TRUE(compiled.WriteNumbers(date, 3, day, reals_given, &a));
      ASSERT_TRUE(interpreted.Write({year, month, 1, Out(day, reals_given)}, &b));
      ASSERT_EQ(b, a) << k;
    }
  }
  // Texts shorter, as long as and longer than their field, and a report row.
  const Layout row("(1X,A4,2F9.2,2X,A4)");
  const Layout row_interpreted("(1X,A4,2F9.2,2X,A4,A)");
  for (const char* text : {"", "AB", "ABCD", "ABCDEFG"}) {
    std::string a, b;
    ASSERT_TRUE(row.Write({text, 1.25f, -3.5e7f, text}, &a));
    ASSERT_TRUE(row_interpreted.Write({text, 1.25f, -3.5e7f, text}, &b));
    EXPECT_EQ(b, a) << text;
  }
}

// One value a field but one of the wrong kind, in either run of the daily
// record: the compiled writer leaves what was there and fails as the
// interpreter does, with the same partial record.
TEST(LayoutWrite, CompiledRecordWithAValueOfTheWrongKindFailsAsInterpreted) {
  const Layout compiled("(2X,3I4,1X,2F6.2)");
  const Layout interpreted("(2X,3I4,1X,2F6.2,A)");
  auto check = [&](std::initializer_list<Out> values) {
    std::string a = "old\r\n", b = "old\r\n";
    EXPECT_FALSE(compiled.Write(values, &a));
    EXPECT_FALSE(interpreted.Write(values, &b));
    EXPECT_EQ(b, a);
  };
  check({1997, 2.0f, 3, 4.0f, 5.0f});
  check({1997, 2, 3, 4.0f, 5});
  check({1997, 2, 3, 4.0f, "x"});
}

TEST(LayoutWrite, AppendsToWhatIsThere) {
  std::string out = "old\r\n";
  out.reserve(256);
  ASSERT_TRUE(Layout("(I2,8X)").Write({7}, &out));
  EXPECT_EQ("old\r\n 7\r\n", out);
}

TEST(LayoutWrite, ValueOfTheWrongKindFails) {
  struct {
    const char* layout;
    Out value;
  } cases[] = {
      {"(I4)", 1.5f}, {"(F6.2)", 1}, {"(A4)", 1}, {"(A)", 2.0f}, {"(I4)", "12"},
      {"(\"no data item\")", 1},  // values left and nothing to take them
      {"(I2,2(\"x\"))", 1},       // the reversion point has no data item
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_FALSE(Layout(c.layout).Write({c.value, c.value}, &out)) << c.layout;
  }
}

}  // namespace
}  // namespace vork
