// Fuzzes whole runs of the program, in process: a working directory of two
// stations (observed rain, temperature, radiation and humidity for the first
// days, then generated weather) with one of its input files replaced by the
// fuzzed bytes, run through RunMain().
//
// Input: one byte picks the file, the rest is its content. Site files that
// ask for more than two years and run lists of more than six records are
// skipped: they are slow, not different.
//
// Besides the sanitizers, each run must end with status 0 and nothing on
// standard error, or status 1 and one printable line naming a unit and a
// file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// Built with AddressSanitizer (clang++ or g++), or without it for the
// replay of the corpus in the ordinary build.
#if defined(__SANITIZE_ADDRESS__)
#define VORK_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORK_FUZZ_ASAN 1
#endif
#endif
#ifdef VORK_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

#include "byte_records.h"
#include "common/layout_items.h"
#include "driver/run.h"
#include "support/observed_days.h"
#include "support/scratch_dir.h"
#include "support/station_files.h"

namespace vork::fuzzing {
namespace {

using testing_support::JoinLines;

// Observed days from 28 November 1987: three before the begin date.
std::string Observed() {
  return JoinLines(testing_support::ObservedDays(1987, 11, 28, 40, [](int n) {
    char values[64];
    std::snprintf(values, sizeof values, "  %4.1f  %4.1f  %4.1f  %4.1f  0.%02d   3.0   0.0",
                  5.0 + n % 7, 2.0 + n % 5, -4.0 + n % 3, n % 4 == 0 ? 6.5 : 0.0, 40 + n % 50);
    return std::string(values);
  }));
}

struct FixtureFile {
  const char* name;
  std::string good;
};

std::vector<FixtureFile>& Fixture() {
  static std::vector<FixtureFile> files = {
      {"SITE1.DAT",
       JoinLines({"FUZZED STATION", "SECOND TITLE", "THIRD TITLE",
                  "   11987  12   1   05321   3   0",
                  "   45.20  -93.50    1.00   300.0    10.0    0.75    1.30    0.50", "OBS1.DAT"})},
      {"STN1.WP1", JoinLines(testing_support::Wpm1File(0.0))},
      {"STN1.WND", JoinLines(testing_support::WindFile())},
      {"OBS1.DAT", Observed()},
      {"VORKRUN.DAT", JoinLines({"STN1 1 1 1", "'STN 2' 1 0 0", "END 0 0 0"})},
      {"SITES.LST", JoinLines({"    1 SITE1.DAT"})},
      {"WPM1.LST",
       JoinLines({"    1 STN1.WP1       45.     -93.", "    2 STN1.WP1       40.     -90."})},
      {"WIND.LST", JoinLines({"    1 STN1.WND       45.     -93."})},
      {"VORKFILE.DAT",
       JoinLines({"SITE LIST SITES.LST", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST"})},
  };
  return files;
}

void Put(const char* name, const void* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The first field of the fourth record, as the site file's years.
int32_t SiteYears(const uint8_t* data, size_t size) {
  ByteRecords src(data, size);
  std::string_view rec;
  for (int k = 0; k < 4; ++k) {
    if (!src.NextRecord(&rec)) return 0;
  }
  std::string field(rec.substr(0, 4));
  field.resize(4, ' ');
  int32_t years = 0;
  return ParseIntField(field.data(), 4, &years) ? years : 0;
}

int32_t Records(const uint8_t* data, size_t size) {
  ByteRecords src(data, size);
  std::string_view rec;
  int32_t n = 0;
  while (src.NextRecord(&rec)) ++n;
  return n;
}

std::string g_dir;
int g_err_fd = -1;  // takes the program's standard error during a run

void Check(bool ok, const char* what, const std::string& err) {
  if (!ok) {
    std::fprintf(stderr, "station_fuzz: %s: \"%s\"\n", what, err.c_str());
    std::abort();
  }
}

// Runs the program with its standard error caught; returns the status.
int RunCaught(std::string* err) {
  std::fflush(stderr);
  int saved = dup(2);
  if (ftruncate(g_err_fd, 0) != 0 || lseek(g_err_fd, 0, SEEK_SET) != 0) std::abort();
  dup2(g_err_fd, 2);
  int status = vork::RunMain();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  err->clear();
  char buf[4096];
  ssize_t got;
  lseek(g_err_fd, 0, SEEK_SET);
  while ((got = read(g_err_fd, buf, sizeof buf)) > 0) err->append(buf, static_cast<size_t>(got));
  return status;
}

// A line the program printed is short and printable.
void CheckPrintable(const std::string& line, const std::string& err) {
  Check(line.size() < 400, "message too long to read", err);
  for (unsigned char c : line) Check(c >= 0x20 && c != 0x7F, "control character in the message", err);
}

// Takes the plausibility warnings, each one checked line, off the front of
// the program's standard error.
std::string WithoutWarnings(const std::string& err) {
  size_t at = 0;
  while (err.compare(at, 9, "warning: ") == 0) {
    size_t end = err.find('\n', at);
    Check(end != std::string::npos, "warning without its line end", err);
    CheckPrintable(err.substr(at, end - at), err);
    at = end + 1;
  }
  return err.substr(at);
}

void CheckOutcome(int status, const std::string& all) {
  const std::string err = WithoutWarnings(all);
  if (status == 0) {
    Check(err.empty(), "a run that worked wrote to standard error", err);
    return;
  }
  Check(status == 1, "exit status other than 0 and 1", err);
  Check(!err.empty() && err.find('\n') == err.size() - 1, "not one line", err);
  Check(err.size() < 400, "message too long to read", err);
  for (size_t i = 0; i + 1 < err.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(err[i]);
    Check(c >= 0x20 && c != 0x7F, "control character in the message", err);
  }
  // An output that would replace an input is refused before any unit is
  // opened: that line names both files and no unit.
  const bool collision = err.rfind("output file", 0) == 0 &&
                         err.find("; no file was written") != std::string::npos;
  Check(collision ||
            (err.find("unit ") != std::string::npos && err.find("file ") != std::string::npos),
        "message without its unit and file", err);
}

}  // namespace
}  // namespace vork::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vork::fuzzing;
  // A wind number not in its list waits for Enter: never on a terminal here.
  if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  // Sanitizer reports keep the real standard error while a run's is caught.
#ifdef VORK_FUZZ_ASAN
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(dup(2))));
#endif
  std::FILE* caught = std::tmpfile();
  if (!caught) std::abort();
  g_err_fd = fileno(caught);
  char tmpl[] = "/tmp/vork_station_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  for (const auto& f : Fixture()) Put((g_dir + "/" + f.name).c_str(), f.good.data(), f.good.size());
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vork::fuzzing;
  if (size < 1) return 0;
  auto& files = Fixture();
  const FixtureFile& target = files[data[0] % files.size()];
  std::string name = target.name;
  const uint8_t* body = data + 1;
  size_t n = size - 1;
  if (name == "SITE1.DAT" && SiteYears(body, n) > 2) return 0;
  if (name == "VORKRUN.DAT" && Records(body, n) > 6) return 0;
  // Only around the run: libFuzzer writes its corpus by relative names.
  std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(g_dir);
  Put(target.name, body, n);
  std::string err;
  int status = RunCaught(&err);
  CheckOutcome(status, err);
  Put(target.name, target.good.data(), target.good.size());
  if (name == "VORKRUN.DAT") {
    // Stations of any name leave their files: keep the directory small.
    std::set<std::string> keep;
    for (const auto& f : files) keep.insert(f.name);
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
      if (!keep.count(e.path().filename().string())) std::filesystem::remove_all(e.path(), ignored);
    }
  }
  std::filesystem::current_path(back);
  return 0;
}
