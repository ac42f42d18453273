/*
 * Builds a throwaway directory of synthetic input for a benchmark run and clears it afterwards.
 * For each station one generated climate is turned into three files and also supplies the
 * station's entries in the three lists and the run list, so that numbers and coordinates agree.
 * Texts are composed in memory through the shared record layouts, then saved; the lists are saved
 * after the loop has gathered every station. Layout and write failures end in a RunError.
 */
#include "workdir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "climate.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"

namespace vork::bench {
namespace {

// Names of the lists the file list points to.
constexpr const char* kSiteList = "SITES.LST";
constexpr const char* kWpm1List = "WPM1.LST";
constexpr const char* kWindList = "WIND.LST";

// Row labels kept in the free columns 73-80 of the statistics file.
constexpr const char* kWpm1Labels[kWpm1Rows] = {
    "  TMX", "  TMN", "  SDMX", "  SDMN", "  PRCP", "  SDRF", "  SKRF",
    "  PW/D", "  PW/W", "  DAYP", "  P5MX", "  RAD", "  RH", "  WSPD"};

// A value whose kind does not match its layout field makes Write return false, which ends the
// build instead of leaving a malformed file.
void Append(std::string* file, const Layout& layout, std::initializer_list<Out> values) {
  if (!layout.Write(values, file)) {
    throw RunError("cannot write a record with layout " + std::string(layout.text()));
  }
}

// A monthly row followed by a label in the columns the reader skips.
void AppendRow(std::string* file, const F12& row, std::string_view label) {
  static const Layout kRow(kMonthlyRowLayout);
  Append(file, kRow, {row});
  file->resize(file->size() - 2);  // the label goes before CR LF
  file->append(label);
  file->append("\r\n");
}

void AppendLine(std::string* file, std::string_view text) {
  file->append(text);
  file->append("\r\n");
}

void SaveFile(const std::string& dir, std::string_view name, const std::string& text) {
  const std::string path = dir + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing first flushes the buffer, so the test below also catches a failure that shows up only
  // then, such as a full disk.
  out.close();
  if (!out) throw RunError("cannot write benchmark file " + path);
}

// `pattern` must hold one conversion for an int; text beyond 95 characters is cut.
std::string Numbered(const char* pattern, int32_t n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, static_cast<int>(n));
  return buf;
}

std::string SiteFile(int32_t index, int32_t years, const StationClimate& c) {
  static const Layout kTitles(kSiteTitleLayout);
  static const Layout kControl(kSiteControlLayout);
  static const Layout kParms(kSiteParametersLayout);
  const Text<80> t1(Numbered("VORK BENCHMARK STATION %d", index + 1));
  const Text<80> t2("SYNTHETIC MONTHLY STATISTICS");
  const Text<80> t3("GENERATED FOR TIMING ONLY");
  std::string f;
  // The layout has one text field, so it starts over for each value: three titles give three
  // 80-column records.
  Append(&f, kTitles, {t1, t2, t3});
  Append(&f, kControl, {years, c.begin_year, c.begin_month, c.begin_day, int32_t{0},
                        int32_t{0}, c.seed_cycles, c.leap_switch});
  Append(&f, kParms, {c.latitude, c.longitude, c.apm, c.elevation, c.ywi, c.bta, c.expk,
                      c.wind_exp});
  return f;
}

std::string Wpm1File(int32_t index, const StationClimate& c) {
  std::string f;
  AppendLine(&f, Numbered("MONTHLY STATISTICS, BENCHMARK STATION %d", index + 1));
  AppendLine(&f, "   JAN   FEB   MAR   APR   MAY   JUN   JUL   AUG   SEP   OCT   NOV   DEC");
  for (int32_t r = 0; r < kWpm1Rows; ++r) AppendRow(&f, c.wpm1[r], kWpm1Labels[r]);
  return f;
}

std::string WindFile(int32_t index, const StationClimate& c) {
  std::string f;
  AppendLine(&f, Numbered("MONTHLY WIND, BENCHMARK STATION %d", index + 1));
  AppendLine(&f, "   JAN   FEB   MAR   APR   MAY   JUN   JUL   AUG   SEP   OCT   NOV   DEC");
  AppendRow(&f, c.wind[0], "  WSPD");
  for (int32_t j = 1; j < kWindRows; ++j) AppendRow(&f, c.wind[j], Numbered("  DIR%d", j));
  return f;
}

void AppendListEntry(std::string* list, int32_t number, const std::string& name,
                     const StationClimate& c) {
  static const Layout kEntry(kListEntryLayout);
  // The temporary Text lives until the call ends, which matters because Out keeps only a pointer
  // to its characters.
  Append(list, kEntry, {number, Text<12>(name), c.list_latitude, c.list_longitude});
}

std::string FileList() {
  static const Layout kName(kFileListLayout);
  const char* entries[3][2] = {
      {"SITE LIST ", kSiteList}, {"WPM1 LIST ", kWpm1List}, {"WIND LIST ", kWindList}};
  std::string f;
  for (const auto& e : entries) {
    std::string record;
    Append(&record, kName, {Text<20>(e[1])});
    // Each label is exactly ten characters, so the replacement keeps the length and the file name
    // still starts in column 11.
    record.replace(0, 10, e[0]);  // a label where the reader skips
    f += record;
  }
  return f;
}

}  // namespace

