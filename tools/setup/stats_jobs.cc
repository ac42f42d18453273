/*
 * Keeps up to `parallel` child processes running, one per job, and stores each one's exit code in
 * its job. RunStatsJobs fills the free slots through Start, then blocks in waitpid; a map from
 * process id to job index leads from an ended child back to its job. The signal handler does no
 * more than store a number in stop_signal, which the loop looks at before it starts more children.
 */
#include "setup/stats_jobs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

extern char** environ;

namespace vork::setup {

std::string FindStatsProgram(const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The second try overwrites ec, so the test below sees an error only when both ways of finding
  // the program failed.
  if (ec) self = std::filesystem::absolute(argv0, ec);
  const std::filesystem::path beside = self.parent_path() / "vork-stats";
  if (!ec && std::filesystem::is_regular_file(beside, ec)) return beside.string();
  return "vork-stats";  // looked up on PATH
}

namespace {

volatile std::sig_atomic_t stop_signal = 0;

void OnSignal(int signum) { stop_signal = signum; }

pid_t Start(const std::string& program, const StatsJob& job, std::string* err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, job.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Must follow the opening of the log on 1: descriptor 2 then shares its file and offset, and the
  // two outputs do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> args = {program};
  args.insert(args.end(), job.options.begin(), job.options.end());
  args.insert(args.end(), {job.record, job.statistics, job.wind});
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change from here until
  // the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = program.find('/') == std::string::npos
                     ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                     : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *err = "cannot run " + program + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

}  // namespace

void CatchStopSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  // Without SA_RESTART: the wait for vork-stats returns at a signal.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signum : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    sigaction(signum, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(signum, &action, nullptr);
  }
}

int StopSignal() { return stop_signal; }

bool RunStatsJobs(const std::string& program, int parallel, std::vector<StatsJob>* jobs,
                  std::string* err) {
  CatchStopSignals();
  std::map<pid_t, size_t> running;
  size_t next = 0;
  bool failed = false;
  bool ok = true;
  bool stopping = false;
  while (next < jobs->size() || !running.empty()) {
    // `stopping` lets this run once: the children get a single SIGTERM, and the loop goes on only
    // to collect them.
    if (stop_signal != 0 && !stopping) {
      stopping = true;
      ok = false;
      *err = "interrupted; nothing written";
      for (const auto& [pid, job] : running) kill(pid, SIGTERM);
    }
    while (ok && !failed && next < jobs->size() && static_cast<int>(running.size()) < parallel) {
      const pid_t pid = Start(program, (*jobs)[next], err);
      if (pid < 0) {
        ok = false;
        break;
      }
      running[pid] = next++;
    }
    // Reached with no child after a failed start or a stop; waitpid would have nothing to wait
    // for.
    if (running.empty()) break;
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      *err = std::string("waiting for vork-stats: ") + std::strerror(errno);
      return false;
    }
    auto it = running.find(pid);
    // waitpid(-1) also collects children started elsewhere in this process; those belong to no
    // job.
    if (it == running.end()) continue;
    StatsJob& job = (*jobs)[it->second];
    // A child that exits with 3 gives 3; one ended by a signal gives -1.
    job.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    failed = failed || job.status != 0;
    running.erase(it);
  }
  // A job with a nonzero status leaves this true, so the caller has to look at the statuses as
  // well.
  return ok;
}

}  // namespace vork::setup
