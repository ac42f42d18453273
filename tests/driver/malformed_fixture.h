// The good two-station working directory of the malformed-input tests, the
// mutations the rows apply to it, and the check of one row's run: status,
// the one-line message, and the files that must be as in the good run.
#ifndef VORK_TESTS_DRIVER_MALFORMED_FIXTURE_H_
#define VORK_TESTS_DRIVER_MALFORMED_FIXTURE_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/observed_days.h"
#include "support/scratch_dir.h"

namespace vork::testing_support {

using Files = std::map<std::string, std::string>;  // name -> bytes, CR LF records

// Observed rainfall records of consecutive days of March and April 1988.
inline std::string ObservedFile(int first_day, int count) {
  return JoinLines(testing_support::ObservedDays(1988, 3, first_day, count, [](int n) {
    char values[64];
    std::snprintf(values, sizeof values, "  15.0  12.0   2.0%6.1f  0.60   3.0   0.0",
                  n % 3 == 0 ? 4.5 : 0.0);
    return std::string(values);
  }));
}

// Station 1 generates everything; station 2 reads observed rainfall, from
// five days before its begin date for forty days.
inline Files GoodFiles() {
  Files files;
  for (const auto& [name, lines] : TwoStationFiles()) files[name] = JoinLines(lines);
  auto site2 = SiteFile("STATION TWO", 2, 1988, 3, 15, 1, 3, 0, "38.50", "-97.00");
  site2.push_back("OBS2.DAT");
  files["SITE2.DAT"] = JoinLines(site2);
  files["OBS2.DAT"] = ObservedFile(10, 40);
  files["VORKRUN.DAT"] = JoinLines({"STN1 1 1 1", "STN2 2 2 2", "END 0 0 0"});
  return files;
}

inline const char* const kOutputs[] = {"STN1.OUT", "STN1.DLY", "STN1.ERR",
                                "STN2.OUT", "STN2.DLY", "STN2.ERR"};

// --- Mutations --------------------------------------------------------------

// Line `n` (one-based, CR LF records) of a file.
inline std::string& LineRef(std::vector<std::string>& lines, size_t n) { return lines.at(n - 1); }

// Replaces `count` characters of line `n` from column `col` (one-based).
inline void Overwrite(Files& f, const char* name, size_t n, size_t col, const std::string& with) {
  auto lines = SplitLines(f[name]);
  LineRef(lines, n).replace(col - 1, with.size(), with);
  f[name] = JoinLines(lines);
}

inline void SetLine(Files& f, const char* name, size_t n, const std::string& line) {
  auto lines = SplitLines(f[name]);
  LineRef(lines, n) = line;
  f[name] = JoinLines(lines);
}

inline void KeepLines(Files& f, const char* name, size_t n) {
  auto lines = SplitLines(f[name]);
  lines.resize(n);
  f[name] = JoinLines(lines);
}

inline void Site2Control(Files& f, int year, int month, int day) {
  SetLine(f, "SITE2.DAT", 4,
          SiteFile("T", 2, year, month, day, 1, 3, 0, "38.50", "-97.00").at(3));
}

inline void EveryFile(Files& f, void (*change)(std::string&)) {
  for (auto& [name, bytes] : f) change(bytes);
}

inline void DropFinalLineFeed(std::string& s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
}

inline void LineFeedsOnly(std::string& s) {
  std::string t;
  for (char c : s) {
    if (c != '\r') t += c;
  }
  s = t;
}

inline const std::string k100kB(100 * 1024, 'x');

// Output files by name, with the run date and time cut off.
using Tree = std::map<std::string, std::vector<std::string>>;

// One malformed directory and how its run must end; rows name only what
// differs from a run that stops with status 1 after station 1.
struct Row {
  const char* name;
  void (*mutate)(Files&) = nullptr;
  int status = 1;
  const char* message = "";  // part of the one line on standard error; "" when it works
  int complete = 1;          // stations whose three files must be complete
  bool same_output = false;  // the output files equal those of the good directory
  const char* report = "";   // a line STN2.OUT (.partial after a failure) must hold, or ""
};

inline Tree Outputs(const RunFixture& fx) {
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
inline Tree* good_outputs = nullptr;

// "" when the file is as in the good directory, else its first difference.
inline std::string FirstDifference(const char* name, Tree& got) {
  const auto& want = (*good_outputs)[name];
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

inline void WriteFiles(const RunFixture& fx, const Files& files) {
  for (const auto& [name, bytes] : files) {
    testing_support::WriteFile(fx.work() + "/" + name, bytes);
  }
}

class Malformed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RunFixture fx;
    WriteFiles(fx, GoodFiles());
    RunResult r = fx.Run();
    ASSERT_EQ(0, r.status) << r.err;
    good_outputs = new Tree(Outputs(fx));
    ASSERT_EQ(6u, good_outputs->size());
  }
  static void TearDownTestSuite() {
    delete good_outputs;
    good_outputs = nullptr;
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
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << i << " of " << r.err;
      }
    }
    auto got = Outputs(fx);
    for (int k = 0; k < (row.same_output ? 6 : 3 * row.complete); ++k) {
      EXPECT_EQ("", FirstDifference(kOutputs[k], got));
    }
    if (*row.report) {
      // A failed station's report stays under its partial name.
      auto out = fx.Lines(row.status == 0 ? "STN2.OUT" : "STN2.OUT.partial");
      EXPECT_NE(out.end(), std::find(out.begin(), out.end(), row.report));
    }
  }
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_DRIVER_MALFORMED_FIXTURE_H_
