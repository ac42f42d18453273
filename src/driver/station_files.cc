// Output under temporary names, renamed into place on success.
#include "driver/station_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#ifdef VORK_DRAW_HOOK
#include <signal.h>

#include <set>
#include <utility>
#include <vector>
#endif

#include "common/errors.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

constexpr const char* kExtensions[3] = {".OUT", ".DLY", ".ERR"};
constexpr const char kPartial[] = ".partial";

// The open station's files: the final name and whether it is written under
// its partial name.
struct StationFile {
  std::string name;
  bool partial = false;
};
StationFile open_files[3];

#ifdef VORK_DRAW_HOOK
// A group's stations are one set: their files take their names together,
// once the last station is complete (final name, its unit).
std::vector<std::pair<std::string, int32_t>> deferred;
std::set<std::string> deferred_names;
#endif

void RenameIntoPlace(const std::string& name, int32_t unit) {
  const std::string from = name + kPartial;
  if (std::rename(from.c_str(), name.c_str()) != 0) {
    throw RunError("rename failure, unit " + std::to_string(unit) + ", file " + name + " (from " +
                   from + ": " + std::strerror(errno) + ")");
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// True when `name` exists and is no regular file (lstat: a link counts as
// a link, whatever it points to).
bool ExistsAsSpecial(const std::string& name) {
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

std::array<std::string, 3> StationFileNames(std::string_view name) {
  const std::string base(Trim(name));
  return {base + kExtensions[0], base + kExtensions[1], base + kExtensions[2]};
}

void OpenStationFiles(std::string_view name) {
  const std::array<std::string, 3> names = StationFileNames(name);
  for (int32_t k = 0; k < 3; ++k) {
    StationFile& f = open_files[k];
    f.name = names[k];
    f.partial = !ExistsAsSpecial(f.name);
    OpenOutput(KW(k + 1), f.partial ? f.name + kPartial : f.name);
  }
}

void CompleteStationFiles() {
  // Every file closed (and so written) before any is renamed: a write error
  // leaves all three partial.
  CloseUnit(KW(1));
  CloseUnit(KW(2));
  CloseUnit(KW(3));
  for (int32_t k = 0; k < 3; ++k) {
    StationFile& f = open_files[k];
    if (!f.partial) continue;
    f.partial = false;
#ifdef VORK_DRAW_HOOK
    // A station run twice is renamed once.
    if (deferred_names.insert(f.name).second) deferred.emplace_back(f.name, KW(k + 1));
#else
    RenameIntoPlace(f.name, KW(k + 1));
#endif
  }
}

#ifdef VORK_DRAW_HOOK
void RenameGroupStationFiles() {
  // A signal now would leave the set half renamed: it waits until the end.
  sigset_t stop, before;
  sigemptyset(&stop);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stop, sig);
  sigprocmask(SIG_BLOCK, &stop, &before);
  try {
    for (const auto& [name, unit] : deferred) RenameIntoPlace(name, unit);
  } catch (...) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  deferred.clear();
  deferred_names.clear();
}
#endif

}  // namespace vork
