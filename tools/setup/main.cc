// vork-setup: a complete working directory of vork from a table of
// stations, with the statistics and wind files of each station made by
// vork-stats from its observed record (or taken as given), and a seed cycle
// of its own for each station.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/calendar.h"
#include "common/fpu.h"
#include "driver/options.h"
#include "setup/seed_choice.h"
#include "setup/seed_cycles.h"
#include "setup/station_table.h"
#include "setup/stats_jobs.h"
#include "setup/workdir_files.h"
#include "stats/sha256.h"

namespace {

namespace fs = std::filesystem;
using namespace vork::setup;

// The list of the files vork-setup wrote, with their SHA-256: --update
// replaces only these, and only while they are as written.
constexpr const char* kManifest = "vork-setup.files";
// The notes vork-stats gave, station by station.
constexpr const char* kLog = "vork-setup.log";
// Notes on shared seed cycles shown in the summary; all of them go to the
// log when there are more.
constexpr size_t kShownNotes = 20;
// Stations written calm named in the summary.
constexpr size_t kShownCalm = 5;

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: vork-setup [--years N] [--begin YYYY-MM-DD] [--calm]\n"
               "                  [--units metric|standard] [--same-seeds] [--update]\n"
               "                  [--jobs J] STATIONS.csv WORKDIR\n"
               "\n"
               "Writes a complete working directory of vork, WORKDIR, from a table of\n"
               "stations: a CSV file with a header line naming its columns, one station\n"
               "a line. Required: name (1-20 characters), latitude, longitude,\n"
               "elevation_m; and either record (an observed daily record, which vork-stats\n"
               "turns into the station's statistics and wind files, J stations at a time,\n"
               "at the station's latitude) or statistics and wind (existing files,\n"
               "copied). For a record: wind (a monthly wind file, as vork reads, whose\n"
               "speeds stand in for a record without any), calm (yes: 0 m/s instead; no),\n"
               "units (metric or standard: of an export whose header names none).\n"
               "Optional, empty for the default: years (30, or --years), begin\n"
               "(2001-01-01, or --begin), leap_years (considered or ignored), observed\n"
               "and observed_code (an observed daily weather file and the digits of its\n"
               "variables), seed_cycle (0-9999), rain_fraction_factor (1.0), p5mx_years\n"
               "(10), wet_dry_coefficient (0.75), rain_exponent (1.3), wind_exponent\n"
               "(0.5), title. File names are relative to the table's directory.\n"
               "\n"
               "Each station gets a seed cycle of its own, so that no two stations draw\n"
               "the same random numbers at a short lag; the same table always gives the\n"
               "same directory. Every file is read back as vork reads it before WORKDIR\n"
               "appears; on any error nothing is written.\n"
               "\n"
               "  --years N           years to simulate (1-9999) for stations without years\n"
               "  --begin YYYY-MM-DD  begin date for stations without begin\n"
               "  --calm              calm yes for every record without calm or wind of\n"
               "                      its own: 0 m/s where the record has no wind speeds\n"
               "  --units metric|standard  units for every record without units of its own\n"
               "  --same-seeds        stations without seed_cycle all take 0, the built-in\n"
               "                      seeds: they all draw the same numbers\n"
               "  --update            write into an existing WORKDIR, replacing only the\n"
               "                      files vork-setup wrote there and left unchanged\n"
               "  --jobs J            vork-stats runs at a time (default: the number of cores)\n"
               "  --help              show this text\n"
               "The user guide (section 4): docs/user-guide.md of the source, installed as\n"
               "  %s\n",
               vork::GuidePath().c_str());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-setup: %s\n", message.c_str());
  return 1;
}

// ReadFile and WriteFile leave errno set when they fail: Reason() names it.
bool ReadFile(const fs::path& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Callers reuse one string for several files, so the old contents go first. When open fails
  // above, the string keeps what it had.
  bytes->clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes->append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Reached at the end of the file, where n is 0, and on a real error. close may change errno,
      // so the value left by read is kept for Reason().
      const int saved = errno;
      close(fd);
      errno = saved;
      return n == 0;
    }
  }
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // write may take fewer bytes than offered, so at moves on by what was taken and the rest is
  // offered again. Empty contents skip the loop and give an empty file.
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    at += static_cast<size_t>(n);
  }
  // Some file systems, such as NFS, may report a failed write only at close, so its result counts
  // too.
  return close(fd) == 0;
}

