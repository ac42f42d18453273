// Monthly climate statistics of observed daily records, in the rows of the
// monthly statistics file and of the monthly wind file.
#ifndef VORK_TOOLS_STATS_MONTHLY_STATS_H_
#define VORK_TOOLS_STATS_MONTHLY_STATS_H_

#include <string>
#include <vector>

#include "common/array.h"
#include "daily_records.h"

namespace vork::stats {

// A month that has no data for a row holds 0 there: the program takes 0 as
// missing and estimates the row where it can.
struct MonthlyStats {
  F12 tmax_mean, tmin_mean, tmax_sd, tmin_sd;
  F12 rain;        // mean monthly precipitation, mm
  F12 rain_sd;     // sample standard deviation of wet-day amounts, mm
  F12 rain_skew;   // sample skew coefficient of wet-day amounts
  F12 rain_mean;   // mean amount of the wet days, mm (0 without one)
  F12 p_wet_dry;   // P(wet | previous day dry)
  F12 p_wet_wet;   // P(wet | previous day wet)
  F12 wet_days;    // mean number of wet days
  F12 half_hour;   // no half-hour data: always 0
  F12 rad;
  F12 humidity;    // fractions, or dew points when dew_points
  bool dew_points = false;
  F12 wind;
  F12 length;      // mean calendar length of the month in the record, days
  Array2<float, 12, 16> dir;  // percent of days from each of 16 sectors
  bool have_dir = false;
  // The wet-day amounts of each month (index 1-12) as power sums, and the
  // days that followed a wet day, for the calibration.
  struct Amounts {
    double n = 0, s1 = 0, s2 = 0, s3 = 0;
  } amounts[13];
  F12 after_wet;
  float threshold = 0.0f;
  DailyRecord first, last;
  int32_t days = 0;
};

// For messages; index 0 = January.
inline constexpr const char* kMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The default wet-day threshold, mm: the program's own wet day.
constexpr float kDefaultWetThreshold = 1.0f;

// Computes every row from the records (in date order, as the reader leaves
// them); a day is wet when its precipitation is at least `threshold`.
// What could not be computed goes to *notes; `raw`: the probabilities are
// written as computed (a missing one as 0), not calibrated. Returns false
// with *err set when a month lacks what the program cannot estimate
// (temperatures, precipitation).
bool ComputeMonthlyStats(const ReadResult& input, float threshold, bool raw,
                         MonthlyStats* stats, std::vector<std::string>* notes,
                         std::string* err);

// Monthly mean wind speeds from elsewhere, in the monthly wind file's
// layout (two header records, the speed row, sixteen direction rows):
// the speeds of every month (above 0, under 100 m/s), and the directions
// where the file has them in every month. Returns false with *err naming
// the file and what is wrong.
bool ReadWindFile(const std::string& path, MonthlyStats* wind, std::string* err);

// Fills the wind rows of *st from `wind` (ReadWindFile): the speeds, and the
// directions when the record has none. Notes what was taken.
void TakeWind(const MonthlyStats& wind, const std::string& path, MonthlyStats* st,
              std::vector<std::string>* notes);

// True when no month of the record has a wind speed (a radiation).
bool LacksWind(const MonthlyStats& st);
bool LacksRadiation(const MonthlyStats& st);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_MONTHLY_STATS_H_
