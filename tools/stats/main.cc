// vork-stats: turns observed daily weather into the monthly statistics file
// and the monthly wind file of a station.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "calibration.h"
#include "change_factors.h"
#include "check_run.h"
#include "climate_summary.h"
#include "common/errors.h"
#include "driver/options.h"
#include "daily_records.h"
#include "fit_report.h"
#include "monthly_stats.h"
#include "multisite_main.h"
#include "output_files.h"
#include "stats_files.h"

namespace {

using namespace vork::stats;

// Lines listed before the rest are only counted.
constexpr size_t kMaxNotes = 40;

// The caller picks the stream: --help prints to stdout and ends with status 0, a malformed command
// line prints to stderr and ends with status 2. The text is a printf format with two arguments,
// the default threshold and then the guide's path, so a literal percent sign added to it must be
// doubled.
void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: vork-stats [--raw] [--wet-threshold MM] [--report FILE.csv]\n"
               "                  [--check YEARS] [--change FACTORS.csv]\n"
               "                  [--wind FILE | --calm] [--latitude DEG]\n"
               "                  [--units metric|standard]\n"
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
               "The precipitation rows (PRCP, SDRF, SKRF, PW/D, PW/W), the temperature\n"
               "rows (TMX, TMN, SDMX, SDMN), radiation and humidity are calibrated so that\n"
               "vork simulates the observed wet days, precipitation, persistence, shape\n"
               "of the wet-day amounts, mean temperatures and their daily spread, mean\n"
               "radiation and humidity of each month.\n"
               "\n"
               "  --raw               write the observed statistics themselves instead\n"
               "  --wet-threshold MM  a day is wet when its precipitation is at least MM\n"
               "                      (default %.2f, as in vork)\n"
               "  --report FILE.csv   write, per month, the observed targets, the written\n"
               "                      rows, the expected simulated values and the misses,\n"
               "                      and the climate beyond the means (daily spread,\n"
               "                      year-to-year spread, spells, heavy days, extremes)\n"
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
               "  --wind FILE         a record without wind speeds: take the monthly mean\n"
               "                      speeds (and directions) of FILE, a monthly wind\n"
               "                      file as vork reads (a nearby station's)\n"
               "  --calm              a record without wind speeds: write 0 m/s, knowing\n"
               "                      that vork then simulates calm days\n"
               "  --latitude DEG      the station's latitude (-90 to 90, north positive):\n"
               "                      the radiation model and --check use it\n"
               "  --units metric|standard  the units of the columns whose header names\n"
               "                      none: metric (mm, deg C, m/s) or standard (inches,\n"
               "                      deg F, mph, converted), as chosen when a NOAA Climate\n"
               "                      Data Online export was ordered; such an export\n"
               "                      without units in its header needs it\n"
               "  --help              show this text\n"
               "The user guide (section 4): docs/user-guide.md of the source, installed as\n"
               "  %s\n",
               static_cast<double>(kDefaultWetThreshold), vork::GuidePath().c_str());
}

// One line on standard error, whatever bytes a file or name held; the
// UTF-8 of a header's names ("°F") is shown as it is.
void Say(const std::string& message) {
  // The message is an argument and not the format, so a percent sign in a file name is printed as
  // it is.
  std::fprintf(stderr, "vork-stats: %s\n", vork::PrintableLine(message, true).c_str());
}

// Returns the exit status, so that a caller can report and leave in one statement. Status 1 stands
// for a refused value or failed work; the paths that print the usage text to stderr return 2.
int Fail(const std::string& message) {
  Say(message);
  return 1;
}

// Notes printed before a failure's line: the first ten explain most inputs.
constexpr size_t kMaxFailureNotes = 10;

// The failure line after the notes gathered so far, with the likely cause.
int FailWithNotes(const std::vector<std::string>& notes, const ReadResult& input,
                  const std::string& message) {
  // With 25 notes the first ten are printed, then "... and 15 more notes (25 in all)", so the
  // failure itself stays in sight as the last line.
  for (size_t i = 0; i < notes.size() && i < kMaxFailureNotes; ++i) Say(notes[i]);
  if (notes.size() > kMaxFailureNotes) {
    std::fprintf(stderr, "vork-stats: ... and %zu more notes (%zu in all)\n",
                 notes.size() - kMaxFailureNotes, notes.size());
  }
  // The cause is looked for in whatever the reader left in `input`, also after a failed read. An
  // empty cause leaves the message unchanged.
  const std::string cause = LikelyCause(input);
  return Fail(cause.empty() ? message : message + " (likely cause: " + cause + ")");
}

