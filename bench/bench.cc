// vork-bench: times the record-layout engine and whole runs of the program.
//
//   vork-bench [--stations N] [--years Y] [--repeat R] [--program PATH]
//              [--records N] [--keep]
//   vork-bench --check-fields
//
// --stations 0 skips the whole-program part, --records 0 the layout part;
// --keep leaves the working directory in place (for a profiler).
// --check-fields only compares the daily record's compiled field writers
// with the layout interpreter on every float and every int32, and the random
// streams' step with Schrage's on every int32 state.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/errors.h"
#include "field_check.h"
#include "layout_timing.h"
#include "program_run.h"
#include "workdir.h"

namespace vork::bench {
namespace {

// Simulated days per second the program should reach on one core.
constexpr double kTargetDaysPerSecond = 1.5e6;

// The defaults run both parts; a count of 0 makes main skip that part. An empty program makes
// RunProgramPart ask DefaultProgram() for the path.
struct Options {
  int32_t stations = 20;
  int32_t years = 100;
  int32_t repeat = 3;
  int32_t records = 1000000;
  std::string program;
  bool keep = false;
  bool check_fields = false;
};

const char kUsage[] =
    "usage: vork-bench [--stations N] [--years Y] [--repeat R] [--program PATH]\n"
    "                  [--records N] [--keep]\n"
    "       vork-bench --check-fields\n";

// Accepts text only if strtol consumes all of it and the value lies in lo..hi, both included.
// Empty text leaves end == text and "12x" leaves end on the x, so both are refused. Overflow needs
// no errno test: strtol then returns LONG_MAX or LONG_MIN, which the limits used here exclude.
int32_t ParseCount(const char* flag, const char* text, int32_t lo, int32_t hi) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) {
    throw RunError(std::string(flag) + " wants a whole number from " + std::to_string(lo) +
                   " to " + std::to_string(hi) + ", not \"" + text + "\"");
  }
  return static_cast<int32_t>(v);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int a = 1; a < argc; ++a) {
    const std::string flag = argv[a];
    // Flags without a value are handled first and continue, so the shared fetch of a value further
    // down does not swallow the argument after them.
    if (flag == "--keep") {
      o.keep = true;
      continue;
    }
    if (flag == "--check-fields") {
      o.check_fields = true;
      continue;
    }
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    // An unknown flag in last place also ends up here, hence the double wording; one with an
    // argument after it is refused at the end of the chain.
    if (a + 1 >= argc) throw RunError("unknown option or missing value: " + flag);
    const char* value = argv[++a];
    if (flag == "--stations") {
      // MakeClimate accepts station indices 0 to 7999, so 8000 is the largest count it can serve.
      o.stations = ParseCount("--stations", value, 0, 8000);
    } else if (flag == "--years") {
      o.years = ParseCount("--years", value, 1, 1000);
    } else if (flag == "--repeat") {
      o.repeat = ParseCount("--repeat", value, 1, 1000);
    } else if (flag == "--records") {
      o.records = ParseCount("--records", value, 0, 100000000);
    } else if (flag == "--program") {
      o.program = value;
    } else {
      throw RunError("unknown option " + flag);
    }
  }
  return o;
}

// The macros tell how this source file was compiled, not how a binary given by --program was. A
// warning does not stop the run.
void WarnAboutBuild() {
#ifndef __OPTIMIZE__
  std::puts("WARNING: built without optimisation; figures are meaningless");
#endif
#ifndef NDEBUG
  std::puts("WARNING: assertions enabled (no NDEBUG); array index checks slow every day");
#endif
#if defined(__SANITIZE_ADDRESS__)
  std::puts("WARNING: built with the address sanitizer; figures are meaningless");
#endif
}

// Needs records > 0, which main checks: the timing functions divide the time of a pass by that
// count.
void RunLayoutPart(const Options& o) {
  std::printf("layout engine, %d records per pass, %d passes:\n", o.records, o.repeat);
  const PerRecord w = TimeDailyWrites(o.records, o.repeat);
  std::printf("  write (2X,3I4,1X,9F6.2)  min %8.1f ns  mean %8.1f ns per record\n", w.min_ns,
              w.mean_ns);
  const PerRecord r = TimeRowReads(o.records, o.repeat);
  std::printf("  read  (12F6.2,8X)        min %8.1f ns  mean %8.1f ns per record\n", r.min_ns,
              r.mean_ns);
}

