// What the calibration reached: the fit report (--report), the simulated
// check (--check) and the short table of months off target on standard
// error.
#ifndef VORK_TOOLS_STATS_FIT_REPORT_H_
#define VORK_TOOLS_STATS_FIT_REPORT_H_

#include <string>
#include <vector>

#include "calibration.h"
#include "climate_summary.h"

namespace vork::stats {

// Monthly statistics of a simulation, as the program's daily file gives them.
struct Simulated {
  F12 wet_days, rain, p_wet_wet, amount_sd, amount_skew, tmax, tmin;
  int32_t years = 0;
  // Days of 1000 mm or more, which the daily file shows as asterisks:
  // counted as 1000 mm.
  int32_t overflow_days = 0;
  ClimateFigures climate;  // the spread, spells and extremes of the days
};

// The report, one line per month after a header line. `written` holds the
// rows as written, `observed` the record's own figures beyond the means,
// `sim` the check's simulation or null.
std::string FitReportCsv(const Fit& fit, const MonthlyStats& written,
                         const ClimateFigures& observed, const Simulated* sim);

// v right-aligned in `width` columns with at most `decimals` decimals,
// fewer when it would not fit, asterisks when no number fits.
std::string TableField(double v, int32_t width, int32_t decimals);

// The lines for standard error: the months still more than 5 % off (by the
// check's simulation when there is one, else by the model), and warnings
// about a short record or months with few wet days.
std::vector<std::string> FitSummary(const Fit& fit, const MonthlyStats& observed,
                                     const Simulated* sim);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_FIT_REPORT_H_
