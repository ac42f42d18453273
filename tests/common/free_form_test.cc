/*
 * Checks ReadFree, which fills a list of variables of mixed kinds from values separated by blanks,
 * tabs, commas or record ends, with no fixed columns. Each case builds its own Lines source, reads
 * it once and compares the variables, or the kind and place of the error, with what is expected.
 * An empty value or a slash is no error: the read succeeds and the variables concerned keep what
 * they held. For that reason the variables start from values that the records do not supply.
 */
#include <gtest/gtest.h>

#include "common/layout.h"
#include "records.h"

namespace vork {
namespace {

using testing_support::Lines;

// What the run list holds: a name and three numbers.
struct RunLine {
  // The dashes and the -1s mark a variable that the read left alone. A name that was read is
  // padded with blanks to eight characters, so the two cannot be confused.
  Text<8> name{"--------"};
  int32_t site = -1, stats = -1, wind = -1;
};

// Two commas with only blanks between them hold an empty value. In "A 1 , , 3" the first comma
// ends the 1, the second ends an empty value, so stats stays -1 and the 3 goes to wind.
TEST(FreeForm, SeparatorsQuotesAndCounts) {
  struct {
    std::initializer_list<const char*> records;
    const char* name;
    int32_t site, stats, wind;
  } cases[] = {
      {{"STN01 1 2 3"}, "STN01   ", 1, 2, 3},
      {{"STN01\t1\t 2,\t3"}, "STN01   ", 1, 2, 3},  // tabs separate like blanks
      {{"  'STN01'  ,1,  2 ,3  "}, "STN01   ", 1, 2, 3},
      {{"\"STN 01\",+1,-2,3"}, "STN 01  ", 1, -2, 3},
      {{"'it''s' 1 2 3"}, "it's    ", 1, 2, 3},
      {{"\"say \"\"a\"\"\" 1 2 3"}, "say \"a\" ", 1, 2, 3},
      {{"LONGSTATIONNAME 1 2 3"}, "LONGSTAT", 1, 2, 3},  // cut on the right
      {{"A", "1", "", "2 3"}, "A       ", 1, 2, 3},      // records are separators
      {{"A 1", ", 2 3"}, "A       ", 1, 2, 3},  // the comma belongs to the 1
      {{"A,1,,3"}, "A       ", 1, -1, 3},     // an empty value keeps the variable
      {{",1 2 3"}, "--------", 1, 2, 3},
      {{"A 1 , , 3"}, "A       ", 1, -1, 3},
      {{"A 3*7"}, "A       ", 7, 7, 7},
      {{"A 2* 9"}, "A       ", -1, -1, 9},
      {{"A 1 / 9 9"}, "A       ", 1, -1, -1},  // a slash ends the read
      {{"A/B 1 2 3"}, "A       ", -1, -1, -1},  // and ends an unquoted text
      {{"'A/B' 1 2/"}, "A/B     ", 1, 2, -1},
      {{"'unclosed 1 2 3", "4 5 6"}, "unclosed", 4, 5, 6},  // quote ends at record end
  };
  for (const auto& c : cases) {
    Lines src(c.records);
    RunLine got;
    ReadError err;
    ASSERT_TRUE(ReadFree(&src, {got.name, got.site, got.stats, got.wind}, &err))
        << *c.records.begin() << " " << err.Detail();
    EXPECT_EQ(c.name, got.name.view()) << *c.records.begin();
    EXPECT_EQ(c.site, got.site) << *c.records.begin();
    EXPECT_EQ(c.stats, got.stats) << *c.records.begin();
    EXPECT_EQ(c.wind, got.wind) << *c.records.begin();
  }
}

// One repeat count can run over several variables, and over the elements of an array. 2*'AB' fills
// a and b, 3*1.5E1 fills x with 15, and 2* without a value passes over y and z, which keep their
// -1.
TEST(FreeForm, RepeatsSpanVariablesAndKinds) {
  Lines src{"2*'AB' 3*1.5E1, 2*"};
  Text<2> a, b;
  float x[3] = {};
  float y = -1, z = -1;
  ReadError err;
  ASSERT_TRUE(ReadFree(&src, {a, b, In(x, 3), y, z}, &err)) << err.Detail();
  EXPECT_EQ("AB", a.view());
  EXPECT_EQ("AB", b.view());
  EXPECT_EQ(15.0f, x[0]);
  EXPECT_EQ(15.0f, x[2]);
  EXPECT_EQ(-1.0f, y);
  EXPECT_EQ(-1.0f, z);
}

// The first read needs only the 1 and the 2. The 3 is not kept for the next call, which starts on
// the record with the 4.
TEST(FreeForm, RestOfTheLastRecordIsSkipped) {
  Lines src{"1 2 3", "4"};
  int32_t a = 0, b = 0;
  ReadError err;
  ASSERT_TRUE(ReadFree(&src, {a, b}, &err));
  ASSERT_TRUE(ReadFree(&src, {a}, &err));
  EXPECT_EQ(4, a);
}

// A real may lack its decimal point or the digit before it, and D marks an exponent just as E
// does: 1.5D-1 is 0.15.
TEST(FreeForm, Reals) {
  Lines src{"1.5 -2 .25 1.5E2 1.5D-1 7"};
  float v[6] = {};
  ReadError err;
  ASSERT_TRUE(ReadFree(&src, {In(v, 6)}, &err)) << err.Detail();
  const float want[6] = {1.5f, -2.0f, 0.25f, 150.0f, 0.15f, 7.0f};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(want[k], v[k]) << k;
}

TEST(FreeForm, Errors) {
  struct {
    std::initializer_list<const char*> records;
    ReadError::Kind kind;
    const char* detail;
  } cases[] = {
      {{"STN 1.5 2 3"}, ReadError::kConversion, "line 1, columns 5-7: \"1.5\""},
      {{"STN 1 X2 3"}, ReadError::kConversion, "line 1, columns 7-8: \"X2\""},
      {{"STN 1 2", "  4e"}, ReadError::kConversion, "line 2, columns 3-4: \"4e\""},
      {{"STN 1 0*2 3"}, ReadError::kConversion, "line 1, columns 7-8: \"0*\""},
      // The second copy of a quoted text lands on an integer.
      {{"2*'X Y' 5 6"}, ReadError::kConversion, "line 1, columns 1-7: \"2*'X Y'\""},
      {{"STN 1 2"}, ReadError::kEndOfFile, "line 2"},
      {{}, ReadError::kEndOfFile, "line 1"},
  };
  for (const auto& c : cases) {
    Lines src(c.records);
    RunLine got;
    ReadError err;
    EXPECT_FALSE(ReadFree(&src, {got.name, got.site, got.stats, got.wind}, &err));
    EXPECT_EQ(c.kind, err.kind);
    EXPECT_EQ(c.detail, err.Detail());
  }
  // A word is refused for a real variable as well as for an integer.
  Lines src{"x"};
  float f = 0;
  ReadError err;
  EXPECT_FALSE(ReadFree(&src, {f}, &err));
}

}  // namespace
}  // namespace vork
