// What vork-stats writes, when it writes: never over one of its inputs or
// one output over another, all outputs or none, nothing left behind by an
// interrupted check.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "stats/monthly_stats.h"
#include "stats/stats_files.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

namespace fs = std::filesystem;

const std::string kSeattle =
    std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv";

// Every entry of a directory: a file's bytes, a link's target; the tool's
// standard error is the test's.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    if (name == "stderr.txt") continue;
    files[name] =
        e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string() : ReadFile(e.path().string());
  }
  return files;
}

// A directory holding the record, a scenario and the outputs of an earlier
// run under the names the cases use.
void Prepare(const TempDir& dir) {
  fs::copy_file(kSeattle, dir.File("in.csv"));
  dir.PutText("f.csv", "month,dtmax_C\nall,1\n");
  ASSERT_EQ(0, dir.Stats("--raw --report fit.csv in.csv S.WP1 S.WND"));
}

TEST(StatsOutputs, OutputThatIsAnInputOrAnotherOutputIsRefused) {
  const struct {
    const char* what;
    void (*set_up)(const TempDir&);
    const char* args;
    const char* message;
  } cases[] = {
      {"report named as the record", nullptr, "--report in.csv in.csv S.WP1 S.WND",
       "in.csv is the input file: the output needs another name"},
      {"./ spelling", nullptr, "in.csv S.WP1 ./in.csv",
       "./in.csv is the input file in.csv: the output needs another name"},
      {"hard link to the record",
       [](const TempDir& d) { fs::create_hard_link(d.File("in.csv"), d.File("link.csv")); },
       "in.csv link.csv S.WND", "link.csv is the input file in.csv: the output needs another name"},
      {"symbolic link to the record",
       [](const TempDir& d) { fs::create_symlink("in.csv", d.File("S2.WND")); },
       "in.csv S.WP1 S2.WND", "S2.WND is the input file in.csv: the output needs another name"},
      {"report named as the factors file", nullptr,
       "--change f.csv --report f.csv in.csv S.WP1 S.WND",
       "f.csv is the change factors file: the output needs another name"},
      {"report named as the statistics file", nullptr, "--report S.WP1 in.csv S.WP1 S.WND",
       "STATS_FILE and the --report file are both S.WP1: give two names"},
      {"two outputs hard-linked",
       [](const TempDir& d) { fs::create_hard_link(d.File("S.WP1"), d.File("T.WND")); },
       "in.csv S.WP1 T.WND", "STATS_FILE S.WP1 and WIND_FILE T.WND are one file: give two names"},
      {"two new outputs, one path", nullptr, "in.csv new/../N.WP1 N.WP1",
       "STATS_FILE new/../N.WP1 and WIND_FILE N.WP1 are one file: give two names"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Prepare(dir);
    fs::create_directory(dir.File("new"));
    if (c.set_up) c.set_up(dir);
    const auto before = Snapshot(dir);
    std::string err;
    EXPECT_EQ(1, dir.Stats(std::string("--raw ") + c.args, &err));
    EXPECT_EQ("vork-stats: " + std::string(c.message) + "\n", err);
    EXPECT_EQ(before, Snapshot(dir));
  }
}

// A failure in the middle of the writes (the wind file cannot be written,
// the disk fills) leaves the earlier outputs as they were and no temporary
// file.
TEST(StatsOutputs, FailedWriteChangesNoOutput) {
  const struct {
    const char* what;
    const char* set_up;  // shell commands in the directory first
    const char* limit;   // and before the tool only
    const char* args;
    const char* message;
  } cases[] = {
      {"wind file in no directory", "true", "true",
       "--raw --report fit.csv in.csv S.WP1 nodir/S.WND",
       "cannot write nodir/S.WND (No such file or directory); no file was changed"},
      {"wind file on a full device", "rm S.WND && ln -s /dev/full S.WND", "true",
       "--raw --report fit.csv in.csv S.WP1 S.WND",
       "cannot write S.WND (No space left on device); no file was changed"},
      {"wind file a directory", "rm S.WND && mkdir S.WND", "true",
       "--raw --report fit.csv in.csv S.WP1 S.WND",
       "cannot write S.WND (it is a directory); no file was changed"},
      // 3 blocks of 512 bytes hold the statistics and wind files, not the
      // report, written after them.
      {"disk full under the report", "true", "trap '' XFSZ && ulimit -f 3",
       "--raw --report fit.csv in.csv S.WP1 S.WND",
       "cannot write fit.csv (File too large); no file was changed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Prepare(dir);
    // Other results than the earlier run's, so that a change would show.
    dir.PutText("S.WP1", "earlier statistics\r\n");
    dir.PutText("fit.csv", "earlier report\n");
    ASSERT_EQ(0, dir.Run(c.set_up));
    const auto before = Snapshot(dir);
    std::string err;
    const std::string command = std::string(c.limit) + " && '" + ToolPath() + "' " + c.args;
    EXPECT_EQ(1, dir.Run(command, &err));
    EXPECT_EQ("vork-stats: " + std::string(c.message) + "\n", err);
    EXPECT_EQ(before, Snapshot(dir));
  }
}

// The outputs replace their files whole: a link keeps pointing at its file,
// which gets the new text; a device takes it as written.
TEST(StatsOutputs, OutputsReplaceTheFilesTheyName) {
  TempDir dir;
  Prepare(dir);
  const std::string stats = dir.Text("S.WP1");
  fs::create_directory(dir.File("kept"));
  fs::rename(dir.File("S.WP1"), dir.File("kept/S.WP1"));
  fs::create_symlink("kept/S.WP1", dir.File("L.WP1"));
  dir.PutText("kept/S.WP1", "old\r\n");
  ASSERT_EQ(0, dir.Stats("--raw in.csv L.WP1 /dev/null"));
  EXPECT_TRUE(fs::is_symlink(dir.File("L.WP1")));
  EXPECT_NE("old\r\n", dir.Text("kept/S.WP1"));
  EXPECT_EQ(stats.substr(stats.find('\n')), dir.Text("kept/S.WP1").substr(stats.find('\n')));
  for (const auto& e : fs::directory_iterator(dir.File("kept"))) {
    EXPECT_EQ("S.WP1", e.path().filename().string());
  }
}

// An interrupt or a hang-up during --check removes its working directory, stops the
// program it runs, writes nothing and ends with the signal's status.
TEST(StatsOutputs, InterruptedCheckRemovesItsDirectory) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    fs::copy_file(kSeattle, dir.File("in.csv"));
    fs::create_directory(dir.File("tmp"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int err = open(dir.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || chdir(dir.path().c_str()) != 0 || setenv("TMPDIR", "tmp", 1) != 0) {
        _exit(126);
      }
      dup2(err, 2);
      const std::string tool = ToolPath();
      execl(tool.c_str(), tool.c_str(), "--raw", "--check", "9999", "in.csv", "S.WP1", "S.WND",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // Once the check's directory holds the program's output, it is running.
    bool running = false;
    for (int tries = 0; tries < 3000 && !running; ++tries) {
      for (const auto& e : fs::directory_iterator(dir.File("tmp"))) {
        running = running || fs::exists(e.path() / "console.txt");
      }
      if (!running) usleep(10000);
    }
    EXPECT_TRUE(running);
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(128 + signal, WEXITSTATUS(status));
    EXPECT_EQ(std::string("vork-stats: --check interrupted by ") +
                  (signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM") +
                  "; nothing written\n",
              dir.Text("stderr.txt"));
    EXPECT_TRUE(fs::is_empty(dir.File("tmp")));
    EXPECT_FALSE(dir.Exists("S.WP1"));
    EXPECT_FALSE(dir.Exists("S.WND"));
  }
}

// A message shows the bytes a file held that a terminal cannot show as
// \xNN (DEL, NUL, a Latin-1 letter), and well-formed UTF-8 as it is.
TEST(StatsOutputs, MessagesShowUnprintableBytesAsHex) {
  TempDir dir;
  dir.PutText("two.csv", std::string("STATION,DATE,PRCP (mm),TMAX (degC),TMIN (degC)\n"
                                     "Z\xC3\xBCrich\x7F,2003-01-01,0,5,1\n"
                                     "B\xE9\0,2003-01-02,0,5,1\n",
                                     94));
  std::string err;
  EXPECT_EQ(1, dir.Stats("two.csv S.WP1 S.WND", &err));
  EXPECT_EQ(
      "vork-stats: two.csv holds more than one station: Z\xC3\xBCrich\\x7F on line 2, "
      "B\\xE9\\x00 on line 3; give vork-stats one station's records\n",
      err);
}

// The day count of the second header record keeps its blank and the record
// its 80 columns for every record length the dates allow.
TEST(StatsOutputs, HeaderRecordHoldsAnyRecordLength) {
  for (const int32_t days : {365, 999999, 1000000, 3652059}) {
    stats::MonthlyStats st{};
    st.first.year = 1;
    st.first.month = st.first.day = 1;
    st.last.year = 9999;
    st.last.month = 12;
    st.last.day = 31;
    st.days = days;
    st.threshold = 1.0f;
    std::string text, err;
    ASSERT_TRUE(stats::FormatStatsFile(st, "in.csv", &text, &err)) << err;
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_LE(lines[1].size(), 80u) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(" TO 9999-12-31 ")) << lines[1];
    EXPECT_NE(std::string::npos, lines[1].find(" " + std::to_string(days) + " DAYS;")) << lines[1];
  }
}

}  // namespace
}  // namespace vork::testing_support
