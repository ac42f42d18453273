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
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "run_fixture.h"

namespace vork {
namespace {

using driver_testing::ListEntry;
using driver_testing::RunFixture;
using driver_testing::RunResult;
using driver_testing::SiteFile;

using Files = std::map<std::string, std::string>;  // name -> bytes

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& line : lines) s += line + "\r\n";
  return s;
}

// Observed rainfall records of consecutive days of March and April 1988.
std::string ObservedFile(int first_day, int count) {
  std::vector<std::string> lines;
  char buf[96];
  for (int n = 0, m = 3, d = first_day; n < count; ++n) {
    std::snprintf(buf, sizeof buf, "  1988%4d%4d  15.0  12.0   2.0%6.1f  0.60   3.0   0.0", m, d,
                  n % 3 == 0 ? 4.5 : 0.0);
    lines.push_back(buf);
    if (++d > (m == 3 ? 31 : 30)) {
      d = 1;
      ++m;
    }
  }
  return Join(lines);
}

// Station 1 generates everything; station 2 reads observed rainfall, from
// five days before its begin date for forty days.
Files GoodFiles() {
  auto site2 = SiteFile("STATION TWO", 2, 1988, 3, 15, 1, 3, 0, "38.50", "-97.00");
  site2.push_back("OBS2.DAT");
  return {
      {"VORKRUN.DAT", Join({"STN1 1 1 1", "STN2 2 2 2", "END 0 0 0"})},
      {"VORKFILE.DAT",
       Join({"SITE LIST SITES.LST", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST"})},
      {"SITES.LST", Join({ListEntry(1, "SITE1.DAT", "", ""), ListEntry(2, "SITE2.DAT", "", "")})},
      {"WPM1.LST",
       Join({ListEntry(1, "STN1.WP1", "45.", "-93."), ListEntry(2, "STN2.WP1", "38.", "-97.")})},
      {"WIND.LST",
       Join({ListEntry(1, "STN1.WND", "45.", "-93."), ListEntry(2, "STN2.WND", "38.", "-97.")})},
      {"SITE1.DAT", Join(SiteFile("STATION ONE", 2, 1987, 1, 1, 0, 0, 1, "4520", "-93.50"))},
      {"SITE2.DAT", Join(site2)},
      {"OBS2.DAT", ObservedFile(10, 40)},
      {"STN1.WP1", Join(driver_testing::Wpm1File(0.0))},
      {"STN2.WP1", Join(driver_testing::Wpm1File(3.0))},
      {"STN1.WND", Join(driver_testing::WindFile())},
      {"STN2.WND", Join(driver_testing::WindFile())},
  };
}

const char* const kOutputs[] = {"STN1.OUT", "STN1.DLY", "STN1.ERR",
                                "STN2.OUT", "STN2.DLY", "STN2.ERR"};

// --- Mutations --------------------------------------------------------------

// Line `n` (one-based, CR LF records) of a file.
std::string& LineRef(std::vector<std::string>& lines, size_t n) { return lines.at(n - 1); }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Replaces `count` characters of line `n` from column `col` (one-based).
void Overwrite(Files& f, const char* name, size_t n, size_t col, const std::string& with) {
  auto lines = SplitLines(f[name]);
  LineRef(lines, n).replace(col - 1, with.size(), with);
  f[name] = Join(lines);
}

void SetLine(Files& f, const char* name, size_t n, const std::string& line) {
  auto lines = SplitLines(f[name]);
  LineRef(lines, n) = line;
  f[name] = Join(lines);
}

void KeepLines(Files& f, const char* name, size_t n) {
  auto lines = SplitLines(f[name]);
  lines.resize(n);
  f[name] = Join(lines);
}

void Site2Control(Files& f, int year, int month, int day) {
  SetLine(f, "SITE2.DAT", 4,
          SiteFile("T", 2, year, month, day, 1, 3, 0, "38.50", "-97.00").at(3));
}

void EveryFile(Files& f, void (*change)(std::string&)) {
  for (auto& [name, bytes] : f) change(bytes);
}

void DropFinalLineFeed(std::string& s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
}

void LineFeedsOnly(std::string& s) {
  std::string t;
  for (char c : s) {
    if (c != '\r') t += c;
  }
  s = t;
}

const std::string k100kB(100 * 1024, 'x');

// Output files by name, with the run date and time cut off.
using Tree = std::map<std::string, std::vector<std::string>>;

struct Row {
  const char* name;
  void (*mutate)(Files&);
  int status;
  const char* message;  // part of the one line on standard error; "" when it works
  int complete;         // stations whose three files must be complete
  bool same_output;     // the output files equal those of the good directory
  const char* report;   // a line STN2.OUT must hold, or ""
};

Tree Outputs(const RunFixture& fx) {
  Tree out;
  for (const char* name : kOutputs) {
    // Not a link to /dev/full, which reads as endless zeros.
    auto status = std::filesystem::symlink_status(fx.work() + "/" + name);
    if (!std::filesystem::is_regular_file(status)) continue;
    auto lines = fx.Lines(name);
    // Only the run date and time may differ between two runs.
    for (auto& line : lines) {
      for (const char* mark : {"VORK1101", "Y-M-D"}) {
        size_t at = line.find(mark);
        if (at != std::string::npos) line.resize(at);
      }
    }
    out[name] = lines;
  }
  return out;
}

// The output files of the good directory, which every row compares with.
Tree* good = nullptr;

// "" when the file is as in the good directory, else its first difference.
std::string FirstDifference(const char* name, Tree& got) {
  const auto& want = (*good)[name];
  const auto& have = got[name];
  for (size_t i = 0; i < want.size() || i < have.size(); ++i) {
    if (i >= want.size() || i >= have.size() || want[i] != have[i]) {
      return std::string(name) + " line " + std::to_string(i + 1) + ": \"" +
             (i < have.size() ? have[i].substr(0, 100) : "(missing)") + "\" instead of \"" +
             (i < want.size() ? want[i].substr(0, 100) : "(none)") + "\"";
    }
  }
  return "";
}

void WriteFiles(const RunFixture& fx, const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream(fx.work() + "/" + name, std::ios::binary) << bytes;
  }
}

class Malformed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RunFixture fx;
    WriteFiles(fx, GoodFiles());
    RunResult r = fx.Run();
    ASSERT_EQ(0, r.status) << r.err;
    good = new Tree(Outputs(fx));
    ASSERT_EQ(6u, good->size());
  }
  static void TearDownTestSuite() {
    delete good;
    good = nullptr;
  }

  // Runs the mutated directory and checks the row; `fx` is left for more.
  void Check(const Row& row, RunFixture& fx, const Files& files, const char* input = "</dev/null") {
    SCOPED_TRACE(row.name);
    WriteFiles(fx, files);
    RunResult r = fx.Run(input);
    EXPECT_EQ(row.status, r.status) << r.err;
    if (*row.message == '\0') {
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_NE(std::string::npos, r.err.find(row.message)) << r.err;
      // One printable line that names the unit and the file.
      ASSERT_FALSE(r.err.empty());
      EXPECT_EQ(r.err.size() - 1, r.err.find('\n')) << r.err;
      EXPECT_LT(r.err.size(), 400u) << r.err;
      EXPECT_NE(std::string::npos, r.err.find("unit ")) << r.err;
      EXPECT_NE(std::string::npos, r.err.find("file ")) << r.err;
      for (size_t i = 0; i + 1 < r.err.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r.err[i]);
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << i << " of " << r.err;
      }
    }
    auto got = Outputs(fx);
    for (int k = 0; k < (row.same_output ? 6 : 3 * row.complete); ++k) {
      EXPECT_EQ("", FirstDifference(kOutputs[k], got));
    }
    if (*row.report) {
      auto out = fx.Lines("STN2.OUT");
      EXPECT_NE(out.end(), std::find(out.begin(), out.end(), row.report));
    }
  }

};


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