// The outputs must not be an input or each other: the input would be
// lost. A name longer than a list entry's 12 characters is worth a warning.
bool CheckOutputs(const std::vector<std::string>& files, const std::string& change,
                  const std::string& wind, const std::string& report) {
  namespace fs = std::filesystem;
  // Each path carries the label it is to have in an error message. `files` must already hold its
  // three names, which main checks before the call; the optional paths join only when given, since
  // an empty path means the option was absent.
  std::vector<NamedFile> inputs = {{"the input file", files[0]}};
  if (!change.empty()) inputs.push_back({"the change factors file", change});
  if (!wind.empty()) inputs.push_back({"the --wind file", wind});
  std::vector<NamedFile> outputs = {{"STATS_FILE", files[1]}, {"WIND_FILE", files[2]}};
  if (!report.empty()) outputs.push_back({"the --report file", report});
  std::string err;
  if (!CheckOutputPaths(inputs, outputs, &err)) {
    Say(err);
    return false;
  }
  // Indexes 1 and 2 are the two station files; the input and the report are not measured. Only the
  // last path component counts: "out/longstation.sta" is measured as "longstation.sta", 15
  // characters, and gets the warning. The run goes on regardless.
  for (size_t k = 1; k <= 2; ++k) {
    const std::string name = fs::path(files[k]).filename().string();
    if (name.size() > 12) {
      Say("warning: " + name + " has " + std::to_string(name.size()) +
          " characters: a list entry holds 12 (columns 7-18)");
    }
  }
  return true;
}

}  // namespace

