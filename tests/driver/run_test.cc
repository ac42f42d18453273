// End-to-end runs of the built program in a fixture working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace vork {
namespace {

using testing_support::RunFixture;
using testing_support::RunResult;

// Takes the names directly in `dir`, without descending. Comparing two such sets shows files
// created or removed, but not changed contents.
std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

// Matches whole lines, so the blanks that pad a report line must be in `line` too. Returns npos
// when no line from `from` on is equal.
size_t Find(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return std::string::npos;
}

// True for an empty string as well, so callers check the length first.
bool AllDigitsOrBlanks(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || std::isdigit(c); });
}

// Two stations in one run. The first names all its inputs by number and gets the close look at the
// page layout; the second gives 0 for both statistics files, which selects the nearest ones, and
// is checked for what differs from the first.
TEST(Run, ReportHeaderBlocksAndErrRecord) {
  RunFixture f;
  // The quotes keep the blank inside the name. Only the name and three numbers are read from a
  // line, and the line with site number 0 ends the list.
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "'NEW YORK' 2 0 0 anything after is ignored", "END 0 0 0"});
  RunResult r = f.Run();
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  // Names are left-justified here and padded to 20 columns, while the .ERR and .DLY records below
  // carry them right-justified.
  EXPECT_EQ("  ASTN    STN1                \n  ASTN    NEW YORK            \n", r.out);

  auto out = f.Lines("STN1.OUT");
  ASSERT_GT(out.size(), 40u);
  EXPECT_EQ("1", out[0]);
  const std::string& stamp = out[1];
  // The length is checked before the substrings are cut: 14 columns of program name, 12 of date, 2
  // blanks and 8 of time make 36. The clock decides the digits, so only their shape can be tested.
  ASSERT_EQ(36u, stamp.size()) << stamp;
  EXPECT_EQ("    VORK1101  ", stamp.substr(0, 14));
  EXPECT_TRUE(AllDigitsOrBlanks(stamp.substr(14, 12))) << stamp;  // year, month, day
  EXPECT_EQ("  ", stamp.substr(26, 2));
  EXPECT_EQ(':', stamp[30]);
  EXPECT_EQ(':', stamp[33]);
  EXPECT_EQ("", out[2]);
  // Ten blanks and a title field of 80 columns: 11 for the text and 69 of padding.
  EXPECT_EQ(std::string(10, ' ') + "STATION ONE" + std::string(69, ' '), out[3]);
  EXPECT_EQ(90u, out[5].size());
  EXPECT_EQ("     SITE1.DAT   ", out[6]);
  std::vector<std::string> general = {
      "",
      "",
      " ____________________GENERAL INFORMATION______________________",
      "",
      "",
      " -----VARIABLE NAMES",
      "   1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16   17   18"
      "   19   20",
      "  TMX  TMN  RAD PRCP SNOF WSPD RHUM   EI DAYP DAYW HRLT ALPH SDMX SDMN TEMP",
      "         SIMULATION DURATION =    2 Y",
      "         BEGINNING DATE = 1987   1   1",
      "         LEAP YEAR IGNORED",
      "         LATITUDE =   45.20DEG",
      "         LONGITUDE =  -93.50DEG",
      "         ELEVATION =   300.0 M",
      // Parameter preparation starts a new page naming all three files.
      "1",
      stamp,
  };
  EXPECT_EQ(general, std::vector<std::string>(out.begin() + 7, out.begin() + 23));
  EXPECT_EQ("     STN1.WP1    ", out[28]);
  EXPECT_EQ("     STN1.WND    ", out[29]);

  // Searched for instead of indexed, so the lines of the parameter pages before it may change in
  // number. With 0 cycles the seeds printed below the heading are the starting ones.
  size_t seeds = Find(out, " -----GENERATOR SEEDS AFTER  0 CYCLES");
  ASSERT_NE(std::string::npos, seeds);
  EXPECT_EQ("", out[seeds - 1]);
  EXPECT_EQ("", out[seeds - 2]);
  EXPECT_EQ("", out[seeds - 3]);
  EXPECT_EQ(
      "        748932582  1948832765   857034417   693474878   366304404  1094585182  1767585417"
      "  1980520317   392682216",
      out[seeds + 1]);
  EXPECT_EQ(
      "                1           2           3           4           5           6"
      "           7           8           9",
      out[seeds + 2]);

  // The .ERR station record: the right-justified name ends in column 80.
  auto err = f.Lines("STN1.ERR");
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(std::string(76, ' ') + "STN1", err[0]);
  auto err2 = f.Lines("NEW YORK.ERR");
  ASSERT_FALSE(err2.empty());
  EXPECT_EQ(std::string(72, ' ') + "NEW YORK", err2[0]);

  // The .DLY header record (day 15) carries the right-justified name in
  // columns 80-99; the second station begins after day 15 and has none.
  auto dly = f.Lines("STN1.DLY");
  // Two years of 365 days from 1 January 1987: 1988 has no 29 February here because this site
  // ignores leap years.
  ASSERT_EQ(730u, dly.size());
  EXPECT_EQ(std::string(16, ' ') + "STN1", dly[14].substr(79, 20));

  // The second station: its own site, the nearest statistics, seed cycling.
  auto out2 = f.Lines("NEW YORK.OUT");
  EXPECT_EQ("     SITE2.DAT   ", out2.at(6));
  EXPECT_NE(std::string::npos, Find(out2, "         BEGINNING DATE = 1988   3  15"));
  EXPECT_NE(std::string::npos, Find(out2, "         LEAP YEAR CONSIDERED"));
  EXPECT_NE(std::string::npos, Find(out2, "     STN2.WP1    "));
  EXPECT_NE(std::string::npos, Find(out2, "     STN2.WND    "));
  EXPECT_NE(std::string::npos, Find(out2, " -----GENERATOR SEEDS AFTER  3 CYCLES"));
}

