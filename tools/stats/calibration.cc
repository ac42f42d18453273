// Calibration of the statistics rows against the expected climate of the
// program (rain_model.h, temperature_model.h). The rainfall rows are one
// bounded least-squares fit over the whole year: their targets and
// residuals in calibration_objective.h, the solver in
// bounded_least_squares.h. The shape of the amounts is fitted before,
// month by month (shape_fit.h). The temperature rows (means and
// deviations), radiation and humidity then follow by fixed-point
// iterations on the rainfall as written. All are judged on the rows as
// written, in their decimals.
#include "calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/input_records.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "calibration_objective.h"
#include "residual_law.h"
#include "stats_files.h"
#include "surface_model.h"
#include "temperature_model.h"

namespace vork::stats {
namespace {

// SDMX more than 10 above SDMN makes the program read both rows as extreme
// temperatures.
constexpr float kExtremeGap = 10.0f;

// Rounds of the shape aims against the blending.
constexpr int32_t kShapeRounds = 3;

// The rows the program reads from the file that *st makes.
struct WrittenRows {
  RainRows rain;
  TemperatureRows temp;
  F12 wet_days, half_hour, rad, rh;
};

bool ReadBack(const MonthlyStats& st, WrittenRows* rows) {
  static const Layout kSkip(R"L(())L");
  static const Layout kRow(kMonthlyRowLayout);
  std::string text, err;
  if (!FormatStatsFile(st, "", &text, &err)) return false;
  TextRecords src(text);
  ReadError re;
  return kSkip.Read(&src, {}, &re) && kSkip.Read(&src, {}, &re) &&
         kRow.Read(&src, {rows->temp.tmx}, &re) && kRow.Read(&src, {rows->temp.tmn}, &re) &&
         kRow.Read(&src, {rows->temp.sdx}, &re) && kRow.Read(&src, {rows->temp.sdn}, &re) &&
         kRow.Read(&src, {rows->rain.rmo}, &re) && kRow.Read(&src, {rows->rain.sd}, &re) &&
         kRow.Read(&src, {rows->rain.skew}, &re) && kRow.Read(&src, {rows->rain.pwd}, &re) &&
         kRow.Read(&src, {rows->rain.pww}, &re) && kRow.Read(&src, {rows->wet_days}, &re) &&
         kRow.Read(&src, {rows->half_hour}, &re) && kRow.Read(&src, {rows->rad}, &re) &&
         kRow.Read(&src, {rows->rh}, &re);
}

// Puts the rainfall rows of x into *st, in the decimals they are written in.
void ApplyRain(const RainRows& rows, MonthlyStats* st) {
  for (int32_t m = 1; m <= 12; ++m) {
    st->rain(m) = rows.rmo(m);
    st->rain_sd(m) = rows.sd(m);
    st->rain_skew(m) = rows.skew(m);
    st->p_wet_dry(m) = rows.pwd(m);
    st->p_wet_wet(m) = rows.pww(m);
  }
}

// The cost of the rows *st writes; false when they cannot be written.
bool WrittenCost(const RainObjective& fit, const MonthlyStats& st, double* cost, RainClimate* sim) {
  WrittenRows rows;
  if (!ReadBack(st, &rows)) return false;
  RainVector r;
  *cost = fit.Residuals(rows.rain, r.data(), sim);
  return true;
}

// One step at a time on the written values, while the cost falls.
void Polish(const RainObjective& fit, MonthlyStats* st, double* cost) {
  struct Knob {
    F12 MonthlyStats::*row;
    float step;
  };
  static const Knob kKnobs[] = {{&MonthlyStats::rain, 0.01f},
                                {&MonthlyStats::p_wet_dry, 0.001f},
                                {&MonthlyStats::p_wet_wet, 0.001f}};
  for (int32_t sweep = 0; sweep < 2; ++sweep) {
    bool moved = false;
    for (int32_t m = 1; m <= 12; ++m) {
      for (const Knob& k : kKnobs) {
        // A month written without rain never saw a wet day: it stays dry.
        if (k.row == &MonthlyStats::rain && st->rain(m) == 0.0f) continue;
        for (float dir : {1.0f, -1.0f}) {
          MonthlyStats trial = *st;
          float& v = (trial.*k.row)(m);
          v = v + dir * k.step;
          if (trial.p_wet_dry(m) < kMinWetDry - 1e-6 ||
              trial.p_wet_wet(m) < trial.p_wet_dry(m) + kMinGap - 1e-6 ||
              trial.p_wet_wet(m) > kMaxWetWet + 1e-6 || trial.rain(m) < 0) {
            continue;
          }
          double c;
          RainClimate sim;
          if (WrittenCost(fit, trial, &c, &sim) && c < *cost) {
            *st = trial;
            *cost = c;
            moved = true;
          }
        }
      }
    }
    if (!moved) break;
  }
}

// Rounds of the temperature fit: the means move almost one for one with
// their own rows, the variances a little less (the blending).
constexpr int32_t kTemperatureRounds = 24;
constexpr float kSettled = 2e-4f;

// The temperature rows, on the rainfall as written: means and deviations
// by a fixed-point iteration, the deviations in variance, each against its
// own residual variance. TMN never above TMX; a deviation never under the
// least written.
void FitTemperatures(const RainClimate& rain, const Targets& t, MonthlyStats* st, Fit* fit) {
  const ResidualLaw& law = ResidualLaw::Get();
  TemperatureRows r{st->tmax_mean, st->tmin_mean, st->tmax_sd, st->tmin_sd};
  TemperatureClimate e;
  for (int32_t round = 0; round < kTemperatureRounds; ++round) {
    ExpectedTemperatures(r, rain, &e);
    const TemperatureRows before = r;
    for (int32_t m = 1; m <= 12; ++m) {
      r.tmx(m) = r.tmx(m) + (t.tmax(m) - e.tmax(m));
      r.tmn(m) = std::min(r.tmn(m) + (t.tmin(m) - e.tmin(m)), r.tmx(m));
      auto step = [](float sd, double target, double model, double var) {
        const double v = double{sd} * sd + (target * target - model * model) / var;
        const double least = double{kLeastDeviation} * kLeastDeviation;
        return static_cast<float>(std::sqrt(std::max(v, least)));
      };
      r.sdx(m) = step(r.sdx(m), t.sd_tmax(m), e.sd_tmax(m), law.VarMax());
      // A minimum swapped under the maximum answers its deviation less:
      // bounded, so that a month out of reach does not run away.
      r.sdn(m) = std::min(step(r.sdn(m), t.sd_tmin(m), e.sd_tmin(m), law.VarMin()),
                          2.0f * t.sd_tmin(m) + 1.0f);
      r.sdx(m) = std::min(r.sdx(m), r.sdn(m) + kExtremeGap);
    }
    // Settled well within the written hundredths: the rest would not show.
    float moved = 0.0f;
    for (int32_t m = 1; m <= 12; ++m) {
      moved = std::max({moved, std::fabs(r.tmx(m) - before.tmx(m)),
                        std::fabs(r.tmn(m) - before.tmn(m)), std::fabs(r.sdx(m) - before.sdx(m)),
                        std::fabs(r.sdn(m) - before.sdn(m))});
    }
    if (moved < kSettled) {
      ExpectedTemperatures(r, rain, &e);
      break;
    }
  }
  st->tmax_mean = r.tmx;
  st->tmin_mean = r.tmn;
  st->tmax_sd = r.sdx;
  st->tmin_sd = r.sdn;
  for (int32_t m = 1; m <= 12; ++m) {
    fit->sd_tmax_floor[m] = r.sdx(m) <= kLeastDeviation * 1.001f &&
                            e.sd_tmax(m) > t.sd_tmax(m);
    fit->sd_tmin_floor[m] = r.sdn(m) <= kLeastDeviation * 1.001f &&
                            e.sd_tmin(m) > t.sd_tmin(m);
    fit->tmin_at_tmax[m] = r.tmn(m) >= r.tmx(m);
  }
}

// Radiation rows whose simulated months are the observed, by a fixed-point
// iteration in ratio (the month moves with its own row, a quarter of its
// days blended with a neighbour). Only a record with radiation in every
// month, in MJ/m2, is calibrated: the program estimates a month written 0
// from its latitude, and reads a row above 100 as langleys.
void FitRadiation(const RainClimate& rain, const Targets& t, std::optional<float> latitude,
                  MonthlyStats* st, std::vector<std::string>* notes) {
  int32_t given = 0;
  for (int32_t m = 1; m <= 12; ++m) given += t.rad(m) > 0 ? 1 : 0;
  if (given == 0) {
    notes->push_back("no radiation in the record: RAD written as 0, and vork estimates it from "
                     "the diurnal range and the latitude");
    return;
  }
  for (int32_t m = 1; m <= 12; ++m) {
    if (!(t.rad(m) > 0) || t.rad(m) > 100.0f) {
      notes->push_back(std::string("radiation written as observed, not calibrated: ") +
                       (t.rad(m) > 0 ? "a month above 100 (langleys)"
                                     : "some month has none, which vork estimates"));
      return;
    }
  }
  F12 rows = st->rad, e;
  for (int32_t round = 0; round < 30; ++round) {
    ExpectedRadiation(rows, rain, latitude, &e);
    for (int32_t m = 1; m <= 12; ++m) {
      if (e(m) > 0) rows(m) = std::clamp(rows(m) * t.rad(m) / e(m), 0.01f, 99.0f);
    }
  }
  st->rad = rows;
}

// The humidity rows: each month on its own (the program takes the month's
// value, not a blend), by bisection between the least row and 0.99.
void FitHumidity(const RainClimate& rain, const Targets& t, MonthlyStats* st,
                 std::vector<std::string>* notes) {
  double q[13];
  MonthWetDraws(rain, q);
  for (int32_t m = 1; m <= 12; ++m) {
    if (!(t.humidity(m) > 0) || t.humidity(m) > 1.0f) continue;
    constexpr float kLeast = 0.01f, kMost = 0.99f;
    float lo = kLeast, hi = kMost;
    for (int32_t k = 0; k < 40; ++k) {
      const float mid = 0.5f * (lo + hi);
      (MonthHumidity(mid, rain.WFT(m), q[m]) < t.humidity(m) ? lo : hi) = mid;
    }
    st->humidity(m) = 0.5f * (lo + hi);
    // Capped at 0.99 a draw, the program's humidiest month has a ceiling.
    for (const float bound : {kLeast, kMost}) {
      const double reach = MonthHumidity(bound, rain.WFT(m), q[m]);
      if ((bound == kMost && reach < t.humidity(m) - 0.005) ||
          (bound == kLeast && reach > t.humidity(m) + 0.005)) {
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "%s: a mean humidity of %.3f is out of reach: the program makes %s %.3f; "
                      "RHUM written as %.2f",
                      kMonthNames[m - 1], t.humidity(m), bound == kMost ? "at most" : "at least",
                      reach, bound);
        notes->push_back(buf);
        st->humidity(m) = bound;
      }
    }
  }
}

// The expected climate of the rows *st writes.
bool Model(const MonthlyStats& st, std::optional<float> latitude, Expected* out) {
  WrittenRows rows;
  if (!ReadBack(st, &rows)) return false;
  RainSetUp setup;
  PrepareRainSetUp(rows.rain, &setup);
  // Rows the program would rebuild from the wet days have no model here.
  for (int32_t m = 1; m <= 12; ++m) {
    if (!(rows.rain.pww(m) > rows.rain.pwd(m) && rows.rain.pwd(m) > 0)) return false;
  }
  ExpectedClimate(rows.rain, setup, &out->rain);
  TemperatureClimate e;
  ExpectedTemperatures(rows.temp, out->rain, &e);
  out->tmax = e.tmax;
  out->tmin = e.tmin;
  out->sd_tmax = e.sd_tmax;
  out->sd_tmin = e.sd_tmin;
  bool rad = true;
  for (int32_t m = 1; m <= 12; ++m) rad = rad && rows.rad(m) > 0 && rows.rad(m) <= 100.0f;
  out->rad.Fill(0.0f);
  if (rad) ExpectedRadiation(rows.rad, out->rain, latitude, &out->rad);
  out->humidity.Fill(0.0f);
  if (!st.dew_points) {
    F12 h;
    ExpectedHumidity(rows.rh, out->rain, &h);
    for (int32_t m = 1; m <= 12; ++m) {
      if (rows.rh(m) > 0 && rows.rh(m) <= 1.0f) out->humidity(m) = h(m);
    }
  }
  return true;
}

// Notes on the months the temperature rows cannot bring to their targets.
void NoteUnreachable(const Fit& fit, std::vector<std::string>* notes) {
  char buf[240];
  for (int32_t m = 1; m <= 12; ++m) {
    const char* month = kMonthNames[m - 1];
    const Targets& t = fit.target;
    const Expected& e = fit.model;
    if (fit.sd_tmax_floor[m]) {
      std::snprintf(buf, sizeof buf,
                    "%s: a daily Tmax spread of %.2f deg C is out of reach: the program's "
                    "shift of wet and dry days alone makes %.2f; SDMX written as %.2f, its least",
                    month, t.sd_tmax(m), e.sd_tmax(m), kLeastDeviation);
      notes->push_back(buf);
    }
    if (fit.sd_tmin_floor[m]) {
      std::snprintf(buf, sizeof buf,
                    "%s: a daily Tmin spread of %.2f deg C is out of reach: the program makes "
                    "at least %.2f; SDMN written as %.2f, its least",
                    month, t.sd_tmin(m), e.sd_tmin(m), kLeastDeviation);
      notes->push_back(buf);
    }
    if (fit.tmin_at_tmax[m] && std::fabs(e.tmin(m) - t.tmin(m)) > 0.05) {
      std::snprintf(buf, sizeof buf,
                    "%s: a mean Tmin of %.2f deg C under a mean Tmax of %.2f is out of reach: "
                    "the program puts a minimum above the maximum below it; TMN written equal "
                    "to TMX, the mean minimum %.2f",
                    month, t.tmin(m), t.tmax(m), e.tmin(m));
      notes->push_back(buf);
    }
  }
}

}  // namespace