// The system's reason for the last failed call, as " (No space left on device)".
std::string Reason() { return std::string(" (") + std::strerror(errno) + ")"; }

// The last line of a log that is not blank, without the program's prefix.
std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \r") != std::string::npos) last = line;
  }
  if (!last.empty() && last.back() == '\r') last.pop_back();
  const std::string prefix = "vork-stats: ";
  // "vork-stats: x.csv has no wind speeds: ..." becomes "x.csv has no wind speeds: ...", ready to
  // follow the table's own prefix.
  if (last.compare(0, prefix.size(), prefix) == 0) last.erase(0, prefix.size());
  return last;
}

// A refusal of vork-stats in the terms of the station table: its options
// are columns here. *column becomes the column the refusal is about.
std::string InTableTerms(const Station& s, std::string line, std::string* column) {
  *column = "record";
  // The text before this phrase is kept and what follows it is replaced by advice in terms of
  // columns; the refusal still points at the record.
  if (line.find(" has no wind speeds: ") != std::string::npos) {
    return line.substr(0, line.find(" has no wind speeds: ")) +
           " has no wind speeds: give the station a wind column naming a monthly wind file (a "
           "nearby station's, as vork reads it), or calm yes to write 0 m/s (vork then simulates "
           "calm days; vork-setup --calm for every station without wind speeds)";
  }
  const std::string wind = "--wind: ";
  if (line.compare(0, wind.size(), wind) == 0) {
    *column = "wind";
    return line.substr(wind.size());
  }
  const std::pair<const char*, const char*> options[] = {
      {"give --units metric or --units standard",
       "give the station units metric or standard "
       "(or vork-setup --units)"},
      {"--units standard is for CSV exports", "units standard is for CSV exports"},
  };
  for (const auto& [option, column_words] : options) {
    const size_t at = line.find(option);
    if (at == std::string::npos) continue;
    line.replace(at, std::string(option).size(), column_words);
    // The units cell is blamed only when the station has units; otherwise there is no value to
    // point at and the complaint stays with the record.
    if (!s.units.empty()) *column = "units";
  }
  return line;
}

struct Options {
  TableDefaults defaults;
  bool same_seeds = false;
  bool update = false;
  // 0 means not given: --jobs accepts 1 to 1024, so ParseOptions can take 0 as the sign to use the
  // number of cores.
  int jobs = 0;
  std::string table, workdir;
};

