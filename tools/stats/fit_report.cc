/*
 * Turns a fit, the observed statistics and an optional simulation into text. FitReportCsv writes a
 * header and twelve monthly rows with all figures, while FitSummary returns readable lines only
 * for what deserves attention. Both measure precipitation misses with Miss against the fit's
 * targets and scales. Without a simulation the CSV drops its sim_ columns, and the summary judges
 * the fit's expected figures instead. The CSV header and rows are built by separate statements, so
 * a column must be added at the same place in both.
 */
#include "fit_report.h"

#include <cmath>
#include <cstdio>

namespace vork::stats {
namespace {

// A fraction, compared with the size of a miss; the heading in FitSummary spells it out as 5 %, so
// the two must change together.
constexpr double kOff = 0.05;
// Under this many years the parameters carry much of the record's chance.
constexpr double kShortRecord = 10.0;
// A month with fewer wet days in the whole record has uncertain amounts.
constexpr double kFewWetDays = 10.0;

// Writes the comma before the value, so a row has to begin with a field written without it, here
// the month number. The format must take exactly one double.
void Append(std::string* out, const char* format, double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, format, v);
  out->append(",").append(buf);
}

// An empty field where the figure has nothing behind it.
void AppendIf(std::string* out, bool have, const char* format, double v) {
  // The comma is written in either case; without it the later fields of the row would slide one
  // column to the left.
  if (have) {
    Append(out, format, v);
  } else {
    out->append(",");
  }
}

// The figures beyond the means of the record or of the simulation.
void AppendClimate(std::string* out, const ClimateFigures& c, int32_t m) {
  // These eleven fields follow the order of kClimateColumns, which names them in the header.
  Append(out, "%.3f", c.iav_prcp(m));
  Append(out, "%.3f", c.iav_tmax(m));
  out->append(",").append(std::to_string(c.years_prcp[m]));
  out->append(",").append(std::to_string(c.years_tmax[m]));
  Append(out, "%.2f", c.dry_mean(m));
  Append(out, "%.2f", c.dry_p95(m));
  Append(out, "%.2f", c.wet_mean(m));
  Append(out, "%.2f", c.wet_p95(m));
  Append(out, "%.2f", c.wet_p99(m));
  // The last two figures belong to the whole record or simulation, not to month m, so they repeat
  // in all twelve rows.
  AppendIf(out, c.years_max_prcp > 0, "%.2f", c.annual_max_prcp);
  AppendIf(out, c.years_hottest > 0, "%.2f", c.hottest_day);
}

// Name endings only: FitReportCsv puts obs_ or sim_ in front, so one list serves both blocks.
constexpr const char* kClimateColumns[] = {
    "iav_prcp_mm",      "iav_tmax_C",         "years_prcp",          "years_tmax",
    "dry_spell_mean_d", "dry_spell_p95_d",    "wet_spell_mean_d",    "wet_spell_p95_d",
    "wet_amount_p99_mm", "annual_max_prcp_mm", "hottest_day_C"};

}  // namespace

// Gives up decimals one at a time until the number fits, and returns asterisks when even the whole
// number is too wide. With width 7 and 2 decimals, 12345.678 needs 8 characters as 12345.68, so it
// becomes 12345.7. The width must stay below 64, the size of buf.
std::string TableField(double v, int32_t width, int32_t decimals) {
  char buf[64];
  for (int32_t d = decimals; d >= 0; --d) {
    const int n = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(width),
                                static_cast<int>(d), v);
    // snprintf returns the length the full text needs, even if it was cut, and pads short numbers
    // to the width; so this holds only when the field is exactly as wide as asked.
    if (n <= width) return buf;
  }
  return std::string(static_cast<size_t>(width), '*');
}

