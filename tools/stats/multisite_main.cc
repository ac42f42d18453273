/*
 * Turns a station table into either a file of latent correlations or a table comparing records
 * with a multi-site run. Both modes read the table, turn each station's records into a daily
 * series and compute the group's statistics. The fit can then loop: write the correlations, run
 * vork-multisite in a scratch copy, measure the misses, shift the targets and fit again. Stations
 * are known by their position in the table throughout, so names, series, draws and pair indexes
 * must keep one order. The output is written last, after everything else has succeeded.
 */
#include "multisite_main.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_run.h"
#include "driver/options.h"
#include "daily_records.h"
#include "monthly_stats.h"
#include "multisite/input_file.h"
#include "multisite/latent_file.h"
#include "multisite_fit.h"
#include "multisite_stats.h"

namespace vork::stats {

namespace {

namespace fs = std::filesystem;

// The caller picks the stream: stdout when help was asked for, stderr when the command line is
// wrong and status 2 follows.
void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: vork-stats --multisite [--wet-threshold MM] [--window MONTHS]\n"
               "                  [--refine RUN_DIR [--rounds K]] TABLE.csv LATENT.csv\n"
               "       vork-stats --multisite [--wet-threshold MM] [--window MONTHS]\n"
               "                  TABLE.csv --check RUN_DIR CHECK.csv\n"
               "\n"
               "TABLE.csv names the stations of a group, one line each under the header\n"
               "station,records,wpm1: the station's name in the run list, its observed\n"
               "daily records (as vork-stats reads them) and the WPM1 file vork-stats\n"
               "wrote from them (paths relative to TABLE.csv's folder).\n"
               "\n"
               "The fit writes LATENT.csv, the latent correlations vork-multisite reads:\n"
               "per month and pair (each correlation of the months an annual cycle, a\n"
               "mean and first harmonic fitted to the months' own, the harmonic kept\n"
               "where it stands above the months' noise; --window 3, 5, 7, 9 or 11 the\n"
               "months centred on each month instead, 1 the month alone, 12 the whole\n"
               "year),\n"
               "of the occurrence draws (from the joint probability of wet days), the\n"
               "amount draws (the correlation of the amounts' normal scores when both are\n"
               "wet) and the three residual draws (the correlations of the maximum and\n"
               "minimum temperature and radiation anomalies, from each station's means of\n"
               "the months, wet and dry days apart, interpolated to the day). Every matrix\n"
               "is made positive definite.\n"
               "\n"
               "--refine RUN_DIR runs vork-multisite on a copy of the group's working\n"
               "directory RUN_DIR (its years; some hundreds are enough) and aims the\n"
               "targets by the run's misses, --rounds times (default 2).\n"
               "\n"
               "--check compares those statistics of the records with a multi-site run's\n"
               "daily files RUN_DIR/NAME.DLY and writes them side by side in CHECK.csv.\n"
               "\n"
               "  --wet-threshold MM  a day is wet when its precipitation is at least MM\n"
               "                      (default %.2f, as in vork)\n"
               "  --help              show this text\n"
               "The user guide (section 5, Correlated stations): docs/user-guide.md of the\n"
               "source, installed as\n"
               "  %s\n",
               static_cast<double>(kDefaultWetThreshold), vork::GuidePath().c_str());
}

// Returns 1 so that callers can write `return Fail(...)`; the status 2 is kept for a command line
// that is wrong in form.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-stats: %s\n", message.c_str());
  return 1;
}

// A carriage return is dropped at the end only: getline leaves one there when the table has CRLF
// line ends, and it would otherwise stick to the last column's name or path.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// One table row. Once ReadTable has stored it, relative paths have been joined to the table's
// folder; wpm1 may be empty when the caller did not ask for it.
struct Member {
  std::string name, records, wpm1;
};

