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

using namespace testing_support;  // the fixture, the rows' mutations

// Rows whose whole mutation is a change of the input files.
const Row kFileRows[] = {
    // Letters in a numeric field, one row per kind of input file.
    {.name = "run list",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 x 2"); },
     .message = "input conversion error, unit 13, file VORKRUN.DAT (line 2, columns 8-8: \"x\")"},
    {.name = "site list",
     .mutate = [](Files& f) { Overwrite(f, "SITES.LST", 2, 2, "   x"); },
     .message = "SITE NO = 2 NOT IN SITE LIST FILE (unit 14, file SITES.LST)"},
    {.name = "WPM1 list",
     .mutate = [](Files& f) { Overwrite(f, "WPM1.LST", 2, 2, "  2x"); },
     .message = "WPM1 NO = 2 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST)"},
    {.name = "wind list",
     .mutate = [](Files& f) { Overwrite(f, "WIND.LST", 2, 2, "two "); },
     .message = "WIND NO = 2 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)",
     .report = "         WIND NO =        2NOT IN MO WIND LIST FILE"},
    {.name = "site control record",
     .mutate = [](Files& f) { Overwrite(f, "SITE2.DAT", 4, 5, "198B"); },
     .message = "input conversion error, unit 11, file SITE2.DAT (line 4, columns 5-8: \"198B\")"},
    {.name = "site parameter record",
     .mutate = [](Files& f) { Overwrite(f, "SITE2.DAT", 5, 9, " -97.OO "); },
     .message =
         "input conversion error, unit 11, file SITE2.DAT (line 5, columns 9-16: \" -97.OO \")"},
    {.name = "WPM1 file",
     .mutate = [](Files& f) { Overwrite(f, "STN2.WP1", 9, 13, "  1,95"); },
     .message =
         "input conversion error, unit 18, file STN2.WP1 (line 9, columns 13-18: \"  1,95\")"},
    {.name = "wind file",
     .mutate = [](Files& f) { Overwrite(f, "STN2.WND", 7, 1, "  five"); },
     .message = "input conversion error, unit 19, file STN2.WND (line 7, columns 1-6: \"  five\")"},
    {.name = "observed file, first record",
     .mutate = [](Files& f) { Overwrite(f, "OBS2.DAT", 1, 7, "  MR"); },
     .message = "input conversion error, unit 12, file OBS2.DAT (line 1, columns 7-10: \"  MR\")"},
    // After the first record a bad one ends observed input: weather is generated.
    {.name = "observed file, a later record",
     .mutate = [](Files& f) { Overwrite(f, "OBS2.DAT", 20, 33, "  wet!"); },
     .status = 0,
     .report = "         1988   3  29 RAIN, TEMP, RAD, WIND SPEED, & REL HUM ARE GENERATED"},
    {.name = "file list of two records",
     .mutate = [](Files& f) { KeepLines(f, "VORKFILE.DAT", 2); },
     .message = "end-of-file during read, unit 15, file VORKFILE.DAT (line 3)",
     .complete = 0},

    // Files that end early.
    {.name = "statistics file of ten records",
     .mutate = [](Files& f) { KeepLines(f, "STN2.WP1", 10); },
     .message = "end-of-file during read, unit 18, file STN2.WP1 (line 11)"},
    {.name = "wind file of ten records",
     .mutate = [](Files& f) { KeepLines(f, "STN2.WND", 10); },
     .message = "end-of-file during read, unit 19, file STN2.WND (line 11)"},
    {.name = "site file of titles only",
     .mutate = [](Files& f) { KeepLines(f, "SITE2.DAT", 3); },
     .message = "end-of-file during read, unit 11, file SITE2.DAT (line 4)"},
    {.name = "site file without its observed file name",
     .mutate = [](Files& f) { KeepLines(f, "SITE2.DAT", 5); },
     .message = "end-of-file during read, unit 11, file SITE2.DAT (line 6)"},
    {.name = "empty observed file",
     .mutate = [](Files& f) { f["OBS2.DAT"] = ""; },
     .message = "end-of-file during read, unit 12, file OBS2.DAT (line 1)"},
    {.name = "observed file ending before the begin date",
     .mutate = [](Files& f) { f["OBS2.DAT"] = ObservedFile(1, 3); },
     .status = 0,
     .report = "         START DATE EXCEEDS WEATHER FILE--WEATHER GENERATED"},

    // Numbers missing from their lists.
    {.name = "site number not listed",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 5 2 2"); },
     .message = "SITE NO = 5 NOT IN SITE LIST FILE (unit 14, file SITES.LST)"},
    {.name = "WPM1 number not listed",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 5 2"); },
     .message = "WPM1 NO = 5 NOT IN WPM1 LIST FILE (unit 16, file WPM1.LST)"},
    {.name = "wind number not listed",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2 5"); },
     .message = "WIND NO = 5 NOT IN MO WIND LIST FILE (unit 17, file WIND.LST)"},

    // The run list.
    {.name = "run list without its terminating line",
     .mutate = [](Files& f) { KeepLines(f, "VORKRUN.DAT", 2); },
     .message = "end-of-file during read, unit 13, file VORKRUN.DAT (line 3)",
     .complete = 2,
     .same_output = true},
    {.name = "run-list line of three values",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2"); },
     .message = "input conversion error, unit 13, file VORKRUN.DAT (line 3, columns 1-3: \"END\")"},
    {.name = "empty run list",
     .mutate = [](Files& f) { f["VORKRUN.DAT"] = ""; },
     .message = "end-of-file during read, unit 13, file VORKRUN.DAT (line 1)",
     .complete = 0},

    // Begin dates outside the calendar.
    {.name = "begin day 31 April",
     .mutate = [](Files& f) { Site2Control(f, 1988, 4, 31); },
     .message = "begin day 31 outside month 4 of 1988, unit 11, file SITE2.DAT"},
    {.name = "begin month 0",
     .mutate = [](Files& f) { Site2Control(f, 1988, 0, 1); },
     .message = "begin month 0 outside 1-12, unit 11, file SITE2.DAT"},
    {.name = "begin date 29 February 1987",
     .mutate = [](Files& f) { Site2Control(f, 1987, 2, 29); },
     .message = "begin day 29 outside month 2 of 1987 (not a leap year), unit 11, file SITE2.DAT"},

    // Station names that would leave the working directory.
    {.name = "station name with a slash",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "'A/B' 2 2 2"); },
     .message = "station name \"A/B\" holds a path separator"},
    {.name = "station name with a NUL byte",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, std::string("ST\0N2 2 2 2", 11)); },
     .message = "station name \"ST\\x00N2\" holds a control character: output files must lie in "
                "the working directory, unit 13, file VORKRUN.DAT"},
    {.name = "station name with a DEL byte",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "ST\x7FN2 2 2 2"); },
     .message = "station name \"ST\\x7FN2\" holds a control character"},
    {.name = "Latin-1 byte in a statistics field",
     .mutate = [](Files& f) { Overwrite(f, "STN2.WP1", 9, 13, "  1\xE9" "55"); },
     .message =
         "input conversion error, unit 18, file STN2.WP1 (line 9, columns 13-18: \"  1\\xE955\")"},

    // Very long lines.
    {.name = "100 kB site title",
     .mutate = [](Files& f) { SetLine(f, "SITE2.DAT", 1, k100kB); },
     .status = 0},
    {.name = "100 kB label after a statistics row",
     .mutate = [](Files& f) { Overwrite(f, "STN2.WP1", 7, 73, k100kB); },
     .status = 0,
     .complete = 2,
     .same_output = true},
    {.name = "100 kB after the run-list values",
     .mutate = [](Files& f) { SetLine(f, "VORKRUN.DAT", 2, "STN2 2 2 2 " + k100kB); },
     .status = 0,
     .complete = 2,
     .same_output = true},
    {.name = "100 kB number in the run list",
     .mutate =
         [](Files& f) {
           SetLine(f, "VORKRUN.DAT", 2, "STN2 " + std::string(100 * 1024, '7') + " 2 2");
         },
     .message =
         "input conversion error, unit 13, file VORKRUN.DAT (line 2, columns 6-102405: \"7777"},
    {.name = "100 kB file without a line end",
     .mutate = [](Files& f) { f["OBS2.DAT"] = k100kB; },
     .message = "input conversion error, unit 12, file OBS2.DAT (line 1, columns 3-6: \"xxxx\")"},

    // NUL bytes.
    {.name = "NUL in a statistics field",
     .mutate = [](Files& f) { Overwrite(f, "STN2.WP1", 4, 1, std::string("  \0 12", 6)); },
     .message =
         "input conversion error, unit 18, file STN2.WP1 (line 4, columns 1-6: \"  \\x00 12\")"},
    {.name = "NUL in a title",
     .mutate = [](Files& f) { Overwrite(f, "SITE2.DAT", 2, 3, std::string(4, '\0')); },
     .status = 0},

    // Line ends: all of these must work and give the same files.
    {.name = "no final line feed",
     .mutate = [](Files& f) { EveryFile(f, DropFinalLineFeed); },
     .status = 0,
     .complete = 2,
     .same_output = true},
    {.name = "LF line ends",
     .mutate = [](Files& f) { EveryFile(f, LineFeedsOnly); },
     .status = 0,
     .complete = 2,
     .same_output = true},
    {.name = "LF line ends, no final line feed",
     .mutate =
         [](Files& f) {
           EveryFile(f, LineFeedsOnly);
           EveryFile(f, DropFinalLineFeed);
         },
     .status = 0,
     .complete = 2,
     .same_output = true},
    {.name = "UTF-8 byte-order marks",
     .mutate =
         [](Files& f) {
           for (auto& [name, bytes] : f) bytes = "\xEF\xBB\xBF" + bytes;
         },
     .status = 0,
     .complete = 2,
     .same_output = true},
    // Not text lines as the program knows them: one record, and a clear stop.
    {.name = "CR line ends",
     .mutate = [](Files& f) { f["VORKRUN.DAT"] = "STN1 1 1 1\rSTN2 2 2 2\rEND 0 0 0\r"; },
     .message = "input conversion error, unit 13, file VORKRUN.DAT (line 1, columns 10-15: "
                "\"1\\x0DSTN2\")",
     .complete = 0},
    {.name = "blank lines after the last record",
     .mutate =
         [](Files& f) {
           // Not the observed file, where a blank record is a day of zeros.
           for (auto& [name, bytes] : f) {
             if (name != "OBS2.DAT") bytes += "\r\n  \r\n";
           }
         },
     .status = 0,
     .complete = 2,
     .same_output = true},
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
      {{.name = "missing run list",
        .message = "file not found, unit 13, file VORKRUN.DAT",
        .complete = 0},
       "VORKRUN.DAT"},
      {{.name = "missing list file",
        .message = "file not found, unit 16, file WPM1.LST",
        .complete = 0},
       "WPM1.LST"},
      {{.name = "missing statistics file", .message = "file not found, unit 18, file STN2.WP1"},
       "STN2.WP1"},
      {{.name = "missing observed file", .message = "file not found, unit 12, file OBS2.DAT"},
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
      {{.name = "directory for a report",
        .message = "open failure, unit 31, file STN2.OUT (Is a directory)"},
       "STN2.OUT",
       true},
      {{.name = "full disk under a daily file",
        .message = "write error, unit 32, file STN2.DLY (No space left on device)"},
       "STN2.DLY",
       false},
      // Found when the next station's open closes it.
      {{.name = "full disk under the first .ERR",
        .message = "write error, unit 33, file STN1.ERR (No space left on device)",
        .complete = 0},
       "STN1.ERR",
       false},
      // Found when the run closes its files.
      {{.name = "full disk under the last .ERR",
        .message = "write error, unit 33, file STN2.ERR (No space left on device)"},
       "STN2.ERR",
       false},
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
  Check({.name = "full console",
         .message = "write error, unit 6, file stdout (No space left on device)",
         .complete = 0},
        fx, GoodFiles(), full.c_str());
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
      {{.name = "pipe for the run list",
        .message = "end-of-file during read, unit 13, file VORKRUN.DAT (line 1)",
        .complete = 0},
       "VORKRUN.DAT",
       nullptr},
      // Nobody reads it: the open fails.
      {{.name = "pipe for a report",
        .message = "open failure, unit 31, file STN2.OUT (No such device or address)"},
       "STN2.OUT",
       nullptr},
      {{.name = "endless device for an observed file",
        .message = "input file too large, unit 12, file OBS2.DAT"},
       "OBS2.DAT",
       "/dev/zero"},
      // A daily file thrown away is the user's choice, and works.
      {{.name = "daily file to /dev/null", .status = 0, .complete = 0}, "STN1.DLY", "/dev/null"},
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
