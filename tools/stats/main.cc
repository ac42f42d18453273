// vork-stats: turns observed daily weather into the monthly statistics file
// and the monthly wind file of a station.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "calibration.h"
#include "change_factors.h"
#include "check_run.h"
#include "daily_records.h"
#include "fit_report.h"
#include "monthly_stats.h"
#include "multisite_main.h"
#include "stats_files.h"

namespace {

using namespace vork::stats;

// Lines listed before the rest are only counted.
constexpr size_t kMaxNotes = 40;

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: vork-stats [--raw] [--wet-threshold MM] [--report FILE.csv]\n"
               "                  [--check YEARS] [--change FACTORS.csv]\n"
               "                  INPUT STATS_FILE WIND_FILE\n"
               "       vork-stats --multisite ...  (a group of stations: --multisite --help)\n"
               "\n"
               "Reads observed daily weather from INPUT, either in the observed daily\n"
               "layout (2X,3I4,7F6.0) or as CSV with a header line naming the columns\n"
               "(date or time, precipitation|prcp|rain, temp_max|tmax, temp_min|tmin, and\n"
               "optionally wind|awnd, wind_dir, radiation|solar, humidity|rh,\n"
               "dew_point|dewpoint; separated by commas, semicolons or tabs; mm, deg C, m/s;\n"
               "a unit may follow a name, \"Precipitation (in)\", \"TMAX (degF)\", and is\n"
               "converted; title lines may come above the header),\n"
               "and writes the station's monthly statistics file STATS_FILE and monthly\n"
               "wind file WIND_FILE.\n"
               "\n"
               "The precipitation rows (PRCP, SDRF, SKRF, PW/D, PW/W) and the mean\n"
               "temperatures (TMX, TMN) are calibrated so that vork simulates the observed\n"
               "wet days, precipitation, persistence, shape of the wet-day amounts and\n"
               "mean temperatures of each month.\n"
               "\n"
               "  --raw               write the observed statistics themselves instead\n"
               "  --wet-threshold MM  a day is wet when its precipitation is at least MM\n"
               "                      (default %.2f, as in vork)\n"
               "  --report FILE.csv   write, per month, the observed targets, the written\n"
               "                      rows, the expected simulated values and the misses\n"
               "  --check YEARS       also run vork (beside vork-stats, else on PATH) for\n"
               "                      YEARS years (1-9999) on the written files, in a\n"
               "                      temporary directory, and judge the months by it\n"
               "  --change FACTORS.csv  a climate-change scenario: apply its monthly\n"
               "                      changes to the observed statistics before the\n"
               "                      calibration (or before writing them, with --raw).\n"
               "                      Header line: month and any of dtmax_C, dtmin_C,\n"
               "                      rh_delta (added), prcp_factor, wetdays_factor,\n"
               "                      sd_tmax_factor, sd_tmin_factor, rad_factor,\n"
               "                      wind_factor (multiplied; above 0); rows 1-12 or\n"
               "                      all (a month row's fields override it). Missing:\n"
               "                      no change. The header records name the file and\n"
               "                      the first 16 digits of its SHA-256\n"
               "  --help              show this text\n",
               static_cast<double>(kDefaultWetThreshold));
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "vork-stats: %s\n", message.c_str());
  return 1;
}

// Notes printed before a failure's line: the first ten explain most inputs.
constexpr size_t kMaxFailureNotes = 10;

// The failure line after the notes gathered so far, with the likely cause.
int FailWithNotes(const std::vector<std::string>& notes, const ReadResult& input,
                  const std::string& message) {
  for (size_t i = 0; i < notes.size() && i < kMaxFailureNotes; ++i) {
    std::fprintf(stderr, "vork-stats: %s\n", notes[i].c_str());
  }
  if (notes.size() > kMaxFailureNotes) {
    std::fprintf(stderr, "vork-stats: ... and %zu more notes (%zu in all)\n",
                 notes.size() - kMaxFailureNotes, notes.size());
  }
  const std::string cause = LikelyCause(input);
  return Fail(cause.empty() ? message : message + " (likely cause: " + cause + ")");
}