// 2 on a wrong command line (after printing why), 0 otherwise.
int ParseOptions(int argc, char** argv, Options* o) {
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument and moves i past it, whatever it looks like: in "--years --calm" the
    // value is "--calm", which the number check then refuses.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "vork-setup: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      std::exit(0);
    } else if (a == "--same-seeds") {
      o->same_seeds = true;
    } else if (a == "--update") {
      o->update = true;
    } else if (a == "--calm") {
      o->defaults.calm = true;
    } else if (a == "--units") {
      const char* v = value("--units");
      if (v == nullptr) return 2;
      if (std::string(v) != "metric" && std::string(v) != "standard") {
        std::fprintf(stderr, "vork-setup: --units takes metric or standard, not \"%s\"\n", v);
        return 2;
      }
      o->defaults.units = v;
    } else if (a == "--years" || a == "--jobs") {
      const char* v = value(a.c_str());
      if (v == nullptr) return 2;
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      const long high = a == "--years" ? 9999 : 1024;
      // "30x" stops strtol at the x, and an empty value gives 0. A number too large for long comes
      // back as the largest long and fails the upper limit.
      if (*v == '\0' || *end != '\0' || n < 1 || n > high) {
        std::fprintf(stderr, "vork-setup: %s takes a whole number 1-%ld, not \"%s\"\n", a.c_str(),
                     high, v);
        return 2;
      }
      (a == "--years" ? o->defaults.years : o->jobs) = static_cast<int32_t>(n);
    } else if (a == "--begin") {
      const char* v = value("--begin");
      if (v == nullptr) return 2;
      int y = 0, m = 0, d = 0;
      char tail = 0;
      // The length and the count of 3 work together: "2001-1-01" is too short, and "2001-1-011"
      // has ten characters but leaves a digit for tail, so its count is 4. The month is tested
      // before DaysInMonth gets it.
      if (std::string(v).size() != 10 || std::sscanf(v, "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
          y < 1000 || m < 1 || m > 12 || d < 1 || d > vork::DaysInMonth(y, m)) {
        std::fprintf(stderr, "vork-setup: --begin takes a date YYYY-MM-DD, not \"%s\"\n", v);
        return 2;
      }
      o->defaults.begin_year = y;
      o->defaults.begin_month = m;
      o->defaults.begin_day = d;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "vork-setup: unknown option %s (see vork-setup --help)\n", a.c_str());
      return 2;
    } else {
      // A lone "-" is not taken as an option and counts as a file name.
      plain.push_back(a);
    }
  }
  if (plain.size() != 2) {
    Usage(stderr);
    return 2;
  }
  o->table = plain[0];
  o->workdir = plain[1];
  // hardware_concurrency may return 0 when the number is not known, hence the floor of 1.
  if (o->jobs == 0) o->jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return 0;
}

// The manifest's files and digests.
std::map<std::string, std::string> ReadManifest(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::string text;
  // Without a readable manifest the map stays empty, and main then takes no existing file for its
  // own and replaces none.
  if (!ReadFile(dir / kManifest, &text)) return files;
  std::istringstream in(text);
  // Reads the lines main writes, a digest and a name, by splitting at white space, so a listed
  // name must not contain any.
  for (std::string digest, name; in >> digest >> name;) files[name] = digest;
  return files;
}

}  // namespace