std::string FitReportCsv(const Fit& fit, const MonthlyStats& w, const ClimateFigures& observed,
                         const Simulated* sim) {
  std::string out =
      "month,obs_wet_days,obs_prcp_mm,obs_p_wet_wet,obs_amount_mean_mm,obs_amount_sd_mm,"
      "obs_amount_skew,shape_pooled,obs_tmax_C,obs_tmin_C,"
      "PRCP,SDRF,SKRF,PW/D,PW/W,TMX,TMN,"
      "model_wet_days,model_prcp_mm,model_p_wet_wet,model_amount_sd_mm,model_amount_skew,"
      "model_tmax_C,model_tmin_C,model_miss_wet,model_miss_prcp";
  // This block and the one after the observed climate names have their counterparts in the row
  // loop under the same test of sim.
  if (sim != nullptr) {
    out += ",sim_wet_days,sim_prcp_mm,sim_p_wet_wet,sim_amount_sd_mm,sim_amount_skew,"
           "sim_tmax_C,sim_tmin_C,sim_miss_wet,sim_miss_prcp";
  }
  out += ",obs_sd_tmax_C,obs_sd_tmin_C,SDMX,SDMN,model_sd_tmax_C,model_sd_tmin_C,"
         "obs_rad_MJ,RAD,model_rad_MJ,obs_rh,RHUM,model_rh";
  for (const char* c : kClimateColumns) out.append(",obs_").append(c);
  if (sim != nullptr) {
    out += ",sim_sd_tmax_C,sim_sd_tmin_C,sim_rad_MJ,sim_rh";
    for (const char* c : kClimateColumns) out.append(",sim_").append(c);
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
    // The deviation is derived from the coefficient of variation: a cv of 1.5 on a mean of 6 mm
    // gives 9.00.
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
    // Misses are written as fractions, not percent: 0.0500 here is 5.0 in FitSummary.
    Append(&out, "%.4f", Miss(e.rain.wet_days(m), t.wet(m), fit.wet_scale(m)));
    Append(&out, "%.4f", Miss(e.rain.rain(m), t.rain(m), fit.rain_scale(m)));
    if (sim != nullptr) {
      Append(&out, "%.3f", sim->wet_days(m));
      Append(&out, "%.2f", sim->rain(m));
      Append(&out, "%.3f", sim->p_wet_wet(m));
      Append(&out, "%.2f", sim->amount_sd(m));
      Append(&out, "%.3f", sim->amount_skew(m));
      Append(&out, "%.3f", sim->tmax(m));
      Append(&out, "%.3f", sim->tmin(m));
      // Uses the same target and scale as model_miss_wet, so the two columns can be compared
      // directly.
      Append(&out, "%.4f", Miss(sim->wet_days(m), t.wet(m), fit.wet_scale(m)));
      Append(&out, "%.4f", Miss(sim->rain(m), t.rain(m), fit.rain_scale(m)));
    }
    Append(&out, "%.3f", t.sd_tmax(m));
    Append(&out, "%.3f", t.sd_tmin(m));
    Append(&out, "%.2f", w.tmax_sd(m));
    Append(&out, "%.2f", w.tmin_sd(m));
    Append(&out, "%.3f", e.sd_tmax(m));
    Append(&out, "%.3f", e.sd_tmin(m));
    // A radiation or humidity figure that is not above zero counts as absent and leaves its field
    // empty.
    AppendIf(&out, t.rad(m) > 0, "%.3f", t.rad(m));
    Append(&out, "%.2f", w.rad(m));
    AppendIf(&out, e.rad(m) > 0, "%.3f", e.rad(m));
    AppendIf(&out, t.humidity(m) > 0, "%.4f", t.humidity(m));
    // The column name stays RHUM either way; only the number of decimals depends on whether the
    // file holds dew points.
    Append(&out, w.dew_points ? "%.2f" : "%.3f", w.humidity(m));
    AppendIf(&out, e.humidity(m) > 0, "%.4f", e.humidity(m));
    AppendClimate(&out, observed, m);
    if (sim != nullptr) {
      const ClimateFigures& c = sim->climate;
      Append(&out, "%.3f", c.sd_tmax(m));
      Append(&out, "%.3f", c.sd_tmin(m));
      // Simulated radiation is shown only beside an observed target and when it is itself above
      // zero; simulated humidity depends on the target alone.
      AppendIf(&out, t.rad(m) > 0 && c.rad(m) > 0, "%.3f", c.rad(m));
      AppendIf(&out, t.humidity(m) > 0, "%.4f", c.humidity(m));
      AppendClimate(&out, c, m);
    }
    out += "\n";
  }
  return out;
}

namespace {

// A miss in percent, signed, in six columns.
std::string MissField(double v) {
  char buf[32];
  // Up to +999.9 the signed form fits. +1234.6 needs seven characters, so TableField writes 1235
  // instead, where the plus sign is lost but a minus would remain.
  if (std::snprintf(buf, sizeof buf, "%+6.1f", v) <= 6) return buf;
  return TableField(v, 6, 0);
}

}  // namespace

