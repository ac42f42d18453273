/*
 * Checks the two operations on twenty-character station names: RightJustify, which changes the
 * text in place, and CheckStationName, which throws a RunError for a name that cannot serve as a
 * plain file name in the working directory.
 */
#include "driver/station_name.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "common/parm.h"

namespace vork {
namespace {

TEST(StationName, RightJustifyMovesTrailingBlanksToTheFront) {
  struct {
    const char* in;
    const char* want;
  } cases[] = {
      {"ABC", "                 ABC"},    {"NEW YORK", "            NEW YORK"},
      {"  LEAD", "                LEAD"}, {"TWENTY_CHARACTERS_20", "TWENTY_CHARACTERS_20"},
      {"", "                    "},
  };
  for (const auto& c : cases) {
    Text<20> name;
    name.Set(c.in);
    RightJustify(name);
    // view() gives all twenty characters. "  LEAD" has 14 trailing blanks, which join its own two
    // in front to make 16.
    EXPECT_EQ(c.want, name.view()) << c.in;
  }
}

TEST(StationName, NamesThatLeaveTheWorkingDirectoryAreRefused) {
  SetStationDefaults();
  struct {
    std::string in;
    const char* why;  // "" = accepted
  } cases[] = {
      {"ABC", ""},
      {"NEW YORK", ""},
      {".HIDDEN", ""},
      {"A.B", ""},
      {"", "is empty"},
      {"   ", "is empty"},
      {".", "is only dots"},
      {"..", "is only dots"},
      {"../UP", "holds a path separator"},
      {"/tmp/X", "holds a path separator"},
      {"SUB\\X", "holds a path separator"},
      {std::string("A\tB"), "holds a control character"},
  };
  for (const auto& c : cases) {
    Text<20> name;
    name.Set(c.in);
    std::string got;
    try {
      // An accepted name throws nothing and leaves got empty, matching the "" in the table. Dots
      // are refused only when the name holds nothing else, so "../UP" is reported for its
      // separator.
      CheckStationName(name);
    } catch (const RunError& e) {
      got = e.what();
    }
    // The message is kept as one printable line: the tab shows as \x09.
    std::string trimmed = PrintableLine(name.Trimmed());
    std::string want = *c.why
                           ? "station name \"" + trimmed + "\" " + c.why +
                                 ": output files must lie in the working directory, unit 13, file "
                           : "";
    EXPECT_EQ(want, got) << c.in;
  }
}

}  // namespace
}  // namespace vork
