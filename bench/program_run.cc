/*
 * Runs a program in a given directory as a child process, times it by wall clock and CPU, and
 * sizes up the files found there. RunProgram blocks until the child ends and turns failure into a
 * RunError, so a returned timing belongs to a run with exit status 0. MeasureOutput cannot tell
 * old output from new, so a caller clears the directory's output before the run and measures after
 * it.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/errors.h"

namespace vork::bench {
namespace {

double CpuSeconds(const rusage& r) {
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) * 1e-6;
}

// The last read comes up short and ends the loop, but gcount still gives the bytes it delivered,
// so the tail is searched too. A final line without a newline is not counted.
int64_t CountLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(1 << 16);
  int64_t lines = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    lines += std::count(buf.data(), buf.data() + in.gcount(), '\n');
  }
  return lines;
}

}  // namespace

ProgramTiming RunProgram(const std::string& program, const std::string& dir) {
  // Everything the child needs is prepared before the fork.
  std::vector<char> arg0(program.begin(), program.end());
  arg0.push_back('\0');
  char* argv[] = {arg0.data(), nullptr};
  rusage before{};
  // RUSAGE_CHILDREN accumulates over the children waited for so far, so this run's CPU time is the
  // difference between two readings, the second taken after waitpid.
  getrusage(RUSAGE_CHILDREN, &before);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw RunError(std::string("fork failed: ") + std::strerror(errno));
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0 || dup2(null_fd, STDOUT_FILENO) < 0 ||
        chdir(dir.c_str()) != 0) {
      // _exit skips the flushing of stdio buffers copied from the parent, whose pending text could
      // otherwise appear twice.
      _exit(126);
    }
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw RunError(std::string("waitpid failed: ") + std::strerror(errno));
  }
  const auto stop = std::chrono::steady_clock::now();

  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  // The child's own code for a failed execv.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    throw RunError("cannot run " + program);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw RunError(program + " failed in " + dir + " (" +
                   (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status))) +
                   ")");
  }
  ProgramTiming t;
  t.wall_seconds = std::chrono::duration<double>(stop - start).count();
  t.cpu_seconds = CpuSeconds(after) - CpuSeconds(before);
  return t;
}

OutputSize MeasureOutput(const std::string& dir) {
  OutputSize size;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".OUT" && ext != ".DLY" && ext != ".ERR") continue;
    size.bytes += static_cast<int64_t>(entry.file_size(ec));
    if (ext == ".DLY") size.daily_records += CountLines(entry.path());
  }
  return size;
}

std::string DefaultProgram() {
  std::error_code ec;
  // The link gives an absolute path, which still holds after the child's chdir.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw RunError("cannot read /proc/self/exe: give --program PATH");
  return (self.parent_path() / "vork").string();
}

}  // namespace vork::bench
