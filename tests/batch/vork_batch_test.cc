// vork-batch through its command line: split, run on each engine and
// gather must give the files of one serial vork run, byte for byte apart
// from the run date and time; resuming after every kind of stop,
// replicates and the refusals.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/daily_record.h"
#include "stats/sha256.h"
#include "support/run_date.h"
#include "support/scratch_dir.h"

namespace vork::batch_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::MaskRunDate;
using testing_support::ReadFile;
using testing_support::RunShell;

std::string BatchPath() { return (fs::path(VORK_BINARY).parent_path() / "vork-batch").string(); }

// Eleven output stations over the example's three sites: lookups by number
// and nearest, a quoted name with a blank, a comma-separated line and one
// name twice (the later entry wins).
const std::vector<std::string> kRunList = {
    "A01 1 1 1",   "A02 2 0 2", "'A 03' 3 3 0", "A04 1 0 0", "A05,2,2,2", "A06 3 0 3",
    "DUP 1 1 1",   "A07 2 0 0", "A08 3 3 3",    "DUP 2 2 2", "A09 1 0 1", "A10 2 2 0",
    "END 0 0 0"};
const std::vector<std::string> kStations = {"A01", "A02", "A 03", "A04", "A05", "A06",
                                            "A07", "A08", "DUP",  "A09", "A10"};

// The example's inputs in <scratch>/work with a run list, and one serial
// vork run of a copy of them in <scratch>/serial.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(VORK_SOURCE_DIR) / "examples" / "run", Path("work"));
    dir_.Put("work/VORKRUN.DAT", kRunList);
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }

  // Runs a shell command in the scratch directory, with a time limit;
  // returns the exit status and keeps standard error in err_.
  int Sh(const std::string& command) {
    const int status = RunShell("cd '" + dir_.path() + "' && timeout 240 " + command +
                                " </dev/null >stdout.txt 2>stderr.txt");
    err_ = dir_.Text("stderr.txt");
    out_ = dir_.Text("stdout.txt");
    return status;
  }
  // Runs shell commands (pipes and redirections of their own) in the
  // scratch directory.
  int Script(const std::string& commands) {
    dir_.PutText("step.sh", commands + "\n");
    return Sh("sh step.sh");
  }
  int Batch(const std::string& args) { return Sh("'" + BatchPath() + "' " + args); }
  int BatchRun(const std::string& outdir, const std::string& args = "") {
    return Batch("run " + outdir + " --vork '" VORK_BINARY "' " + args);
  }

  void RunSerial(const std::string& dir) {
    ASSERT_EQ(0, Sh("sh -c \"cd '" + dir + "' && '" VORK_BINARY "'\"")) << err_;
  }

  // Every output of `stations` in `got` equals the serial run's in `want`.
  void ExpectSameOutputs(const std::string& got, const std::string& want,
                         const std::vector<std::string>& stations) {
    for (const auto& station : stations) {
      for (const char* ext : {".OUT", ".DLY", ".ERR"}) {
        const std::string name = station + ext;
        const std::string serial = ReadFile(Path(want + "/" + name));
        ASSERT_FALSE(serial.empty()) << name;
        EXPECT_TRUE(MaskRunDate(ReadFile(Path(got + "/" + name))) == MaskRunDate(serial))
            << name << " differs from the serial run's";
      }
    }
  }

  // The output rows of a gathered manifest, each as its columns.
  std::vector<std::vector<std::string>> OutputRows(const std::string& dest) const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : dir_.Lines(dest + "/MANIFEST.tsv")) {
      std::vector<std::string> cols;
      size_t at = 0;
      for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        cols.push_back(line.substr(at, tab - at));
      }
      cols.push_back(line.substr(at));
      if (cols.size() == 10 && cols[5] == "output") rows.push_back(cols);
    }
    return rows;
  }

  // The masked output hashes of a gathered manifest, by file.
  std::map<std::string, std::string> OutputHashes(const std::string& dest) const {
    std::map<std::string, std::string> hashes;
    for (const auto& cols : OutputRows(dest)) hashes[cols[7]] = cols[9];
    return hashes;
  }

  // The station names of a shard's run list, in order.
  std::vector<std::string> ShardStations(const std::string& shard) const {
    std::vector<std::string> names;
    for (const auto& line : dir_.Lines(shard + "/VORKRUN.DAT")) {
      if (line == "END 0 0 0") break;
      names.push_back(line.substr(1, line.rfind('\'') - 1));
    }
    return names;
  }

  // Starts vork-batch with `args` in a process group of its own (as a shell
  // starts a command), standard output and error into `log`.out and .err.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      signal(SIGINT, SIG_DFL);  // a test's shell may run it with SIGINT ignored
      if (!freopen(Path(log + ".out").c_str(), "w", stdout) ||
          !freopen(Path(log + ".err").c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin)) {
        _exit(126);
      }
      std::vector<std::string> all = {BatchPath()};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (pid > 0) setpgid(pid, pid);
    return pid;
  }

  // The exit status of `pid` once it has ended within `seconds`, else -1.
  static int WaitEnd(pid_t pid, double seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10000);
    }
    return -1;
  }

  bool WaitFile(const std::string& name, double seconds) const {
    for (int i = 0; i < seconds * 100 && !dir_.Exists(name); ++i) usleep(10000);
    return dir_.Exists(name);
  }

  // Whether process `pid` (not a child of this one) still runs.
  static bool Alive(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && stat.size() > paren + 2 && stat[paren + 2] != 'Z';
  }

  // The processes whose parent is `parent` and whose name is `name`.
  static std::vector<pid_t> Children(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string stat = ReadFile(entry.path().string() + "/stat");
      const size_t open = stat.find(" ("), close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
      if (stat.substr(open + 2, close - open - 2) == name &&
          std::atoi(stat.c_str() + close + 4) == parent) {
        found.push_back(std::atoi(stat.c_str()));
      }
    }
    return found;
  }

  // A vork that never ends by itself; it notes its process id in `started`.
  void PutSlowVork() {
    dir_.PutText("slow-vork", "#!/bin/sh\necho $$ >started\nexec sleep 120\n");
    fs::permissions(Path("slow-vork"), fs::perms::owner_all);
  }

  // Outputs of the batch run: vork's in every shard of `out`.
  std::vector<std::string> ShardOutputs(const std::string& out) const {
    std::vector<std::string> names;
    for (const auto& shard : fs::directory_iterator(Path(out))) {
      if (!shard.is_directory()) continue;
      for (const auto& f : fs::directory_iterator(shard.path())) {
        const std::string ext = f.path().extension().string();
        if (ext == ".OUT" || ext == ".DLY" || ext == ".ERR") names.push_back(f.path().string());
      }
    }
    return names;
  }

  testing_support::ScratchDir dir_;
  std::string err_;
  std::string out_;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One split, run and gather per engine setting; the Slurm engine has its
// own test below (it needs a cluster).
TEST_F(BatchTest, EveryEngineGivesTheSerialRunsFiles) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  struct Case {
    const char* split;
    const char* run;
  };
  const Case cases[] = {
      {"--shards 3", ""},
      {"--stations-per-shard 1", "--jobs 4"},
      {"--shards 4", "--engine parallel --jobs 3"},
  };
  std::map<std::string, std::string> first_hashes;
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.split) + " / " + c.run);
    const std::string out = "out" + std::to_string(k), dest = "dest" + std::to_string(k);
    ++k;
    ASSERT_EQ(0, Batch("split work " + out + " " + c.split)) << err_;
    EXPECT_NE(std::string::npos, err_.find("station DUP occurs twice in the run list (lines 7 and 10)"))
        << err_;
    ASSERT_EQ(0, BatchRun(out, c.run)) << err_;
    ASSERT_EQ(0, Batch("gather " + out + " " + dest)) << err_;
    ExpectSameOutputs(dest, "serial", kStations);
    // The manifest's output hashes are those of any other run.
    const auto hashes = OutputHashes(dest);
    EXPECT_EQ(3 * kStations.size(), hashes.size());
    if (first_hashes.empty()) first_hashes = hashes;
    EXPECT_TRUE(hashes == first_hashes);
  }
}

