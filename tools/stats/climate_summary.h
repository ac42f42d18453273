// The climate beyond the means, of a daily series: the spread of the daily
// temperatures, the year-to-year spread of the months, the lengths of dry
// and wet spells, the heavy wet days and the yearly extremes. The same
// figures of the observed record and of a simulation, so that the report
// compares like with like.
#ifndef VORK_TOOLS_STATS_CLIMATE_SUMMARY_H_
#define VORK_TOOLS_STATS_CLIMATE_SUMMARY_H_

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/array.h"
#include "daily_records.h"

namespace vork::stats {

// A month of one year, or a year, counts in the year-to-year figures when
// at least this share of its days carries the variable; a monthly total is
// then taken over its days with a value, scaled to the whole month.
constexpr double kCompleteShare = 0.95;

struct ClimateFigures {
  F12 tmax, tmin, sd_tmax, sd_tmin;  // of the daily values, over all days
  F12 rad, humidity;                 // means; 0 without a value
  // Sample standard deviations, over the years, of the month's
  // precipitation total and mean Tmax, and the years they come from.
  F12 iav_prcp, iav_tmax;
  int32_t years_prcp[13] = {}, years_tmax[13] = {};
  // Spells of dry (under the threshold) and wet days, counted in the month
  // they start; a spell cut by a missing day or an end of the record is
  // left out. Mean and 95th percentile of their lengths, in days.
  F12 dry_mean, dry_p95, wet_mean, wet_p95;
  F12 wet_p99;  // 99th percentile of the wet-day amounts, mm
  // Over the years: mean of the largest daily precipitation and of the
  // hottest day's Tmax, and the years they come from.
  float annual_max_prcp = 0, hottest_day = 0;
  int32_t years_max_prcp = 0, years_hottest = 0;
  // Months of a year (years) between the first and the last day that were
  // left out of the year-to-year figures for missing days.
  int32_t month_years_left_out = 0, years_left_out = 0;
};

// Percentile p (0-1) of *values by linear interpolation between the order
// statistics at (n - 1) p; 0 without values. Reorders *values.
double Percentile(std::vector<float>* values, double p);

// Adds days in date order; a date not given is a missing day.
class ClimateAccumulator {
 public:
  explicit ClimateAccumulator(float threshold) : threshold_(threshold) {}
  void Add(const DailyRecord& day);
  ClimateFigures Result();

 private:
  struct Moments {
    double n = 0, s = 0, s2 = 0;
    void Add(double x) {
      n += 1;
      s += x;
      s2 += x * x;
    }
    double Mean() const { return n > 0 ? s / n : 0.0; }
    double StDev() const {
      if (n < 2) return 0.0;
      const double v = (s2 - s * s / n) / (n - 1.0);
      return v > 0 ? std::sqrt(v) : 0.0;
    }
  };
  void CloseMonth();
  void CloseYear();
  void EndSpell(bool counts);

  float threshold_;
  Moments tmax_[13], tmin_[13], rad_[13], rh_[13];
  Moments iav_prcp_[13], iav_tmax_[13], annual_prcp_, annual_tmax_;
  std::vector<float> dry_[13], wet_[13], amounts_[13];
  // The month and the year in progress.
  int32_t year_ = 0, month_ = 0;
  double month_prcp_ = 0, month_tmax_ = 0;
  int32_t month_prcp_days_ = 0, month_tmax_days_ = 0;
  float year_max_prcp_ = 0, year_max_tmax_ = 0;
  int32_t year_prcp_days_ = 0, year_tmax_days_ = 0;
  int32_t months_counted_prcp_ = 0, years_counted_ = 0;
  int32_t first_year_ = 0, first_month_ = 0;
  // The spell in progress: wet or dry, its length, the month it started
  // in, and whether its start was seen.
  bool spell_wet_ = false, spell_known_ = false;
  int32_t spell_length_ = 0, spell_month_ = 0;
  int32_t last_day_ = 0;  // day number of the last day added
  bool started_ = false, last_had_prcp_ = false;
};

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CLIMATE_SUMMARY_H_