// Site number 0 ends the list even on its first line and with other numbers after it, so the valid
// STN2 line is not reached and no output file appears.
TEST(Run, FirstLineWithSiteZeroCreatesNothing) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 0 1 1", "STN2 1 1 1", "END 0 0 0"});
  // Taken after the run list is written, so that file is in both sets.
  auto before = Names(f.work());
  RunResult r = f.Run();
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(before, Names(f.work()));
}

// One run simulates both stations in turn. Equal records show that nothing from A, such as
// advanced generator seeds, carries over into B.
TEST(Run, StationsSharingStatisticsGetTheSameWeather) {
  RunFixture f;
  // Both take the nearest WPM1 and wind files, the same ones.
  f.Put("VORKRUN.DAT", {"A 1 0 0", "B 1 1 0", "END 0 0 0"});
  RunResult r = f.Run();
  ASSERT_EQ(0, r.status) << r.err;
  auto a = f.Lines("A.DLY");
  auto b = f.Lines("B.DLY");
  ASSERT_EQ(365u * 2, a.size());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // The header record differs in its name and run time only.
    if (a[i].size() > 79) continue;
    // Stops at the first difference; once two weather sequences part, the hundreds of records
    // after it would fail as well.
    ASSERT_EQ(a[i], b[i]) << "record " << i + 1;
  }
  auto out_a = f.Lines("A.OUT");
  auto out_b = f.Lines("B.OUT");
  ASSERT_EQ(out_a.size(), out_b.size());
  for (size_t i = 0; i < out_a.size(); ++i) {
    // Each page repeats the stamp line, and the two stations may start in different seconds. Every
    // other report line must be equal, which also means that the report does not show the
    // station's name.
    if (out_a[i].rfind("    VORK1101", 0) == 0) continue;  // run time
    EXPECT_EQ(out_a[i], out_b[i]) << "report line " << i + 1;
  }
}

