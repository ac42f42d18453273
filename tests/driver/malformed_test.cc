// Malformed working directories: each row mutates a good two-station
// directory and says how the run must end. A run either works or stops with
// one line on standard error and status 1, and the stations that finished
// before the fault keep complete files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "driver/run.h"
#include "malformed_fixture.h"

namespace vork {
namespace {

using namespace driver_testing;  // the fixture, the rows' mutations

// Rows whose whole mutation is a change of the input files.
const Row kFileRows[] = {
    // Letters in a numeric field, one row per kind of input file.
    {"run list", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 x 2"); }, 1,
     "input conversion error, unit 13, file VORKRUN.DAT (line 2, columns 8-8: \"x\")", 1, false,
     ""},
    {"site list", [](Files& f) { Overwrite(f, "SITES.LST", 2, 2, "   x"); }, 1,
     "SITE NO = 2 NOT IN SITE LIST FILE (unit 14, file SITES.LST)", 1, false, ""},
    {"WPM1 list", [](Files& f) { Overwrite(f, "WPM1.LST", 2, 2, "  2x"); }, 1,
     "WPM1 NO = 2 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST)", 1, false, ""},
    {"wind list", [](Files& f) { Overwrite(f, "WIND.LST", 2, 2, "two "); }, 1,
     "WIND NO = 2 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)", 1, false,
     "         WIND NO =        2NOT IN MO WIND LIST FILE"},
    {"site control record", [](Files& f) { Overwrite(f, "SITE2.DAT", 4, 5, "198B"); }, 1,
     "input conversion error, unit 11, file SITE2.DAT (line 4, columns 5-8: \"198B\")", 1, false,
     ""},
    {"site parameter record", [](Files& f) { Overwrite(f, "SITE2.DAT", 5, 9, " -97.OO "); }, 1,
     "input conversion error, unit 11, file SITE2.DAT (line 5, columns 9-16: \" -97.OO \")", 1,
     false, ""},
    {"WPM1 file", [](Files& f) { Overwrite(f, "STN2.WP1", 9, 13, "  1,95"); }, 1,
     "input conversion error, unit 18, file STN2.WP1 (line 9, columns 13-18: \"  1,95\")", 1,
     false, ""},
    {"wind file", [](Files& f) { Overwrite(f, "STN2.WND", 7, 1, "  five"); }, 1,
     "input conversion error, unit 19, file STN2.WND (line 7, columns 1-6: \"  five\")", 1, false,
     ""},
    {"observed file, first record", [](Files& f) { Overwrite(f, "OBS2.DAT", 1, 7, "  MR"); }, 1,
     "input conversion error, unit 12, file OBS2.DAT (line 1, columns 7-10: \"  MR\")", 1, false,
     ""},
    // After the first record a bad one ends observed input: weather is generated.
    {"observed file, a later record", [](Files& f) { Overwrite(f, "OBS2.DAT", 20, 33, "  wet!"); },
     0, "", 1, false, "         1988   3  29 RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED"},
    {"file list of two records", [](Files& f) { KeepLines(f, "VORKFILE.DAT", 2); }, 1,
     "end-of-file during read, unit 15, file VORKFILE.DAT (line 3)", 0, false, ""},

    // Files that end early.
    {"statistics file of ten records", [](Files& f) { KeepLines(f, "STN2.WP1", 10); }, 1,
     "end-of-file during read, unit 18, file STN2.WP1 (line 11)", 1, false, ""},
    {"wind file of ten records", [](Files& f) { KeepLines(f, "STN2.WND", 10); }, 1,
     "end-of-file during read, unit 19, file STN2.WND (line 11)", 1, false, ""},
    {"site file of titles only", [](Files& f) { KeepLines(f, "SITE2.DAT", 3); }, 1,
     "end-of-file during read, unit 11, file SITE2.DAT (line 4)", 1, false, ""},
    {"site file without its observed file name", [](Files& f) { KeepLines(f, "SITE2.DAT", 5); },
     1, "end-of-file during read, unit 11, file SITE2.DAT (line 6)", 1, false, ""},
    {"empty observed file", [](Files& f) { f["OBS2.DAT"] = ""; }, 1,
     "end-of-file during read, unit 12, file OBS2.DAT (line 1)", 1, false, ""},
    {"observed file ending before the begin date", [](Files& f) { f["OBS2.DAT"] = ObservedFile(1, 3); },
     0, "", 1, false, "         START DATE EXCEEDS WEATHER FILE--WEATHER GENERATED"},

    // Numbers missing from their lists.
    {"site number not listed", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 5 2 2"); }, 1,
     "SITE NO = 5 NOT IN SITE LIST FILE (unit 14, file SITES.LST)", 1, false, ""},
    {"WPM1 number not listed", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 5 2"); }, 1,
     "WPM1 NO = 5 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST)", 1, false, ""},
    {"wind number not listed", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2 5"); }, 1,
     "WIND NO = 5 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)", 1, false, ""},

    // The run list.
    {"run list without its terminating line", [](Files& f) { KeepLines(f, "VORKRUN.DAT", 2); }, 1,
     "end-of-file during read, unit 13, file VORKRUN.DAT (line 3)", 2, true, ""},
    {"run-list line of three values", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2"); },
     1, "input conversion error, unit 13, file VORKRUN.DAT (line 3, columns 1-3: \"END\")", 1,
     false, ""},
    {"empty run list", [](Files& f) { f["VORKRUN.DAT"] = ""; }, 1,
     "end-of-file during read, unit 13, file VORKRUN.DAT (line 1)", 0, false, ""},

    // Begin dates outside the calendar.
    {"begin day 31 April", [](Files& f) { Site2Control(f, 1988, 4, 31); }, 1,
     "begin day 31 outside month 4 of 1988, unit 11, file SITE2.DAT", 1, false, ""},
    {"begin month 0", [](Files& f) { Site2Control(f, 1988, 0, 1); }, 1,
     "begin month 0 outside 1-12, unit 11, file SITE2.DAT", 1, false, ""},
    {"begin date 29 February 1987", [](Files& f) { Site2Control(f, 1987, 2, 29); }, 1,
     "begin day 29 outside month 2 of 1987 (not a leap year), unit 11, file SITE2.DAT", 1, false,
     ""},

    // Station names that would leave the working directory.
    {"station name with a slash", [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "'A/B' 2 2 2"); }, 1,
     "station name \"A/B\" holds a path separator", 1, false, ""},
    {"station name with a NUL byte",
     [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, std::string("ST\0N2 2 2 2", 11)); }, 1,
     "station name \"ST\\x00N2\" holds a control character: output files must lie in the working "
     "directory, unit 13, file VORKRUN.DAT",
     1, false, ""},