// Appends the rows to *out in file order, and returns false with a message in *err at the first
// bad line. The count of stations is taken from *out, so it should come in empty.
bool ReadTable(const std::string& path, bool need_wpm1, std::vector<Member>* out,
               std::string* err) {
  std::ifstream in;
  if (!multisite::OpenInputFile(path, &in, err)) return false;
  const fs::path base = fs::path(path).parent_path();
  std::string line;
  int32_t number = 0;
  int col_name = -1, col_records = -1, col_wpm1 = -1;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    ++number;
    // A UTF-8 byte order mark would become part of the first header name, and "station" would not
    // be found.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // Blank lines are passed over but counted, so the numbers in messages agree with an editor's.
    if (Trim(line).empty()) continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    // A plain split with no quoting, so a path cannot hold a comma. A trailing empty field is not
    // produced: "A,a.csv," gives two fields, not three.
    for (std::string x; std::getline(ss, x, ',');) f.push_back(Trim(x));
    // A negative col_name means the header is still to come; the first line that is not blank must
    // be it. Columns may stand in any order and unknown ones are ignored.
    if (col_name < 0) {
      for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == "station") col_name = static_cast<int>(i);
        if (f[i] == "records") col_records = static_cast<int>(i);
        if (f[i] == "wpm1") col_wpm1 = static_cast<int>(i);
      }
      if (col_name < 0 || col_records < 0 || (need_wpm1 && col_wpm1 < 0)) {
        *err = path + ": line " + std::to_string(number) + ": the header must name station, " +
               "records" + (need_wpm1 ? " and wpm1" : "") + " columns";
        return false;
      }
      continue;
    }
    // A column the header lacks or a row too short for it both read as empty, which the test below
    // turns into a message where the field is required.
    auto field = [&](int c) { return c >= 0 && c < static_cast<int>(f.size()) ? f[c] : ""; };
    Member m{field(col_name), field(col_records), field(col_wpm1)};
    if (m.name.empty() || m.records.empty() || (need_wpm1 && m.wpm1.empty())) {
      *err = path + ": line " + std::to_string(number) + ": a station, its records" +
             (need_wpm1 ? " and its WPM1 file are" : " are") + " needed";
      return false;
    }
    // The name is joined to a directory and ".DLY" to find the station's daily file and is written
    // unquoted into the CSV, so separators of either kind are refused. The length is counted in
    // bytes.
    if (m.name.size() > 20 || m.name.find_first_of(",/\\") != std::string::npos) {
      *err = path + ": line " + std::to_string(number) + ": station name \"" + m.name +
             "\" is not a run-list name (at most 20 characters, no comma or slash)";
      return false;
    }
    if (!names.insert(m.name).second) {
      *err = path + ": line " + std::to_string(number) + ": station " + m.name + " twice";
      return false;
    }
    // An empty path stays empty: joined to the folder it would become the folder itself and no
    // longer read as "no file given".
    auto resolve = [&](const std::string& p) {
      return p.empty() || fs::path(p).is_absolute() ? p : (base / p).string();
    };
    m.records = resolve(m.records);
    m.wpm1 = resolve(m.wpm1);
    out->push_back(m);
  }
  // The statistics are of pairs, and a single station has none.
  if (out->size() < 2) {
    *err = path + ": a group needs at least two stations";
    return false;
  }
  return true;
}

