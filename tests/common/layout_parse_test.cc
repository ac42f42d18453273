/*
 * Checks how a Layout is parsed from its text: malformed text throws from the constructor, and
 * accepted forms are judged by the records they write without any values.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/layout.h"
#include "records.h"

namespace vork {
namespace {

using testing_support::Written;

// Among the refusals are a count of zero, a count before T or a literal, and F without its
// decimals.
TEST(LayoutParse, RejectsMalformedLayouts) {
  const char* bad[] = {
      "",        "I4",        "(I4",     "I4)",       "(I4))",  "(I4,)",   "(,I4)",
      "(I4 F6)", "(I4 F6.2)", "(Q4)",    "(F6)",      "(F6.)",  "(0I4)",   "(I0)",
      "(T0)",    "(2T4)",     "(A0)",    "(\"abc)",   "(2())",  "((I4)",   "(I4,,I4)",
      "(3\"x\")", "(I4)x",    "(9999999I4)",
  };
  for (const char* f : bad) {
    EXPECT_THROW(Layout{f}, std::invalid_argument) << f;
  }
}

// Each slash ends a record, and so does the end of the layout, hence two line ends for "(/)". In
// "(x,"a",t5,"b")" the a lands in column 2 and T5 moves to column 5, leaving two blanks between
// the letters.
TEST(LayoutParse, AcceptsEveryForm) {
  struct {
    const char* layout;
    const char* want;
  } cases[] = {
      {"()", "\r\n"},
      {"(/)", "\r\n\r\n"},
      {"(//)", "\r\n\r\n\r\n"},
      {"(\"A\"/\"B\")", "A\r\nB\r\n"},  // a slash needs no commas
      {"(\"A\",/,\"B\")", "A\r\nB\r\n"},
      {"( 2X , \"A\" )", "  A\r\n"},
      {"(x,\"a\",t5,\"b\")", " a  b\r\n"},  // lower case; X alone is 1X
      {"('it''s',\"say \"\"hi\"\"\")", "it'ssay \"hi\"\r\n"},
      {"(2(\"ab\"),3X,\"c\")", "abab   c\r\n"},
      {"(2(\"<\",2(\"-\"),\">\"))", "<--><-->\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, Written(c.layout, {})) << c.layout;
  }
}

// The text comes back with its outer parentheses.
TEST(LayoutParse, KeepsItsText) {
  static const Layout layout(R"L((1X,A4,13F9.2,2X,A4))L");
  EXPECT_EQ("(1X,A4,13F9.2,2X,A4)", layout.text());
}

}  // namespace
}  // namespace vork