// The second line reuses the name with other inputs, so its files must replace the first ones
// entirely. The record count proves it: 74 days of 1988 lie before 15 March (31 + 29 + 14),
// leaving 292, and 1989 adds 365, in all 657.
TEST(Run, SameStationTwiceKeepsTheLaterRun) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "STN1 2 2 2", "END 0 0 0"});
  RunResult r = f.Run();
  ASSERT_EQ(0, r.status) << r.err;
  auto out = f.Lines("STN1.OUT");
  EXPECT_EQ("     SITE2.DAT   ", out.at(6));
  EXPECT_EQ(std::string::npos, Find(out, "     SITE1.DAT   "));
  // 1988 from 15 March (leap year considered) and 1989.
  EXPECT_EQ(366u - 74u + 365u, f.Lines("STN1.DLY").size());
}

// One faulty input and the message it must give. `content` is used only when `file` is set;
// otherwise the fault lies in the run list alone.
struct FaultCase {
  const char* what;
  std::vector<std::string> run_list;
  const char* file;  // fixture file replaced, or nullptr
  std::vector<std::string> content;
  const char* message;  // the one line on standard error
};

TEST(Run, FaultsEndTheRunWithStatusOne) {
  // The message texts are matched in full, with unit, file and position, so rewording an error in
  // the program means changing it here too.
  const FaultCase cases[] = {
      {"site number not in the list",
       {"STN1 7 1 1", "END 0 0 0"},
       nullptr,
       {},
       "SITE NO = 7 NOT IN SITE LIST FILE (unit 14, file SITES.LST)"},
      {"WPM1 number not in the list",
       {"STN1 1 9 1", "END 0 0 0"},
       nullptr,
       {},
       "WPM1 NO = 9 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST)"},
      {"nearest search in an unreadable list",
       {"STN1 1 0 1", "END 0 0 0"},
       "WPM1.LST",
       {" one STN1.WP1"},
       "WPM1 NO = 0 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST): line 1 cannot be read as an "
       "entry (number in columns 2-5, name in columns 7-18)"},
      {"missing site file",
       {"STN1 2 1 1", "END 0 0 0"},
       "SITES.LST",
       {testing_support::ListEntry(2, "NOSUCH.DAT", "", "")},
       "file not found, unit 11, file NOSUCH.DAT"},
      {"bad statistics field",
       {"STN1 1 1 1", "END 0 0 0"},
       "STN1.WP1",
       {"HEADER", "HEADER", "  abcd"},
       "input conversion error, unit 18, file STN1.WP1 (line 3, columns 1-6: \"  abcd\")"},
      {"missing run list's end",
       {"STN1 1 1 1"},
       nullptr,
       {},
       "end-of-file during read, unit 13, file VORKRUN.DAT (line 2): the run list must end with a "
       "line whose site number is 0, e.g. END 0 0 0"},
      {"begin month 13",
       {"STN1 1 1 1", "END 0 0 0"},
       "SITE1.DAT",
       testing_support::SiteFile("T", 2, 1987, 13, 1, 0, 0, 1, "45.", "-93."),
       "begin month 13 outside 1-12, unit 11, file SITE1.DAT"},
      {"29 February with leap years ignored",
       {"STN1 1 1 1", "END 0 0 0"},
       "SITE1.DAT",
       testing_support::SiteFile("T", 2, 1988, 2, 29, 0, 0, 1, "45.", "-93."),
       "begin day 29 outside month 2 of 1988 (leap years ignored), unit 11, file SITE1.DAT"},
      {"observed code digit 7",
       {"STN1 1 1 1", "END 0 0 0"},
       "SITE1.DAT",
       testing_support::SiteFile("T", 2, 1988, 1, 1, 72, 0, 1, "45.", "-93."),
       "observed code 72: digit 7 names no weather variable (1-5), unit 11, file SITE1.DAT"},
      {"station name with a path",
       {"'../UP' 1 1 1", "END 0 0 0"},
       nullptr,
       {},
       "station name \"../UP\" holds a path separator: output files must lie in the working "
       "directory, unit 13, file VORKRUN.DAT"},
      {"station name of dots",
       {".. 1 1 1", "END 0 0 0"},
       nullptr,
       {},
       "station name \"..\" is only dots: output files must lie in the working directory, unit 13, "
       "file VORKRUN.DAT"},
      {"empty station name",
       {"'' 1 1 1", "END 0 0 0"},
       nullptr,
       {},
       "station name \"\" is empty: output files must lie in the working directory, unit 13, file "
       "VORKRUN.DAT"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so a file replaced for one fault cannot cause the next.
    RunFixture f;
    f.Put("VORKRUN.DAT", c.run_list);
    if (c.file) f.Put(c.file, c.content);
    auto before = Names(f.work());
    RunResult r = f.Run();
    EXPECT_EQ(1, r.status) << c.what;
    // Equality with the message and one newline also rules out any further line on standard error.
    EXPECT_EQ(std::string(c.message) + "\n", r.err) << c.what;
    EXPECT_FALSE(f.Exists("NOSUCH.DAT")) << c.what;  // a missing input is not created
    // The start of the label selects these checks, so the wording of `what` matters. Such names
    // must be refused before any output file is opened, under its partial name or otherwise.
    if (std::string(c.what).rfind("station name", 0) == 0) {
      EXPECT_EQ(before, Names(f.work())) << c.what;
      // "../UP" would put its report beside the work directory, where the listing above does not
      // look.
      EXPECT_FALSE(f.scratch().Exists("UP.OUT")) << c.what;
    }
  }
}

// STN2 fails at its WPM1 number, 9, after its output files have been opened. This fixes what is on
// disk then: complete files for STN1, and for STN2 only .partial files.
TEST(Run, FailedLookupsLeaveWhatWasWritten) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "STN2 1 9 1", "END 0 0 0"});
  RunResult r = f.Run();
  EXPECT_EQ(1, r.status);
  // The first station is complete on disk: its summary page is there.
  auto out1 = f.Lines("STN1.OUT");
  auto dly1 = f.Lines("STN1.DLY");
  EXPECT_EQ(730u, dly1.size());
  EXPECT_GT(out1.size(), 100u);
  // The second keeps what it wrote under its partial names only: its first
  // page header and general-information heading.
  for (const char* name : {"STN2.OUT", "STN2.DLY", "STN2.ERR"}) EXPECT_FALSE(f.Exists(name));
  auto out2 = f.Lines("STN2.OUT.partial");
  // The report breaks off at the variable names: the next lines would be the duration and begin
  // date, which a complete report has from its sixteenth line on. The count also guards the index
  // 14 below.
  ASSERT_EQ(15u, out2.size());
  EXPECT_EQ("  TMX  TMN  RAD PRCP SNOF WSPD RHUM   EI DAYP DAYW HRLT ALPH SDMX SDMN TEMP",
            out2[14]);
  // The station record is written before the lookups, so it stands alone here.
  EXPECT_EQ(std::vector<std::string>{std::string(76, ' ') + "STN2"}, f.Lines("STN2.ERR.partial"));
  EXPECT_TRUE(f.Exists("STN2.DLY.partial"));
  // Opened, but no day was simulated.
  EXPECT_TRUE(f.Lines("STN2.DLY.partial").empty());
}