// Each output's row in the manifest holds the SHA-256 of the file as
// written and with its run date blanked, whether vork-batch-hash hashed it
// or vork-batch by itself (a copy of the script with no helper beside it).
TEST_F(BatchTest, ManifestHoldsEachOutputsHashesAsWrittenAndMasked) {
  fs::create_directory(Path("alone"));
  fs::copy_file(BatchPath(), Path("alone/vork-batch"));
  int k = 0;
  for (const std::string& batch : {BatchPath(), Path("alone/vork-batch")}) {
    SCOPED_TRACE(batch);
    const std::string out = "out" + std::to_string(k), dest = "dest" + std::to_string(k);
    ++k;
    ASSERT_EQ(0, Sh("'" + batch + "' split work " + out + " --shards 2 --vork '" VORK_BINARY "'"))
        << err_;
    ASSERT_EQ(0, Sh("'" + batch + "' run " + out + " --vork '" VORK_BINARY "'")) << err_;
    ASSERT_EQ(0, Sh("'" + batch + "' gather " + out + " " + dest)) << err_;
    const auto rows = OutputRows(dest);
    EXPECT_EQ(3 * kStations.size(), rows.size());
    for (const auto& cols : rows) {
      const std::string text = ReadFile(Path(dest + "/" + cols[7]));
      EXPECT_EQ(stats::Sha256Hex(text), cols[8]) << cols[7];
      EXPECT_EQ(stats::Sha256Hex(MaskRunDate(text)), cols[9]) << cols[7];
    }
  }
}

// Each station's files are hashed while vork goes on with the next; a file
// written on after that (here by a vork that appends to its daily files
// once done) is hashed again before the marker is written. So with the
// hashing helper, with the script alone and with a helper that cannot
// hash here (as on a processor without SHA instructions).
TEST_F(BatchTest, OutputChangedAfterEarlyHashingHasItsFinalHashes) {
  dir_.PutText("late-vork", "#!/bin/sh\n'" VORK_BINARY "' || exit\nsleep 1\n"
                            "for f in *.DLY; do printf 'late\\r\\n' >>\"$f\"; done\n");
  fs::permissions(Path("late-vork"), fs::perms::owner_all);
  fs::create_directory(Path("alone"));
  fs::copy_file(BatchPath(), Path("alone/vork-batch"));
  fs::create_directory(Path("nosha"));
  fs::copy_file(BatchPath(), Path("nosha/vork-batch"));
  dir_.PutText("nosha/vork-batch-hash", "#!/bin/sh\nexit 3\n");
  fs::permissions(Path("nosha/vork-batch-hash"), fs::perms::owner_all);
  int k = 0;
  for (const std::string& batch : {BatchPath(), Path("alone/vork-batch"), Path("nosha/vork-batch")}) {
    SCOPED_TRACE(batch);
    const std::string out = "out" + std::to_string(k), dest = "dest" + std::to_string(k);
    ++k;
    ASSERT_EQ(0, Sh("'" + batch + "' split work " + out + " --shards 2 --vork '" VORK_BINARY "'"))
        << err_;
    ASSERT_EQ(0, Sh("'" + batch + "' run " + out + " --vork late-vork")) << err_;
    ASSERT_EQ(0, Sh("'" + batch + "' gather " + out + " " + dest)) << err_;
    const auto rows = OutputRows(dest);
    EXPECT_EQ(3 * kStations.size(), rows.size());
    for (const auto& cols : rows) {
      const std::string text = ReadFile(Path(dest + "/" + cols[7]));
      if (cols[7].size() > 4 && cols[7].compare(cols[7].size() - 4, 4, ".DLY") == 0) {
        EXPECT_TRUE(text.size() > 6 && text.compare(text.size() - 6, 6, "late\r\n") == 0) << cols[7];
      }
      EXPECT_EQ(stats::Sha256Hex(text), cols[8]) << cols[7];
      EXPECT_EQ(stats::Sha256Hex(MaskRunDate(text)), cols[9]) << cols[7];
    }
  }
}

// Names are bytes: a station whose name holds a byte beyond ASCII (one
// character a byte in the run list) or a blank has its files under those
// bytes in every shard, marker, manifest and message.
TEST_F(BatchTest, NamesBeyondAsciiKeepTheirBytes) {
  const std::vector<std::string> stations = {"S\xc9" "ATTLE", "DRY PLAIN"};
  dir_.Put("work/VORKRUN.DAT", {"'S\xc9" "ATTLE' 1 1 1", "'DRY PLAIN' 2 0 2", "END 0 0 0"});
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --shards 2")) << err_;
  ASSERT_EQ(0, BatchRun("out")) << err_;
  EXPECT_EQ(0, Sh("sh -c 'cd out/shard-0001 && sha256sum --quiet -c DONE.sha256'")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", stations);
  std::set<std::string> named;
  for (const auto& cols : OutputRows("dest")) {
    const std::string text = ReadFile(Path("dest/" + cols[7]));
    EXPECT_EQ(stats::Sha256Hex(text), cols[8]) << cols[7];
    EXPECT_EQ(stats::Sha256Hex(MaskRunDate(text)), cols[9]) << cols[7];
    named.insert(cols[7]);
  }
  EXPECT_TRUE(named.count("S\xc9" "ATTLE.OUT") && named.count("DRY PLAIN.DLY"));

  // A vork that writes nothing: the failure names the file by its bytes.
  dir_.PutText("null-vork", "#!/bin/sh\nexit 0\n");
  fs::permissions(Path("null-vork"), fs::perms::owner_all);
  ASSERT_EQ(0, Batch("split work out2 --shards 2")) << err_;
  EXPECT_EQ(1, Batch("run out2 --vork null-vork"));
  EXPECT_TRUE(Has(err_, "null-vork wrote no S\xc9" "ATTLE.OUT")) << err_;
  EXPECT_TRUE(Has(dir_.Text("out2/shard-0001/FAILED"), "S\xc9" "ATTLE.OUT"));
}

// A shard that fails is named with its message; the other shards are not
// run again when the same command resumes the run.
TEST_F(BatchTest, FailedShardIsReportedAndResumed) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
  // The second shard (A05 to A08) loses a site file.
  fs::remove(Path("out/shard-0002/TROPIC.SIT"));
  EXPECT_EQ(1, BatchRun("out")) << err_;
  EXPECT_NE(std::string::npos, err_.find("1 of 3 shards failed")) << err_;
  EXPECT_NE(std::string::npos, err_.find("/out/shard-0002: ")) << err_;
  EXPECT_NE(std::string::npos, err_.find("TROPIC.SIT")) << err_;
  EXPECT_NE(std::string::npos, dir_.Text("out/shard-0002/vork-batch.log").find("TROPIC.SIT"));
  EXPECT_EQ(1, Batch("gather out dest"));
  EXPECT_NE(std::string::npos, err_.find("shards not finished: shard-0002")) << err_;

  const auto first_run = fs::last_write_time(Path("out/shard-0001/A01.DLY"));
  fs::copy_file(Path("work/TROPIC.SIT"), Path("out/shard-0002/TROPIC.SIT"));
  ASSERT_EQ(0, BatchRun("out")) << err_;
  EXPECT_NE(std::string::npos, out_.find("2 of 3 shards finished already, skipped")) << out_;
  EXPECT_TRUE(first_run == fs::last_write_time(Path("out/shard-0001/A01.DLY")));
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
}

