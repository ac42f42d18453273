// The whole chain as a user runs it: vork-stats turns a daily record into
// statistics, the program simulates the bundled Seattle site with them for
// many years, and the simulated months are summarised the same way as the
// record's, so that tests compare like with like.
#ifndef VORK_TESTS_STATS_CLIMATE_PIPELINE_H_
#define VORK_TESTS_STATS_CLIMATE_PIPELINE_H_

#include <string>
#include <vector>

#include "support/synthetic_record.h"

namespace vork::testing_support {

extern const char* const kMonthLabels[13];  // "" then "Jan" to "Dec"

// Monthly statistics of a daily series, index 1-12: means per month of the
// number of wet days and of precipitation, P(W|W) from consecutive days
// (counted in the month of the second), sample sd and skew of wet-day
// amounts (the formulas vork-stats uses), mean Tmax and Tmin.
struct MonthlyClimate {
  double wet[13] = {}, prcp[13] = {}, pww[13] = {};
  double sd[13] = {}, skew[13] = {}, tmax[13] = {}, tmin[13] = {};
  double wet_days[13] = {};  // wet days counted, all years
};

// Adds consecutive days, in date order.
class MonthlyAccumulator {
 public:
  void Add(int year, int month, double prcp, bool wet, double tmax, double tmin);
  MonthlyClimate Result() const;

 private:
  struct Sums {
    double days = 0, years = 0, wet = 0, prcp = 0, tmax = 0, tmin = 0;
    double s1 = 0, s2 = 0, s3 = 0;  // of wet-day amounts
    double after_wet = 0, wet_to_wet = 0;
    int last_year = -1;
  };
  Sums sums_[13];
  bool have_previous_ = false, previous_wet_ = false;
};

// A record's statistics; a wet day has at least 1 mm.
MonthlyClimate RecordClimate(const std::vector<RecordedDay>& days);
// The same of CSV lines whose first four columns are date, precipitation,
// Tmax and Tmin, after a header line.
MonthlyClimate CsvClimate(const std::vector<std::string>& csv);

// The fourteen rows of a WPM1 file as written: row(r, m), r = 1 (TMX) to
// 14 (WSPD), m = 1-12.
struct WrittenStats {
  double rows[15][13] = {};
  double row(int r, int m) const { return rows[r][m]; }
  double prcp(int m) const { return rows[5][m]; }
  double sd(int m) const { return rows[6][m]; }
  double skew(int m) const { return rows[7][m]; }
  double pwd(int m) const { return rows[8][m]; }
  double pww(int m) const { return rows[9][m]; }
};

struct PipelineResult {
  MonthlyClimate simulated;  // wet day: precipitation > 0 in the .DLY
  WrittenStats written;
  std::string stats_stderr;  // what vork-stats said
  int overflowed_days = 0;   // .DLY precipitation fields of asterisks, counted as 1000 mm
};

// Runs `vork-stats <stats_args> in.csv SEATTLE.WP1 SEATTLE.WND` on the CSV
// lines in a scratch directory, then the program for `years` years from
// 1 January 2001 on the bundled Seattle site with those statistics.
// Throws std::runtime_error naming the step that failed.
PipelineResult RunPipeline(const std::vector<std::string>& csv, int years,
                           const std::string& stats_args = "");

}  // namespace vork::testing_support

#endif  // VORK_TESTS_STATS_CLIMATE_PIPELINE_H_
