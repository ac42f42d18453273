// vork-stats-bench: how well and how fast vork-stats calibrates.
//
//   vork-stats-bench [--grid] [--time] [--repeat R]
//
// --time: the whole estimator (reading, statistics, calibration) on a
// 30-year synthetic record of a seasonal climate, R times; the figure to
// hold is 0.5 s a station on one core; and what --check adds to the
// program's run, reading back a 2000-year daily file.
// --grid: exact statistics of every month alike, over means {3, 6, 12, 25}
// mm, coefficients of variation {0.6 ... 2.5}, skews {1.5, 2, 3} times the
// cv and wet fractions {0.1, 0.3, 0.6}; prints the worst month of each
// case by the expected climate of the written rows (misses relative to the
// larger of the observed value and a fifth of the mean month) and the
// worst case per wet fraction.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stats/calibration.h"
#include "stats/check_run.h"
#include "stats/daily_records.h"
#include "stats/monthly_stats.h"
#include "support/exact_statistics.h"
#include "support/synthetic_record.h"

namespace {

using namespace vork::stats;

double WorstMonth(const Fit& fit) {
  double worst = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    worst = std::max(worst, std::fabs(Miss(fit.model.rain.wet_days(m), fit.target.wet(m),
                                           fit.wet_scale(m))));
    worst = std::max(worst, std::fabs(Miss(fit.model.rain.rain(m), fit.target.rain(m),
                                           fit.rain_scale(m))));
  }
  return worst;
}

void Grid() {
  std::printf("%6s %5s %5s %5s %8s\n", "mean", "cv", "skew", "wet", "worst %");
  for (double f : {0.1, 0.3, 0.6}) {
    double worst = 0;
    for (double mean : {3.0, 6.0, 12.0, 25.0}) {
      for (double cv : {0.6, 0.9, 1.2, 1.5, 1.9, 2.5}) {
        for (double k : {1.5, 2.0, 3.0}) {
          MonthlyStats st = vork::testing_support::ExactStatistics(mean, cv, k * cv, f, 30.0);
          Fit fit;
          std::vector<std::string> notes;
          Calibrate(&st, &fit, &notes);
          const double w = WorstMonth(fit);
          worst = std::max(worst, w);
          std::printf("%6.1f %5.2f %5.2f %5.2f %8.2f\n", mean, cv, k * cv, f, 100.0 * w);
        }
      }
    }
    std::printf("wet fraction %.1f: worst case %.2f %%\n", f, 100.0 * worst);
  }
}

void Time(int repeat) {
  using vork::testing_support::Amounts;
  using vork::testing_support::AmountKind;
  vork::testing_support::SyntheticClimate c;
  for (int m = 1; m <= 12; ++m) {
    const double s = std::cos(2 * 3.14159265358979 * (m - 1) / 12);
    const double f = 0.315 + 0.235 * s;
    c.months[m - 1] = {f, f + 0.35 * (1 - f), Amounts{AmountKind::kGamma, 8 + 2 * s, 1.1, 0},
                       0, 0};
  }
  std::string text = "";
  for (const std::string& line : CsvLines(Generate(c, 1981, 30, 7))) text += line + "\n";
  double best = INFINITY, total = 0;
  for (int r = 0; r < repeat; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    ReadResult in;
    std::string err;
    MonthlyStats st;
    std::vector<std::string> notes;
    if (!ReadCsvRecords(text, "bench", &in, &err) ||
        !ComputeMonthlyStats(in, 1.0f, false, &st, &notes, &err)) {
      std::fprintf(stderr, "vork-stats-bench: %s\n", err.c_str());
      return;
    }
    Fit fit;
    Calibrate(&st, &fit, &notes);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
    total += s;
  }
  std::printf("30-year record, seasonal climate: best %.3f s, mean %.3f s a station (%d runs)\n",
              best, total / repeat, repeat);

  // What --check adds to the program's own run: reading back and summing
  // up its daily file, here of 2000 years of the same climate.
  std::string dly;
  char line[96];
  for (const auto& d : Generate(c, 2001, 2000, 11)) {
    std::snprintf(line, sizeof line,
                  "  %4d%4d%4d %6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f%6.2f\r\n", d.year,
                  d.month, d.day, 12.0, d.tmax, d.tmin, d.prcp, 0.7, 3.0, 0.0, 0.0, 0.0);
    dly += line;
  }
  best = INFINITY;
  total = 0;
  for (int r = 0; r < repeat; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    Simulated sim;
    std::string err;
    if (!ReadSimulated(dly, &sim, &err)) {
      std::fprintf(stderr, "vork-stats-bench: %s\n", err.c_str());
      return;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
    total += s;
  }
  std::printf("--check, reading a 2000-year daily file: best %.3f s, mean %.3f s (%d runs; the "
              "program's own run is timed by vork-bench)\n",
              best, total / repeat, repeat);
}

const char kUsage[] =
    "usage: vork-stats-bench [--time] [--grid] [--repeat R]\n"
    "\n"
    "  --time      time the estimator (reading, statistics, calibration) on a\n"
    "              30-year synthetic record, and --check's reading of a\n"
    "              2000-year daily file, R times (default 5); the default\n"
    "  --grid      calibrate exact statistics over means 3-25 mm, cv 0.6-2.5,\n"
    "              skews 1.5-3 x cv and wet fractions 0.1-0.6, and print the\n"
    "              worst month of each case and per wet fraction\n"
    "  --repeat R  runs of --time\n";

}  // namespace

int main(int argc, char** argv) {
  bool grid = false, time = false;
  int repeat = 5;
  for (int a = 1; a < argc; ++a) {
    if (!std::strcmp(argv[a], "--grid")) {
      grid = true;
    } else if (!std::strcmp(argv[a], "--time")) {
      time = true;
    } else if (!std::strcmp(argv[a], "--repeat") && a + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++a]));
    } else {
      const bool help = !std::strcmp(argv[a], "--help") || !std::strcmp(argv[a], "-h");
      if (!help) std::fprintf(stderr, "vork-stats-bench: unknown argument %s\n", argv[a]);
      std::fputs(kUsage, help ? stdout : stderr);
      return help ? 0 : 2;
    }
  }
  if (!grid && !time) time = true;
  if (time) Time(repeat);
  if (grid) Grid();
  return 0;
}