// Ctrl-C on a local run: the running shards stop and say so, nothing is
// left running, and the same command then finishes the work.
TEST_F(BatchTest, InterruptedRunStopsAndResumes) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --shards 3")) << err_;
  // A vork that never ends by itself.
  dir_.PutText("slow-vork", "#!/bin/sh\ntouch started\nexec sleep 120\n");
  fs::permissions(Path("slow-vork"), fs::perms::owner_all);

  const pid_t pid = fork();
  ASSERT_LE(0, pid);
  if (pid == 0) {
    // The shell of a test runs it in the background, where SIGINT would be ignored.
    signal(SIGINT, SIG_DFL);
    if (!freopen(Path("stderr.txt").c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) {
      _exit(126);
    }
    const std::string batch = BatchPath(), out = Path("out"), vork = Path("slow-vork");
    execl(batch.c_str(), batch.c_str(), "run", out.c_str(), "--vork", vork.c_str(), nullptr);
    _exit(127);
  }
  int status = -1;
  for (int i = 0; i < 2000 && !dir_.Exists("out/shard-0003/started"); ++i) usleep(10000);
  ASSERT_TRUE(dir_.Exists("out/shard-0003/started"));
  kill(pid, SIGINT);
  for (int i = 0; i < 2000 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  ASSERT_TRUE(WIFEXITED(status)) << "vork-batch did not end after Ctrl-C";
  EXPECT_EQ(130, WEXITSTATUS(status));
  EXPECT_NE(std::string::npos,
            dir_.Text("stderr.txt").find("interrupted; run the same command again"));
  for (const char* shard : {"out/shard-0001", "out/shard-0002", "out/shard-0003"}) {
    EXPECT_EQ("interrupted\n", dir_.Text(std::string(shard) + "/FAILED")) << shard;
  }

  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
}

// --shards N deals the stations out in contiguous runs of nearly equal
// length, in run-list order: each shard holds exactly its own.
TEST_F(BatchTest, ShardsHoldExactlyTheirStations) {
  struct Case {
    const char* split;
    std::vector<std::vector<std::string>> shards;
  };
  const std::vector<std::string>& all = kStations;  // 11 stations
  const auto part = [&](size_t from, size_t to) {
    return std::vector<std::string>(all.begin() + from, all.begin() + to);
  };
  const Case cases[] = {
      {"--shards 1", {all}},
      {"--shards 3", {part(0, 4), part(4, 8), part(8, 11)}},
      {"--shards 4", {part(0, 3), part(3, 6), part(6, 9), part(9, 11)}},
      {"--shards 10", {part(0, 2), part(2, 3), part(3, 4), part(4, 5), part(5, 6), part(6, 7),
                       part(7, 8), part(8, 9), part(9, 10), part(10, 11)}},
      {"--shards 40", {part(0, 1), part(1, 2), part(2, 3), part(3, 4), part(4, 5), part(5, 6),
                       part(6, 7), part(7, 8), part(8, 9), part(9, 10), part(10, 11)}},
      {"--stations-per-shard 5", {part(0, 5), part(5, 10), part(10, 11)}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.split);
    const std::string out = "out" + std::to_string(k++);
    ASSERT_EQ(0, Batch("split work " + out + " " + c.split)) << err_;
    for (size_t i = 0; i < c.shards.size(); ++i) {
      char name[32];
      snprintf(name, sizeof name, "/shard-%04zu", i + 1);
      EXPECT_EQ(c.shards[i], ShardStations(out + name)) << name;
    }
    char beyond[32];
    snprintf(beyond, sizeof beyond, "/shard-%04zu", c.shards.size() + 1);
    EXPECT_FALSE(dir_.Exists(out + beyond));
  }
}

// An output changed or gone after its shard's run makes the shard
// unfinished: gather refuses naming it, run runs that shard (only that
// one) again, and gather then completes. A byte changed in place, the size
// kept, is caught by the hash; with the file's time put back as well, by
// gather --verify.
TEST_F(BatchTest, ChangedOrMissingOutputRunsItsShardAgain) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  struct Case {
    const char* damage;  // a shell command in the scratch directory
    const char* gather;
    const char* message;
  };
  const Case cases[] = {
      {"truncate -s 1000 out/shard-0002/A06.DLY", "", "A06.DLY changed since its run"},
      {"printf X | dd of=out/shard-0002/A06.DLY bs=1 seek=5000 conv=notrunc status=none", "",
       "A06.DLY changed since its run"},
      {"cp -p out/shard-0002/A06.OUT t && printf X | dd of=t bs=1 seek=500 conv=notrunc status=none"
       " && touch -r out/shard-0002/A06.OUT t && cat t >out/shard-0002/A06.OUT"
       " && touch -r t out/shard-0002/A06.OUT",
       "--verify", "A06.OUT changed since its run"},
      {"rm out/shard-0002/A06.ERR", "", "A06.ERR is missing"},
      {"rm out/shard-0002/DONE.sha256", "", "did not finish (no marker)"},
      {"sed -i 1d out/shard-0002/DONE.sha256 && sed -i '$d' out/shard-0002/DONE.sha256", "",
       "names other files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    fs::remove_all(Path("out"));
    fs::remove_all(Path("dest"));
    ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
    ASSERT_EQ(0, BatchRun("out")) << err_;
    const auto untouched = fs::last_write_time(Path("out/shard-0001/A01.DLY"));
    ASSERT_EQ(0, Script(c.damage)) << err_;

    EXPECT_EQ(1, Batch(std::string("gather out dest ") + c.gather));
    EXPECT_TRUE(Has(err_, "shards not finished: shard-0002 (")) << err_;
    EXPECT_TRUE(Has(err_, c.message)) << err_;
    EXPECT_FALSE(dir_.Exists("dest/A01.DLY")) << "nothing is moved";

    ASSERT_EQ(0, BatchRun("out")) << err_;
    EXPECT_TRUE(Has(out_, "2 of 3 shards finished already, skipped")) << out_;
    EXPECT_TRUE(untouched == fs::last_write_time(Path("out/shard-0001/A01.DLY")));
    ASSERT_EQ(0, Batch(std::string("gather out dest ") + c.gather)) << err_;
    ExpectSameOutputs("dest", "serial", kStations);
  }
}

// After a gather, an output removed from DEST runs its shard again, and
// the next gather replaces the earlier gather's copies of that shard's
// other outputs; a copy changed in DEST is no copy of the earlier gather's
// and is kept, named, until it is moved away.
TEST_F(BatchTest, ShardRunAgainAfterGatherIsGatheredAgain) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;

  // A second later: the rerun's reports carry another run time.
  ASSERT_EQ(0, Script("rm dest/A01.DLY && sleep 1"));
  ASSERT_EQ(0, BatchRun("out")) << err_;
  EXPECT_TRUE(Has(out_, "2 of 3 shards finished already, skipped")) << out_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);

  ASSERT_EQ(0, Script("printf X >>dest/A05.OUT && cp dest/A05.OUT changed.OUT"));
  ASSERT_EQ(0, BatchRun("out")) << err_;
  EXPECT_EQ(1, Batch("gather out dest"));
  EXPECT_TRUE(Has(err_, Path("dest/A05.OUT") + " exists already")) << err_;
  EXPECT_EQ(1, std::count(err_.begin(), err_.end(), '\n')) << err_;
  EXPECT_EQ(ReadFile(Path("changed.OUT")), ReadFile(Path("dest/A05.OUT")));
  EXPECT_TRUE(dir_.Exists("out/shard-0002/A06.OUT")) << "nothing is moved";
  ASSERT_EQ(0, Script("rm dest/A05.OUT"));
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
  // The manifest is the new run's.
  for (const auto& cols : OutputRows("dest")) {
    EXPECT_EQ(stats::Sha256Hex(ReadFile(Path("dest/" + cols[7]))), cols[8]) << cols[7];
  }
  EXPECT_EQ(ReadFile(Path("out/MANIFEST.tsv")), ReadFile(Path("dest/MANIFEST.tsv")));
}

