/*
 * Runs the weather program once on a generated set of input files and reduces the daily file it
 * writes to monthly statistics. RunCheck writes the inputs into a scratch directory, starts the
 * program through RunIn and passes the text of CHECK.DLY to ReadSimulated. The signal handler
 * shares two file-level variables with these functions, the signal taken and the child's process
 * id, so two checks cannot run at the same time. RunCheck tests the signal after writing, after
 * the run and after reading, each time before it looks at any other failure.
 */
#include "check_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/daily_record.h"
#include "output_files.h"
#include "simulated_day.h"

namespace vork::stats {
namespace {

namespace fs = std::filesystem;

// The working directory's files; the site list is written with the
// site's latitude.
const char* const kFiles[][2] = {
    {"VORKFILE.DAT", "SITES     SITES.LST\r\nWPM1      WPM1.LST\r\nWIND      WIND.LST\r\n"},
    {"WPM1.LST", "    1 CHECK.WP1       0.00    0.00\r\n"},
    {"WIND.LST", "    1 CHECK.WND       0.00    0.00\r\n"},
    {"VORKRUN.DAT", "CHECK      1  1  1\r\nEND        0  0  0\r\n"},
};

// SIGINT, SIGTERM or SIGHUP received during a check, and the program it runs.
volatile sig_atomic_t interrupt_signal = 0;
// 0 while no child runs. The handler tests for that, because kill with process id 0 would signal
// the tool's whole process group.
volatile pid_t running_child = 0;

void OnInterrupt(int signal) {
  interrupt_signal = signal;
  // The program stops too (an interrupt typed at the terminal reaches it
  // anyway); the check waits for it before removing its directory.
  if (running_child > 0) kill(running_child, SIGTERM);
}

// Writes a file of the working directory; false with errno set on failure.
bool Put(const fs::path& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (!WriteAllTo(fd, text)) {
    // close may overwrite errno, and RunCheck prints the errno of the failed write.
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  // A delayed write error may show up only at close, so a failing close counts as a failed write.
  return close(fd) == 0;
}

// Returns false so that RunCheck can set the message and leave in one statement.
bool Interrupted(std::string* err) {
  *err = std::string("--check interrupted by ") + CheckInterruptSignalName();
  return false;
}

}  // namespace

// The signal of an earlier check is cleared before the handlers go in. Clearing it afterwards
// could lose a signal that had just arrived.
InterruptCatcher::InterruptCatcher() {
  interrupt_signal = 0;
  struct sigaction sa = {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the wait for the program returns
  for (int k = 0; k < 3; ++k) {
    // The first call only queries the present action. A signal that is ignored stays ignored; for
    // the others old_ keeps what the destructor puts back.
    struct sigaction old = {};
    sigaction(kSignals[k], nullptr, &old);
    caught_[k] = old.sa_handler != SIG_IGN;
    if (caught_[k]) sigaction(kSignals[k], &sa, &old_[k]);
  }
}

// interrupt_signal keeps its value, so CheckInterruptSignal still names the signal after RunCheck
// has returned.
InterruptCatcher::~InterruptCatcher() {
  for (int k = 0; k < 3; ++k) {
    if (caught_[k]) sigaction(kSignals[k], &old_[k], nullptr);
  }
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunIn(const std::string& program, const fs::path& dir, const char* arg) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The child opens console.txt before it changes directory, so a relative `dir` still resolves
    // from the caller's directory. It leaves through _exit, which does not flush stdio buffers
    // copied from the parent. A failed setup or execl reaches the parent as exit status 127.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open((dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // A null `arg` itself ends the argument list, so the program then gets no arguments.
    execl(program.c_str(), program.c_str(), arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  running_child = pid;
  // An interrupt that came before the program was known to the handler.
  if (interrupt_signal != 0) kill(pid, SIGTERM);
  int status = 0;
  // A caught signal makes waitpid fail with EINTR. The loop then waits again until the child has
  // really ended, so that the directory is not removed under a running program.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      running_child = 0;
      return -1;
    }
  }
  // Once the child is reaped its process id may go to another process, so the handler must no
  // longer see it.
  running_child = 0;
  // A program ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looks first in the directory of the running executable, taken from /proc/self/exe or, if that
// link cannot be read, from `self`. Then it takes the first PATH directory with an executable
// `vork`, skipping empty entries. The result is "" when there is none, which RunCheck reports.
std::string FindProgram(const char* self) {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path dir = !ec ? exe.parent_path() : fs::path(self).parent_path();
  if (fs::exists(dir / "vork")) return (dir / "vork").string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    if (!d.empty() && access((fs::path(d) / "vork").c_str(), X_OK) == 0) {
      return (fs::path(d) / "vork").string();
    }
  }
  return "";
}

// Sums are kept per calendar month in elements 1 to 12; element 0 stays unused. `threshold` goes
// to the climate figures, while the monthly sums here count any amount above 0 as wet.
bool ReadSimulated(const std::string& dly, Simulated* sim, std::string* err, float threshold) {
  ClimateAccumulator climate(threshold);
  DailyRecord day;
  for (Var v : {kRad, kTmax, kTmin, kRain, kRh}) day.have[v] = true;
  double wet[13] = {}, rain[13] = {}, s2[13] = {}, s3[13] = {}, tx[13] = {}, tn[13] = {};
  double days[13] = {}, after_wet[13] = {}, ww[13] = {};
  int32_t first_year = 0, last_year = 0;
  bool prev_wet = false, have_prev = false;
  sim->overflow_days = 0;
  std::stringstream lines(dly);
  int32_t n = 0;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SimulatedDay sd;
    const bool ok = ReadSimulatedDay(line, n, &sd);
    // Counted before the test of `ok`, so a line that cannot be read may still add to the overflow
    // days.
    if (sd.overflow) ++sim->overflow_days;
    if (!ok) {
      *err = "daily file line " + std::to_string(n) + " cannot be read";
      return false;
    }
    const int32_t year = sd.year, month = sd.month, dd = sd.day;
    const float* v = sd.v;
    const float tmax = v[daily::kTmax], tmin = v[daily::kTmin], prcp = v[daily::kPrcp];
    day.year = year;
    day.month = month;
    day.day = dd;
    day.value[kRad] = v[0];
    day.value[kTmax] = tmax;
    day.value[kTmin] = tmin;
    day.value[kRain] = prcp;
    day.value[kRh] = v[4];
    climate.Add(day);
    if (first_year == 0) first_year = year;
    last_year = year;
    const bool is_wet = prcp > 0.0f;
    days[month] += 1;
    tx[month] += tmax;
    tn[month] += tmin;
    if (is_wet) {
      wet[month] += 1;
      rain[month] += prcp;
      s2[month] += static_cast<double>(prcp) * prcp;
      s3[month] += static_cast<double>(prcp) * prcp * prcp;
    }
    // A pair of days belongs to the month of its second day: with 31 January and 1 February both
    // wet, February gets one day after a wet day and one wet-wet pair.
    if (have_prev && prev_wet) {
      after_wet[month] += 1;
      ww[month] += is_wet ? 1 : 0;
    }
    prev_wet = is_wet;
    have_prev = true;
  }
  if (n == 0) {
    *err = "the daily file is empty";
    return false;
  }
  // Calendar years, both ends included: 2001 to 2030 gives 30. Wet days and rain below are
  // averages per year.
  sim->years = last_year - first_year + 1;
  sim->climate = climate.Result();
  for (int32_t m = 1; m <= 12; ++m) {
    sim->wet_days(m) = static_cast<float>(wet[m] / sim->years);
    sim->rain(m) = static_cast<float>(rain[m] / sim->years);
    sim->p_wet_wet(m) = after_wet[m] > 0 ? static_cast<float>(ww[m] / after_wet[m]) : 0.0f;
    sim->tmax(m) = days[m] > 0 ? static_cast<float>(tx[m] / days[m]) : 0.0f;
    sim->tmin(m) = days[m] > 0 ? static_cast<float>(tn[m] / days[m]) : 0.0f;
    double sd = 0, skew = 0;
    // The skew divides by k - 2, so it takes at least three wet days; with fewer, both figures
    // stay 0.
    if (wet[m] > 2) {
      const double k = wet[m], mean = rain[m] / k;
      // Sample variance and skew from the power sums. Amounts 2, 4 and 9 give sums 15, 101 and
      // 801, so the variance is (101 - 75) / 2 = 13 and the skew 324 / (6 * 13^1.5), about 1.15.
      // Equal amounts give a variance of 0, or slightly below by rounding, and are left out of the
      // division.
      const double var = (s2[m] - rain[m] * mean) / (k - 1.0);
      if (var > 0) {
        sd = std::sqrt(var);
        skew = (k * k * s3[m] - 3.0 * k * rain[m] * s2[m] + 2.0 * rain[m] * rain[m] * rain[m]) /
               (k * (k - 1.0) * (k - 2.0) * sd * sd * sd);
      }
    }
    sim->amount_sd(m) = static_cast<float>(sd);
    sim->amount_skew(m) = static_cast<float>(skew);
  }
  return true;
}

std::string CheckSiteRecord(float latitude) {
  char record[100];
  std::snprintf(record, sizeof record,
                "%8.2f    0.00    1.00    0.00   10.00    0.75    1.30    0.50\r\n",
                static_cast<double>(latitude));
  return record;
}

// 30 years run from 2001 to 2030; 8500 years start in 1500 and end in 9999. Both numbers fill four
// columns each.
std::string CheckControlRecord(int32_t years) {
  // The daily file's year has four digits: a long check starts early
  // enough that its last year is 9999 at most.
  const int32_t first_year = std::min<int32_t>(2001, 10000 - years);
  char control[40];
  std::snprintf(control, sizeof control, "%4d%4d   1   1   0   0   0   0\r\n",
                static_cast<int>(years), static_cast<int>(first_year));
  return control;
}

bool RunCheck(const std::string& program, const std::string& stats_text,
              const std::string& wind_text, int32_t years, Simulated* sim, std::string* err,
              float latitude, float threshold) {
  if (program.empty()) {
    *err = "--check: vork is neither beside vork-stats nor on PATH";
    return false;
  }
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "vork-stats-check-XXXXXX").string();
  // Declared first, so that the directory is gone before the handlers are.
  InterruptCatcher catcher;
  ScratchDir dir;
  // `ec` is tested first, so mkdtemp is not called without a temporary path. mkdtemp replaces the
  // X's in `pattern` itself, and dir.path is set only after it succeeds, so a failure leaves
  // nothing to remove.
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    *err = "--check: cannot make a temporary directory " + pattern + " (" +
           (ec ? ec.message() : std::strerror(errno)) + ")";
    return false;
  }
  dir.path = pattern;
  const std::string site = "CHECK OF VORK-STATS\r\n\r\n\r\n" + CheckControlRecord(years) +
                           CheckSiteRecord(latitude);
  char entry[64];
  std::snprintf(entry, sizeof entry, "    1 CHECK.SIT   %8.2f    0.00\r\n",
                static_cast<double>(latitude));
  // The chain stops at the first failure, here and in the loop below, so errno still belongs to
  // that file when the message is built.
  bool ok = Put(dir.path / "CHECK.SIT", site) && Put(dir.path / "CHECK.WP1", stats_text) &&
            Put(dir.path / "CHECK.WND", wind_text) && Put(dir.path / "SITES.LST", entry);
  for (const auto& f : kFiles) ok = ok && Put(dir.path / f[0], f[1]);
  if (interrupt_signal != 0) return Interrupted(err);
  if (!ok) {
    *err = "--check: cannot write the working directory " + dir.path.string() + " (" +
           std::strerror(errno) + ")";
    return false;
  }
  const int status = RunIn(program, dir.path);
  // Tested before the status, because a program stopped by the handler also returns a failing
  // status.
  if (interrupt_signal != 0) return Interrupted(err);
  if (status != 0) {
    std::string console = Slurp(dir.path / "console.txt");
    while (!console.empty() && (console.back() == '\n' || console.back() == '\r')) {
      console.pop_back();
    }
    // The message quotes the last console line. With a single line find_last_of gives npos, and
    // npos + 1 wraps to 0, which takes the whole text.
    const size_t last = console.find_last_of('\n');
    *err = "--check: " + program + " failed (exit status " + std::to_string(status) +
           ")" + (console.empty() ? "" : ": " + console.substr(last + 1));
    return false;
  }
  // A missing daily file reads as "" and is reported as empty.
  const bool read = ReadSimulated(Slurp(dir.path / "CHECK.DLY"), sim, err, threshold);
  if (interrupt_signal != 0) return Interrupted(err);
  return read;
}

int CheckInterruptSignal() { return interrupt_signal; }

// Any other value, 0 included, gives SIGTERM, so the name means something only once a signal was
// taken.
const char* CheckInterruptSignalName() {
  return interrupt_signal == SIGINT ? "SIGINT" : interrupt_signal == SIGHUP ? "SIGHUP" : "SIGTERM";
}

}  // namespace vork::stats