bool CheckDomain(const MonthlyStats& st, std::string* err) {
  char buf[200];
  for (int32_t m = 1; m <= 12; ++m) {
    const char* month = kMonthNames[m - 1];
    auto two = [&](const char* what, double a, double b) {
      std::snprintf(buf, sizeof buf, "%s: %s (%.2f, %.2f)", month, what, a, b);
      *err = buf;
      return false;
    };
    if (st.tmin_mean(m) > st.tmax_mean(m)) {
      return two("TMN above TMX", st.tmin_mean(m), st.tmax_mean(m));
    }
    if (!(st.tmax_sd(m) >= 0) || !(st.tmin_sd(m) >= 0)) {
      return two("a temperature deviation under 0 (SDMX, SDMN)", st.tmax_sd(m), st.tmin_sd(m));
    }
    if (st.tmax_sd(m) - st.tmin_sd(m) > kExtremeGap) {
      return two("SDMX more than 10 above SDMN, which vork reads as extreme temperatures",
                 st.tmax_sd(m), st.tmin_sd(m));
    }
    if (!(st.p_wet_dry(m) >= 0 && st.p_wet_dry(m) <= 1) ||
        !(st.p_wet_wet(m) >= 0 && st.p_wet_wet(m) <= 1)) {
      return two("a probability outside 0..1 (PW/D, PW/W)", st.p_wet_dry(m), st.p_wet_wet(m));
    }
    if (!st.dew_points && st.humidity(m) > 1.0f) {
      return two("a humidity fraction above 1, which vork reads as a dew point (RHUM, TMX)",
                 st.humidity(m), st.tmax_mean(m));
    }
  }
  return true;
}