WorkDir BuildWorkDir(int32_t stations, int32_t years) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/vork-bench-XXXXXX";
  // mkdtemp overwrites the six X in place, so dir then names the real directory.
  if (mkdtemp(dir.data()) == nullptr) throw RunError("cannot create a directory like " + dir);

  WorkDir wd;
  wd.path = dir;
  wd.stations = stations;
  std::string run_list, site_list, wpm1_list, wind_list;
  StationClimate c;
  for (int32_t i = 0; i < stations; ++i) {
    MakeClimate(i, &c);
    const int32_t n = i + 1;
    // Four digits cover the allowed 8000 stations: station 12 gives B0012.SIT, nine characters,
    // within the 12 of a list entry.
    const std::string site = Numbered("B%04d.SIT", n);
    const std::string wpm1 = Numbered("B%04d.WP1", n);
    const std::string wind = Numbered("B%04d.WND", n);
    SaveFile(dir, site, SiteFile(i, years, c));
    SaveFile(dir, wpm1, Wpm1File(i, c));
    SaveFile(dir, wind, WindFile(i, c));
    AppendListEntry(&site_list, n, site, c);
    AppendListEntry(&wpm1_list, n, wpm1, c);
    AppendListEntry(&wind_list, n, wind, c);
    // A 0 replaces the station's number where a nearest flag is set: station 12 with only
    // nearest_wpm1 set gives "BENCH012 12 0 12".
    AppendLine(&run_list, Numbered("BENCH%03d", n) + " " + std::to_string(n) + " " +
                              std::to_string(c.nearest_wpm1 ? 0 : n) + " " +
                              std::to_string(c.nearest_wind ? 0 : n));
    // The sum needs 64 bits: 8000 stations of 1000 years at 365 days already make 2,920,000,000,
    // above the int32_t limit.
    wd.expected_days += SimulatedDays(c, years);
  }
  AppendLine(&run_list, "END 0 0 0");
  SaveFile(dir, "VORKRUN.DAT", run_list);
  SaveFile(dir, "VORKFILE.DAT", FileList());
  SaveFile(dir, kSiteList, site_list);
  SaveFile(dir, kWpm1List, wpm1_list);
  SaveFile(dir, kWindList, wind_list);
  return wd;
}

void RemoveOutputFiles(const std::string& path) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    // The inputs end in .SIT, .WP1, .WND, .LST and .DAT, so they stay and the directory can serve
    // another run.
    const std::string ext = entry.path().extension().string();
    if (ext == ".OUT" || ext == ".DLY" || ext == ".ERR") std::filesystem::remove(entry.path(), ec);
  }
}

void RemoveWorkDir(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace vork::bench
