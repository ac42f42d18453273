// The pairwise statistics of a group of stations' daily series, observed or
// simulated, month by month: the joint probability of wet days, the
// correlation of the wet-day amounts when both are wet, and the
// correlations of the maximum and minimum temperature and radiation
// anomalies.
#ifndef VORK_TOOLS_STATS_MULTISITE_STATS_H_
#define VORK_TOOLS_STATS_MULTISITE_STATS_H_

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "daily_records.h"

namespace vork::stats {

// One station's days from its first to its last; NaN where a value is
// missing.
struct DailySeries {
  int32_t first_day = 0;  // DayNumber of the first day
  std::vector<int8_t> month;  // 1-12; 0 for a day without a record
  std::vector<float> rain, tmax, tmin, rad;
  float wet_threshold = 1.0f;
};

DailySeries SeriesFromRecords(const std::vector<DailyRecord>& records, float wet_threshold);
// From a daily file of the program (its day-15 header record included).
bool SeriesFromDailyFile(const std::string& text, const std::string& name, DailySeries* out,
                         std::string* err);

// What the fit needs of one pair in one calendar month, as sums.
struct Moments {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  void Add(double x, double y) {
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  void Add(const Moments& o) {
    n += o.n;
    sx += o.sx;
    sy += o.sy;
    sxx += o.sxx;
    syy += o.syy;
    sxy += o.sxy;
  }
  // Pearson correlation; NaN under three values or without spread.
  double Correlation() const;
};

enum PairVar : int { kPairTmax, kPairTmin, kPairRad, kPairVarCount };

struct PairMonth {
  double rain_days = 0;   // both have precipitation
  double joint_wet = 0;   // both wet
  double wet_a = 0, wet_b = 0;
  double same_previous = 0;  // both wet, and their previous wet day was the same day
  Moments amount;            // normal scores of the amounts, both wet
  Moments anomaly[kPairVarCount];
};

// Per station and calendar month: its wet-day fraction (of the days with
// precipitation).
struct StationMonth {
  double days = 0, wet = 0;
};

// The window of the annual cycle: each correlation of a month is that of
// the mean and first harmonic fitted, weighted by their days, to the twelve
// months' own (the share of days wet at both stays the month's own).
inline constexpr int kAnnualCycle = 0;

struct GroupStatistics {
  size_t n = 0;
  std::vector<StationMonth> station;  // [i * 12 + month - 1]
  std::vector<PairMonth> pair;        // [PairIndex(a, b) * 12 + month - 1]
  std::vector<double> overlap_days;   // by pair: days both have precipitation
  bool have[kPairVarCount] = {true, true, true};  // some station pair has the variable
  // Months behind each month's statistics: 1, 3, 5, 7, 9, 11 or 12, or
  // kAnnualCycle.
  int window = kAnnualCycle;
  // A run's statistics, when set: their annual cycles keep or drop each
  // harmonic as the records' do (same stations, same order), so that a
  // run's statistics are summarised as the records' are.
  const GroupStatistics* records = nullptr;
  size_t PairIndex(size_t a, size_t b) const {  // a < b
    return a * n - a * (a + 1) / 2 + (b - a - 1);
  }
};

// The statistics of a group; each station's anomalies are taken from its
// own means of the calendar month, wet and dry days apart (the program
// shifts the temperatures and radiation of wet days).
GroupStatistics ComputeGroupStatistics(const std::vector<DailySeries>& series);

// The months of month m's window of `window` months centred on it (12:
// the whole year; the annual cycle: the month alone, whose statistics the
// cycle then smooths).
std::vector<int> WindowMonths(int m, int window);

// The statistics shown in the check, by month (the sums of its window).
struct PairSummary {
  double joint_wet = NAN, amount = NAN, anomaly[kPairVarCount] = {NAN, NAN, NAN};
  double rain_days = 0, joint_wet_days = 0;
  // The annual cycle's share of days wet at both changes through the year
  // by more than its noise (its excess over independence): the occurrence's
  // latent correlation follows the harmonic then, and is constant else.
  bool joint_wet_seasonal = true;
};
PairSummary SummarisePair(const GroupStatistics& g, size_t a, size_t b, int month);

// The mean and first harmonic fitted to value[k] (month k + 1) by least
// squares weighted by weight[k] (months without weight or value left out),
// at `month`; NaN with fewer than five months. kTested keeps the harmonic
// only where it stands above the months' noise (an F test at 5 % against
// their scatter about the cycle), else gives the weighted mean: a
// correlation that does not change through the year then has the whole
// year's days behind each month. kKept and kDropped decide it beforehand.
enum class Harmonic { kTested, kKept, kDropped };
double AnnualCycleAt(const double value[12], const double weight[12], int month,
                     Harmonic h = Harmonic::kTested);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_MULTISITE_STATS_H_