// Works in a fixed order: check the inputs and WORKDIR, build the files in a staging directory,
// run vork-stats, read the result back, compare digests for --update, then move. WORKDIR itself is
// untouched until the move, so any earlier return leaves it as it was.
int main(int argc, char** argv) {
  vork::EnableFlushToZero();
  Options o;
  if (int rc = ParseOptions(argc, argv, &o); rc != 0) return rc;

  std::vector<Station> stations;
  std::string err;
  if (!ReadStationTable(o.table, o.defaults, &stations, &err)) return Fail(err);
  const fs::path base = fs::absolute(o.table).parent_path();
  // An absolute name replaces base when the two are joined, so both kinds of name work. The normal
  // form removes "." and ".." by text alone, without following links.
  auto resolve = [&](const std::string& name) {
    return fs::absolute(base / name).lexically_normal();
  };

  // Every file the table names must be there; none may be a file of the
  // directory to write.
  fs::path workdir = fs::absolute(o.workdir).lexically_normal();
  // The trailing slash must go because the staging name is made by appending to this path:
  // "/x/work/" would put the staging directory inside WORKDIR instead of beside it.
  if (workdir.filename().empty()) workdir = workdir.parent_path();  // written as "work/" or "."

  // The file system calls given ec do not throw. Its value is looked at only after the renames;
  // elsewhere the returned result decides.
  std::error_code ec;
  for (const Station& s : stations) {
    const std::pair<const std::string*, const char*> named[] = {{&s.record, "record"},
                                                                {&s.statistics, "statistics"},
                                                                {&s.wind, "wind"},
                                                                {&s.observed, "observed"}};
    for (const auto& [name, column] : named) {
      if (name->empty()) continue;
      const fs::path p = resolve(*name);
      if (!fs::is_regular_file(p, ec)) {
        return Fail(o.table + ": " + FileCell(s, column) + ": " + p.string() + " is not a file");
      }
      // Compares the directories themselves, so another spelling of WORKDIR or a symbolic link to
      // it is recognised. While WORKDIR does not exist the call returns false, and no input can
      // lie in it.
      if (fs::equivalent(p.parent_path(), workdir, ec)) {
        return Fail(o.table + ": " + FileCell(s, column) + ": " + p.string() + " lies in " +
                    workdir.string() + ", which vork-setup writes; keep the inputs elsewhere");
      }
    }
  }

  bool workdir_exists = fs::exists(workdir, ec);
  if (workdir_exists && !fs::is_directory(workdir, ec)) {
    return Fail(workdir.string() + " exists and is not a directory");
  }
  const bool workdir_empty = !workdir_exists || fs::is_empty(workdir, ec);
  if (!workdir_empty && !o.update) {
    return Fail(workdir.string() +
                " already holds files; name a new or empty directory, or "
                "add --update to rewrite what vork-setup wrote there");
  }

  const CycleTable cycles;
  const SeedChoice seeds = ChooseSeedCycles(stations, o.same_seeds, cycles);
  const std::vector<std::string> stems = FileStems(stations);
  std::vector<PlacedStation> placed;
  for (size_t i = 0; i < stations.size(); ++i) {
    // Each entry points into stations, and job_station later points into placed, so neither vector
    // may grow once pointers into it are taken. Station numbers start at 1.
    placed.push_back({&stations[i], static_cast<int32_t>(i + 1), stems[i], seeds.cycle[i]});
  }

  // Everything is made in a directory beside WORKDIR, and moved in whole;
  // a stop signal before the move removes it.
  CatchStopSignals();
  // By shell custom a run ended by a signal exits with 128 plus the signal's number: 130 for
  // SIGINT, which is 2.
  auto interrupted = [&] {
    Fail("interrupted; nothing written");
    return 128 + StopSignal();
  };
  fs::create_directories(workdir.parent_path(), ec);
  // mkdtemp writes its characters over the XXXXXX in place. With the same parent as WORKDIR, the
  // staging directory is normally on the same file system, which rename needs.
  std::string stage_name = workdir.string() + ".vork-setup-XXXXXX";
  if (mkdtemp(stage_name.data()) == nullptr) return Fail("cannot create " + stage_name + Reason());
  // mkdtemp makes it 0700; WORKDIR gets the mode mkdir would give it.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so the old one is put back at once. A mask of 022
  // makes the mode 0755.
  umask(mask);
  chmod(stage_name.c_str(), 0777 & ~mask);
  const fs::path stage(stage_name);
  // Removes the staging directory on whichever return main takes; std::exit would skip this
  // destructor. An empty dir turns it off, once the staging directory has itself become WORKDIR.
  struct Cleanup {
    fs::path dir;
    ~Cleanup() {
      std::error_code e;
      if (!dir.empty()) fs::remove_all(dir, e);
    }
  } cleanup{stage};
  auto fail_write = [&](const fs::path& p) { return Fail("cannot write " + p.string() + Reason()); };

  // files maps names in WORKDIR to their contents and drives the later steps: the --update check,
  // the digests and the moves. A file written to the staging directory but not entered here would
  // not reach an existing WORKDIR.
  std::map<std::string, std::string> files = ControlFiles(placed);
  for (const PlacedStation& p : placed) {
    const Station& s = *p.station;
    std::string bytes;
    if (!s.statistics.empty()) {
      if (!ReadFile(resolve(s.statistics), &bytes)) return Fail("cannot read " + s.statistics + Reason());
      files[p.stem + ".WP1"] = bytes;
      if (!ReadFile(resolve(s.wind), &bytes)) return Fail("cannot read " + s.wind + Reason());
      files[p.stem + ".WND"] = bytes;
    }
    if (!s.observed.empty()) {
      if (!ReadFile(resolve(s.observed), &bytes)) return Fail("cannot read " + s.observed + Reason());
      files[p.stem + ".OBS"] = bytes;
    }
  }
  for (const auto& [name, bytes] : files) {
    if (!WriteFile(stage / name, bytes)) return fail_write(stage / name);
  }

  // vork-stats for the stations with records.
  std::vector<StatsJob> jobs;
  // Runs parallel to jobs: entry j is the station of jobs[j].
  std::vector<const PlacedStation*> job_station;
  fs::create_directory(stage / ".logs", ec);
  for (const PlacedStation& p : placed) {
    if (p.station->record.empty()) continue;
    // The radiation model and its floor depend on the latitude.
    const Station& s = *p.station;
    char latitude[16];
    std::snprintf(latitude, sizeof latitude, "%.2f", s.latitude);
    std::vector<std::string> options = {"--latitude", latitude};
    if (!s.wind.empty()) options.insert(options.end(), {"--wind", resolve(s.wind).string()});
    if (s.calm) options.push_back("--calm");
    if (!s.units.empty()) options.insert(options.end(), {"--units", s.units});
    jobs.push_back({options, resolve(s.record).string(), (stage / (p.stem + ".WP1")).string(),
                    (stage / (p.stem + ".WND")).string(),
                    (stage / ".logs" / (p.stem + ".log")).string()});
    job_station.push_back(&p);
  }
  if (StopSignal() != 0) return interrupted();
  if (!RunStatsJobs(FindStatsProgram(argv[0]), o.jobs, &jobs, &err)) {
    // The signal is tested first, so that a stop during the jobs is reported as an interruption
    // with its own exit status, not as err.
    if (StopSignal() != 0) return interrupted();
    Fail(err);
    return 1;
  }
  std::string log;
  int noted = 0;
  std::vector<std::string> calm;  // stations written 0 m/s
  // Goes through the jobs in table order, so the station reported is the first failed one in the
  // table, whichever run ended first.
  for (size_t j = 0; j < jobs.size(); ++j) {
    std::string text;
    ReadFile(jobs[j].log, &text);
    const Station& s = *job_station[j]->station;
    // A negative status stands for a run that did not finish, so no message is quoted; a positive
    // one is a refusal, explained by the last line of its log.
    if (jobs[j].status != 0) {
      std::string column = "record";
      const std::string why = jobs[j].status < 0
                                  ? "did not finish"
                                  : "refused it: " + InTableTerms(s, LastLine(text), &column);
      return Fail(o.table + ": " + FileCell(s, column) + ": vork-stats " + why);
    }
    // s.calm alone is not enough, since a record may have wind speeds although calm is set; the
    // note in the log decides.
    if (s.calm && text.find("--calm: no wind speed") != std::string::npos) {
      calm.push_back(s.name);
    }
    if (!text.empty()) {
      ++noted;
      log += "== " + s.name + " (table line " + std::to_string(s.line) + ", " + s.record + ")\n" +
             text;
    }
  }
  // The logs must be gone before the staging directory is renamed, or they would appear in
  // WORKDIR.
  fs::remove_all(stage / ".logs", ec);
  for (const PlacedStation& p : placed) {
    for (const char* ext : {".WP1", ".WND"}) {
      // The files made by vork-stats are so far only on disk. Reading them into files gives them a
      // digest, the --update check and a move like the rest.
      if (!p.station->record.empty() && !ReadFile(stage / (p.stem + ext), &files[p.stem + ext])) {
        return Fail("vork-stats wrote no " + p.stem + ext);
      }
    }
  }
  // With 20 notes or fewer the summary shows them all and the log gets no such section.
  if (seeds.shared.size() > kShownNotes) {
    log += "== seed cycles shared\n";
    for (const std::string& note : seeds.shared) log += note + "\n";
  }
  if (!log.empty()) {
    files[kLog] = log;
    if (!WriteFile(stage / kLog, log)) return fail_write(stage / kLog);
  }

  if (!ReadBack(stage.string(), placed, o.table, &err)) return Fail(err);
  if (StopSignal() != 0) return interrupted();

  // --update: only files this program wrote, as it wrote them, are replaced.
  std::map<std::string, std::string> manifest =
      o.update ? ReadManifest(workdir) : decltype(manifest){};
  if (!workdir_empty) {
    // All names are checked before the first file moves. The manifest is not in files yet and so
    // is not checked, as it holds no digest of itself.
    for (const auto& [name, bytes] : files) {
      const fs::path target = workdir / name;
      if (!fs::exists(target, ec)) continue;
      std::string old;
      auto known = manifest.find(name);
      // A file may be replaced when the manifest lists it and its contents still give the listed
      // digest; one edited by hand gives another digest and stops the run.
      if (known == manifest.end() || !ReadFile(target, &old) ||
          vork::stats::Sha256Hex(old) != known->second) {
        return Fail(
            target.string() +
            " was not written by vork-setup (or was changed since); "
            "--update replaces only its own files: move it away or choose another directory");
      }
    }
  }
  // New digests replace old ones under the same name. Entries for files not made this time stay,
  // so a later --update still knows them.
  for (const auto& [name, bytes] : files) manifest[name] = vork::stats::Sha256Hex(bytes);
  std::string list;
  // A digest, two spaces and a name is also the layout that sha256sum -c reads.
  for (const auto& [name, digest] : manifest) list += digest + "  " + name + "\n";
  if (!WriteFile(stage / kManifest, list)) return fail_write(stage / kManifest);
  files[kManifest] = list;

  if (StopSignal() != 0) return interrupted();
  // A new WORKDIR is the staged directory renamed; into an existing one
  // (empty, or --update) the files move one by one (a signal from here on
  // waits until they are in place).
  if (!workdir_exists) {
    fs::rename(stage, workdir, ec);
    if (ec)
      return Fail("cannot move " + stage.string() + " to " + workdir.string() + ": " +
                  ec.message());
    cleanup.dir.clear();
  } else {
    // rename replaces an existing target in one step. cleanup.dir stays set here, so what is left
    // of the staging directory is removed when main returns.
    for (const auto& [name, bytes] : files) {
      fs::rename(stage / name, workdir / name, ec);
      if (ec)
        return Fail("cannot move " + name + " into " + workdir.string() + ": " + ec.message());
    }
  }

  int from_records = 0;
  for (const Station& s : stations) from_records += s.record.empty() ? 0 : 1;
  std::printf(
      "vork-setup: wrote %s: %zu station%s (%d with statistics and wind files by "
      "vork-stats, %zu given), %zu files\n",
      workdir.string().c_str(), stations.size(), stations.size() == 1 ? "" : "s", from_records,
      stations.size() - static_cast<size_t>(from_records), files.size());
  // Of 23 notes, 20 are printed here and the line below sends the reader to the log for 3 more.
  for (size_t k = 0; k < seeds.shared.size() && k < kShownNotes; ++k) {
    std::printf("vork-setup: %s\n", seeds.shared[k].c_str());
  }
  if (seeds.shared.size() > kShownNotes) {
    std::printf("vork-setup: ... and %zu more stations share a seed cycle: see %s\n",
                seeds.shared.size() - kShownNotes, (workdir / kLog).string().c_str());
  }
  for (const std::string& note : seeds.notes) std::printf("vork-setup: %s\n", note.c_str());
  if (!calm.empty()) {
    std::string names;
    // Seven calm stations give five names followed by ", ..." and the name of the log.
    for (size_t k = 0; k < calm.size() && k < kShownCalm; ++k) {
      names += (k == 0 ? "" : ", ") + calm[k];
    }
    if (calm.size() > kShownCalm) names += ", ... (their notes in " + std::string(kLog) + ")";
    std::printf(
        "vork-setup: %zu station%s without wind speeds written calm (0 m/s every day): %s\n",
        calm.size(), calm.size() == 1 ? "" : "s", names.c_str());
  }
  // noted counts the stations whose log had any text, so the file named here exists whenever this
  // line is printed.
  if (noted > 0) {
    std::printf("vork-setup: vork-stats gave notes for %d station%s: see %s\n", noted,
                noted == 1 ? "" : "s", (workdir / kLog).string().c_str());
  }
  std::printf("vork-setup: run it with: cd %s && vork   (or vork-batch split %s OUTDIR)\n",
              workdir.string().c_str(), workdir.string().c_str());
  return 0;
}
