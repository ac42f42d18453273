// vork --plan against the run itself: on the same working directories the
// plan names exactly the files the program opens (seen by strace), station
// by station, and stops with exactly the program's message where the
// program stops on finding or opening one; the plan itself writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace vork {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunShell;
using testing_support::ScratchDir;

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs `command` in `dir`, standard input from /dev/null.
Result RunIn(const ScratchDir& scratch, const std::string& dir, const std::string& command) {
  Result r;
  r.status =
      RunShell("cd '" + scratch.File(dir) + "' && timeout 300 " + command + " </dev/null >'" +
               scratch.File("out.txt") + "' 2>'" + scratch.File("err.txt") + "'");
  r.out = scratch.Text("out.txt");
  r.err = scratch.Text("err.txt");
  return r;
}

// The files `command` opens in `dir`, in order, as strace shows them:
// {name, written}. Names outside the directory (libraries) are left out.
// (The leak check of a sanitizer build cannot run under strace.)
struct Open {
  std::string name;
  bool written;
};
std::vector<Open> Opens(const ScratchDir& scratch, const std::string& dir,
                        const std::string& command, Result* result) {
  const std::string trace = scratch.File("trace.txt");
  *result =
      RunIn(scratch, dir,
            "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq "
            "-xx -s 4096 -e trace=open,openat,creat -e signal=none -o '" +
                trace + "' " + command);
  std::vector<Open> opens;
  for (const std::string& line : testing_support::SplitLines(ReadFile(trace))) {
    size_t at = line.find("open");
    at = at == std::string::npos ? at : line.find('"', at);
    if (at == std::string::npos) continue;
    std::string name;
    for (++at; at + 3 < line.size() && line.compare(at, 2, "\\x") == 0; at += 4) {
      name += static_cast<char>(std::stoi(line.substr(at + 2, 2), nullptr, 16));
    }
    if (name.empty() || name[0] == '/') continue;
    opens.push_back({name, line.find("O_WRONLY", at) != std::string::npos});
  }
  return opens;
}

// The string values of one line of the plan, in order (JSON escapes
// undone; \u00XX is byte XX).
std::vector<std::string> Strings(const std::string& line) {
  std::vector<std::string> strings;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '"') continue;
    std::string s;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] != '\\') {
        s += line[i];
      } else if (line[++i] == 'u') {
        s += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
        i += 4;
      } else {
        s += line[i];
      }
    }
    strings.push_back(s);
  }
  return strings;
}

// One station of the plan: its name, the files it reads and writes.
struct Station {
  std::string name;
  std::set<std::string> reads, writes;
  std::string site;  // the first of the reads
};
// The run-wide reads and the stations of a plan.
struct Plan {
  std::set<std::string> reads;
  std::vector<Station> stations;
};
Plan ParsePlan(const std::string& text) {
  Plan plan;
  for (const std::string& line : testing_support::SplitLines(text)) {
    const std::vector<std::string> s = Strings(line);
    if (line.rfind("{\"reads\"", 0) == 0) {
      for (size_t i = 2; i < s.size(); i += 2) plan.reads.insert(s[i]);
    } else if (line.rfind("{\"name\"", 0) == 0) {
      // name, its value, five keys of numbers, "reads", its pairs, "writes"
      // and the three outputs.
      Station st{
          s.at(1), {}, {s.at(s.size() - 3), s.at(s.size() - 2), s.at(s.size() - 1)}, s.at(9)};
      for (size_t i = 9; i + 4 < s.size(); i += 2) st.reads.insert(s[i]);
      plan.stations.push_back(st);
    }
  }
  return plan;
}