// The lines come in a fixed order: precipitation misses, temperature misses, a short record,
// months with few wet days. An empty result means that none of these applied.
std::vector<std::string> FitSummary(const Fit& fit, const MonthlyStats& observed,
                                    const Simulated* sim) {
  std::vector<std::string> lines;
  const Targets& t = fit.target;
  char buf[160];
  // Rows are gathered first, so that the headings are written only when at least one month is
  // listed.
  std::vector<std::string> off;
  for (int32_t m = 1; m <= 12; ++m) {
    const double wet = sim ? sim->wet_days(m) : fit.model.rain.wet_days(m);
    const double rain = sim ? sim->rain(m) : fit.model.rain.rain(m);
    const double mw = Miss(wet, t.wet(m), fit.wet_scale(m));
    const double mr = Miss(rain, t.rain(m), fit.rain_scale(m));
    // One miss over the limit lists the month, and the row then shows both quantities. A miss of
    // exactly 5 % is not listed.
    if (std::fabs(mw) > kOff || std::fabs(mr) > kOff) {
      // Every field keeps its columns, whatever its value.
      std::snprintf(buf, sizeof buf, "  %-9s ", kMonthNames[m - 1]);
      off.push_back(std::string(buf) + TableField(t.wet(m), 7, 2) + " " + TableField(wet, 7, 2) +
                    " " + MissField(100.0 * mw) + " %  " + TableField(t.rain(m), 8, 1) + " " +
                    TableField(rain, 8, 1) + " " + MissField(100.0 * mr) + " %");
    }
  }
  if (!off.empty()) {
    lines.push_back(std::string("months more than 5 % off (") +
                    (sim ? "simulated " + std::to_string(sim->years) + " years"
                         : std::string("expected")) +
                    " against observed):");
    lines.push_back("  month     wet days  program   miss     prcp mm  program   miss");
    lines.insert(lines.end(), off.begin(), off.end());
  }
  // The daily temperature spread, and the means (a mean minimum held at
  // the maximum, or a miss by chance in a short check).
  std::vector<std::string> spread;
  for (int32_t m = 1; m <= 12; ++m) {
    const double sx = sim ? sim->climate.sd_tmax(m) : fit.model.sd_tmax(m);
    const double sn = sim ? sim->climate.sd_tmin(m) : fit.model.sd_tmin(m);
    const double tx = sim ? sim->tmax(m) : fit.model.tmax(m);
    const double tn = sim ? sim->tmin(m) : fit.model.tmin(m);
    const bool means = std::fabs(tx - t.tmax(m)) > kSpreadDegrees ||
                       std::fabs(tn - t.tmin(m)) > kSpreadDegrees;
    // A deviation held at its floor lists the month even when every figure is within its limits.
    const bool floor = fit.sd_tmax_floor[m] || fit.sd_tmin_floor[m];
    if (!SpreadMisses(sx, t.sd_tmax(m)) && !SpreadMisses(sn, t.sd_tmin(m)) && !means &&
        !floor) {
      continue;
    }
    char month[16];
    std::snprintf(month, sizeof month, "  %-9s", kMonthNames[m - 1]);
    std::string line = month;
    // The braces need elements of a single type, hence double{}. The values alternate target and
    // program, in the order of the header labels below.
    for (double v : {double{t.sd_tmax(m)}, sx, double{t.sd_tmin(m)}, sn, double{t.tmax(m)}, tx,
                     double{t.tmin(m)}, tn}) {
      line += " " + TableField(v, 8, 2);
    }
    if (floor) line += "  deviation at its least";
    // This mark alone does not list a month; it only explains a row that is there for another
    // reason.
    if (fit.tmin_at_tmax[m]) line += "  TMN = TMX";
    spread.push_back(line);
  }
  if (!spread.empty()) {
    lines.push_back(std::string("months whose daily temperature spread misses by more than "
                                "10 % and 0.3 deg C or is out of reach, or whose mean misses "
                                "by more than 0.3 deg C (") +
                    (sim ? "simulated " + std::to_string(sim->years) + " years"
                         : std::string("expected")) +
                    " against observed):");
    // Eleven characters, as wide as the padded month name in the rows; each label then takes a
    // blank and eight columns, like the values.
    std::string header = "  month    ";
    for (const char* label :
         {"sd Tmax", "program", "sd Tmin", "program", "Tmax", "program", "Tmin", "program"}) {
      char field[16];
      std::snprintf(field, sizeof field, " %8s", label);
      header += field;
    }
    lines.push_back(header);
    lines.insert(lines.end(), spread.begin(), spread.end());
  }
  // Ten calendar years are 3652 or 3653 days, a little under 10 x 365.25:
  // judged on the tenths the line shows.
  if (fit.years < kShortRecord - 0.05) {
    // Ten years of 3652 days make 9.9986 and get no line, while 9.94 would be shown as 9.9 and
    // gets one.
    std::snprintf(buf, sizeof buf,
                  "the record covers %.1f years: the statistics, and the simulated climate, "
                  "carry its chance; 10 years or more are better",
                  fit.years);
    lines.push_back(buf);
  }
  for (int32_t m = 1; m <= 12; ++m) {
    // The count runs over all years together: one wet July day in each of ten years makes 10 and
    // passes, 9 is reported, and so is a month with none. It comes from the observed record
    // whether or not there is a simulation.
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
