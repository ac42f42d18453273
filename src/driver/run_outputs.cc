// The inputs and outputs of a whole run, compared before it starts.
#include "driver/run_outputs.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/array.h"
#include "common/errors.h"
#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "driver/run_list.h"
#include "driver/station_name.h"

namespace vork {

namespace {

namespace fs = std::filesystem;

// A unit of its own for the site files read here; the run's units stay as
// they are.
constexpr int32_t kSiteUnit = 97;

using FileKey = std::pair<dev_t, ino_t>;

// A file the run reads, with where it was named.
struct Input {
  std::string name;
  std::string where;
};

// The inputs by file (those there now) and by path (those not there yet,
// which an earlier station's output could become).
class Inputs {
 public:
  void Add(std::string_view name, std::string where) {
    std::string file(name);
    while (!file.empty() && file.back() == ' ') file.pop_back();
    while (!file.empty() && file.front() == ' ') file.erase(0, 1);
    // Names the run could never open are its own failure, reported there.
    if (file.empty() || file.find('\0') != std::string::npos) return;
    const Input input{file, std::move(where)};
    struct stat st;
    if (stat(file.c_str(), &st) == 0) {
      // Devices are shared by design (a daily file sent to /dev/null).
      if (!S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode)) {
        by_file_.try_emplace(FileKey{st.st_dev, st.st_ino}, input);
      }
      return;
    }
    std::error_code ec;
    const fs::path path = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (!ec) by_path_.try_emplace(path.string(), input);
  }
  const Input* Find(const FileKey* key, const std::string& path) const {
    if (key != nullptr) {
      auto it = by_file_.find(*key);
      return it == by_file_.end() ? nullptr : &it->second;
    }
    auto it = by_path_.find(path);
    return it == by_path_.end() ? nullptr : &it->second;
  }

 private:
  std::map<FileKey, Input> by_file_;
  std::map<std::string, Input> by_path_;
};

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The entries of a list, as its lookups read them: up to the first record
// that cannot be read. Adds their files to `inputs`; returns number -> name
// of the first entry of each number.
std::map<int32_t, std::string> ReadList(int32_t unit, Inputs* inputs) {
  static const Layout kEntry(kListEntryLayout);
  std::map<int32_t, std::string> entries;
  const std::string list(UnitFileName(unit));
  RewindUnit(unit);
  for (int32_t line = 1;; ++line) {
    int32_t number = 0;
    Text<20> name;
    if (!TryRead(unit, kEntry, {number, name})) break;
    inputs->Add(name.view(), "named in line " + std::to_string(line) + " of " + list);
    entries.try_emplace(number, Trimmed(name.view()));
  }
  RewindUnit(unit);
  return entries;
}

// The observed weather file a site file names, if it names one; "" when it
// cannot be read that far (the run reports that).
std::string ObservedFileOf(const std::string& site) {
  static const Layout kTitles(kSiteTitleLayout);
  static const Layout kControl(kSiteControlLayout);
  static const Layout kParameters(kSiteParametersLayout);
  static const Layout kWeatherFile(kSiteWeatherFileLayout);
  std::string observed;
  // A pipe or a device read here would be read no more by the run.
  struct stat st;
  if (stat(site.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return observed;
  try {
    OpenInput(kSiteUnit, site);
    Text<80> title[3];
    int32_t control[8] = {};
    float parameters[8] = {};
    Text<20> name;
    if (TryRead(kSiteUnit, kTitles, {title[0], title[1], title[2]}) &&
        TryRead(kSiteUnit, kControl,
                {control[0], control[1], control[2], control[3], control[4], control[5], control[6],
                 control[7]}) &&
        control[5] > 0 &&
        TryRead(kSiteUnit, kParameters,
                {parameters[0], parameters[1], parameters[2], parameters[3], parameters[4],
                 parameters[5], parameters[6], parameters[7]}) &&
        TryRead(kSiteUnit, kWeatherFile, {name})) {
      observed = Trimmed(name.view());
    }
  } catch (const RunError&) {
  }
  CloseUnit(kSiteUnit);
  return observed;
}

// An output of a station, and the file it names now (when it is there).
struct Output {
  std::string name;
  std::string station;
  bool exists = false;
  FileKey key{};
};

[[noreturn]] void Refuse(const std::string& what) {
  throw RunError(what + ": give one of them another name; no file was written");
}

}  // namespace

void CheckRunOutputs() {
  Inputs inputs;
  inputs.Add(UnitFileName(KR(3)), "the run list");
  inputs.Add(UnitFileName(KR(5)), "the file list");
  const std::string file_list(UnitFileName(KR(5)));
  const int32_t lists[3] = {KR(4), KR(6), KR(7)};
  for (int32_t k = 0; k < 3; ++k) {
    inputs.Add(UnitFileName(lists[k]),
               "named in line " + std::to_string(k + 1) + " of " + file_list);
  }
  const std::map<int32_t, std::string> sites = ReadList(KR(4), &inputs);
  ReadList(KR(6), &inputs);
  ReadList(KR(7), &inputs);

  // The run list as the station loop reads it, up to its end or the first
  // line it would stop on.
  std::vector<std::pair<std::string, int32_t>> stations;
  {
    Text<20> name;
    RunListEntry entry;
    try {
      while (ReadRunListEntry(&name, &entry)) {
        CheckStationName(name);
        stations.emplace_back(Trimmed(name.view()), entry.ISIT);
      }
    } catch (const RunError&) {
    }
    RewindUnit(KR(3));
  }

  std::map<int32_t, bool> sites_read;
  for (const auto& [station, site] : stations) {
    auto entry = sites.find(site);
    if (entry == sites.end() || !sites_read.try_emplace(site, true).second) continue;
    const std::string observed = ObservedFileOf(entry->second);
    if (!observed.empty()) inputs.Add(observed, "named in " + entry->second);
  }

  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  std::map<std::string, bool> seen;
  std::map<FileKey, Output> by_file;
  for (const auto& station : stations) {
    for (const char* ext :
         {".OUT", ".DLY", ".ERR", ".OUT.partial", ".DLY.partial", ".ERR.partial"}) {
      Output out{station.first + ext, station.first};
      if (!seen.try_emplace(out.name, true).second) continue;
      struct stat st;
      out.exists = stat(out.name.c_str(), &st) == 0;
      if (out.exists && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) continue;
      if (out.exists) out.key = FileKey{st.st_dev, st.st_ino};
      const Input* in = inputs.Find(out.exists ? &out.key : nullptr, (cwd / out.name).string());
      if (in != nullptr) {
        Refuse("output file " + out.name + " of station " + out.station + " is the input file " +
               in->name + " (" + in->where + ")");
      }
      if (!out.exists) continue;
      auto [it, added] = by_file.try_emplace(out.key, out);
      if (!added) {
        Refuse("output files " + it->second.name + " of station " + it->second.station + " and " +
               out.name + " of station " + out.station + " are one file");
      }
    }
  }
}

}  // namespace vork