// When both files exist they are compared as files, so links and different spellings of one path
// are seen as the same. An output not yet made can only be compared by its normalized path.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Complete or not at all: written beside, then renamed. False with the
// system's reason in *why.
bool WriteComplete(const std::string& path, const std::string& text, std::string* why) {
  // Placed in the target's own directory, so the rename stays within one file system and a reader
  // sees the old file or the whole new one.
  const std::string temp = path + ".partial";
  std::error_code ec;
  {
    // Cleared first, so that an error left by an earlier call is not given as the reason; if the
    // stream fails without setting it, EIO stands in.
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, and a full disk may show only then, so the stream is tested
    // after it.
    out.close();
    if (!out) {
      *why = std::strerror(errno ? errno : EIO);
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (!ec) return true;
  *why = ec.message();
  fs::remove(temp, ec);
  return false;
}

// A statistic that could not be computed (NaN) becomes an empty CSV field rather than the text
// "nan".
std::string Number(double v, const char* format = "%.4f") {
  if (std::isnan(v)) return "";
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}


// Tells by its ending whether a file is a run's product, so that refinement does not copy old
// results into its scratch directory. The match is case-sensitive.
bool IsOutputName(const std::string& name) {
  for (const char* end : {".OUT", ".DLY", ".ERR", ".partial"}) {
    const std::string e = end;
    if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
      return true;
    }
  }
  return false;
}

// The daily files of the group's stations in `dir`.
bool ReadRun(const fs::path& dir, const std::vector<std::string>& names, float threshold,
             std::vector<DailySeries>* out, std::string* err) {
  // The same order as names, whatever the vector held before, so the pair indexes of a run match
  // those of the records.
  out->clear();
  for (const std::string& name : names) {
    const fs::path path = dir / (name + ".DLY");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      *err = path.string() + ": cannot be opened (is " + name + " in the run list?)";
      return false;
    }
    DailySeries series;
    if (!SeriesFromDailyFile(Slurp(path), path.string(), &series, err)) return false;
    // Runs and records must use one threshold, or the wet-day statistics of the two would differ
    // by definition.
    series.wet_threshold = threshold;
    out->push_back(std::move(series));
  }
  return true;
}

}  // namespace

