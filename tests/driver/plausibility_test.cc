// Implausible inputs that read without error: one warning line each on
// standard error, and the run goes on with the same results.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace vork {
namespace {

using testing_support::RunFixture;
using testing_support::RunResult;

// The report without its run date and time, and the other two files.
std::string Outputs(const RunFixture& f) {
  std::string all;
  for (const char* name : {"STN1.OUT", "STN1.DLY", "STN1.ERR"}) {
    for (std::string line : f.Lines(name)) {
      size_t at = line.find("VORK1101");
      if (at == std::string::npos) at = line.find("Y-M-D");
      if (at != std::string::npos) line.resize(at);
      all += line + "\n";
    }
  }
  return all;
}

TEST(Plausibility, WarningsNameFileRowAndMonth) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  RunResult clean = f.Run();
  ASSERT_EQ(0, clean.status) << clean.err;
  EXPECT_EQ("", clean.err);
  const std::string want = Outputs(f);

  // Labels of two rows swapped, and a site list entry far from its site:
  // warnings only, the same files.
  std::vector<std::string> wp1 = testing_support::Wpm1File(0.0);
  wp1[7].replace(72, std::string::npos, "    SKRF");
  wp1[8].replace(72, std::string::npos, "    SDRF");
  f.Put("STN1.WP1", wp1);
  f.Put("SITES.LST", {testing_support::ListEntry(1, "SITE1.DAT", "43.50", "-93.")});
  RunResult r = f.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "warning: STN1.WP1 line 8 (SDRF): labelled \"SKRF\" (row 9) where SDRF is expected: the rows "
      "are read in the order TMX TMN SDMX SDMN PRCP SDRF SKRF PW/D PW/W DAYP P5MX RAD RHUM WSPD\n"
      "warning: STN1.WP1 line 9 (SKRF): labelled \"SDRF\" (row 8) where SKRF is expected: the rows "
      "are read in the order TMX TMN SDMX SDMN PRCP SDRF SKRF PW/D PW/W DAYP P5MX RAD RHUM WSPD\n",
      r.err.substr(r.err.find('\n') + 1));
  EXPECT_EQ(
      "warning: SITE1.DAT: latitude 45.200 is 1.700 degrees from the 43.500 of entry 1 (line 1 of "
      "SITES.LST)",
      r.err.substr(0, r.err.find('\n')));
  EXPECT_EQ(want, Outputs(f));

  // Within a degree, and free text as a label: nothing to say.
  wp1 = testing_support::Wpm1File(0.0);
  wp1[7].replace(72, std::string::npos, "  sd wet");
  f.Put("STN1.WP1", wp1);
  f.Put("SITES.LST", {testing_support::ListEntry(1, "SITE1.DAT", "44.50", "-93.")});
  r = f.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.err);

  // A probability above 1 and below 0, negative wet days.
  wp1 = testing_support::Wpm1File(0.0);
  wp1[9].replace(12, 6, "  1.20");
  wp1[10].replace(0, 6, " -0.10");
  wp1[11].replace(24, 6, " -2.00");
  f.Put("STN1.WP1", wp1);
  r = f.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(
      "warning: STN1.WP1 line 10 (PW/D), month 3: probability 1.200 above 1.000\n"
      "warning: STN1.WP1 line 11 (PW/W), month 1: probability -0.100 below 0.000\n"
      "warning: STN1.WP1 line 12 (DAYP), month 5: wet days -2.000 below 0.000\n",
      r.err);
}

// A daily file whose values do not fit their six columns: one warning line
// counting its starred records and dating the first; the files as written.
TEST(Plausibility, DailyValuesTooLargeForTheirFieldsAreCounted) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  std::vector<std::string> wp1 = testing_support::Wpm1File(0.0);
  wp1[2].replace(36, 6, "1500.0");  // a mean maximum of 1500 deg C in July
  f.Put("STN1.WP1", wp1);
  RunResult r = f.Run();
  EXPECT_EQ(0, r.status);
  int32_t starred = 0;
  std::string first;
  for (const std::string& line : f.Lines("STN1.DLY")) {
    if (line.find('*') == std::string::npos) continue;
    if (starred++ == 0) first = line.substr(2, 12);
  }
  ASSERT_GT(starred, 0);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", std::stoi(first.substr(0, 4)),
                std::stoi(first.substr(4, 4)), std::stoi(first.substr(8, 4)));
  EXPECT_EQ("warning: STN1.DLY: " + std::to_string(starred) +
                " records hold a value too large for its field, written as asterisks (the first "
                "of " + date + "): the inputs ask for more than its columns hold\n",
            r.err);
}

// Site-file fields that look moved out of their columns: a warning each,
// the same run as without the warning's cause being looked at.
TEST(Plausibility, SiteFieldsOutOfTheirColumnsAreNamed) {
  struct Case {
    std::vector<std::string> site;
    std::string warning;
  };
  const Case cases[] = {
      {testing_support::SiteFile("T", 2, 200, 1, 1, 0, 0, 1, "45.20", "-93.50"),
       "warning: SITE1.DAT line 4 (control record), columns 5-8: begin year 200 below 1000: the "
       "fields may be out of their columns\n"},
      {testing_support::SiteFile("T", 2, 1987, 1, 1, 0, 0, 1, "123.00", "-193.50"),
       "warning: SITE1.DAT line 5 (site parameters), columns 1-8: latitude 123.000 outside -90..90\n"
       "warning: SITE1.DAT line 5 (site parameters), columns 9-16: longitude -193.500 outside "
       "-180..360\n"},
      {{"T", "T", "T", "   21987   1   1   0   0   0   1",
        "   45.20  -93.50    1.00  300.00   10.00  1 0.75    1.30    0.50"},
       "warning: SITE1.DAT line 5 (site parameters), columns 41-48: \"  1 0.75\" holds pieces of two "
       "values: the fields may be out of their columns\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    RunFixture f;
    f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
    f.Put("SITES.LST", {testing_support::ListEntry(1, "SITE1.DAT", "", "")});
    f.Put("SITE1.DAT", c.site);
    RunResult r = f.Run();
    EXPECT_EQ(c.warning, r.err);
  }
}

}  // namespace
}  // namespace vork
