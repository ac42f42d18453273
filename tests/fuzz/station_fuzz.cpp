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

#include <sanitizer/common_interface_defs.h>

#include "byte_records.h"
#include "common/layout_items.h"
#include "driver/run.h"

namespace vork::fuzzing {
namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& line : lines) s += line + "\r\n";
  return s;
}

std::string Row(const float (&v)[12], const char* label) {
  std::string row;
  char field[16];
  for (float x : v) {
    std::snprintf(field, sizeof field, "%6.2f", static_cast<double>(x));
    row += field;
  }
  return row + label;
}

std::string Wpm1() {
  return Join({
      "MONTHLY STATISTICS",
      "   JAN   FEB   MAR   APR   MAY   JUN   JUL   AUG   SEP   OCT   NOV   DEC",
      Row({-1.5f, 1.2f, 7.0f, 14.5f, 20.8f, 26.0f, 28.7f, 27.5f, 23.1f, 16.4f, 8.2f, 1.0f}, "  OBMX"),
      Row({-10.2f, -8.4f, -2.9f, 3.1f, 8.9f, 14.2f, 16.9f, 15.8f, 11.0f, 4.6f, -1.2f, -7.3f}, "  OBMN"),
      Row({5.2f, 5.5f, 5.8f, 5.6f, 4.9f, 3.9f, 3.2f, 3.3f, 4.2f, 5.0f, 5.3f, 5.1f}, " SDTMX"),
      Row({6.1f, 6.3f, 5.7f, 4.8f, 4.3f, 3.6f, 3.0f, 3.1f, 4.0f, 4.7f, 5.2f, 6.0f}, " SDTMN"),
      Row({25.1f, 24.3f, 48.2f, 71.5f, 95.6f, 102.3f, 88.7f, 90.1f, 72.4f, 55.3f, 40.2f, 30.6f}, "   RMO"),
      Row({4.1f, 4.3f, 6.2f, 8.1f, 10.3f, 12.4f, 13.0f, 12.1f, 10.2f, 8.3f, 6.1f, 4.8f}, "  SDRF"),
      Row({2.1f, 2.05f, 1.95f, 1.8f, 1.7f, 1.65f, 1.75f, 1.72f, 1.85f, 1.9f, 2.0f, 2.08f}, "  SKRF"),
      Row({.15f, .14f, .18f, .21f, .23f, .24f, .20f, .19f, .17f, .16f, .16f, .15f}, "  PW/D"),
      Row({.40f, .42f, .44f, .46f, .48f, .47f, .42f, .40f, .41f, .42f, .43f, .41f}, "  PW/W"),
      Row({7.2f, 6.8f, 8.9f, 10.1f, 11.4f, 10.8f, 9.2f, 8.8f, 8.0f, 7.5f, 7.9f, 7.6f}, "  DAYP"),
      Row({5.1f, 5.6f, 9.8f, 14.2f, 22.5f, 30.1f, 35.6f, 33.2f, 24.1f, 13.5f, 8.2f, 5.9f}, "  P5MX"),
      Row({6.5f, 9.8f, 13.6f, 17.9f, 21.4f, 23.8f, 23.9f, 21.0f, 16.3f, 11.4f, 7.0f, 5.4f}, "   RAD"),
      Row({.72f, .70f, .66f, .61f, .62f, .65f, .67f, .69f, .70f, .68f, .72f, .74f}, "    RH"),
      Row({4.8f, 4.9f, 5.2f, 5.1f, 4.6f, 4.2f, 3.8f, 3.7f, 3.9f, 4.2f, 4.6f, 4.7f}, "  WSPD"),
  });
}

std::string Wind() {
  std::vector<std::string> lines = {
      "MONTHLY WIND", "SPEED AND 16 DIRECTIONS",
      Row({5.0f, 5.1f, 5.4f, 5.3f, 4.8f, 4.4f, 4.0f, 3.9f, 4.1f, 4.4f, 4.8f, 4.9f}, "  WSPD")};
  for (int j = 1; j <= 16; ++j) {
    float f = 4.0f + static_cast<float>(j % 5);
    lines.push_back(Row({f, f + 1, f, f + 0.5f, f, f, f + 1, f, f, f + 0.5f, f, f}, "   DIR"));
  }
  return Join(lines);
}

// Observed days from 28 November 1987: three before the begin date.
std::string Observed() {
  std::vector<std::string> lines;
  char buf[96];
  for (int n = 0; n < 40; ++n) {
    int m = n < 3 ? 11 : 12;
    int d = n < 3 ? 28 + n : n - 2;
    int y = 1987;
    if (d > 31) {
      y = 1988;
      m = 1;
      d -= 31;
    }
    std::snprintf(buf, sizeof buf, "  %4d%4d%4d  %4.1f  %4.1f  %4.1f  %4.1f  0.%02d   3.0   0.0", y, m,
                  d, 5.0 + n % 7, 2.0 + n % 5, -4.0 + n % 3, n % 4 == 0 ? 6.5 : 0.0, 40 + n % 50);
    lines.push_back(buf);
  }
  return Join(lines);
}

struct FixtureFile {
  const char* name;
  std::string good;
};

std::vector<FixtureFile>& Fixture() {
  static std::vector<FixtureFile> files = {
      {"SITE1.DAT", Join({"FUZZED STATION", "SECOND TITLE", "THIRD TITLE",
                          "   11987  12   1   05321   3   0",
                          "   45.20  -93.50    1.00   300.0    10.0    0.75    1.30    0.50",
                          "OBS1.DAT"})},
      {"STN1.WP1", Wpm1()},
      {"STN1.WND", Wind()},
      {"OBS1.DAT", Observed()},
      {"VORKRUN.DAT", Join({"STN1 1 1 1", "'STN 2' 1 0 0", "END 0 0 0"})},
      {"SITES.LST", Join({"    1 SITE1.DAT"})},
      {"WPM1.LST", Join({"    1 STN1.WP1       45.     -93.", "    2 STN1.WP1       40.     -90."})},
      {"WIND.LST", Join({"    1 STN1.WND       45.     -93."})},
      {"VORKFILE.DAT", Join({"SITE LIST SITES.LST", "WPM1 LIST WPM1.LST", "WIND LIST WIND.LST"})},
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

void CheckOutcome(int status, const std::string& err) {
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
  Check(err.find("unit ") != std::string::npos && err.find("file ") != std::string::npos,
        "message without its unit and file", err);
}

}  // namespace
}  // namespace vork::fuzzing

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace vork::fuzzing;
  // A wind number not in its list waits for Enter: never on a terminal here.
  if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  // Sanitizer reports keep the real standard error while a run's is caught.
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(dup(2))));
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