// Options are parsed first, then the record becomes statistics, takes wind from elsewhere if it
// has none, takes the scenario's changes, is calibrated and perhaps simulated. The output files
// are written in the last step, so each earlier return leaves them untouched. Status is 0 on
// success, 1 on failure, 2 on misuse, and 128 plus the signal number when a check is interrupted.
int main(int argc, char** argv) {
  // Recognised only as the first argument; in a later option position it ends as an unknown
  // option.
  if (argc > 1 && std::string(argv[1]) == "--multisite") return MultisiteMain(argc, argv);
  float threshold = kDefaultWetThreshold;
  bool raw = false;
  std::string report_path, change_path, wind_path;
  bool calm = false;
  // Optional, because 0 is a valid latitude: the equator must stay distinct from "not given",
  // which decides below whether simulated radiation is compared.
  std::optional<float> latitude;
  UnitSystem units = UnitSystem::kUnstated;
  // 0 means no check; the parser accepts only 1 to 9999, so the value doubles as the flag.
  int32_t check_years = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option whose branch reads argv[++i] must be listed here. One left out would, as the
    // last argument, build a string from the null pointer that ends argv.
    const bool takes_value = arg == "--report" || arg == "--change" || arg == "--check" ||
                             arg == "--wet-threshold" || arg == "--wind" || arg == "--latitude" ||
                             arg == "--units";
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
    if (arg == "--wind") {
      wind_path = argv[++i];
      continue;
    }
    if (arg == "--calm") {
      calm = true;
      continue;
    }
    if (arg == "--latitude") {
      const std::string v = argv[++i];
      float lat = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), lat);
      // from_chars stops at the first character it cannot use, so comparing p with the end refuses
      // "45N". The range is written as a negated "inside" test because from_chars accepts "nan",
      // for which every comparison is false.
      if (ec != std::errc() || p != v.data() + v.size() || !(lat >= -90.0f && lat <= 90.0f)) {
        return Fail("--latitude needs degrees from -90 to 90, not " + v);
      }
      latitude = lat;
      continue;
    }
    if (arg == "--units") {
      const std::string v = argv[++i];
      if (v != "metric" && v != "standard") {
        return Fail("--units needs metric or standard, not " + v);
      }
      units = v == "metric" ? UnitSystem::kMetric : UnitSystem::kStandard;
      continue;
    }
    if (arg == "--check") {
      const std::string v = argv[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), check_years);
      // "10.5" stops at the point and is refused for its unread rest; a number too large for the
      // type is refused through ec.
      if (ec != std::errc() || p != v.data() + v.size() || check_years < 1 ||
          check_years > 9999) {
        return Fail("--check needs a number of years from 1 to 9999, not " + v);
      }
      continue;
    }
    if (arg == "--wet-threshold") {
      const std::string v = argv[++i];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), threshold);
      // As with the latitude, the negated comparison catches "nan", which a plain "threshold <= 0"
      // would let through; "inf" falls to the upper limit.
      if (ec != std::errc() || p != v.data() + v.size() || !(threshold > 0.0f) ||
          threshold > 100.0f) {
        return Fail("--wet-threshold needs a precipitation above 0 and at most 100 mm, not " +
                    v);
      }
      continue;
    }
    // Values of options were consumed above, so the minus of "--latitude -33.9" never gets here. A
    // lone "-" counts as a file name.
    if (arg.size() > 1 && arg[0] == '-') {
      Say("unknown option " + arg);
      Usage(stderr);
      return 2;
    }
    files.push_back(arg);
  }
  if (files.size() != 3) {
    Usage(stderr);
    return 2;
  }
  if (calm && !wind_path.empty()) return Fail("--wind and --calm exclude each other");
  if (!CheckOutputs(files, change_path, wind_path, report_path)) return 1;

  ReadResult input;
  std::string err;
  ChangeFactors change;
  std::string scenario;
  if (!change_path.empty()) {
    // The factors are read before the record, so a bad factors file ends the run early. The
    // scenario text goes into the headers of both station files and stays empty without --change.
    if (!ReadChangeFactors(change_path, &change, &err)) return Fail(err + "; nothing written");
    scenario = ScenarioText(change);
  }
  if (!ReadObservedFile(files[0], &input, &err, units)) {
    return FailWithNotes(input.notes, input, err);
  }
  MonthlyStats st;
  // From here on the steps append to this one list, which is printed once: shortened by
  // FailWithNotes on a failure, or near the end of a good run.
  std::vector<std::string> notes = input.notes;
  if (!ComputeMonthlyStats(input, threshold, raw, &st, &notes, &err)) {
    return FailWithNotes(notes, input, err);
  }
  // True only when no month has a mean above 0, so a wind column of nothing but zeros counts as
  // lacking too. One month with wind is enough to pass, as ComputeMonthlyStats has by then filled
  // the others from the nearest months that have it.
  if (LacksWind(st)) {
    if (!wind_path.empty()) {
      // A scratch object of which only the wind fields are filled. TakeWind copies its speeds, and
      // its directions only when the record has no complete set of its own.
      MonthlyStats wind;
      if (!ReadWindFile(wind_path, &wind, &err)) return Fail(err + "; nothing written");
      TakeWind(wind, wind_path, &st, &notes);
    } else if (calm) {
      notes.push_back("--calm: no wind speed in the record: WSPD written as 0, and vork "
                      "simulates 0 m/s every day");
    } else {
      return FailWithNotes(notes, input,
                           files[0] + " has no wind speeds: give the station's monthly means "
                           "with --wind FILE (a monthly wind file, as vork reads), or write "
                           "0 m/s with --calm (vork then simulates calm days); nothing written");
    }
  } else if (!wind_path.empty()) {
    notes.push_back("--wind " + wind_path + " not used: the record has wind speeds");
  }
  // Built from the daily records and not from `st`, so the report's observed spread, spells and
  // extremes stay those of the record even under a scenario.
  ClimateAccumulator record_climate(threshold);
  for (const DailyRecord& r : input.records) record_climate.Add(r);
  const ClimateFigures observed_climate = record_climate.Result();
  if (observed_climate.month_years_left_out > 0 || observed_climate.years_left_out > 0) {
    notes.push_back("year-to-year figures of the report: " +
                    std::to_string(observed_climate.month_years_left_out) + " month(s) and " +
                    std::to_string(observed_climate.years_left_out) +
                    " year(s) of the record left out, with under 95 % of their days");
  }
  // The one place the scenario enters: everything after aims at the
  // changed climate as it would at the record's.
  if (!change_path.empty() && !ApplyChange(change, &st, &notes, &err)) {
    return Fail(err + "; nothing written");
  }
  // The texts are kept in memory: the check simulates the very strings that WriteOutputs later
  // puts on disk.
  std::string stats_text, wind_text;
  // The observed values must fit before anything is made of them.
  if (!FormatStatsFile(st, files[0], &stats_text, &err, scenario) ||
      !FormatWindFile(st, files[0], &wind_text, &err, scenario)) {
    return FailWithNotes(notes, input, err + "; nothing written");
  }
  // Copied after the scenario's changes and before Calibrate alters `st`: these are the targets
  // the summary compares with. Taken later, the copy would hold the calibrated rows instead.
  const MonthlyStats observed = st;
  Fit fit;
  if (raw) {
    // The text formatted above is written as it stands.
    Assess(st, &fit, latitude);
  } else {
    Calibrate(&st, &fit, &notes, latitude);
    // Calibrate has changed the rows, so the earlier text is stale and is made anew. The wind text
    // is kept from the first formatting.
    stats_text.clear();
    if (!FormatStatsFile(st, files[0], &stats_text, &err, scenario)) {
      return FailWithNotes(notes, input, err + "; nothing written");
    }
  }
  // Whatever was made, nothing the program would misread is written.
  if (!CheckDomain(st, &err)) return FailWithNotes(notes, input, err + "; nothing written");
  // Filled only by a check; without one the && below skips RunCheck. A missing latitude is passed
  // on as 0, which is why radiation is dropped from the comparison further down. The threshold is
  // the record's, so that wet days mean the same on both sides.
  Simulated sim;
  if (check_years > 0 &&
      !RunCheck(FindProgram(argv[0]), stats_text, wind_text, check_years, &sim, &err,
                latitude.value_or(0.0f), threshold)) {
    // Fail's own status is ignored here because an interrupt needs another: SIGINT, signal 2,
    // gives 130.
    Fail(err + "; nothing written");
    // Interrupted: the status the signal itself would have given.
    return CheckInterruptSignal() != 0 ? 128 + CheckInterruptSignal() : 1;
  }
  // Points at `sim` itself, so the changes made to `sim` below are seen by the summary and the
  // report.
  const Simulated* checked = check_years > 0 ? &sim : nullptr;
  // At the equator the program's floor on a day's radiation would make a
  // station's winter brighter than it would be at home.
  if (checked != nullptr && !latitude && !LacksRadiation(observed)) {
    sim.climate.rad.Fill(0.0f);
    notes.push_back("--check: radiation not compared: the program's radiation depends on the "
                    "station's latitude, which --latitude gives");
  }
  // A simulated day of 1200 mm enters the figures as 1000 mm, so the simulated precipitation of
  // its month comes out too low; the note tells the reader so.
  if (checked != nullptr && sim.overflow_days > 0) {
    notes.push_back("--check: " + std::to_string(sim.overflow_days) +
                    " simulated day(s) of 1000 mm or more, which the daily file cannot hold "
                    "(asterisks), counted as 1000 mm");
  }
  // With 55 notes, 40 are printed and the rest become "... and 15 more notes".
  for (size_t i = 0; i < notes.size() && i < kMaxNotes; ++i) Say(notes[i]);
  if (notes.size() > kMaxNotes) {
    std::fprintf(stderr, "vork-stats: ... and %zu more notes\n", notes.size() - kMaxNotes);
  }
  // A raw run without a check skips the summary. Its lines come after the notes and do not count
  // towards their limit.
  if (!raw || checked != nullptr) {
    for (const std::string& line : FitSummary(fit, observed, checked)) Say(line);
  }
  // All or nothing: a failure leaves every earlier file as it was.
  std::vector<OutputText> outputs = {{files[1], stats_text}, {files[2], wind_text}};
  if (!report_path.empty()) {
    // The report takes `st`, the rows as written, where the summary above took the observed
    // targets. It joins the same batch, so it is written or withheld together with the station
    // files.
    outputs.push_back({report_path, FitReportCsv(fit, st, observed_climate, checked)});
  }
  if (!WriteOutputs(outputs, &err)) return Fail(err);
  // Months still off target are reported but do not change the status.
  return 0;
}