// A shard run again that fails keeps no marker of its earlier run, and
// its failure names the shard's directory: after the fix the same command
// completes.
TEST_F(BatchTest, FailedRerunKeepsNoMarker) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Script("truncate -s 10 out/shard-0002/A05.DLY && mv out/shard-0002/TROPIC.SIT ."));
  EXPECT_EQ(1, BatchRun("out"));
  EXPECT_TRUE(Has(err_, Path("out/shard-0002") + ": ")) << err_;
  EXPECT_FALSE(dir_.Exists("out/shard-0002/DONE.sha256"));
  EXPECT_EQ(1, Batch("gather out dest"));
  ASSERT_EQ(0, Script("mv TROPIC.SIT out/shard-0002/"));
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
}

// A gather stopped part way (killed, a full disk, killed between a file's
// two names where it moves by hard links, killed while copying across file
// systems) leaves no part of a file under its final name; run then sees
// every shard finished and the same gather completes.
TEST_F(BatchTest, GatherStoppedPartWayResumes) {
  if (RunShell("strace -f -qq -o /dev/null true 2>/dev/null") != 0) {
    GTEST_SKIP() << "GATHER STOP TEST NOT RUN: strace is missing or may not trace here";
  }
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  struct Case {
    const char* inject;  // strace's fault injection
    int status;
  };
  const Case cases[] = {
      {"-e inject=renameat2:signal=KILL:when=8", 137},
      {"-e inject=renameat2:error=ENOSPC:when=10", 1},
      // No rename that replaces nothing: hard links, killed between the two names.
      {"-e inject=renameat2:error=EINVAL -e inject=unlink:signal=KILL:when=8", 137},
      // Across file systems, killed while copying.
      {"-e inject=renameat2:error=EXDEV -e inject=write:signal=KILL:when=6", 137},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inject);
    fs::remove_all(Path("out"));
    fs::remove_all(Path("dest"));
    ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
    ASSERT_EQ(0, BatchRun("out")) << err_;
    EXPECT_EQ(c.status, Sh(std::string("strace -f -qq -o /dev/null -e trace=renameat2,unlink,write ") + c.inject +
                           " '" + BatchPath() + "' gather out dest"));
    int moved = 0;
    for (const auto& f : fs::directory_iterator(Path("dest"))) {
      const std::string name = f.path().filename().string();
      if (name.size() > 4 && (name.ends_with(".OUT") || name.ends_with(".DLY") || name.ends_with(".ERR"))) {
        ++moved;
        EXPECT_TRUE(MaskRunDate(ReadFile(f.path())) == MaskRunDate(ReadFile(Path("serial/" + name))))
            << name << " is not whole";
      }
    }
    EXPECT_LT(0, moved);
    EXPECT_GT(33, moved);
    EXPECT_EQ(1, Batch("gather out elsewhere"));
    EXPECT_TRUE(Has(err_, "the outputs of " + Path("out") + " go to " + Path("dest"))) << err_;

    ASSERT_EQ(0, BatchRun("out")) << err_;
    EXPECT_TRUE(Has(out_, "all 3 shards finished")) << out_;
    ASSERT_EQ(0, Batch("gather out dest")) << err_;
    ExpectSameOutputs("dest", "serial", kStations);
    EXPECT_EQ(3 * kStations.size(), OutputHashes("dest").size());
    for (const auto& f : fs::directory_iterator(Path("dest"))) {
      EXPECT_FALSE(f.path().string().ends_with(".vork-batch-part")) << f.path();
    }
  }
}

// What is in DEST already is neither overwritten nor written through: a
// manifest, a link to a file elsewhere, a directory with an output's name.
// Each is found before the first move; once it is moved away the same
// gather completes.
TEST_F(BatchTest, GatherRefusesCollisionsBeforeMoving) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  dir_.PutText("elsewhere.txt", "keep me\n");
  struct Case {
    const char* put;  // what DEST holds
    const char* message;
  };
  const Case cases[] = {
      {"echo mine >dest/MANIFEST.tsv", "MANIFEST.tsv exists already"},
      {"ln -s ../elsewhere.txt dest/MANIFEST.tsv", "MANIFEST.tsv is a symbolic link"},
      {"ln -s ../elsewhere.txt dest/A10.DLY", "A10.DLY is a symbolic link"},
      {"ln -s ../nowhere.txt dest/A10.ERR", "A10.ERR is a symbolic link"},
      {"mkdir dest/A10.OUT", "A10.OUT is not a plain file"},
      {"echo mine >dest/A10.ERR", "A10.ERR exists already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.put);
    fs::remove_all(Path("out"));
    fs::remove_all(Path("dest"));
    fs::create_directories(Path("dest"));
    ASSERT_EQ(0, Batch("split work out --stations-per-shard 4")) << err_;
    ASSERT_EQ(0, BatchRun("out")) << err_;
    ASSERT_EQ(0, Script(c.put)) << err_;
    EXPECT_EQ(1, Batch("gather out dest"));
    EXPECT_TRUE(Has(err_, c.message)) << err_;
    EXPECT_EQ(33u, ShardOutputs("out").size()) << "nothing is moved";
    EXPECT_EQ("keep me\n", dir_.Text("elsewhere.txt"));
    EXPECT_FALSE(dir_.Exists("nowhere.txt"));

    ASSERT_EQ(0, Script("mkdir aside && mv dest/* aside/")) << err_;
    ASSERT_EQ(0, Batch("gather out dest")) << err_;
    ExpectSameOutputs("dest", "serial", kStations);
    fs::remove_all(Path("aside"));
  }
}