    // Very long lines.
    {"100 kB site title", [](Files& f) { SetLine(f, "SITE2.DAT", 1, k100kB); }, 0, "", 1, false, ""},
    {"100 kB label after a statistics row",
     [](Files& f) { Overwrite(f, "STN2.WP1", 7, 73, k100kB); }, 0, "", 2, true, ""},
    {"100 kB after the run-list values",
     [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2 2 " + k100kB); }, 0, "", 2, true, ""},
    {"100 kB number in the run list",
     [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 " + std::string(100 * 1024, '7') + " 2 2"); },
     1, "input conversion error, unit 13, file VORKRUN.DAT (line 2, columns 6-102405: \"7777", 1,
     false, ""},
    {"100 kB file without a line end", [](Files& f) { f["OBS2.DAT"] = k100kB; }, 1,
     "input conversion error, unit 12, file OBS2.DAT (line 1, columns 3-6: \"xxxx\")", 1, false,
     ""},

    // NUL bytes.
    {"NUL in a statistics field",
     [](Files& f) { Overwrite(f, "STN2.WP1", 4, 1, std::string("  \0 12", 6)); }, 1,
     "input conversion error, unit 18, file STN2.WP1 (line 4, columns 1-6: \"  \\x00 12\")", 1,
     false, ""},
    {"NUL in a title", [](Files& f) { Overwrite(f, "SITE2.DAT", 2, 3, std::string(4, '\0')); }, 0,
     "", 1, false, ""},

    // Line ends: all of these must work and give the same files.
    {"no final line feed", [](Files& f) { EveryFile(f, DropFinalLineFeed); }, 0, "", 2, true, ""},
    {"LF line ends", [](Files& f) { EveryFile(f, LineFeedsOnly); }, 0, "", 2, true, ""},
    {"LF line ends, no final line feed",
     [](Files& f) {
       EveryFile(f, LineFeedsOnly);
       EveryFile(f, DropFinalLineFeed);
     },
     0, "", 2, true, ""},
    {"UTF-8 byte-order marks",
     [](Files& f) {
       for (auto& [name, bytes] : f) bytes = "\xEF\xBB\xBF" + bytes;
     },
     0, "", 2, true, ""},
    // Not text lines as the program knows them: one record, and a clear stop.
    {"CR line ends", [](Files& f) { f["VORKRUN.DAT"] = "STN1 1 1 1\rSTN2 2 2 2\rEND 0 0 0\r"; }, 1,
     "input conversion error, unit 13, file VORKRUN.DAT (line 1, columns 10-15: \"1\\x0dSTN2\")", 0,
     false, ""},
    {"blank lines after the last record",
     [](Files& f) {
       // Not the observed file, where a blank record is a day of zeros.
       for (auto& [name, bytes] : f) {
         if (name != "OBS2.DAT") bytes += "\r\n  \r\n";
       }
     },
     0, "", 2, true, ""},
};

TEST_F(Malformed, InputFiles) {
  for (const Row& row : kFileRows) {
    RunFixture fx;
    Files files = GoodFiles();
    row.mutate(files);
    Check(row, fx, files);
  }
}

// Missing files are reported and not created.
TEST_F(Malformed, MissingFiles) {
  const struct {
    Row row;
    const char* missing;
  } cases[] = {
      {{"missing run list", nullptr, 1, "file not found, unit 13, file VORKRUN.DAT", 0, false, ""},
       "VORKRUN.DAT"},
      {{"missing list file", nullptr, 1, "file not found, unit 16, file WPM1.LST", 0, false, ""},
       "WPM1.LST"},
      {{"missing statistics file", nullptr, 1, "file not found, unit 18, file STN2.WP1", 1, false,
        ""},
       "STN2.WP1"},
      {{"missing observed file", nullptr, 1, "file not found, unit 12, file OBS2.DAT", 1, false,
        ""},
       "OBS2.DAT"},
  };
  for (const auto& c : cases) {
    RunFixture fx;
    Files files = GoodFiles();
    files.erase(c.missing);
    std::filesystem::remove(fx.work() + "/" + c.missing);
    Check(c.row, fx, files);
    EXPECT_FALSE(fx.Exists(c.missing)) << c.row.name;
  }
}

// Output that cannot be written: the run says so and ends with status 1.
// A directory in the file's place and /dev/full both defeat root as well.
TEST_F(Malformed, OutputThatCannotBeWritten) {
  const struct {
    Row row;
    const char* file;
    bool directory;  // else a link to /dev/full
  } cases[] = {
      {{"directory for a report", nullptr, 1, "open failure, unit 31, file STN2.OUT", 1, false, ""},
       "STN2.OUT", true},
      {{"full disk under a daily file", nullptr, 1, "write error, unit 32, file STN2.DLY", 1, false,
        ""},
       "STN2.DLY", false},
      // Found when the next station's open closes it.
      {{"full disk under the first .ERR", nullptr, 1, "write error, unit 33, file STN1.ERR", 0,
        false, ""},
       "STN1.ERR", false},
      // Found when the run closes its files.
      {{"full disk under the last .ERR", nullptr, 1, "write error, unit 33, file STN2.ERR", 1,
        false, ""},
       "STN2.ERR", false},
  };
  for (const auto& c : cases) {
    RunFixture fx;
    std::string path = fx.work() + "/" + c.file;
    if (c.directory) {
      std::filesystem::create_directory(path);
    } else {
      std::filesystem::create_symlink("/dev/full", path);
    }
    Check(c.row, fx, GoodFiles());
  }
  RunFixture fx;
  // The console lines are output too; the rest of the fixture's command
  // line becomes a comment.
  std::string full = "</dev/null >/dev/full 2>'" + fx.scratch().path() + "/stderr.txt' #";
  Check({"full console", nullptr, 1, "write error, unit 6, file stdout", 0, false, ""}, fx,
        GoodFiles(), full.c_str());
}

// Named pipes and devices where files belong: no open blocks, no read runs
// for ever. They are the user's doing, but must not hang the run.
TEST_F(Malformed, PipesAndDevices) {
  const struct {
    Row row;
    const char* file;
    const char* device;  // link target, or nullptr for a named pipe
  } cases[] = {
      // Nobody writes the pipe: it reads as an empty file.
      {{"pipe for the run list", nullptr, 1,
        "end-of-file during read, unit 13, file VORKRUN.DAT (line 1)", 0, false, ""},
       "VORKRUN.DAT", nullptr},
      // Nobody reads it: the open fails.
      {{"pipe for a report", nullptr, 1, "open failure, unit 31, file STN2.OUT", 1, false, ""},
       "STN2.OUT", nullptr},
      {{"endless device for an observed file", nullptr, 1,
        "input file too large, unit 12, file OBS2.DAT", 1, false, ""},
       "OBS2.DAT", "/dev/zero"},
      // A daily file thrown away is the user's choice, and works.
      {{"daily file to /dev/null", nullptr, 0, "", 0, false, ""}, "STN1.DLY", "/dev/null"},
  };
  for (const auto& c : cases) {
    RunFixture fx;
    Files files = GoodFiles();
    files.erase(c.file);
    std::string path = fx.work() + "/" + c.file;
    std::filesystem::remove(path);
    if (c.device) {
      std::filesystem::create_symlink(c.device, path);
    } else {
      ASSERT_EQ(0, mkfifo(path.c_str(), 0600)) << c.row.name;
    }
    Check(c.row, fx, files);
  }
}

// The program runs again in the same process with nothing left over: the
// fuzz target depends on it.
TEST_F(Malformed, RunMainAgainInOneProcess) {
  RunFixture fx;
  Files files = GoodFiles();
  WriteFiles(fx, files);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(fx.work());
  // The console lines and the error line would land among the test's own.
  std::fflush(stdout);
  std::fflush(stderr);
  int saved_out = dup(1);
  int saved_err = dup(2);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  dup2(null, 2);
  close(null);
  int first = RunMain();
  Tree once = Outputs(fx);
  files["STN2.WND"] = "";
  WriteFiles(fx, files);
  int failed = RunMain();
  WriteFiles(fx, GoodFiles());
  int again = RunMain();
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  std::filesystem::current_path(old);
  EXPECT_EQ(0, first);
  EXPECT_EQ(1, failed);
  EXPECT_EQ(0, again);
  Tree last = Outputs(fx);
  for (const char* name : kOutputs) {
    EXPECT_EQ("", FirstDifference(name, once));
    EXPECT_EQ("", FirstDifference(name, last));
  }
}

}  // namespace
}  // namespace vork