void Assess(const MonthlyStats& st, Fit* fit, std::optional<float> latitude) {
  MakeTargets(st, fit);
  fit->years = static_cast<float>(st.days / 365.25);
  if (!Model(st, latitude, &fit->model)) fit->model = Expected{};
}

void Calibrate(MonthlyStats* st, Fit* fit, std::vector<std::string>* notes,
               std::optional<float> latitude) {
  const MonthlyStats observed = *st;
  MakeTargets(observed, fit);
  fit->years = static_cast<float>(st->days / 365.25);
  for (int32_t m = 1; m <= 12; ++m) {
    if (st->wet_days(m) > 0 && st->p_wet_wet(m) < st->wet_days(m) / st->length(m)) {
      notes->push_back(std::string(kMonthNames[m - 1]) +
                       ": a wet day is no likelier after a wet day than on any day: "
                       "precipitation calibrated for nearly independent days");
    }
  }

  RainObjective rain(observed, *fit);
  RainClimate sim;
  const RainVector start = rain.Start();
  // The first round: each month on its own, as written.
  ApplyRain(rain.Rows(start), st);
  double start_cost = INFINITY;
  const bool start_ok = WrittenCost(rain, *st, &start_cost, &sim);
  MonthlyStats first = *st;

  // The blending mixes each month's amounts with its neighbours': the
  // shapes aim as far beyond their targets as the simulated months fall
  // short, for a few rounds, each refitting the rows.
  RainVector x = rain.Solve(start);
  double aim_cv[13], aim_skew[13];
  for (int32_t m = 1; m <= 12; ++m) {
    aim_cv[m] = fit->target.cv(m);
    aim_skew[m] = fit->target.skew(m);
  }
  for (int32_t round = 0; round < kShapeRounds; ++round) {
    RainVector r;
    rain.Residuals(rain.Rows(x), r.data(), &sim);
    for (int32_t m = 1; m <= 12; ++m) {
      const double wet = sim.wet_days(m);
      if (!(wet > 0) || !(sim.kept_sd(m) > 0) || !(sim.kept_skew(m) > 0)) continue;
      const double cv = sim.kept_sd(m) / (sim.rain(m) / wet);
      const double tcv = fit->target.cv(m), tsk = fit->target.skew(m);
      aim_cv[m] = std::clamp(aim_cv[m] * tcv / cv, 0.5 * tcv, 2.0 * tcv);
      aim_skew[m] = std::clamp(aim_skew[m] * tsk / sim.kept_skew(m), 0.5 * tsk, 2.0 * tsk);
      rain.Reshape(m, aim_cv[m], aim_skew[m]);
    }
    x = rain.Solve(x);
  }
  ApplyRain(rain.Rows(x), st);
  double cost = INFINITY;
  if (!WrittenCost(rain, *st, &cost, &sim) || (start_ok && start_cost < cost)) {
    *st = first;
    cost = start_cost;
  }
  if (!std::isfinite(cost)) {
    *st = observed;
    Assess(observed, fit, latitude);
    return;
  }
  Polish(rain, st, &cost);
  WrittenCost(rain, *st, &cost, &sim);

  // The other rows on the rainfall as it is written.
  {
    WrittenRows rows;
    RainSetUp setup;
    if (ReadBack(*st, &rows)) {
      PrepareRainSetUp(rows.rain, &setup);
      ExpectedClimate(rows.rain, setup, &sim);
    }
  }
  FitTemperatures(sim, fit->target, st, fit);
  FitRadiation(sim, fit->target, latitude, st, notes);
  FitHumidity(sim, fit->target, st, notes);
  if (!Model(*st, latitude, &fit->model)) fit->model = Expected{};
  NoteUnreachable(*fit, notes);
}

}  // namespace vork::stats
