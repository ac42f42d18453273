/*
 * Turns a finished fit into text: a CSV table with one row per month and a short list of lines for
 * the terminal. Both functions take the observed targets and the scales from the fit, and both
 * measure a month with Miss on those scales, so table and list agree. A null simulation drops the
 * simulated columns from the table and makes the list judge by the model's expected values
 * instead. Neither function prints, opens a file or changes the fit; the caller does the output.
 */
#include "fit_report.h"

#include <cmath>
#include <cstdio>

namespace vork::stats {
namespace {

// A fraction, compared directly with what Miss returns. The heading in FitSummary spells out 5 %
// as text, so both must change together.
constexpr double kOff = 0.05;
// Under this many years the parameters carry much of the record's chance.
constexpr double kShortRecord = 10.0;
// A month with fewer wet days in the whole record has uncertain amounts.
constexpr double kFewWetDays = 10.0;

// The comma goes before the value, so a row has to start with a field written without this
// function, here the month number. The format must take exactly one double; longer output is cut
// at 47 characters.
void Append(std::string* out, const char* format, double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  out->append(",").append(buf);
}

}  // namespace

// Header and rows are matched by position alone: 26 columns, or 35 with a simulation. A new column
// needs its name and its value at the same place in both.
std::string FitReportCsv(const Fit& fit, const MonthlyStats& w, const Simulated* sim) {
  std::string out =
      "month,obs_wet_days,obs_prcp_mm,obs_p_wet_wet,obs_amount_mean_mm,obs_amount_sd_mm,"
      "obs_amount_skew,shape_pooled,obs_tmax_C,obs_tmin_C,"
      "PRCP,SDRF,SKRF,PW/D,PW/W,TMX,TMN,"
      "model_wet_days,model_prcp_mm,model_p_wet_wet,model_amount_sd_mm,model_amount_skew,"
      "model_tmax_C,model_tmin_C,model_miss_wet,model_miss_prcp";
  if (sim != nullptr) {
    out += ",sim_wet_days,sim_prcp_mm,sim_p_wet_wet,sim_amount_sd_mm,sim_amount_skew,"
           "sim_tmax_C,sim_tmin_C,sim_miss_wet,sim_miss_prcp";
  }
  out += "\n";
  const Targets& t = fit.target;
  const Expected& e = fit.model;
  for (int32_t m = 1; m <= 12; ++m) {
    out += std::to_string(m);
    Append(&out, "%.3f", t.wet(m));
    Append(&out, "%.2f", t.rain(m));
    Append(&out, "%.3f", t.p_wet_wet(m));
    Append(&out, "%.2f", t.kept_mean(m));
    // The standard deviation in mm is a ratio times the mean amount: 1.2 with a mean of 8 mm is
    // written as 9.60.
    Append(&out, "%.2f", t.cv(m) * t.kept_mean(m));
    Append(&out, "%.3f", t.skew(m));
    out += t.pooled_shape[m] ? ",1" : ",0";
    Append(&out, "%.2f", t.tmax(m));
    Append(&out, "%.2f", t.tmin(m));
    Append(&out, "%.2f", w.rain(m));
    Append(&out, "%.2f", w.rain_sd(m));
    Append(&out, "%.2f", w.rain_skew(m));
    Append(&out, "%.3f", w.p_wet_dry(m));
    Append(&out, "%.3f", w.p_wet_wet(m));
    Append(&out, "%.2f", w.tmax_mean(m));
    Append(&out, "%.2f", w.tmin_mean(m));
    Append(&out, "%.3f", e.rain.wet_days(m));
    Append(&out, "%.2f", e.rain.rain(m));
    Append(&out, "%.3f", e.rain.p_wet_wet(m));
    Append(&out, "%.2f", e.rain.kept_sd(m));
    Append(&out, "%.3f", e.rain.kept_skew(m));
    Append(&out, "%.3f", e.tmax(m));
    Append(&out, "%.3f", e.tmin(m));
    // Misses are written as fractions, not per cent: a month 5 % too wet shows 0.0500.
    Append(&out, "%.4f", Miss(e.rain.wet_days(m), t.wet(m), fit.wet_scale(m)));
    Append(&out, "%.4f", Miss(e.rain.rain(m), t.rain(m), fit.rain_scale(m)));
    // Must test the same condition as the header above, or rows and header would differ by nine
    // fields.
    if (sim != nullptr) {
      Append(&out, "%.3f", sim->wet_days(m));
      Append(&out, "%.2f", sim->rain(m));
      Append(&out, "%.3f", sim->p_wet_wet(m));
      Append(&out, "%.2f", sim->amount_sd(m));
      Append(&out, "%.3f", sim->amount_skew(m));
      Append(&out, "%.3f", sim->tmax(m));
      Append(&out, "%.3f", sim->tmin(m));
      Append(&out, "%.4f", Miss(sim->wet_days(m), t.wet(m), fit.wet_scale(m)));
      Append(&out, "%.4f", Miss(sim->rain(m), t.rain(m), fit.rain_scale(m)));
    }
    out += "\n";
  }
  return out;
}

// Returns an empty list when no month is off, the record is long enough and every month has enough
// wet days. The observed statistics serve only for the wet-day counts; targets come from the fit.
std::vector<std::string> FitSummary(const Fit& fit, const MonthlyStats& observed,
                                    const Simulated* sim) {
  std::vector<std::string> lines;
  const Targets& t = fit.target;
  char buf[160];
  std::vector<std::string> off;
  for (int32_t m = 1; m <= 12; ++m) {
    const double wet = sim ? sim->wet_days(m) : fit.model.rain.wet_days(m);
    const double rain = sim ? sim->rain(m) : fit.model.rain.rain(m);
    const double mw = Miss(wet, t.wet(m), fit.wet_scale(m));
    const double mr = Miss(rain, t.rain(m), fit.rain_scale(m));
    // One miss of the two is enough, in either direction, and both are then shown. A miss of
    // exactly 0.05 does not count.
    if (std::fabs(mw) > kOff || std::fabs(mr) > kOff) {
      std::snprintf(buf, sizeof buf, "  %-9s %7.2f %7.2f %+6.1f %%  %8.1f %8.1f %+6.1f %%",
                    kMonthNames[m - 1], t.wet(m), wet, 100.0 * mw, t.rain(m), rain,
                    100.0 * mr);
      off.push_back(buf);
    }
  }
  // The rows were collected first so that the two heading lines appear only when a month follows
  // them.
  if (!off.empty()) {
    lines.push_back(std::string("months more than 5 % off (") +
                    (sim ? "simulated " + std::to_string(sim->years) + " years"
                         : std::string("expected")) +
                    " against observed):");
    lines.push_back("  month     wet days  program   miss     prcp mm  program   miss");
    lines.insert(lines.end(), off.begin(), off.end());
  }
  // Ten calendar years are 3652 or 3653 days, a little under 10 x 365.25:
  // judged on the tenths the line shows.
  if (fit.years < kShortRecord - 0.05) {
    // 3652 / 365.25 is 9.9986 and passes the limit of 9.95; 9.94 does not, and is shown as 9.9.
    std::snprintf(buf, sizeof buf,
                  "the record covers %.1f years: the statistics, and the simulated climate, "
                  "carry its chance; 10 years or more are better",
                  fit.years);
    lines.push_back(buf);
  }
  for (int32_t m = 1; m <= 12; ++m) {
    const double n = observed.amounts[m].n;
    if (n < kFewWetDays) {
      std::snprintf(buf, sizeof buf,
                    "%s: %d wet day(s) in the whole record: its precipitation statistics are "
                    "uncertain",
                    kMonthNames[m - 1], static_cast<int>(n));
      lines.push_back(buf);
    }
  }
  return lines;
}

}  // namespace vork::stats