// A failed station leaves an earlier complete run of it untouched; the next
// good run replaces both, and a good run leaves nothing but its outputs.
TEST(Run, FailedStationKeepsItsEarlierFiles) {
  RunFixture f;
  // Taken before the run list exists, which is why that name is added to `want` below.
  const auto inputs = Names(f.work());
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "STN2 2 2 2", "END 0 0 0"});
  ASSERT_EQ(0, f.Run().status);
  auto names = Names(f.work());
  std::set<std::string> want = inputs;
  want.insert("VORKRUN.DAT");
  for (const char* stn : {"STN1", "STN2"}) {
    for (const char* ext : {".OUT", ".DLY", ".ERR"}) want.insert(std::string(stn) + ext);
  }
  // Equal sets, not just the presence of six outputs: a .partial file left behind by a good run
  // would fail here.
  EXPECT_EQ(want, names);
  std::string before[3];
  const char* kStn2[3] = {"STN2.OUT", "STN2.DLY", "STN2.ERR"};
  // The whole text is kept, since a listing of names would not notice a rewritten file.
  for (int k = 0; k < 3; ++k) before[k] = f.scratch().Text(std::string("work/") + kStn2[k]);

  // The third line holds a field that is no number, so STN2 fails while reading its statistics.
  // STN1, earlier in the list, is not affected by it.
  f.Put("STN2.WP1", {"HEADER", "HEADER", "  abcd"});
  RunResult r = f.Run();
  EXPECT_EQ(1, r.status);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(before[k], f.scratch().Text(std::string("work/") + kStn2[k])) << kStn2[k];
    EXPECT_TRUE(f.Exists(std::string(kStn2[k]) + ".partial")) << kStn2[k];
  }
  EXPECT_FALSE(f.Lines("STN2.OUT.partial").empty());

  // With a readable file again, the run must succeed and leave the same set of names as the first
  // good one, so the .partial files of the failed run are gone too.
  f.Put("STN2.WP1", testing_support::Wpm1File(3.0));
  ASSERT_EQ(0, f.Run().status);
  EXPECT_EQ(want, Names(f.work()));
}