// Needs a non-empty v, since it dereferences min_element and max_element. The mean is the plain
// average of the rates, not total work over total time: 3 million days in 1 s and again in 3 s
// give rates 3 and 1 and a mean of 2, not 6 / 4 = 1.5.
void PrintRange(const char* what, const std::vector<double>& v, const char* unit) {
  double sum = 0;
  for (double x : v) sum += x;
  std::printf("  %-22s min %10.3f  mean %10.3f  max %10.3f %s\n", what,
              *std::min_element(v.begin(), v.end()), sum / static_cast<double>(v.size()),
              *std::max_element(v.begin(), v.end()), unit);
}

void RunProgramPart(const Options& o) {
  const std::string program = o.program.empty() ? DefaultProgram() : o.program;
  const WorkDir wd = BuildWorkDir(o.stations, o.years);
  std::printf("whole program %s\n  %d stations x %d years in %s, %d runs:\n", program.c_str(),
              o.stations, o.years, wd.path.c_str(), o.repeat);
  std::vector<double> days_per_s, mb_per_s, cpu_days_per_s;
  try {
    for (int32_t r = 1; r <= o.repeat; ++r) {
      RemoveOutputFiles(wd.path);  // stale output must not be counted
      const ProgramTiming t = RunProgram(program, wd.path);
      const OutputSize out = MeasureOutput(wd.path);
      // A wrong count only warns; the rates below use the records counted, not those expected.
      if (out.daily_records != wd.expected_days) {
        std::printf("  WARNING: %lld daily records, expected %lld\n",
                    static_cast<long long>(out.daily_records),
                    static_cast<long long>(wd.expected_days));
      }
      const double days = static_cast<double>(out.daily_records);
      const double mb = static_cast<double>(out.bytes) / 1e6;
      std::printf("  run %d: %.3f s wall, %.3f s cpu, %lld days, %.2f MB\n", r, t.wall_seconds,
                  t.cpu_seconds, static_cast<long long>(out.daily_records), mb);
      days_per_s.push_back(days / t.wall_seconds);
      mb_per_s.push_back(mb / t.wall_seconds);
      // A run whose CPU time reads as zero has no usable rate and is left out, so this list can be
      // shorter than the others, or empty.
      if (t.cpu_seconds > 0) cpu_days_per_s.push_back(days / t.cpu_seconds);
    }
  } catch (...) {
    // Left in place so that the failed run can be looked at.
    std::printf("  working directory kept: %s\n", wd.path.c_str());
    // Gets the path out before main reports the rethrown error on stderr.
    std::fflush(stdout);
    throw;
  }
  // Scaled into a copy because days_per_s is still compared with the target in plain days per
  // second; the CPU rates have no later use and are scaled in place.
  std::vector<double> mdays(days_per_s.size());
  std::transform(days_per_s.begin(), days_per_s.end(), mdays.begin(),
                 [](double x) { return x / 1e6; });
  PrintRange("simulated days/s", mdays, "million (wall)");
  if (!cpu_days_per_s.empty()) {
    std::transform(cpu_days_per_s.begin(), cpu_days_per_s.end(), cpu_days_per_s.begin(),
                   [](double x) { return x / 1e6; });
    PrintRange("simulated days/s", cpu_days_per_s, "million (cpu)");
  }
  PrintRange("output", mb_per_s, "MB/s (wall)");
  // The fastest run by wall time decides: 730,000 days in 0.4 s make 1.825 million days/s and meet
  // the target, in 0.5 s 1.46 million and do not. Missing it leaves the exit status at 0.
  const double best = *std::max_element(days_per_s.begin(), days_per_s.end());
  std::printf("  target %.1f million days/s: %s\n", kTargetDaysPerSecond / 1e6,
              best >= kTargetDaysPerSecond ? "met" : "NOT met");
  if (o.keep) {
    std::printf("  kept %s\n", wd.path.c_str());
  } else {
    RemoveWorkDir(wd.path);
  }
}

}  // namespace
}  // namespace vork::bench

int main(int argc, char** argv) {
  using namespace vork::bench;
  try {
    const Options o = ParseOptions(argc, argv);
    // Takes precedence over timing options given with it; a mismatch shows in the exit status as
    // well as in the text.
    if (o.check_fields) {
      const vork::bench::FieldCheck c = CheckDailyFields(4);
      std::printf("F6.2: %llu floats, I4: %llu integers, stream step: %llu states compared; %llu mismatches%s%s\n",
                  static_cast<unsigned long long>(c.reals), static_cast<unsigned long long>(c.ints),
                  static_cast<unsigned long long>(c.states),
                  static_cast<unsigned long long>(c.mismatches), c.first.empty() ? "" : ", first: ",
                  c.first.c_str());
      return c.mismatches == 0 ? 0 : 1;
    }
    WarnAboutBuild();
    if (o.records > 0) RunLayoutPart(o);
    if (o.stations > 0) RunProgramPart(o);
  } catch (const vork::RunError& e) {
    std::fprintf(stderr, "vork-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