class PlanTest : public ::testing::Test {
 protected:
  // The example's three stations and the observed-weather station, with
  // lists that make the nearest entries other than a site's own.
  void SetUp() override {
    const fs::path source(VORK_SOURCE_DIR);
    fs::copy(source / "examples" / "run", dir_.File("base"));
    for (const char* f : {"WETCOAST.SIT", "WETCOAST.OBS", "WETCOAST.WP1", "WETCOAST.WND"}) {
      fs::copy(source / "tests" / "driver" / "observed_run" / f, dir_.File("base/") + f);
    }
    fs::copy(dir_.File("base/DRYPLAIN.SIT"), dir_.File("base/MY SITE.SIT"));
    fs::copy(dir_.File("base/DRYPLAIN.WP1"), dir_.File("base/TWIN.WP1"));
    fs::copy(dir_.File("base/DRYPLAIN.WP1"), dir_.File("base/NEAR.WP1"));
    dir_.Put("base/SITES.LST",
             {"    1 SEATTLE.SIT    47.45 -122.31", "    2 DRYPLAIN.SIT   41.15 -104.80",
              "    3 TROPIC.SIT     -3.10  -60.02", "    4 WETCOAST.SIT   47.45 -122.31",
              "    5 MY SITE.SIT    41.15 -104.80"});
    // Seattle's own entry is not its nearest; of equal distances the later
    // entry wins (WETCOAST for Seattle, TWIN for the dry plain).
    dir_.Put("base/WPM1.LST",
             {"    1 SEATTLE.WP1    47.00 -122.31", "    2 DRYPLAIN.WP1   41.15 -104.80",
              "    3 TROPIC.WP1     -3.10  -60.02", "    4 WETCOAST.WP1   47.45 -122.31",
              "    5 NEAR.WP1       41.20 -104.70", "    6 TWIN.WP1       41.15 -104.80"});
    dir_.Put("base/WIND.LST",
             {"    1 SEATTLE.WND    47.45 -122.31", "    2 DRYPLAIN.WND   41.15 -104.80",
              "    3 TROPIC.WND     -3.10  -60.02", "    4 WETCOAST.WND   47.45 -122.31"});
    dir_.Put("base/VORKRUN.DAT", {"A01 1 1 1", "A02 2 2 2", "END 0 0 0"});
  }

  // A copy of the base directory, changed by the shell command `change`.
  void MakeDir(const std::string& name, const std::string& change) {
    fs::remove_all(dir_.File(name));
    fs::copy(dir_.File("base"), dir_.File(name));
    ASSERT_EQ(0, RunShell("cd '" + dir_.File(name) + "' && " + change)) << change;
  }

  ScratchDir dir_;
};