// Only one run in a directory: a second one is refused while the first holds
// the lock, and changes no file.
TEST(Run, SecondRunInTheDirectoryIsRefused) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  const auto before = Names(f.work());
  // What the first run holds while it runs.
  int fd = open((f.work() + "/VORKRUN.DAT").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open of the file. The program opens the file itself and therefore
  // meets a conflict, although the test started it. LOCK_NB makes the test fail at once instead of
  // waiting if someone else holds the lock.
  ASSERT_EQ(0, flock(fd, LOCK_EX | LOCK_NB));
  RunResult r = f.Run();
  // Closing releases the lock, so it has to come after the refused run and before the one that
  // must succeed.
  close(fd);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ(
      "another vork is running in this directory (it holds the lock on VORKRUN.DAT): only one "
      "vork may run in a directory at a time\n",
      r.err);
  // Not even the station's name is printed, so the refusal comes before the first station is
  // begun.
  EXPECT_EQ("", r.out);
  EXPECT_EQ(before, Names(f.work()));
  // Released: the next run works.
  EXPECT_EQ(0, f.Run().status);
}

// Every entry of the working directory: a file's bytes, a link's target.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    files[name] = e.is_symlink() ? "-> " + std::filesystem::read_symlink(e.path()).string()
                                 : testing_support::ReadFile(e.path().string());
  }
  return files;
}

