// vork-batch through its command line: split, run on each engine and
// gather must give the files of one serial vork run, byte for byte apart
// from the run date and time; resuming, replicates and the refusals.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

  // The masked output hashes of a gathered manifest, by file.
  std::map<std::string, std::string> OutputHashes(const std::string& dest) const {
    std::map<std::string, std::string> hashes;
    for (const auto& line : dir_.Lines(dest + "/MANIFEST.tsv")) {
      std::vector<std::string> cols;
      size_t at = 0;
      for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
        cols.push_back(line.substr(at, tab - at));
      }
      cols.push_back(line.substr(at));
      if (cols.size() == 10 && cols[5] == "output") hashes[cols[7]] = cols[9];
    }
    return hashes;
  }

  testing_support::ScratchDir dir_;
  std::string err_;
  std::string out_;
};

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

// Replicate r is the station run with seed-cycle value r-1: the same files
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
  fs::create_directories(Path("busy"));
  dir_.PutText("busy/other.txt", "x");
  ASSERT_EQ(0, Batch("split work done --shards 2")) << err_;

  struct Case {
    std::string command;
    std::string message;
  };
  const std::string sbatch_free = "env PATH=/nonexistent '" + BatchPath() + "' ";
  const Case cases[] = {
      {"split nolist o1", "no run list VORKRUN.DAT in "},
      {"split none o2", "VORKRUN.DAT holds no station"},
      {"split open o3", "VORKRUN.DAT ends without its closing line"},
      {"split letters o4", "VORKRUN.DAT, line 1, columns 7-7: 'X' is not a whole number"},
      {"split long o5 --replicates 2",
       "replicate name ABCDEFGHIJKLMNOPQR_r01 is longer than 20 characters"},
      {"split work busy", "already holds other files"},
      {"run empty", "holds no shards of vork-batch split"},
      {"run done --shards 3", "unrecognized arguments"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_NE(0, Batch(c.command));
    EXPECT_NE(std::string::npos, err_.find(c.message)) << err_;
  }
  EXPECT_EQ(1, Sh(sbatch_free + "run done --engine slurm --vork '" VORK_BINARY "'"));
  EXPECT_NE(std::string::npos, err_.find("sbatch not found on PATH")) << err_;
  EXPECT_FALSE(dir_.Exists("o1")) << "a refused split leaves nothing behind";

  ASSERT_EQ(0, Batch("--help"));
  EXPECT_NE(std::string::npos, out_.find("usage: vork-batch split WORKDIR OUTDIR"));
}

// Slurm for real: a one-node cluster started for the test, a job array of
// one task per shard.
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
  ASSERT_EQ(0, Batch("split work out --stations-per-shard 1")) << err_;
  ASSERT_EQ(0, Batch("run out --engine slurm --dry-run --vork '" VORK_BINARY "'")) << err_;
  EXPECT_NE(std::string::npos, out_.find("#SBATCH --array=1-11\n")) << out_;
  ASSERT_EQ(0, Sh(conf + "'" + BatchPath() + "' run out --engine slurm --vork '" VORK_BINARY "'"))
      << err_ << ReadFile(cluster + "/log/slurmctld.log");
  ASSERT_EQ(0, Batch("gather out dest")) << err_;
  ExpectSameOutputs("dest", "serial", kStations);
}

}  // namespace
}  // namespace vork::batch_testing
