/*
 * Builds a working directory's control files as strings in memory, and checks a finished directory
 * by running the program's own readers over it. FileStems gives each station a stem of its own,
 * ControlFiles writes the lists, the run list and the site files through Append, and ReadBack
 * walks the same stations in the same order and compares. The readers pass much of what they read
 * through shared variables such as SITE_FILE_NAME and SIM_YEARS, so the order of calls in ReadBack
 * matters.
 */
#include "setup/workdir_files.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <set>

#include "common/array.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/lists.h"
#include "driver/plausibility.h"
#include "driver/run_list.h"
#include "driver/site.h"
#include "driver/statistics.h"

namespace vork::setup {

namespace {

// These names serve both as keys of the map ControlFiles returns and as the text of VORKFILE.DAT,
// so the two cannot drift apart.
constexpr const char* kSiteList = "SITES.LST";
constexpr const char* kWpm1List = "WPM1.LST";
constexpr const char* kWindList = "WIND.LST";

// The list entry's columns with the coordinates' decimals shown; the
// program reads it through kListEntryLayout, whose F8.0 takes a written
// decimal point where it stands.
constexpr char kListEntryWrite[] = R"L((1X,I4,1X,A12,2F8.2))L";
// A run-list line: the quoted name, then site, WPM1 and wind numbers.
constexpr char kRunListLine[] = R"L((A24,3I6))L";

// Adds to the end of *file. A refused value throws RunError, which ControlFiles does not catch:
// its caller has to.
void Append(std::string* file, const Layout& layout, std::initializer_list<Out> values) {
  if (!layout.Write(values, file)) {
    throw RunError("cannot write a record with layout " + std::string(layout.text()));
  }
}

// A quote inside the name is doubled: O'HARE becomes 'O''HARE'. The added quotes count towards the
// 24 columns of the run-list line.
std::string Quoted(const std::string& name) {
  std::string q = "'";
  for (char c : name) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

std::string Upper(std::string s) {
  // The step through unsigned char is needed: std::toupper is undefined for the negative values a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Base(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The records go out in the order ReadBack has them read: titles, control, parameters, then the
// weather file's name. That last record exists only for an observed code above 0.
std::string SiteFile(const PlacedStation& p) {
  static const Layout kTitles(kSiteTitleLayout);
  static const Layout kControl(kSiteControlLayout);
  static const Layout kParameters(kSiteParametersLayout);
  static const Layout kWeatherFile(kSiteWeatherFileLayout);
  const Station& s = *p.station;
  char position[96];
  std::snprintf(position, sizeof position,
                "LAT %.2f LON %.2f ELEV %.1f M, SEED CYCLE %d (VORK-SETUP)", s.latitude,
                s.longitude, s.elevation, p.seed_cycle);
  const std::string source = s.record.empty()
                                 ? "STATISTICS " + Base(s.statistics) + ", WIND " + Base(s.wind)
                                 : "STATISTICS FROM " + Base(s.record) + " (VORK-STATS)";
  std::string f;
  Append(
      &f, kTitles,
      {Text<80>(s.title.empty() ? Upper(s.name) : s.title), Text<80>(source), Text<80>(position)});
  Append(&f, kControl,
         {s.years, s.begin_year, s.begin_month, s.begin_day, int32_t{0}, s.observed_code,
          p.seed_cycle, s.leap_switch});
  Append(&f, kParameters,
         {static_cast<float>(s.latitude), static_cast<float>(s.longitude),
          static_cast<float>(s.rain_fraction_factor), static_cast<float>(s.elevation),
          static_cast<float>(s.p5mx_years), static_cast<float>(s.wet_dry_coefficient),
          static_cast<float>(s.rain_exponent), static_cast<float>(s.wind_exponent)});
  if (s.observed_code > 0) Append(&f, kWeatherFile, {Text<20>(p.stem + ".OBS")});
  return f;
}

// RunError's message, or a mismatch, as the one line of a failed read-back.
struct Mismatch {
  std::string what;
};

// Throws Mismatch rather than RunError, so that ReadBack never blames a differing value on a
// column of the table. `what` ends the sentence begun by "reads back".
void Expect(bool same, const PlacedStation& p, const std::string& file, const std::string& what) {
  if (!same) {
    throw Mismatch{file + " (station " + p.station->name + ", table line " +
                   std::to_string(p.station->line) + ") reads back " + what};
  }
}

}  // namespace

std::vector<std::string> FileStems(const std::vector<Station>& stations) {
  std::vector<std::string> stems;
  std::set<std::string> used;
  for (size_t i = 0; i < stations.size(); ++i) {
    std::string stem;
    for (char c : stations[i].name) {
      // Other characters are dropped, not replaced: "Saint-Louis 2" gives SAINTLOU.
      if (std::isalnum(static_cast<unsigned char>(c)) && stem.size() < 8) {
        stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    // A name without a single letter or digit still needs a file name; a second such station, at
    // place 2, becomes S2.
    if (stem.empty()) stem = "S";
    if (used.count(stem)) {
      // The station's number, as short a tail as keeps it apart.
      const std::string n = std::to_string(i + 1);
      // If the third station repeats SAINTLOU, the stem is cut to 7 characters and becomes
      // SAINTLO3; the twelfth would become SAINTL12.
      std::string tried = stem.substr(0, 8 - n.size()) + n;
      // An earlier station may already hold the numbered stem. With SAINTLO3 taken, the third
      // station tries SAINT3X0, then SAINT3X1, until one is free.
      for (int k = 0; used.count(tried); ++k) {
        const std::string m = std::to_string(i + 1) + "X" + std::to_string(k);
        tried = stem.substr(0, m.size() < 8 ? 8 - m.size() : 0) + m;
      }
      stem = tried;
    }
    // Numbered stems are recorded too, so a later station whose own name gives the same letters is
    // caught.
    used.insert(stem);
    stems.push_back(stem);
  }
  return stems;
}

std::map<std::string, std::string> ControlFiles(const std::vector<PlacedStation>& placed) {
  static const Layout kFileList(kFileListLayout);
  static const Layout kEntry(kListEntryWrite);
  static const Layout kRun(kRunListLine);
  std::map<std::string, std::string> files;
  // References into a std::map stay valid while keys are added, so the loop below can insert site
  // files and still append through these.
  std::string& file_list = files["VORKFILE.DAT"];
  for (const char* name : {kSiteList, kWpm1List, kWindList}) {
    std::string record;
    Append(&record, kFileList, {Text<20>(name)});
    file_list += record;
  }
  std::string& run = files["VORKRUN.DAT"];
  std::string& sites = files[kSiteList];
  std::string& wpm1 = files[kWpm1List];
  std::string& wind = files[kWindList];
  for (const PlacedStation& p : placed) {
    const float lat = static_cast<float>(p.station->latitude);
    const float lon = static_cast<float>(p.station->longitude);
    Append(&sites, kEntry, {p.number, Text<12>(p.stem + ".SIT"), lat, lon});
    Append(&wpm1, kEntry, {p.number, Text<12>(p.stem + ".WP1"), lat, lon});
    Append(&wind, kEntry, {p.number, Text<12>(p.stem + ".WND"), lat, lon});
    const Text<24> quoted(Quoted(p.station->name));
    Append(&run, kRun, {quoted, p.number, p.number, p.number});
    files[p.stem + ".SIT"] = SiteFile(p);
  }
  // The closing line, written without the quotes that station names get. ReadBack expects the
  // reader to find no further entry once the last station is read.
  Append(&run, kRun, {Text<24>("END"), int32_t{0}, int32_t{0}, int32_t{0}});
  return files;
}

// Changes the working directory of the whole process while it runs, so nothing else may rely on
// relative paths meanwhile. `table` is used only in messages.
bool ReadBack(const std::string& dir, const std::vector<PlacedStation>& placed,
              const std::string& table, std::string* err) {
  char here[4096];
  // getcwd comes first: the directory is left only once the way back is known.
  if (getcwd(here, sizeof here) == nullptr || chdir(dir.c_str()) != 0) {
    *err = "cannot enter " + dir + " to read it back";
    return false;
  }
  bool ok = true;
  // Where a failure comes from: the station, and the table column of the
  // file being read (none for the files vork-setup made itself).
  const PlacedStation* at = nullptr;
  const char* column = nullptr;
  try {
    SetStationDefaults();
    OpenRunFiles();
    RunListEntry entry;
    for (const PlacedStation& p : placed) {
      const Station& s = *p.station;
      at = &p;
      column = nullptr;
      // The order within the condition matters: the reader has to fill STATION_NAME and entry
      // before they are compared.
      Expect(ReadRunListEntry(&STATION_NAME, &entry) && STATION_NAME.Trimmed() == s.name &&
                 entry.ISIT == p.number && entry.IWP1 == p.number && entry.IWND == p.number,
             p, "VORKRUN.DAT", "another run-list line");
      const int32_t ISIT = entry.ISIT, IWP1 = entry.IWP1, IWND = entry.IWND;
      Text<20> name;
      Expect(FindEntryByNumber(KR(4), ISIT, name) && name.Trimmed() == p.stem + ".SIT", p,
             kSiteList, "another entry");
      // ReadSiteTitles and ReadSiteControl take no arguments, so the name has to be set before
      // them; the same goes for the statistics and wind names below.
      SITE_FILE_NAME = name;
      ReadSiteTitles();
      ReadSiteControl();
      Expect(SIM_YEARS == s.years && CUR_YEAR == s.begin_year && IMO == s.begin_month &&
                 IDA == s.begin_day && OBSERVED_CODE == s.observed_code &&
                 SEED_CYCLES == p.seed_cycle && LEAP_SWITCH == s.leap_switch,
             p, p.stem + ".SIT", "another control record");
      // From here to the reset, a RunError is reported against the table's observed column.
      if (s.observed_code > 0) column = "observed";
      ReadSiteParameters();
      OpenObservedFile();
      column = nullptr;
      // Compared exactly, after the same narrowing to float that SiteFile applies. A value the
      // layout's decimals cannot carry comes back different and is reported.
      Expect(SITE_LATITUDE == static_cast<float>(s.latitude) &&
                 SITE_LONGITUDE == static_cast<float>(s.longitude) &&
                 APM == static_cast<float>(s.rain_fraction_factor) &&
                 SITE_ELEVATION == static_cast<float>(s.elevation) &&
                 YWI == static_cast<float>(s.p5mx_years) &&
                 BTA == static_cast<float>(s.wet_dry_coefficient) &&
                 EXPK == static_cast<float>(s.rain_exponent) &&
                 WIND_EXP_PARM == static_cast<float>(s.wind_exponent),
             p, p.stem + ".SIT", "other site parameters");
      WarnImplausibleSite();
      WarnSiteFarFromEntry(ISIT);
      Expect(FindEntryByNumber(KR(6), IWP1, name) && name.Trimmed() == p.stem + ".WP1", p,
             kWpm1List, "another entry");
      WPM1_FILE_NAME = name;
      // Without a record the table names the statistics file itself; with one, the statistics come
      // from the record, so a failure points there.
      column = s.record.empty() ? "statistics" : "record";
      ReadWpm1File();
      WarnImplausibleStatistics();
      Expect(FindEntryByNumber(KR(7), IWND, name) && name.Trimmed() == p.stem + ".WND", p,
             kWindList, "another entry");
      WIND_FILE_NAME = name;
      column = s.record.empty() ? "wind" : "record";
      OpenWindFile();
      static const Layout kRow(kMonthlyRowLayout);
      F12 row;
      // The values are dropped, each row overwriting the last. The rows are read while `column` is
      // still set, so that a failure names the wind file's source.
      for (int r = 0; r < 17; ++r) Read(KR(9), kRow, {row});
      column = nullptr;
    }
    if (ReadRunListEntry(&STATION_NAME, &entry)) {
      throw Mismatch{"VORKRUN.DAT reads back more stations than the table has"};
    }
  } catch (const RunError& e) {
    // `column` is set only after `at`, so `at` is not null here.
    if (column != nullptr) {
      const Station& s = *at->station;
      // The first letter is enough to tell observed, statistics, wind and record apart.
      const std::string& given = column[0] == 'o'   ? s.observed
                                 : column[0] == 's' ? s.statistics
                                 : column[0] == 'w' ? s.wind
                                                    : s.record;
      // The message names the copy (STEM.WP1, ...) with its line and columns.
      *err = table + ": " + FileCell(s, column) + ": vork cannot read " + given + ": " + e.what();
    } else {
      *err = "reading back the files as vork does: " + std::string(e.what());
    }
    ok = false;
  } catch (const Mismatch& m) {
    *err = "reading back the files as vork does: " + m.what;
    ok = false;
  }
  // Runs after success and failure alike. A RunError from closing is dropped, so it neither
  // replaces an earlier message nor changes the result.
  try {
    CloseAllUnits();
  } catch (const RunError&) {
  }
  // An earlier failure keeps its own message; this one is reported only when all else went well.
  if (chdir(here) != 0 && ok) {
    *err = "cannot return to " + std::string(here);
    ok = false;
  }
  return ok;
}

}  // namespace vork::setup
