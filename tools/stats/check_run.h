// --check: the program itself run on the written statistics, in a
// temporary working directory of its own, and the simulated months read
// back from its daily file.
#ifndef VORK_TOOLS_STATS_CHECK_RUN_H_
#define VORK_TOOLS_STATS_CHECK_RUN_H_

#include <signal.h>

#include <filesystem>
#include <string>

#include "fit_report.h"

namespace vork::stats {

// A file's bytes, "" when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// A temporary directory, removed whatever happens after it was made.
struct ScratchDir {
  std::filesystem::path path;
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Catches SIGINT, SIGTERM and SIGHUP while it lives, unless they were ignored when
// the tool started (run in the background by a shell, under nohup): one
// taken stops the program RunIn runs, and CheckInterruptSignal names it.
class InterruptCatcher {
 public:
  InterruptCatcher();
  ~InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  bool caught_[3] = {};
  struct sigaction old_[3] = {};
};

// `program` (with `arg`, when given) run in `dir`, standard input from
// /dev/null, its output into dir/console.txt. Its exit status, or -1 when
// it could not start. A signal taken by --check's handler stops it.
int RunIn(const std::string& program, const std::filesystem::path& dir,
          const char* arg = nullptr);

// The program beside this executable (`self` is argv[0]), else on PATH.
std::string FindProgram(const char* self);

// The site file's parameter record: the latitude, all else fixed.
std::string CheckSiteRecord(float latitude);

// The site file's control record of a check of `years` years (1 to 9999):
// from 1 January 2001, or from so early a year that the last is 9999 at
// most; nothing observed, no seed cycles, leap years considered.
std::string CheckControlRecord(int32_t years);

// Runs `program` for `years` years on the statistics and wind file texts,
// with the control record above, at `latitude` (its radiation depends on
// it); fills *sim from its daily file, a day wet from `threshold` mm. The
// directory is removed afterwards, also when SIGINT, SIGTERM or SIGHUP
// interrupt the check. Returns false with *err set when the run fails or was
// interrupted.
bool RunCheck(const std::string& program, const std::string& stats_text,
              const std::string& wind_text, int32_t years, Simulated* sim, std::string* err,
              float latitude = 0.0f, float threshold = 1.0f);

// After RunCheck failed, or while an InterruptCatcher lives: the signal
// (SIGINT, SIGTERM, SIGHUP) taken, or 0. A failed check's directory is removed then
// too, and the program it ran stopped.
int CheckInterruptSignal();
// Its name, for the one line that says what stopped the work.
const char* CheckInterruptSignalName();

// The monthly statistics of a daily file's text (for the check and tests).
bool ReadSimulated(const std::string& dly_text, Simulated* sim, std::string* err,
                   float threshold = 1.0f);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CHECK_RUN_H_