// Returns 0 on success, 1 when a value, file or run fails, 2 for a misused command line, and 128
// plus the signal number when a refinement is interrupted.
int MultisiteMain(int argc, char** argv) {
  float threshold = kDefaultWetThreshold;
  std::vector<std::string> files;
  std::string check_dir, refine_dir;
  int32_t rounds = 2;
  int32_t window = kAnnualCycle;
  // Starts at 2 because argv[1] is the --multisite that led here.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--wet-threshold" || arg == "--check" || arg == "--refine" || arg == "--rounds" ||
        arg == "--window") {
      if (i + 1 >= argc) {
        Usage(stderr);
        return 2;
      }
      // The next argument is taken as the value whatever it looks like, even with a leading dash.
      const std::string v = argv[++i];
      if (arg == "--check") {
        check_dir = v;
        continue;
      }
      if (arg == "--refine") {
        refine_dir = v;
        continue;
      }
      if (arg == "--window") {
        // from_chars leaves window alone when no digits are found, so "annual" passes through here
        // harmlessly and is recognised next. Comparing p with the end refuses "3x", which would
        // otherwise read as 3. Even widths other than 12 are refused since they have no middle
        // month.
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), window);
        if (v == "annual") {
          window = kAnnualCycle;
        } else if (ec != std::errc() || p != v.data() + v.size() || window < 1 || window > 12 ||
                   (window % 2 == 0 && window != 12)) {
          return Fail("--window needs annual or 1, 3, 5, 7, 9, 11 or 12 months, not " + v);
        }
        continue;
      }
      if (arg == "--rounds") {
        auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), rounds);
        if (ec != std::errc() || p != v.data() + v.size() || rounds < 1 || rounds > 20) {
          return Fail("--rounds needs a number from 1 to 20, not " + v);
        }
        continue;
      }
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), threshold);
      // Written as !(threshold > 0) so that NaN, which from_chars accepts, is refused too;
      // infinity falls to the upper limit.
      if (ec != std::errc() || p != v.data() + v.size() || !(threshold > 0.0f) ||
          threshold > 100.0f) {
        return Fail("--wet-threshold needs a precipitation above 0 and at most 100 mm, not " + v);
      }
      continue;
    }
    // A lone "-" is not an option and counts as a file name.
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vork-stats: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    files.push_back(arg);
  }
  if (files.size() != 2) {
    Usage(stderr);
    return 2;
  }
  const bool check = !check_dir.empty();
  if (check && !refine_dir.empty()) {
    std::fprintf(stderr, "vork-stats: --refine belongs to the fit, not to --check\n");
    return 2;
  }
  std::string err;
  std::vector<Member> members;
  if (!ReadTable(files[0], !check, &members, &err)) return Fail(err);
  // Done before any records are read, so a mistyped output name costs no input file and no long
  // computation. In a check the run's daily files are inputs as well.
  for (const Member& m : members) {
    const std::string daily = check ? (fs::path(check_dir) / (m.name + ".DLY")).string() : "";
    for (const std::string& input : {files[0], m.records, m.wpm1, daily}) {
      if (!input.empty() && SamePath(files[1], input)) {
        std::fprintf(stderr, "vork-stats: %s is an input (%s): the output needs another name\n",
                     files[1].c_str(), input.c_str());
        return 2;
      }
    }
  }
  // names, observed and, later, draws are parallel to members: index a means the same station in
  // each.
  std::vector<std::string> names;
  std::vector<DailySeries> observed;
  for (const Member& m : members) {
    ReadResult input;
    if (!ReadObservedFile(m.records, &input, &err)) return Fail(m.name + ": " + err);
    names.push_back(m.name);
    observed.push_back(SeriesFromRecords(input.records, threshold));
  }
  GroupStatistics g = ComputeGroupStatistics(observed);
  g.window = window;
  std::vector<std::string> notes;
  if (!g.have[kPairRad]) {
    notes.push_back("multisite: no radiation in the records: the radiation residuals are taken "
                    "as independent");
  }
  std::string text;
  if (!check) {
    std::vector<StationDrawProbabilities> draws(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
      if (!ReadDrawProbabilities(members[i].wpm1, &draws[i], &err)) {
        return Fail(members[i].name + ": " + err);
      }
    }
    // The first fit takes the records' targets unshifted; without --refine it is the result.
    multisite::LatentCorrelations latent = FitLatentCorrelations(names, g, draws, nullptr, &notes);
    if (!refine_dir.empty()) {
      // Runs of the group aim the targets by the misses of the run before:
      // what the pairwise model leaves out (the blending of the days, the
      // wet draws under the threshold) is then in the fit.
      const std::string program =
          (fs::path(FindProgram(argv[0])).parent_path() / "vork-multisite").string();
      if (!fs::exists(program)) {
        return Fail("--refine: no vork-multisite beside vork-stats or vork on PATH");
      }
      // An interrupt stops the run and leaves no copy behind.
      InterruptCatcher catcher;
      // Follows the shell's convention: SIGINT, signal 2, gives status 130.
      auto interrupted = [] {
        std::fprintf(stderr, "vork-stats: --refine interrupted by %s; nothing written\n",
                     CheckInterruptSignalName());
        return 128 + CheckInterruptSignal();
      };
      // Declared after the catcher and therefore destroyed before it, on every return below.
      ScratchDir dir;
      // mkdtemp replaces the X's in this string in place, so dir.path is set only after it
      // succeeds.
      std::string pattern = (fs::temp_directory_path() / "vork-multisite-refine-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return Fail("--refine: cannot make a temporary directory");
      dir.path = pattern;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(refine_dir, ec)) {
        const std::string name = entry.path().filename().string();
        // Only regular files at the top level are copied. Without the old daily files, a station
        // absent from the run list is reported by ReadRun instead of being read from an earlier
        // run. LATENT.csv is written anew each round.
        if (!entry.is_regular_file() || IsOutputName(name) || name == "LATENT.csv") continue;
        fs::copy_file(entry.path(), dir.path / name, ec);
        if (ec) return Fail("--refine: cannot copy " + entry.path().string() + ": " + ec.message());
      }
      // Reached with an error when the directory could not be opened: the iterator is then at its
      // end and the loop body never ran.
      if (ec) return Fail("--refine: cannot read the directory " + refine_dir + ": " + ec.message());
      // One entry per pair and month, all zero at first: three stations make 3 pairs and 36
      // entries. It lives outside the loop because the shifts add up over the rounds.
      std::vector<TargetShift> shifts(names.size() * (names.size() - 1) / 2 * 12);
      for (int32_t round = 1; round <= rounds; ++round) {
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before the program reads it.
        std::ofstream(dir.path / "LATENT.csv", std::ios::binary) << multisite::FormatLatentCorrelations(latent);
        if (CheckInterruptSignal() != 0) return interrupted();
        const int status = RunIn(program, dir.path, "LATENT.csv");
        // Tested before the status: a run cut short by the signal would otherwise be reported as a
        // failure of vork-multisite.
        if (CheckInterruptSignal() != 0) return interrupted();
        if (status != 0) {
          std::string console = Slurp(dir.path / "console.txt");
          while (!console.empty() && console.back() == '\n') console.pop_back();
          // With trailing newlines gone, what follows the last newline is the program's final
          // line, usually the one that tells the reason.
          const size_t nl = console.rfind('\n');
          return Fail("--refine: vork-multisite failed in a copy of " + refine_dir + ": " +
                      (nl == std::string::npos ? console : console.substr(nl + 1)) +
                      "; nothing written");
        }
        std::vector<DailySeries> run;
        if (!ReadRun(dir.path, names, threshold, &run, &err)) return Fail("--refine: " + err);
        GroupStatistics sim = ComputeGroupStatistics(run);
        // Both sides need the same window for a month's values to cover the same months. sim
        // merely points to g, which outlives it.
        sim.window = window;
        sim.records = &g;
        double worst = 0;
        for (size_t a = 0; a < names.size(); ++a) {
          for (size_t b = a + 1; b < names.size(); ++b) {
            // Fresh zeros for each pair and round; a statistic that is NaN on either side stays
            // zero and moves no target.
            TargetShift miss[12];
            for (int m = 1; m <= 12; ++m) {
              const PairSummary o = SummarisePair(g, a, b, m), r = SummarisePair(sim, a, b, m);
              auto step = [&](double* out, double obs, double got) {
                if (std::isnan(obs) || std::isnan(got)) return;
                *out = obs - got;
                // The largest miss over all pairs, months and statistics. It judges the
                // correlations this run used, not those fitted from it below.
                worst = std::max(worst, std::fabs(obs - got));
              };
              step(&miss[m - 1].joint_wet, o.joint_wet, r.joint_wet);
              step(&miss[m - 1].amount, o.amount, r.amount);
              for (int v = 0; v < kPairVarCount; ++v) {
                step(&miss[m - 1].anomaly[v], o.anomaly[v], r.anomaly[v]);
              }
            }
            // A month's statistics are those of its window, made by the
            // window's months' correlations: each month's target moves by
            // the mean miss of its window. Moving it by its own miss would
            // feed a pattern alternating from month to month (which a
            // three-month window turns over) and grow it round by round.
            for (int m = 1; m <= 12; ++m) {
              // With a three-month window and misses of 0.03, 0.06 and 0.00 in its months, a
              // month's target moves by their mean, 0.03.
              TargetShift& t = shifts[g.PairIndex(a, b) * 12 + m - 1];
              const std::vector<int> months = WindowMonths(m, window);
              const double k = 1.0 / static_cast<double>(months.size());
              for (int w : months) {
                // Added to the shift of earlier rounds, not put in its place: a run 0.04 too low
                // and the next still 0.01 too low leave a shift of 0.05, since the second run
                // already had the first shift in it.
                t.joint_wet += k * miss[w - 1].joint_wet;
                t.amount += k * miss[w - 1].amount;
                for (int v = 0; v < kPairVarCount; ++v) t.anomaly[v] += k * miss[w - 1].anomaly[v];
              }
            }
          }
        }
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "multisite: refinement round %d: largest miss of the run %.4f", round, worst);
        notes.push_back(buf);
        std::vector<std::string> round_notes;
        // Fitted again from the records with the whole sum of shifts, not from the previous
        // correlations. After the last round this fit is the result, and no further run measures
        // it.
        latent = FitLatentCorrelations(names, g, draws, &shifts, &round_notes);
        // Each fit makes its own notes, so those of the rounds in between are dropped as
        // superseded.
        if (round == rounds) notes.insert(notes.end(), round_notes.begin(), round_notes.end());
      }
      // Catches a signal that came during the last fit, so that nothing is written then either.
      if (CheckInterruptSignal() != 0) return interrupted();
    }
    text = multisite::FormatLatentCorrelations(latent);
  } else {
    std::vector<DailySeries> simulated;
    for (const Member& m : members) {
      const std::string path = (fs::path(check_dir) / (m.name + ".DLY")).string();
      std::ifstream in;
      if (!multisite::OpenInputFile(path, &in, &err)) {
        std::error_code ec;
        // The advice to run vork-multisite is given only when the file is absent; one that exists
        // but cannot be opened has another cause.
        return Fail(err + (fs::exists(path, ec) ? "" : "; run vork-multisite in " + check_dir));
      }
      std::ostringstream s;
      s << in.rdbuf();
      DailySeries series;
      if (!SeriesFromDailyFile(s.str(), path, &series, &err)) return Fail(err);
      series.wet_threshold = threshold;
      simulated.push_back(std::move(series));
    }
    GroupStatistics sim = ComputeGroupStatistics(simulated);
    sim.window = window;
    sim.records = &g;
    // The order must match that of ov and sv below, and of the five figures in the closing note.
    static const char* kStat[5] = {"joint_wet", "amount", "tmax", "tmin", "radiation"};
    text = "month,station_a,station_b,statistic,observed,simulated,difference\n";
    double worst[5] = {};
    for (int m = 1; m <= 12; ++m) {
      for (size_t a = 0; a < names.size(); ++a) {
        for (size_t b = a + 1; b < names.size(); ++b) {
          const PairSummary o = SummarisePair(g, a, b, m), s = SummarisePair(sim, a, b, m);
          const double ov[5] = {o.joint_wet, o.amount, o.anomaly[0], o.anomaly[1], o.anomaly[2]};
          const double sv[5] = {s.joint_wet, s.amount, s.anomaly[0], s.anomaly[1], s.anomaly[2]};
          for (int k = 0; k < 5; ++k) {
            // Simulated less observed, the reverse of the sign used in refinement: 0.41 observed
            // and 0.38 simulated give -0.0300. NaN on either side makes the difference NaN, which
            // leaves its field empty and is kept out of the largest.
            const double d = sv[k] - ov[k];
            if (!std::isnan(d)) worst[k] = std::max(worst[k], std::fabs(d));
            text += std::to_string(m) + "," + names[a] + "," + names[b] + "," + kStat[k] + "," +
                    Number(ov[k]) + "," + Number(sv[k]) + "," + Number(d) + "\n";
          }
        }
      }
    }
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "multisite check: largest differences, simulated - observed: joint wet %.4f, "
                  "amounts %.4f, tmax %.4f, tmin %.4f, radiation %.4f",
                  worst[0], worst[1], worst[2], worst[3], worst[4]);
    notes.push_back(buf);
  }
  // Printed before the write, so the notes appear even when the output file then fails.
  for (const std::string& note : notes) std::fprintf(stderr, "vork-stats: %s\n", note.c_str());
  std::string why;
  if (!WriteComplete(files[1], text, &why)) {
    return Fail("cannot write " + files[1] + " (" + why + ")");
  }
  return 0;
}

}  // namespace vork::stats
