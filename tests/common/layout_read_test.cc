/*
 * Checks reading by a Layout, where each value is taken from fixed columns of a record. A Read
 * starts on a fresh record, walks the layout and the variable list together, and moves to further
 * records at a slash or when the list outlasts the layout. Columns past the end of a record count
 * as blanks, but a missing record is an error. The tests go from single fields through error
 * reports to the way records are used up, which Lines counts in used().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/layout.h"
#include "records.h"

namespace vork {
namespace {

using testing_support::Lines;

// A blank field is a value, zero, and does not leave the variable alone; the -99 set before each
// read would show that. Both ends of the 32-bit range must be accepted.
TEST(LayoutRead, Integers) {
  struct {
    const char* layout;
    const char* record;
    int32_t want;
  } cases[] = {
      {"(I4)", "  12", 12},
      {"(I4)", "  -3", -3},
      {"(I4)", "+7  ", 7},
      {"(I4)", " 1 2", 12},  // blanks inside are ignored
      {"(I4)", "    ", 0},
      {"(I4)", "", 0},      // past the record end: blanks
      {"(I2)", "123", 12},  // only the field's columns
      {"(I12)", " 2147483647", 2147483647},
      {"(I12)", "-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    Lines src{c.record};
    int32_t got = -99;
    ReadError err;
    ASSERT_TRUE(Layout(c.layout).Read(&src, {got}, &err)) << c.layout << " '" << c.record << "' " << err.Detail();
    EXPECT_EQ(c.want, got) << c.layout << " '" << c.record << "'";
  }
}

// Without a decimal point, the last digits of the field are taken as decimals, as many as the
// layout says. In F6.2 "15E1" is therefore 0.15 times 10, or 1.5, while a point in the field
// overrides this. The comparison is exact, so the conversion has to round to the nearest float:
// 16777217 lies halfway between 16777216 and 16777218 and goes to the even one.
TEST(LayoutRead, Reals) {
  struct {
    const char* layout;
    const char* record;
    float want;
  } cases[] = {
      {"(F6.2)", "  1.50", 1.50f},
      {"(F6.2)", "   150", 1.50f},  // no point: the last two digits are decimals
      {"(F6.2)", "  1234", 12.34f},
      {"(F6.2)", "     5", 0.05f},
      {"(F6.2)", "   5.0", 5.0f},
      {"(F6.2)", "      ", 0.0f},
      {"(F6.2)", "", 0.0f},
      {"(F6.2)", "  -0.5", -0.5f},
      {"(F6.2)", "- 1.5 ", -1.5f},
      {"(F6.0)", "  1234", 1234.0f},
      {"(F6.2)", "1.5E2 ", 150.0f},
      {"(F6.2)", "1.5e+2", 150.0f},
      {"(F6.2)", "1.5D2 ", 150.0f},
      {"(F6.2)", "1.5+2 ", 150.0f},  // exponent without its letter
      {"(F6.2)", "1.5-2 ", 0.015f},
      {"(F6.2)", "  15E1", 1.5f},  // implied decimals apply before the exponent
      {"(F6.2)", "1 . 5 ", 1.5f},
      {"(F6.2)", " .5   ", 0.5f},
      {"(F6.2)", "  5.  ", 5.0f},
      {"(F8.3)", "     0.1", 0.1f},  // the float nearest the decimal value
      {"(F12.0)", "    16777217", 16777216.0f},  // halfway: to even
      {"(F12.0)", "    16777219", 16777220.0f},
      {"(F8.0)", "1E-50", 0.0f},  // too small for a float
      {"(F40.0)", "0.000000000000000000000000000000000001", 1e-36f},
      {"(F40.0)", "100000000000000000000000000000000000000", 1e38f},
  };
  for (const auto& c : cases) {
    Lines src{c.record};
    float got = -99.0f;
    ReadError err;
    ASSERT_TRUE(Layout(c.layout).Read(&src, {got}, &err)) << c.layout << " '" << c.record << "' " << err.Detail();
    EXPECT_EQ(c.want, got) << c.layout << " '" << c.record << "'";
  }
}

// The report covers the whole field and not just the bad character: after 6X an F6.1 field is
// columns 7 to 12. A field cut short by the record end is quoted at full width, so "1E50" under
// F8.0 has four blanks added.
TEST(LayoutRead, ConversionErrorsNameLineColumnsAndField) {
  struct {
    const char* layout;
    const char* record;
    const char* detail;
  } cases[] = {
      {"(6X,F6.1)", "      12.3x4", "line 1, columns 7-12: \"12.3x4\""},
      {"(F6.2)", "1.2.3 ", "line 1, columns 1-6: \"1.2.3 \""},
      {"(F6.2)", " 1-2-3", "line 1, columns 1-6: \" 1-2-3\""},
      {"(F6.2)", "  1.5E", "line 1, columns 1-6: \"  1.5E\""},
      {"(F6.2)", "    E5", "line 1, columns 1-6: \"    E5\""},
      {"(F6.2)", "   .  ", "line 1, columns 1-6: \"   .  \""},
      {"(F6.2)", "   -  ", "line 1, columns 1-6: \"   -  \""},
      {"(F6.2)", "1.5E+-", "line 1, columns 1-6: \"1.5E+-\""},
      {"(F8.0)", "1E50", "line 1, columns 1-8: \"1E50    \""},  // too large
      {"(I4)", "12a4", "line 1, columns 1-4: \"12a4\""},
      {"(I4)", " 1.5", "line 1, columns 1-4: \" 1.5\""},
      {"(I4)", "1-2", "line 1, columns 1-4: \"1-2 \""},  // padded as read
      {"(I4)", "  - ", "line 1, columns 1-4: \"  - \""},
      {"(I12)", "  2147483648", "line 1, columns 1-12: \"  2147483648\""},
      {"(I12)", "-99999999999", "line 1, columns 1-12: \"-99999999999\""},
  };
  for (const auto& c : cases) {
    Lines src{c.record};
    ReadError err;
    float x = 0;
    int32_t i = 0;
    // The variable has to match the layout's letter. A mismatch is a conversion error too, so the
    // case would pass without its record being tested.
    bool ok = std::strchr(c.layout, 'I') ? Layout(c.layout).Read(&src, {i}, &err)
                                         : Layout(c.layout).Read(&src, {x}, &err);
    EXPECT_FALSE(ok) << c.layout << " '" << c.record << "'";
    EXPECT_EQ(ReadError::kConversion, err.kind) << c.layout << " '" << c.record << "'";
    EXPECT_EQ(c.detail, err.Detail()) << c.layout << " '" << c.record << "'";
  }
}

// Each slash moves on to the next record, and the error counts lines from the start of the source.
// Variables are filled as their fields are read, so a failed Read can leave earlier ones changed.
TEST(LayoutRead, ErrorOnALaterRecordNamesIt) {
  Lines src{"  1", "  2", "  x"};
  int32_t a = 0, b = 0, c = 0;
  ReadError err;
  EXPECT_FALSE(Layout("(I3,/,I3,/,I3)").Read(&src, {a, b, c}, &err));
  EXPECT_EQ("line 3, columns 1-3: \"  x\"", err.Detail());
  EXPECT_EQ(2, b);  // read before the failure
}

// The field "  12" is a good integer; it is the float variable that does not fit I4.
TEST(LayoutRead, ValueOfTheWrongKindIsAConversionError) {
  Lines src{"  12"};
  float x = 0;
  ReadError err;
  EXPECT_FALSE(Layout("(I4)").Read(&src, {x}, &err));
  EXPECT_EQ(ReadError::kConversion, err.kind);
}

// When the field is wider than the variable, padding comes before the cut: "abc" under A6 becomes
// "abc" and three blanks, and its rightmost four are "c" and three blanks. A without a width takes
// the variable's own length, here four.
TEST(LayoutRead, Texts) {
  struct {
    const char* layout;
    const char* record;
    const char* want;  // into a text of four
  } cases[] = {
      {"(A6)", "abcdef", "cdef"},  // wider field: its rightmost four
      {"(A4)", "abcd", "abcd"},
      {"(A2)", "abcd", "ab  "},  // narrower: left-justified, blank-padded
      {"(A)", "abcdefgh", "abcd"},
      {"(A4)", "ab", "ab  "},     // record ends inside the field
      {"(A6)", "abc", "c   "},
      {"(4X,A4)", "ab", "    "},  // record ends before the field
      {"(A4)", "", "    "},
  };
  for (const auto& c : cases) {
    Lines src{c.record};
    Text<4> got("????");
    ReadError err;
    ASSERT_TRUE(Layout(c.layout).Read(&src, {got}, &err)) << c.layout;
    EXPECT_EQ(c.want, got.view()) << c.layout << " '" << c.record << "'";
  }
  // A plain character buffer as a text variable.
  Lines src{"  STATION NAME"};
  // Exactly as long as the text and without a terminating null, so the length is passed both to In
  // and to the string below.
  char name[12];
  ReadError err;
  ASSERT_TRUE(Layout("(2X,A)").Read(&src, {In(name, 12)}, &err));
  EXPECT_EQ("STATION NAME", std::string(name, 12));
}

// The record has nine characters. F6.2 takes columns 5 to 10, one past the end, and still gives
// 1.5; the fields of b and t lie wholly outside and give zero and blanks.
TEST(LayoutRead, ShortRecordsReadAsBlanks) {
  Lines src{"  12  1.5"};
  int32_t i = -1;
  float a = -1, b = -1;
  Text<4> t("????");
  ReadError err;
  ASSERT_TRUE(Layout("(I4,F6.2,F6.2,A4)").Read(&src, {i, a, b, t}, &err)) << err.Detail();
  EXPECT_EQ(12, i);
  EXPECT_EQ(1.5f, a);
  EXPECT_EQ(0.0f, b);
  EXPECT_EQ("    ", t.view());
}

// T may go back as well as forward, so columns can be read in any order. T5 reads 34, T1 goes back
// for 12, 3X passes columns 3 to 5, the literal 6 and 7, and A2 takes 8 and 9.
TEST(LayoutRead, Positioning) {
  Lines src{"12  34 ab"};
  int32_t a = 0, b = 0;
  Text<2> t;
  ReadError err;
  ASSERT_TRUE(Layout("(T5,I2,T1,I2,3X,\"xx\",A2)").Read(&src, {a, b, t}, &err)) << err.Detail();
  EXPECT_EQ(34, a);
  EXPECT_EQ(12, b);
  EXPECT_EQ("ab", t.view());  // a literal's columns are passed over
}

// Even an empty layout uses up one record, and a leading slash drops one before the first field.
// The four reads thus take 1 + 1 + 1 + 2 = 5 records.
TEST(LayoutRead, EachStatementStartsOnTheNextRecord) {
  Lines src{" 1 2", " 3", "", " 9", " 5 7"};
  int32_t a = 0, b = 0;
  ReadError err;
  static const Layout one("(I2)");
  ASSERT_TRUE(one.Read(&src, {a}, &err));
  EXPECT_EQ(1, a);  // the rest of " 1 2" is skipped
  ASSERT_TRUE(one.Read(&src, {a}, &err));
  EXPECT_EQ(3, a);
  ASSERT_TRUE(Layout("()").Read(&src, {}, &err));  // discards ""
  ASSERT_TRUE(Layout("(/,I2,I2)").Read(&src, {a, b}, &err));  // skips " 9"
  EXPECT_EQ(5, a);
  EXPECT_EQ(7, b);
  EXPECT_EQ(5u, src.used());
}

// The first record gives 1, 2 and 3 by the whole layout. Later ones are read by 2(I3) alone,
// giving 4 and 5, then 6 and 7, so the fourth record is left over. Starting again at I2 would
// misread "  4  5", whose first two columns are blank.
TEST(LayoutRead, LongListsResumeAtTheLastTopLevelGroup) {
  Lines src{" 1  2  3", "  4  5", "  6  7", "  8"};
  Array1<int32_t, 7> v;
  v.Fill(0);
  ReadError err;
  ASSERT_TRUE(Layout("(I2,2(I3))").Read(&src, {v}, &err)) << err.Detail();
  for (int32_t k = 1; k <= 7; ++k) EXPECT_EQ(k, v(k));
  EXPECT_EQ(3u, src.used());

  // The wind file: twelve values a record, a list of 24.
  Lines wind{"  1.00  2.00  3.00  4.00  5.00  6.00  7.00  8.00  9.00 10.00 11.00 12.00        ",
             " 13.00 14.00 15.00 16.00 17.00 18.00 19.00 20.00 21.00 22.00 23.00 24.00"};
  // With no inner group the whole layout is used again for the second record. Twelve fields of six
  // columns and 8X make 80 columns; the second record stops after 72, which is no error.
  float w[24];
  ASSERT_TRUE(Layout("(12F6.2,8X)").Read(&wind, {In(w, 24)}, &err)) << err.Detail();
  for (int32_t k = 0; k < 24; ++k) EXPECT_EQ(static_cast<float>(k + 1), w[k]);
}

// The line reported is the one that was wanted, one past the two that exist, and there are no
// columns to name.
TEST(LayoutRead, RunningOutOfRecords) {
  struct {
    const char* layout;
    int32_t values;
    const char* detail;
  } cases[] = {
      {"(I2)", 1, "line 3"},  // at the first record of the statement
      {"(I2,/,I2)", 2, "line 3"},
      {"(I2)", 2, "line 3"},  // the list goes on past the layout
  };
  for (const auto& c : cases) {
    Lines src{" 1", " 2"};
    int32_t a = 0, b = 0;
    ReadError err;
    // With one value the source is emptied first, so the statement fails at its very start.
    // Otherwise one record is left, and it fails midway: at the slash, or when the list needs
    // another record.
    if (c.values == 1) {
      ASSERT_TRUE(Layout("(I2)").Read(&src, {a, b}, &err));  // takes both records
      EXPECT_FALSE(Layout(c.layout).Read(&src, {a}, &err)) << c.layout;
    } else {
      ASSERT_TRUE(Layout("(I2)").Read(&src, {a}, &err));
      EXPECT_FALSE(Layout(c.layout).Read(&src, {a, b, a}, &err)) << c.layout;
    }
    EXPECT_EQ(ReadError::kEndOfFile, err.kind) << c.layout;
    EXPECT_EQ(c.detail, err.Detail()) << c.layout;
  }
}

}  // namespace
}  // namespace vork