// An input changed in WORKDIR after the split (an editor's new file, or
// one written over in place, which the shards' hard links would share) is
// refused by run, naming it and saying to split again; a new split runs
// it. A file touched but not changed is no change.
TEST_F(BatchTest, ChangedInputIsRefusedUntilSplitAgain) {
  struct Case {
    const char* change;
    bool refused;
  };
  const Case cases[] = {
      {"cp work/DRYPLAIN.WP1 new && mv new work/TROPIC.WP1", true},
      {"cat work/DRYPLAIN.WP1 >work/TROPIC.WP1", true},
      {"touch work/TROPIC.WP1 && cp work/TROPIC.WP1 t && mv t work/TROPIC.WP1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    for (const char* d : {"work", "serial", "out", "again", "dest"}) fs::remove_all(Path(d));
    fs::copy(fs::path(VORK_SOURCE_DIR) / "examples" / "run", Path("work"));
    dir_.Put("work/VORKRUN.DAT", kRunList);
    ASSERT_EQ(0, Batch("split work out --shards 3")) << err_;
    ASSERT_EQ(0, Script(c.change)) << err_;
    fs::copy(Path("work"), Path("serial"));
    RunSerial(Path("serial"));
    if (c.refused) {
      EXPECT_EQ(1, BatchRun("out"));
      EXPECT_TRUE(Has(err_, Path("work/TROPIC.WP1"))) << err_;
      EXPECT_TRUE(Has(err_, "changed since the split")) << err_;
      EXPECT_TRUE(Has(err_, "split again")) << err_;
      EXPECT_TRUE(ShardOutputs("out").empty()) << "nothing runs";
      ASSERT_EQ(0, Batch("split work again --shards 3")) << err_;
      ASSERT_EQ(0, BatchRun("again")) << err_;
      ASSERT_EQ(0, Batch("gather again dest")) << err_;
    } else {
      ASSERT_EQ(0, BatchRun("out")) << err_;
      ASSERT_EQ(0, Batch("gather out dest")) << err_;
    }
    ExpectSameOutputs("dest", "serial", kStations);
  }
}

// vork-batch run stopped by Ctrl-C (SIGINT to its whole process group, as
// a terminal sends it), SIGTERM or kill -9: no vork process is left
// running, a second run of the same OUTDIR is refused while the first

// A split stopped part way leaves no OUTDIR behind (the one it made), so
// that the same command, given again, splits.
TEST_F(BatchTest, StoppedSplitLeavesNothingAndRunsAgain) {
  std::vector<std::string> run;
  for (int i = 0; i < 3000; ++i) run.push_back("S" + std::to_string(i) + " 1 1 1");
  run.push_back("END 0 0 0");
  dir_.Put("work/VORKRUN.DAT", run);
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    const pid_t pid = Spawn({"split", Path("work"), Path("out"), "--stations-per-shard", "1",
                             "--vork", VORK_BINARY}, "split");
    ASSERT_TRUE(WaitFile("out/shard-0005", 60)) << dir_.Text("split.err");
    kill(-pid, sig);
    EXPECT_EQ(128 + sig, WaitEnd(pid, 60)) << dir_.Text("split.err");
    EXPECT_FALSE(dir_.Exists("out"));
  }
  // The disk full while the shards' files are linked (in processes of
  // their own) or copied: one line naming the copy, nothing left.
  if (RunShell("strace -f -qq -o /dev/null true 2>/dev/null") == 0) {
    // (vork --plan runs under strace too: the leak checker cannot run there.)
    EXPECT_EQ(1, Sh("env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                    "strace -f -qq -o /dev/null -e trace=link,linkat,sendfile -e inject=link:error=ENOSPC:when=3+ "
                    "-e inject=linkat:error=ENOSPC:when=3+ -e inject=sendfile:error=ENOSPC '" +
                    BatchPath() + "' split work out --shards 4"));
    EXPECT_TRUE(Has(err_, Path("out") + "/shard-")) << err_;
    EXPECT_TRUE(err_.ends_with(": No space left on device\n")) << err_;
    EXPECT_FALSE(dir_.Exists("out"));
  }
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 1")) << err_;
}
// runs, and the same command then completes the work.
TEST_F(BatchTest, StoppedRunLeavesNothingRunningAndResumes) {
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  PutSlowVork();
  struct Case {
    int signal;
    bool group;
    int status;
    const char* failed;  // each shard's FAILED, "" for none
  };
  const Case cases[] = {
      {SIGINT, true, 130, "interrupted\n"},
      {SIGTERM, false, 143, "interrupted\n"},
      {SIGKILL, false, 128 + SIGKILL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    fs::remove_all(Path("out"));
    ASSERT_EQ(0, Batch("split work out --shards 3")) << err_;
    const pid_t pid = Spawn({"run", Path("out"), "--vork", Path("slow-vork")}, "first");
    ASSERT_LT(0, pid);
    std::vector<pid_t> vorks;
    for (const char* shard : {"out/shard-0001", "out/shard-0002", "out/shard-0003"}) {
      ASSERT_TRUE(WaitFile(std::string(shard) + "/started", 20)) << shard;
      usleep(20000);
      vorks.push_back(std::stoi(dir_.Text(std::string(shard) + "/started")));
    }
    EXPECT_EQ(1, BatchRun("out"));
    EXPECT_TRUE(Has(err_, "is in use by another vork-batch (run, process " + std::to_string(pid)))
        << err_;
    // Its hashing helpers end with it too (the name as the system keeps it: 15 characters).
    const std::vector<pid_t> hashers = Children(pid, "vork-batch-hash");
    EXPECT_FALSE(hashers.empty());

    kill(c.group ? -pid : pid, c.signal);
    ASSERT_EQ(c.status, WaitEnd(pid, 20)) << dir_.Text("first.err");
    if (c.status != 128 + SIGKILL) {
      EXPECT_TRUE(Has(dir_.Text("first.err"), "interrupted; run the same command again"));
    }
    for (int i = 0; i < 500 && (Alive(vorks[0]) || Alive(vorks[1]) || Alive(vorks[2])); ++i) {
      usleep(10000);
    }
    for (pid_t v : vorks) EXPECT_FALSE(Alive(v)) << "vork " << v << " still runs";
    for (int i = 0; i < 500 && std::any_of(hashers.begin(), hashers.end(), Alive); ++i) usleep(10000);
    for (pid_t h : hashers) EXPECT_FALSE(Alive(h)) << "vork-batch-hash " << h << " still runs";
    for (const char* shard : {"out/shard-0001", "out/shard-0002", "out/shard-0003"}) {
      EXPECT_EQ(c.failed, dir_.Text(std::string(shard) + "/FAILED")) << shard;
      EXPECT_FALSE(dir_.Exists(std::string(shard) + "/DONE.sha256")) << shard;
    }

    ASSERT_EQ(0, BatchRun("out")) << err_;
    fs::remove_all(Path("dest"));
    ASSERT_EQ(0, Batch("gather out dest")) << err_;
    ExpectSameOutputs("dest", "serial", kStations);
  }
}

// A nearest lookup (WPM1 number 0) needs only the file the program
// chooses: a shard holds the nearest entry's (here not the station's own)
// and not the others, also with a position written without a decimal point
// (implied decimals).
TEST_F(BatchTest, NearestLookupShardHoldsTheFileItChooses) {
  struct Case {
    const char* latitude;  // columns 1-8 of the site's record 5
    std::vector<std::string> held, not_held;
  };
  const Case cases[] = {
      {"   47.45", {"NEAR.WP1"}, {"SEATTLE.WP1", "DRYPLAIN.WP1", "TROPIC.WP1"}},
      {"    4745", {"NEAR.WP1"}, {"SEATTLE.WP1", "DRYPLAIN.WP1", "TROPIC.WP1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    for (const char* d : {"serial", "out", "dest"}) fs::remove_all(Path(d));
    std::string site = ReadFile(Path("work/SEATTLE.SIT"));
    const size_t params = site.find("   47.45 -122.31");
    ASSERT_NE(std::string::npos, params);
    site.replace(params, 8, c.latitude);
    testing_support::WriteFile(Path("work/SEATTLE.SIT"), site);
    fs::copy_file(Path("work/DRYPLAIN.WP1"), Path("work/NEAR.WP1"), fs::copy_options::overwrite_existing);
    dir_.Put("work/WPM1.LST", {"    1 SEATTLE.WP1    47.00 -122.31", "    2 DRYPLAIN.WP1   41.15 -104.80",
                               "    3 TROPIC.WP1     -3.10  -60.02", "    4 NEAR.WP1       47.50 -122.30"});
    dir_.Put("work/VORKRUN.DAT", {"SEA 1 0 1", "END 0 0 0"});
    fs::copy(Path("work"), Path("serial"));
    RunSerial(Path("serial"));
    ASSERT_EQ(0, Batch("split work out")) << err_;
    for (const auto& f : c.held) EXPECT_TRUE(dir_.Exists("out/shard-0001/" + f)) << f;
    for (const auto& f : c.not_held) EXPECT_FALSE(dir_.Exists("out/shard-0001/" + f)) << f;
    ASSERT_EQ(0, BatchRun("out")) << err_;
    ASSERT_EQ(0, Batch("gather out dest")) << err_;
    ExpectSameOutputs("dest", "serial", {"SEA"});
    EXPECT_TRUE(Has(dir_.Text("dest/MANIFEST.tsv"), "\tinput\twpm1\tNEAR.WP1\t"));
  }
}

// Each shard holds the control files and exactly the files its station
// reads, as vork names them: an observed weather file, a site file whose
// name has a blank and a byte beyond ASCII, nearest entries; the gathered
// files are the serial run's.
TEST_F(BatchTest, ShardHoldsExactlyTheFilesItsStationReads) {
  const fs::path observed = fs::path(VORK_SOURCE_DIR) / "tests" / "driver" / "observed_run";
  for (const char* f : {"WETCOAST.SIT", "WETCOAST.OBS", "WETCOAST.WP1", "WETCOAST.WND"}) {
    fs::copy(observed / f, Path("work/") + f);
  }
  fs::copy(Path("work/DRYPLAIN.SIT"), Path("work/MY S\xC9TE.SIT"));
  dir_.Put("work/SITES.LST", {"    1 SEATTLE.SIT    47.45 -122.31", "    2 DRYPLAIN.SIT   41.15 -104.80",
                              "    3 WETCOAST.SIT   47.45 -122.31", "    4 MY S\xC9TE.SIT    41.15 -104.80"});
  dir_.Put("work/WPM1.LST", {"    1 SEATTLE.WP1    47.45 -122.31", "    2 DRYPLAIN.WP1   41.15 -104.80",
                             "    3 WETCOAST.WP1   47.45 -122.31"});
  dir_.Put("work/WIND.LST", {"    1 SEATTLE.WND    47.45 -122.31", "    2 DRYPLAIN.WND   41.15 -104.80",
                             "    3 WETCOAST.WND   47.45 -122.31"});
  dir_.Put("work/VORKRUN.DAT", {"OBS 3 3 3", "'MY ST' 4 0 0", "SEA 1 0 1", "END 0 0 0"});
  const std::set<std::string> control = {"VORKRUN.DAT", "VORKFILE.DAT", "SITES.LST", "WPM1.LST",
                                         "WIND.LST"};
  const std::vector<std::set<std::string>> reads = {
      {"WETCOAST.SIT", "WETCOAST.OBS", "WETCOAST.WP1", "WETCOAST.WND"},
      {"MY S\xC9TE.SIT", "DRYPLAIN.WP1", "DRYPLAIN.WND"},
      {"SEATTLE.SIT", "WETCOAST.WP1", "SEATTLE.WND"},  // of equal distances the later entry
  };
  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 1")) << err_;
  for (size_t i = 0; i < reads.size(); ++i) {
    const std::string shard = "out/shard-000" + std::to_string(i + 1);
    std::set<std::string> held;
    for (const auto& f : fs::directory_iterator(Path(shard))) held.insert(f.path().filename());
    std::set<std::string> want = control;
    want.insert(reads[i].begin(), reads[i].end());
    EXPECT_EQ(want, held) << shard;
  }
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", {"OBS", "MY ST", "SEA"});
  EXPECT_TRUE(Has(dir_.Text("dest/MANIFEST.tsv"), "\tinput\tobserved\tWETCOAST.OBS\t"));
}

// Replicate r of the i-th site file (from 0) is the station run with
// seed-cycle value i * R + r - 1, never another site's: the same files
// as a serial run of a site file holding that value.
TEST_F(BatchTest, ReplicatesAreRunsWithTheirSeedCycles) {
  dir_.Put("work/VORKRUN.DAT", {"SEATTLE 1 1 1", "DRY 2 0 2", "END 0 0 0"});
  ASSERT_EQ(0, Batch("split work out --replicates 3 --shards 2")) << err_;
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;

  fs::copy(Path("work"), Path("serial"));
  std::string site = ReadFile(Path("work/SEATTLE.SIT"));
  const size_t control = site.find("  102001");
  ASSERT_NE(std::string::npos, control);
  site.replace(control + 24, 4, "   2");
  testing_support::WriteFile(Path("serial/SEATTLE.SIT"), site);
  dir_.Put("serial/VORKRUN.DAT", {"SEATTLE_r03 1 1 1", "END 0 0 0"});
  RunSerial(Path("serial"));
  ExpectSameOutputs("dest", "serial", {"SEATTLE_r03"});

  EXPECT_NE(dir_.Text("dest/SEATTLE_r01.DLY").substr(200), dir_.Text("dest/SEATTLE_r02.DLY").substr(200));
  for (const char* name : {"DRY_r01", "DRY_r02", "DRY_r03", "SEATTLE_r01", "SEATTLE_r02"}) {
    EXPECT_TRUE(dir_.Exists(std::string("dest/") + name + ".DLY")) << name;
  }
  const std::string manifest = dir_.Text("dest/MANIFEST.tsv");
  EXPECT_NE(std::string::npos, manifest.find("SEATTLE_r03\tSEATTLE\t3\t2\t")) << manifest;
  // The second station's replicates follow the first's: 3, 4, 5.
  EXPECT_NE(std::string::npos, manifest.find("DRY_r01\tDRY\t1\t3\t")) << manifest;
}

// Correlated groups of the multi-site example's four stations and one lone
// station: group a = DEBILT, MAASTR; b = DUSSEL, BASEL (not contiguous in
// the run list); c = LONE alone.
class GroupBatchTest : public BatchTest {
 protected:
  void SetUp() override {
    fs::copy(fs::path(VORK_SOURCE_DIR) / "examples" / "multisite", Path("gw"));
    dir_.Put("gw/VORKRUN.DAT", {"DEBILT 1 1 1", "DUSSEL 2 2 2", "MAASTR 3 3 3", "LONE 1 1 1",
                                "BASEL 4 4 4", "END 0 0 0"});
    dir_.Put("GROUPS.csv", {"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b",
                            "LONE,c"}, "\n");
  }

  // A working directory `dir` of the group's `stations` alone (run-list
  // lines), with the rows of the example's LATENT.csv between two of them,
  // each name given the suffix `suffix`.
  void MakeAlone(const std::string& dir, const std::vector<std::string>& stations,
                 const std::string& suffix = "") {
    fs::copy(Path("gw"), Path(dir));
    std::vector<std::string> run = stations, names, rows;
    run.push_back("END 0 0 0");
    dir_.Put(dir + "/VORKRUN.DAT", run);
    for (const auto& s : stations) names.push_back(s.substr(0, s.find(' ')));
    for (const auto& line : dir_.Lines("gw/LATENT.csv")) {
      size_t cut[4], at = 0;
      for (size_t& c : cut) at = c = line.find(',', at) + 1;
      const std::string a = line.substr(cut[1], cut[2] - cut[1] - 1);
      const std::string b = line.substr(cut[2], cut[3] - cut[2] - 1);
      auto in = [&](const std::string& n) { return std::count(names.begin(), names.end(), n) > 0; };
      if (rows.empty()) {
        rows.push_back(line);
      } else if (in(a) && in(b)) {
        rows.push_back(line.substr(0, cut[1]) + a + suffix + "," + b + suffix + "," +
                       line.substr(cut[3]));
      }
    }
    ASSERT_GT(rows.size(), 1u);
    dir_.Put(dir + "/LATENT.csv", rows, "\n");
    for (auto& s : run) {
      if (s != "END 0 0 0") s.insert(s.find(' '), suffix);
    }
    dir_.Put(dir + "/VORKRUN.DAT", run);
  }

  void RunMultisite(const std::string& dir, int seed) {
    const std::string multisite = (fs::path(VORK_BINARY).parent_path() / "vork-multisite").string();
    ASSERT_EQ(0, Sh("sh -c \"cd '" + Path(dir) + "' && '" + multisite + "' --seed " +
                    std::to_string(seed) + " LATENT.csv\""))
        << err_;
  }
};

// Each group runs as vork-multisite runs it alone, with its own rows of the
// correlations and its own seed (group k from 0: k without replicates,
// B + k R + r - 1 with them); the lone station as vork runs it. The rows of
// pairs across groups are left out and counted; a changed LATENT.csv is a

// A group's station whose name holds a byte beyond ASCII runs as the group
// runs alone.
TEST_F(GroupBatchTest, NameBeyondAsciiRunsInItsGroup) {
  const std::string name = "D\xc9" "BILT";
  std::string latent = dir_.Text("gw/LATENT.csv");
  for (size_t at; (at = latent.find("DEBILT")) != std::string::npos;) latent.replace(at, 6, name);
  dir_.PutText("gw/LATENT.csv", latent);
  dir_.Put("gw/VORKRUN.DAT", {name + " 1 1 1", "MAASTR 3 3 3", "LONE 1 1 1", "END 0 0 0"});
  dir_.Put("GROUPS.csv", {"station,group", name + ",a", "MAASTR,a", "LONE,c"}, "\n");
  ASSERT_EQ(0, Batch("split gw out --groups GROUPS.csv --latent gw/LATENT.csv")) << err_;
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  MakeAlone("alone-a", {name + " 1 1 1", "MAASTR 3 3 3"});
  RunMultisite("alone-a", 0);
  ExpectSameOutputs("dest", "alone-a", {name, "MAASTR"});
}
// changed input.
TEST_F(GroupBatchTest, EachGroupRunsAsItsGroupAlone) {
  ASSERT_EQ(0, Batch("split gw out --groups GROUPS.csv --latent gw/LATENT.csv")) << err_;
  EXPECT_TRUE(Has(out_, "3 groups, one shard each; 4 station pairs across groups left out "
                        "(240 rows of gw/LATENT.csv"))
      << out_;
  EXPECT_EQ((std::vector<std::string>{"DEBILT", "MAASTR"}), ShardStations("out/shard-0001"));
  EXPECT_EQ((std::vector<std::string>{"DUSSEL", "BASEL"}), ShardStations("out/shard-0002"));

  const std::string latent = dir_.Text("gw/LATENT.csv");
  dir_.PutText("gw/LATENT.csv", latent + "1,tmax,DEBILT,MAASTR,0.5\n");
  EXPECT_EQ(1, BatchRun("out"));
  EXPECT_TRUE(Has(err_, "changed since the split")) << err_;
  dir_.PutText("gw/LATENT.csv", latent);  // the same bytes: no change
  ASSERT_EQ(0, BatchRun("out")) << err_;
  ASSERT_EQ(0, Batch("gather out dest")) << err_;

  MakeAlone("alone-a", {"DEBILT 1 1 1", "MAASTR 3 3 3"});
  RunMultisite("alone-a", 0);
  ExpectSameOutputs("dest", "alone-a", {"DEBILT", "MAASTR"});
  MakeAlone("alone-b", {"DUSSEL 2 2 2", "BASEL 4 4 4"});
  RunMultisite("alone-b", 1);
  ExpectSameOutputs("dest", "alone-b", {"DUSSEL", "BASEL"});
  fs::copy(Path("gw"), Path("alone-c"));
  dir_.Put("alone-c/VORKRUN.DAT", {"LONE 1 1 1", "END 0 0 0"});
  RunSerial(Path("alone-c"));
  ExpectSameOutputs("dest", "alone-c", {"LONE"});
  const std::string manifest = dir_.Text("dest/MANIFEST.tsv");
  for (const char* row : {"DEBILT\tDEBILT\t0\t0\tshard-0001\tinput\tgroup\ta\t",
                          "BASEL\tBASEL\t0\t1\tshard-0002\tinput\tgroup\tb\t",
                          "LONE\tLONE\t0\t1\tshard-0003\tinput\tgroup\tc\t"}) {
    EXPECT_TRUE(Has(manifest, row)) << row;
  }
  EXPECT_TRUE(Has(manifest, "\tshard-0001\tinput\tlatent\t" + Path("gw/LATENT.csv") + "\t"));

  // Replicate 2 of group a from seed base 5: seed 5 + 0 * 2 + 1.
  ASSERT_EQ(0, Batch("split gw rep --groups GROUPS.csv --latent gw/LATENT.csv --replicates 2 "
                     "--seed-base 5"))
      << err_;
  ASSERT_EQ(0, BatchRun("rep", "--engine parallel")) << err_;
  ASSERT_EQ(0, Batch("gather rep rdest")) << err_;
  MakeAlone("alone-a2", {"DEBILT 1 1 1", "MAASTR 3 3 3"}, "_r02");
  RunMultisite("alone-a2", 6);
  ExpectSameOutputs("rdest", "alone-a2", {"DEBILT_r02", "MAASTR_r02"});
  EXPECT_NE(dir_.Text("rdest/BASEL_r01.DLY").substr(200), dir_.Text("rdest/BASEL_r02.DLY").substr(200));
}

TEST_F(GroupBatchTest, BadGroupsAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string> groups;
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b"}, "",
       "G.csv: station LONE of the run list (line 4) is in no group"},
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b", "LONE,c", "DEBILT,c"}, "",
       "G.csv: line 7: station DEBILT is given twice (also on line 2)"},
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b", "LONE,c", "UTRECHT,a"}, "",
       "G.csv: line 7: station UTRECHT is not in the run list"},
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b", "LONE"}, "",
       "G.csv: line 6: a row is a station and its group"},
      {{"name,group", "DEBILT,a"}, "", "G.csv: line 1: the header must be station,group"},
      // LONE has no rows in LATENT.csv: vork-multisite could not run it.
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b", "LONE,a"}, "",
       "LATENT.csv: station LONE is paired with no other station of its group a"},
      {{"station,group", "DEBILT,a"}, "--shards 2", "--groups makes one shard of each group"},
      {{"station,group", "DEBILT,a", "DUSSEL,b", "MAASTR,a", "BASEL,b", "LONE,c\td"}, "",
       "G.csv: line 6: the group of station LONE holds a tab"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    dir_.Put("G.csv", c.groups, "\n");
    const std::string out = "o" + std::to_string(++n);
    EXPECT_EQ(1, Batch("split gw " + out + " --groups G.csv --latent gw/LATENT.csv " + c.options));
    EXPECT_TRUE(Has(err_, c.message)) << err_;
    EXPECT_EQ(1u, dir_.Lines("stderr.txt").size()) << err_;
    EXPECT_FALSE(dir_.Exists(out)) << "a refused split leaves nothing";
  }
  EXPECT_EQ(1, Batch("split gw o9 --groups GROUPS.csv"));
  EXPECT_TRUE(Has(err_, "--groups and --latent go together")) << err_;
  dir_.Put("gw/TABLE.csv", {"month,station_a,station_b,latent"}, "\n");
  EXPECT_EQ(1, Batch("split gw o10 --groups GROUPS.csv --latent gw/TABLE.csv"));
  EXPECT_TRUE(Has(err_, "TABLE.csv: line 1: the header must be month,variable,station_a,station_b,latent"))
      << err_;

  // What vork-multisite refuses fails its group's shard with its line.
  dir_.PutText("gw/LATENT.csv", dir_.Text("gw/LATENT.csv") + "13,tmax,DEBILT,MAASTR,0.5\n");
  ASSERT_EQ(0, Batch("split gw o11 --groups GROUPS.csv --latent gw/LATENT.csv")) << err_;
  EXPECT_EQ(1, BatchRun("o11"));
  EXPECT_TRUE(Has(err_, "1 of 3 shards failed")) << err_;
  EXPECT_TRUE(Has(err_, "o11/shard-0001: vork-multisite: LATENT.csv: line 62: month \"13\" is not 1-12"))
      << err_;
}