// Run-list spellings of the free form (quotes, a doubled quote, commas, a
// repeat, an empty value, a slash, an entry over three lines, tabs), nearest
// lookups, an observed weather file, a file name with a blank and a name
// given twice: station by station the plan's files are the run's.
TEST_F(PlanTest, NamesTheFilesTheRunOpens) {
  dir_.Put("base/VORKRUN.DAT",
           {"A01 1 1 1", "'A 02' 2 0 2", "\"B\"\"3\" 3 3 0", "A04,4,4,4", "A05 2*1 2", "A06 3,,1",
            "A07 / what follows a slash is not read", "A08", "  2 2", "  2", "\tA09\t1\t0\t0",
            "SP 5 0 0", "DUP 1 1 1", "DUP 2 2 2", "END 0 0 0"});
  MakeDir("plan", "true");
  MakeDir("run", "true");
  Result plan_result, run_result;
  const std::vector<Open> plan_opens =
      Opens(dir_, "plan", "'" VORK_BINARY "' --plan", &plan_result);
  ASSERT_EQ(0, plan_result.status) << plan_result.err;
  EXPECT_EQ("", plan_result.err);
  for (const Open& o : plan_opens) EXPECT_FALSE(o.written) << "the plan writes " << o.name;
  const std::vector<Open> opens = Opens(dir_, "run", "'" VORK_BINARY "'", &run_result);
  ASSERT_EQ(0, run_result.status) << run_result.err;

  const Plan plan = ParsePlan(plan_result.out);
  const std::vector<std::string> names = {"A01", "A 02", "B\"3", "A04", "A05", "A06",
                                          "A07", "A08",  "A09",  "SP",  "DUP", "DUP"};
  ASSERT_EQ(names.size(), plan.stations.size()) << plan_result.out;
  EXPECT_EQ(
      (std::set<std::string>{"VORKRUN.DAT", "VORKFILE.DAT", "SITES.LST", "WPM1.LST", "WIND.LST"}),
      plan.reads);
  // The run's opens, cut where each station opens its first output.
  std::vector<Station> run(1);
  for (const Open& o : opens) {
    const size_t partial = o.name.rfind(".partial");
    const std::string name = partial == std::string::npos ? o.name : o.name.substr(0, partial);
    if (o.written && name.size() > 4 && name.compare(name.size() - 4, 4, ".OUT") == 0) {
      run.push_back({name.substr(0, name.size() - 4), {}, {}, ""});
    }
    (o.written ? run.back().writes : run.back().reads).insert(name);
  }
  ASSERT_EQ(plan.stations.size() + 1, run.size());
  // Before the first station: the run-wide files, and the site files the
  // output check reads for their observed files.
  std::set<std::string> before = plan.reads;
  for (const Station& p : plan.stations) before.insert(p.site);
  for (const std::string& f : plan.reads) EXPECT_EQ(1u, run[0].reads.count(f)) << f;
  for (const std::string& f : run[0].reads) EXPECT_EQ(1u, before.count(f)) << f;
  for (size_t i = 0; i < plan.stations.size(); ++i) {
    const Station& p = plan.stations[i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(names[i], p.name);
    EXPECT_EQ(run[i + 1].name, p.name);
    EXPECT_EQ(run[i + 1].reads, p.reads);
    EXPECT_EQ(run[i + 1].writes, p.writes);
  }
  // The nearest entries the program chose, and the observed file.
  EXPECT_EQ((std::set<std::string>{"DRYPLAIN.SIT", "TWIN.WP1", "DRYPLAIN.WND"}),
            plan.stations[1].reads);
  EXPECT_EQ((std::set<std::string>{"WETCOAST.SIT", "WETCOAST.OBS", "WETCOAST.WP1", "WETCOAST.WND"}),
            plan.stations[3].reads);
  EXPECT_EQ((std::set<std::string>{"SEATTLE.SIT", "WETCOAST.WP1", "WETCOAST.WND"}),
            plan.stations[8].reads);
  EXPECT_EQ((std::set<std::string>{"MY SITE.SIT", "TWIN.WP1", "DRYPLAIN.WND"}),
            plan.stations[9].reads);
  // The form a script reads: one station a line, numbers as read.
  EXPECT_NE(
      std::string::npos,
      plan_result.out.find(
          "\n{\"name\": \"B\\\"3\", \"line\": 3, \"site\": 3, \"wpm1\": 3, \"wind\": 0, "
          "\"seed_cycles\": 0, \"reads\": {\"site\": \"TROPIC.SIT\", \"wpm1\": \"TROPIC.WP1\", "
          "\"wind\": \"TROPIC.WND\"}, \"writes\": [\"B\\\"3.OUT\", \"B\\\"3.DLY\", "
          "\"B\\\"3.ERR\"]},\n"))
      << plan_result.out;
  EXPECT_NE(std::string::npos,
            plan_result.out.find("{\"name\": \"A08\", \"line\": 10, \"site\": 2, "
                                 "\"wpm1\": 2, \"wind\": 2, \"seed_cycles\": 3,"))
      << plan_result.out;
}

// Where the run stops on finding or opening a file, the plan stops with
// the same line and status, prints nothing and leaves the directory as it
// was.
TEST_F(PlanTest, StopsWithTheRunsMessage) {
  const struct {
    const char* what;
    const char* change;  // a shell command in a copy of the base directory
  } cases[] = {
      {"site file missing", "rm DRYPLAIN.SIT"},
      {"site number not in the list", "printf 'A01 1 1 1\\nA02 9 2 2\\nEND 0 0 0\\n' >VORKRUN.DAT"},
      {"WPM1 file missing", "rm DRYPLAIN.WP1"},
      {"wind number not in the list", "printf 'A01 1 1 1\\nA02 2 2 9\\nEND 0 0 0\\n' >VORKRUN.DAT"},
      {"wind file missing", "rm DRYPLAIN.WND"},
      {"observed file missing",
       "rm WETCOAST.OBS && printf 'A01 4 4 4\\nEND 0 0 0\\n' >VORKRUN.DAT"},
      {"begin date not a day",
       "sed -i '4s/^   22013   1   1/   22013   2  30/' WETCOAST.SIT && "
       "printf 'A01 4 4 4\\nEND 0 0 0\\n' >VORKRUN.DAT"},
      {"no closing line", "printf 'A01 1 1 1\\n' >VORKRUN.DAT"},
      {"not a number", "printf 'A01 1 X 1\\nEND 0 0 0\\n' >VORKRUN.DAT"},
      {"station name with a slash", "printf \"'A/B' 1 1 1\\nEND 0 0 0\\n\" >VORKRUN.DAT"},
      {"an output is an input", "sed -i 's/DRYPLAIN.WND/A01.ERR     /' WIND.LST"},
      {"no file list", "rm VORKFILE.DAT"},
      {"a list missing", "rm WIND.LST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MakeDir("plan", c.change);
    MakeDir("run", c.change);
    const auto listing = [&] {
      std::set<std::string> names;
      for (const auto& e : fs::directory_iterator(dir_.File("plan"))) {
        names.insert(e.path().filename().string() + " " + std::to_string(e.file_size()));
      }
      return names;
    };
    const std::set<std::string> before = listing();
    const Result plan = RunIn(dir_, "plan", "'" VORK_BINARY "' --plan");
    const Result run = RunIn(dir_, "run", "'" VORK_BINARY "'");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ(run.status, plan.status);
    EXPECT_EQ(run.err, plan.err);
    EXPECT_EQ(1, std::count(plan.err.begin(), plan.err.end(), '\n')) << plan.err;
    EXPECT_EQ("", plan.out);
    EXPECT_EQ(before, listing());
  }
}

}  // namespace
}  // namespace vork