// The output files must not be the input or each other: the input would be
// lost. A name longer than a list entry's 12 characters is worth a warning.
bool CheckOutputPaths(const std::vector<std::string>& files, const std::string& change) {
  namespace fs = std::filesystem;
  auto same = [](const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  };
  for (size_t k = 1; k <= 2; ++k) {
    if (same(files[k], files[0])) {
      std::fprintf(stderr, "vork-stats: %s is the input file: the output needs another name\n",
                   files[k].c_str());
      return false;
    }
  }
  for (size_t k = 1; k <= 2 && !change.empty(); ++k) {
    if (same(files[k], change)) {
      std::fprintf(stderr,
                   "vork-stats: %s is the change factors file: the output needs another name\n",
                   files[k].c_str());
      return false;
    }
  }
  if (same(files[1], files[2])) {
    std::fprintf(stderr, "vork-stats: STATS_FILE and WIND_FILE are both %s: give two names\n",
                 files[1].c_str());
    return false;
  }
  for (size_t k = 1; k <= 2; ++k) {
    const std::string name = fs::path(files[k]).filename().string();
    if (name.size() > 12) {
      std::fprintf(stderr,
                   "vork-stats: warning: %s has %zu characters: a list entry holds 12 (columns "
                   "7-18)\n",
                   name.c_str(), name.size());
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--multisite") return MultisiteMain(argc, argv);
  float threshold = kDefaultWetThreshold;
  bool raw = false;
  std::string report_path, change_path;
  int32_t check_years = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takes_value = arg == "--report" || arg == "--change" || arg == "--check" ||
                             arg == "--wet-threshold";
    if (takes_value && i + 1 >= argc) {
      Usage(stderr);
      return 2;
    }
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--raw") {
      raw = true;
      continue;
    }
    if (arg == "--report") {
      report_path = argv[++i];
      continue;
    }
    if (arg == "--change") {
      change_path = argv[++i];
      continue;
    }
    if (arg == "--check") {
      const std::string v = argv[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), check_years);
      if (ec != std::errc() || p != v.data() + v.size() || check_years < 1 ||
          check_years > 9999) {
        return Fail("--check needs a number of years from 1 to 9999, not " + v);
      }
      continue;
    }
    if (arg == "--wet-threshold") {
      const std::string v = argv[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), threshold);
      if (ec != std::errc() || p != v.data() + v.size() || !(threshold > 0.0f) ||
          threshold > 100.0f) {
        return Fail("--wet-threshold needs a precipitation above 0 and at most 100 mm, not " +
                    v);
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "vork-stats: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
    files.push_back(arg);
  }
  if (files.size() != 3) {
    Usage(stderr);
    return 2;
  }
  if (!CheckOutputPaths(files, change_path)) return 2;

  ReadResult input;
  std::string err;
  ChangeFactors change;
  std::string scenario;
  if (!change_path.empty()) {
    if (!ReadChangeFactors(change_path, &change, &err)) return Fail(err + "; nothing written");
    scenario = ScenarioText(change);
  }
  if (!ReadDailyFile(files[0], &input, &err)) return FailWithNotes(input.notes, input, err);
  MonthlyStats st;
  std::vector<std::string> notes = input.notes;
  if (!ComputeMonthlyStats(input, threshold, raw, &st, &notes, &err)) {
    return FailWithNotes(notes, input, err);
  }
  // The one place the scenario enters: everything after aims at the
  // changed climate as it would at the record's.
  if (!change_path.empty() && !ApplyChange(change, &st, &notes, &err)) {
    return Fail(err + "; nothing written");
  }
  std::string stats_text, wind_text;
  // The observed values must fit before anything is made of them.
  if (!FormatStatsFile(st, files[0], &stats_text, &err, scenario) ||
      !FormatWindFile(st, files[0], &wind_text, &err, scenario)) {
    return FailWithNotes(notes, input, err + "; nothing written");
  }
  const MonthlyStats observed = st;
  Fit fit;
  if (raw) {
    Assess(st, &fit);
  } else {
    Calibrate(&st, &fit, &notes);
    stats_text.clear();
    if (!FormatStatsFile(st, files[0], &stats_text, &err, scenario)) {
      return FailWithNotes(notes, input, err + "; nothing written");
    }
  }
  Simulated sim;
  if (check_years > 0 &&
      !RunCheck(FindProgram(argv[0]), stats_text, wind_text, check_years, &sim, &err)) {
    return Fail(err + "; nothing written");
  }
  const Simulated* checked = check_years > 0 ? &sim : nullptr;
  if (checked != nullptr && sim.overflow_days > 0) {
    notes.push_back("--check: " + std::to_string(sim.overflow_days) +
                    " simulated day(s) of 1000 mm or more, which the daily file cannot hold "
                    "(asterisks), counted as 1000 mm");
  }
  for (size_t i = 0; i < notes.size() && i < kMaxNotes; ++i) {
    std::fprintf(stderr, "vork-stats: %s\n", notes[i].c_str());
  }
  if (notes.size() > kMaxNotes) {
    std::fprintf(stderr, "vork-stats: ... and %zu more notes\n", notes.size() - kMaxNotes);
  }
  if (!raw || checked != nullptr) {
    for (const std::string& line : FitSummary(fit, observed, checked)) {
      std::fprintf(stderr, "vork-stats: %s\n", line.c_str());
    }
  }
  if (!report_path.empty() && !WriteFile(report_path, FitReportCsv(fit, st, checked))) {
    return Fail("cannot write " + report_path);
  }
  if (!WriteFile(files[1], stats_text)) return Fail("cannot write " + files[1]);
  if (!WriteFile(files[2], wind_text)) return Fail("cannot write " + files[2]);
  return 0;
}