TEST_F(BatchTest, BadInputIsRefusedWithOneLine) {
  fs::create_directories(Path("empty"));
  fs::copy(Path("work"), Path("nolist"));
  fs::remove(Path("nolist/VORKRUN.DAT"));
  fs::copy(Path("work"), Path("none"));
  dir_.Put("none/VORKRUN.DAT", {"END 0 0 0"});
  fs::copy(Path("work"), Path("open"));
  dir_.Put("open/VORKRUN.DAT", {"A01 1 1 1"});
  fs::copy(Path("work"), Path("letters"));
  dir_.Put("letters/VORKRUN.DAT", {"A01 1 X 1", "END 0 0 0"});
  fs::copy(Path("work"), Path("long"));
  dir_.Put("long/VORKRUN.DAT", {"ABCDEFGHIJKLMNOPQR 1 1 1", "END 0 0 0"});
  fs::copy(Path("work"), Path("nosite"));
  dir_.Put("nosite/VORKRUN.DAT", {"A01 1 1 1", "A02 7 1 1", "END 0 0 0"});
  fs::create_directories(Path("busy"));
  dir_.PutText("busy/other.txt", "x");
  ASSERT_EQ(0, Batch("split work done --shards=2")) << err_;

  struct Case {
    std::string command;
    std::string message;
  };
  const std::string sbatch_free = "env PATH=/nonexistent '" + BatchPath() + "' ";
  const Case cases[] = {
      {"split nolist o1", "no run list VORKRUN.DAT in "},
      {"split none o2", "VORKRUN.DAT holds no station"},
      // What vork would stop on is refused with vork's own line.
      {"split open o3",
       "/open: end-of-file during read, unit 13, file VORKRUN.DAT (line 2): the run list must end"},
      {"split letters o4", "/letters: input conversion error, unit 13, file VORKRUN.DAT (line 1, "
                           "columns 7-7: \"X\")"},
      {"split nosite o6", "/nosite: SITE NO = 7 NOT IN SITE LIST FILE (unit 14, file SITES.LST)"},
      {"split work o7 --vork /bin/true", "/bin/true --plan printed no plan"},
      {"split long o5 --replicates 2",
       "replicate name ABCDEFGHIJKLMNOPQR_r01 is longer than 20 characters"},
      {"split work busy", "already holds other files"},
      {"run empty", "holds no shards of vork-batch split"},
      {"run done --shards 3", "unrecognized arguments: --shards 3"},
      {"split work o8 --shards x", "argument --shards: invalid int value: 'x'"},
      {"split work o9 --shards 2 --stations-per-shard 3",
       "argument --stations-per-shard: not allowed with argument --shards"},
      {"run", "the following arguments are required: outdir"},
      {"run done --engine=cloud", "argument --engine: invalid choice: 'cloud'"},
      {"gather done --verify", "the following arguments are required: dest"},
      // A shard run again would clear what was gathered into it.
      {"gather done done", "/done is OUTDIR: gather into another directory"},
      {"gather done done/shard-0001/x", "/done/shard-0001/x is in a shard of OUTDIR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_NE(0, Batch(c.command));
    EXPECT_NE(std::string::npos, err_.find(c.message)) << err_;
  }
  EXPECT_EQ(1, Sh(sbatch_free + "run done --engine slurm --vork '" VORK_BINARY "'"));
  EXPECT_NE(std::string::npos, err_.find("sbatch not found on PATH")) << err_;
  for (const char* o : {"o1", "o3", "o6", "o7"}) EXPECT_FALSE(dir_.Exists(o)) << o << ": a refused split leaves nothing";

  ASSERT_EQ(0, Batch("--help"));
  EXPECT_NE(std::string::npos, out_.find("usage: vork-batch split WORKDIR OUTDIR"));
}

// Slurm for real: a one-node cluster started for the test, a job array of
// one task per shard, an OUTDIR with a blank; Ctrl-C cancels the job, and
// a run while the job of a killed vork-batch goes on is refused.
TEST_F(BatchTest, SlurmJobArrayGivesTheSerialRunsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "SLURM TEST NOT RUN: slurmd needs root, and this is not root";
  for (const char* tool : {"slurmctld", "slurmd", "sbatch", "munged", "mungekey"}) {
    if (RunShell(std::string("command -v ") + tool + " >/dev/null") != 0) {
      GTEST_SKIP() << "SLURM TEST NOT RUN: " << tool
                   << " is missing (tests/install-deps.sh installs slurm-wlm and munge)";
    }
  }
  const std::string script = std::string(VORK_SOURCE_DIR) + "/tests/batch/slurm-cluster.sh";
  const std::string cluster = Path("cluster");
  // munged wants every directory above its socket open to all.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  struct Stop {
    std::string cmd;
    ~Stop() { RunShell(cmd); }
  } stop{"timeout 60 '" + script + "' stop '" + cluster + "' >/dev/null 2>&1"};
  ASSERT_EQ(0, Sh("'" + script + "' start '" + cluster + "'")) << err_;
  const std::string conf = "env SLURM_CONF='" + cluster + "/slurm.conf' ";

  fs::copy(Path("work"), Path("serial"));
  RunSerial(Path("serial"));
  // A blank in OUTDIR's path: every path of the job script is quoted.
  ASSERT_EQ(0, Batch("split work 'out dir' --stations-per-shard 1")) << err_;
  ASSERT_EQ(0, Batch("run 'out dir' --engine slurm --dry-run --vork '" VORK_BINARY "'")) << err_;
  EXPECT_NE(std::string::npos, out_.find("#SBATCH --array=1-11\n")) << out_;
  EXPECT_NE(std::string::npos, out_.find("#SBATCH --output=\"" + Path("out dir") + "/slurm-%A_%a.log\"\n"))
      << out_;

  // Ctrl-C cancels the job (its id is shown as soon as it is submitted);
  // after kill -9 of vork-batch the job runs on, and a second run is
  // refused naming it until it is cancelled.
  setenv("SLURM_CONF", (cluster + "/slurm.conf").c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv("SLURM_CONF"); }
  } unset;
  PutSlowVork();
  const auto job_of = [&](const std::string& log) {
    const std::string text = dir_.Text(log);
    const size_t at = text.find("Slurm job ");
    return at == std::string::npos ? std::string() : text.substr(at + 10, text.find(' ', at + 10) - at - 10);
  };
  const auto gone = [&](const std::string& job) {
    for (int i = 0; i < 300; ++i) {
      if (RunShell(conf + "squeue -h -j " + job + " 2>/dev/null | grep -q .") != 0) return true;
      usleep(100000);
    }
    return false;
  };
  const std::vector<std::string> slow = {"run", Path("out dir"), "--engine", "slurm", "--vork", Path("slow-vork")};
  pid_t pid = Spawn(slow, "first");
  ASSERT_TRUE(WaitFile("out dir/shard-0001/started", 60)) << dir_.Text("first.err");
  const std::string job = job_of("first.out");
  ASSERT_FALSE(job.empty()) << dir_.Text("first.out");
  kill(-pid, SIGINT);
  EXPECT_EQ(130, WaitEnd(pid, 60)) << dir_.Text("first.err");
  EXPECT_TRUE(Has(dir_.Text("first.err"), "Slurm job " + job + " cancelled")) << dir_.Text("first.err");
  EXPECT_TRUE(gone(job));
  EXPECT_EQ("interrupted\n", dir_.Text("out dir/shard-0001/FAILED"));

  fs::remove(Path("out dir/shard-0001/started"));
  pid = Spawn(slow, "second");
  ASSERT_TRUE(WaitFile("out dir/shard-0001/started", 60)) << dir_.Text("second.err");
  const std::string job2 = job_of("second.out");
  kill(pid, SIGKILL);
  EXPECT_EQ(128 + SIGKILL, WaitEnd(pid, 20));
  EXPECT_EQ(1, BatchRun("'out dir'", "--engine slurm"));
  EXPECT_TRUE(Has(err_, "Slurm job " + job2 + " of " + Path("out dir") + " is still ")) << err_;
  EXPECT_TRUE(Has(err_, "scancel " + job2)) << err_;
  ASSERT_EQ(0, Sh(conf + "scancel " + job2));
  EXPECT_TRUE(gone(job2));

  ASSERT_EQ(0, Sh(conf + "'" + BatchPath() + "' run 'out dir' --engine slurm --vork '" VORK_BINARY "'"))
      << err_ << ReadFile(cluster + "/log/slurmctld.log");
  EXPECT_TRUE(Has(out_, "all 11 shards finished")) << out_;
  ASSERT_EQ(0, Batch("gather 'out dir' dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
}

// vork-batch finds the run date to mask by the daily record's length and
// columns, which it spells in Python: they must be the program's.
TEST(BatchScript, DailyRecordColumnsAreTheProgramsOwn) {
  const std::string script = testing_support::ReadFile(
      (fs::path(VORK_SOURCE_DIR) / "tools" / "batch" / "vork-batch").string());
  auto value = [&](const std::string& name) {
    const size_t at = script.find("\n" + name + " = ");
    EXPECT_NE(std::string::npos, at) << name;
    return at == std::string::npos ? -1 : std::stoi(script.substr(at + name.size() + 4));
  };
  EXPECT_EQ(daily::kHeaderRecordLength, value("HEADER_RECORD_LENGTH"));
  EXPECT_EQ(daily::kRunDateLabelColumn, value("RUN_DATE_LABEL_COLUMN"));
  EXPECT_EQ(daily::kRunDateColumn, value("RUN_DATE_COLUMN"));
}

}  // namespace
}  // namespace vork::batch_testing