// An output that is one of the run's inputs, by any name, or two outputs
// that are one file: the run is refused before any file is written.
TEST(Run, OutputThatIsAnInputIsRefused) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    void (*set_up)(RunFixture&);
    const char* message;  // "" when the run works
  } cases[] = {
      {"statistics file named as the station's diagnostics",
       [](RunFixture& f) {
         fs::rename(f.work() + "/STN2.WP1", f.work() + "/STN2.ERR");
         f.Put("WPM1.LST", {testing_support::ListEntry(1, "STN1.WP1", "", ""),
                            testing_support::ListEntry(2, "STN2.ERR", "", "")});
       },
       "output file STN2.ERR of station STN2 is the input file STN2.ERR (named in line 2 of "
       "WPM1.LST)"},
      {"./ spelling",
       [](RunFixture& f) {
         fs::rename(f.work() + "/STN1.WP1", f.work() + "/STN1.OUT");
         f.Put("WPM1.LST", {testing_support::ListEntry(1, "./STN1.OUT", "", ""),
                            testing_support::ListEntry(2, "STN2.WP1", "", "")});
       },
       "output file STN1.OUT of station STN1 is the input file ./STN1.OUT (named in line 1 of "
       "WPM1.LST)"},
      {"hard link to a wind file",
       [](RunFixture& f) { fs::create_hard_link(f.work() + "/STN1.WND", f.work() + "/STN1.DLY"); },
       "output file STN1.DLY of station STN1 is the input file STN1.WND (named in line 1 of "
       "WIND.LST)"},
      {"symbolic link to a site file",
       [](RunFixture& f) { fs::create_symlink("SITE1.DAT", f.work() + "/STN2.OUT"); },
       "output file STN2.OUT of station STN2 is the input file SITE1.DAT (named in line 1 of "
       "SITES.LST)"},
      {"a list named as an output",
       [](RunFixture& f) {
         fs::rename(f.work() + "/SITES.LST", f.work() + "/STN1.ERR");
         f.Put("VORKFILE.DAT", {"SITE LIST STN1.ERR", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST"});
       },
       "output file STN1.ERR of station STN1 is the input file STN1.ERR (named in line 1 of "
       "VORKFILE.DAT)"},
      // Not there yet: the first station would make it, the second read it.
      {"observed file that an earlier station writes",
       [](RunFixture& f) {
         auto site =
             testing_support::SiteFile("STATION TWO", 2, 1988, 3, 15, 1, 3, 0, "38.50", "-97.00");
         site.push_back("STN1.DLY");
         f.Put("SITE2.DAT", site);
       },
       "output file STN1.DLY of station STN1 is the input file STN1.DLY (named in SITE2.DAT)"},
      {"two stations' outputs one file",
       [](RunFixture& f) {
         f.Put("STN1.OUT", {"an earlier report"});
         fs::create_symlink("STN1.OUT", f.work() + "/STN2.OUT");
       },
       "output files STN1.OUT of station STN1 and STN2.OUT of station STN2 are one file"},
      // Devices are no files of the run's: both daily files may go there.
      {"two daily files to /dev/null",
       [](RunFixture& f) {
         fs::create_symlink("/dev/null", f.work() + "/STN1.DLY");
         fs::create_symlink("/dev/null", f.work() + "/STN2.DLY");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunFixture f;
    f.Put("VORKRUN.DAT", {"STN1 1 1 1", "STN2 2 2 2", "END 0 0 0"});
    c.set_up(f);
    const auto before = Snapshot(f.work());
    RunResult r = f.Run();
    if (*c.message == '\0') {
      EXPECT_EQ(0, r.status) << r.err;
      continue;
    }
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string(c.message) + ": give one of them another name; no file was written\n",
              r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(before, Snapshot(f.work()));
  }
}

// A disk that fills in the middle of a station (a file size limit): the run
// says why in one line, and the station's earlier files and the inputs stay
// as they were.
TEST(Run, FullDiskKeepsEarlierFilesAndInputs) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  ASSERT_EQ(0, f.Run().status);
  const auto before = Snapshot(f.work());
  // 20 blocks of 512 bytes: less than the station's daily file; the signal the
  // limit raises is ignored, so the write fails instead.
  const std::string err = f.scratch().path() + "/stderr.txt";
  const int status = testing_support::RunShell("cd '" + f.work() +
                                               "' && trap '' XFSZ && ulimit -f 20 && '" VORK_BINARY
                                               "' </dev/null >/dev/null 2>'" +
                                               err + "'");
  EXPECT_EQ(1, status);
  EXPECT_EQ("write error, unit 32, file STN1.DLY.partial (File too large)\n",
            f.scratch().Text("stderr.txt"));
  auto after = Snapshot(f.work());
  for (const char* partial : {"STN1.OUT.partial", "STN1.DLY.partial", "STN1.ERR.partial"}) {
    after.erase(partial);
  }
  EXPECT_EQ(before, after);
}

// Two runs started together in one directory: the lock is exclusive, so
// exactly one runs and the other is refused. The first holds the lock while
// it waits on its observed file, a named pipe the test fills afterwards.
TEST(Run, TwoRunsStartedTogetherOnlyOneRuns) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN2 2 2 2", "END 0 0 0"});
  auto site = testing_support::SiteFile("STATION TWO", 1, 1988, 1, 1, 1, 3, 0, "38.50", "-97.00");
  site.push_back("OBS.DAT");
  f.Put("SITE2.DAT", site);
  const std::string pipe = f.work() + "/OBS.DAT";
  ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
  // A writer that stays: the reader's open goes through and its read waits.
  const int writer = open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  pid_t pids[2];
  for (int k = 0; k < 2; ++k) {
    pids[k] = fork();
    ASSERT_GE(pids[k], 0);
    if (pids[k] == 0) {
      const std::string err = f.scratch().path() + "/err" + std::to_string(k) + ".txt";
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int null = open("/dev/null", O_RDWR);
      if (fd < 0 || null < 0 || chdir(f.work().c_str()) != 0) _exit(126);
      dup2(null, 0);
      dup2(null, 1);
      dup2(fd, 2);
      close(writer);
      execl(VORK_BINARY, VORK_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  // The refused run ends on its own; the other waits for its input.
  int status[2] = {-1, -1};
  int ended = -1;
  for (int tries = 0; tries < 2000 && ended < 0; ++tries) {
    for (int k = 0; k < 2 && ended < 0; ++k) {
      if (waitpid(pids[k], &status[k], WNOHANG) == pids[k]) ended = k;
    }
    if (ended < 0) usleep(10000);
  }
  std::string days;
  for (int d = 1; d <= 366; ++d) {
    char line[64];
    std::snprintf(line, sizeof line, "  1988%4d%4d  20.0  25.0  10.0   0.0  0.70   3.0   0.0\r\n",
                  d <= 31 ? 1 : 2, d <= 31 ? d : d - 31);
    if (d <= 60) days += line;
  }
  ASSERT_EQ(static_cast<ssize_t>(days.size()), write(writer, days.data(), days.size()));
  close(writer);
  for (int k = 0; k < 2; ++k) {
    if (k != ended) waitpid(pids[k], &status[k], 0);
  }
  ASSERT_GE(ended, 0) << "neither run ended while the other held the lock";
  const int runner = 1 - ended;
  ASSERT_TRUE(WIFEXITED(status[ended]) && WIFEXITED(status[runner]));
  EXPECT_EQ(1, WEXITSTATUS(status[ended]));
  EXPECT_EQ(
      "another vork is running in this directory (it holds the lock on VORKRUN.DAT): only one "
      "vork may run in a directory at a time\n",
      f.scratch().Text("err" + std::to_string(ended) + ".txt"));
  EXPECT_EQ(0, WEXITSTATUS(status[runner]))
      << f.scratch().Text("err" + std::to_string(runner) + ".txt");
  EXPECT_TRUE(f.Exists("STN2.DLY"));
}

// A NUL in a title would end the report's line early for most readers.
TEST(Run, TitleNulIsWrittenAsABlank) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  f.Put("SITE1.DAT", testing_support::SiteFile(std::string("STATION\0ONE", 11), 2, 1987, 1, 1, 0, 0,
                                               1, "4520", "-93.50"));
  ASSERT_EQ(0, f.Run().status);
  const std::string report = f.scratch().Text("work/STN1.OUT");
  EXPECT_EQ(std::string::npos, report.find('\0'));
  EXPECT_NE(std::string::npos, report.find("STATION ONE"));
}

// Any argument but the options is refused before a file is touched.
TEST(Run, CommandLine) {
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 1", "END 0 0 0"});
  const auto before = Names(f.work());
  const struct {
    const char* args;
    int status;
    const char* out;  // start of standard output
    const char* err;  // start of standard error
  } cases[] = {
      {"--help", 0, "usage: vork [--help | --version | --plan]\nSimulates daily weather", ""},
      {"-h", 0, "usage: vork [--help | --version | --plan]\nSimulates daily weather", ""},
      {"--version", 0, "vork ", ""},
      {"--hlep", 2, "",
       "usage: vork [--help | --version | --plan] (vork runs on the files of the current "
       "directory and takes no other argument: \"--hlep\")\n"},
      {"run", 2, "", "usage: vork [--help | --version | --plan] ("},
      {"--help x", 2, "", "usage: vork [--help | --version | --plan] ("},
      {"--plan x", 2, "", "usage: vork [--help | --version | --plan] ("},
      {"''", 2, "", "usage: vork [--help | --version | --plan] ("},
      {"\"$(printf 'a\\177\\351')\"", 2, "",
       "usage: vork [--help | --version | --plan] (vork runs on the files of the "
       "current directory and takes no other argument: \"a\\x7F\\xE9\")\n"},
  };
  for (const auto& c : cases) {
    RunResult r = f.Run((std::string(c.args) + " </dev/null").c_str());
    EXPECT_EQ(c.status, r.status) << c.args;
    EXPECT_EQ(0u, r.out.rfind(c.out, 0)) << c.args << ": " << r.out;
    EXPECT_EQ(0u, r.err.rfind(c.err, 0)) << c.args << ": " << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.err.size() - 1, r.err.find('\n')) << c.args;
    }
    EXPECT_EQ(before, Names(f.work())) << c.args;
  }
  RunResult help = f.Run("--help");
  for (const char* what : {"VORKRUN.DAT", "VORKFILE.DAT", "NAME.OUT", "NAME.DLY", "NAME.ERR",
                           "user-guide.md", "--version", "--plan"}) {
    EXPECT_NE(std::string::npos, help.out.find(what)) << what;
  }
}

// This failure prints a prompt and waits for input. An input at its end and a closed one must both
// let the program finish; if it hung, the fixture's time limit would end it with a status other
// than 1.
TEST(Run, WindLookupFailurePromptsAndDoesNotHang) {
  for (const char* input : {"</dev/null", "<&-"}) {
    RunFixture f;
    f.Put("VORKRUN.DAT", {"STN1 1 1 9", "END 0 0 0"});
    RunResult r = f.Run(input);
    EXPECT_EQ(1, r.status) << input;
    EXPECT_EQ("WIND NO = 9 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)\n", r.err) << input;
    EXPECT_EQ("  ASTN    STN1                \n PRESS ENTER TO END\n", r.out) << input;
    auto out = f.Lines("STN1.OUT.partial");
    ASSERT_FALSE(out.empty());
    // The report gets its own wording of the failure as its last line, with the number running
    // straight into the text.
    EXPECT_EQ("         WIND NO =        9NOT IN MO WIND LIST FILE", out.back()) << input;
  }
  // The reason comes before the prompt that waits.
  RunFixture f;
  f.Put("VORKRUN.DAT", {"STN1 1 1 9", "END 0 0 0"});
  // Both streams into one file; the rest of the fixture's command line
  // becomes a comment.
  const std::string both = "</dev/null >'" + f.scratch().path() + "/both.txt' 2>&1 #";
  // With both streams in one file their order can be compared. The station line goes to standard
  // output and the reason to standard error, so the program must flush the first before it writes
  // the second, or the lines would change places.
  f.Run(both.c_str());
  EXPECT_EQ(
      "  ASTN    STN1                \n"
      "WIND NO = 9 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)\n PRESS ENTER TO END\n",
      f.scratch().Text("both.txt"));
}

}  // namespace
}  // namespace vork
