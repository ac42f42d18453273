// Calibration of the statistics rows against the expected climate of the
// program (rain_model.h, temperature_model.h). The rainfall rows are one
// bounded least-squares fit over the whole year, since every day blends
// two months: per month the mean per wet draw and the two probabilities,
// against the wet days, the precipitation and the persistence. The shape of
// the amounts is fitted before, month by month (shape_fit.h). The
// temperature rows (means and deviations), radiation and humidity then
// follow by fixed-point iterations on the rainfall as written. All are
// judged on the rows as written, in their decimals.
#include "calibration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/input_records.h"
#include "common/layout.h"
#include "common/text_records.h"
#include "residual_law.h"
#include "shape_fit.h"
#include "stats_files.h"
#include "surface_model.h"
#include "temperature_model.h"

namespace vork::stats {
namespace {

constexpr int32_t kParams = 36;  // per month: log mean per wet draw, P(W|D), P(W|W)
using Vector = std::array<double, kParams>;

// Limits of the written probabilities: kept by the program (above 0, P(W|W)
// above P(W|D), below 1) in their three written decimals.
constexpr double kMinWetDry = 0.001, kMaxWetDry = 0.997, kMaxWetWet = 0.999;
constexpr double kMinGap = 0.002;
constexpr double kMaxRain = 9999.0;
// SDMX more than 10 above SDMN makes the program read both rows as extreme
// temperatures.
constexpr float kExtremeGap = 10.0f;
// Persistence counts a miss of 0.01 in P(W|W) as much as a miss of 1 % in
// wet days or precipitation, and weighs a month by the wet days it saw,
// from a half for none.
constexpr double kPersistenceWeight = 1.0, kPersistenceDays = 10.0;
// Scales of the misses never fall below these, so that a record of almost
// no rain is not judged by hundredths of a day: the program itself makes
// a few hundredths of a wet day in a month whose PW/D is at its least.
constexpr double kLeastWetScale = 0.3, kLeastRainScale = 1.0;
// Pooling: a month's own days count fully, its neighbours' by
// kOwnDays / (kOwnDays + own days); under kThin days the year joins.
constexpr double kOwnDays = 30.0, kThin = 20.0;
// The same for persistence, which varies less from month to month.
constexpr double kOwnTransitions = 10.0;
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

int32_t Next(int32_t m) { return m % 12 + 1; }
int32_t Prev(int32_t m) { return (m + 10) % 12 + 1; }

// Wet-day amounts as excesses over the wet-day threshold in units of the
// month's mean excess, so that months of different means pool.
struct Excess {
  double n = 0, e1 = 0, e2 = 0, e3 = 0;  // weighted count and power sums
  void Add(const MonthlyStats::Amounts& a, double threshold, double weight) {
    if (a.n <= 0) return;
    const double T = threshold;
    const double u1 = a.s1 - a.n * T;
    const double d = std::max(u1 / a.n, 0.05);
    const double u2 = a.s2 - 2.0 * T * a.s1 + a.n * T * T;
    const double u3 = a.s3 - 3.0 * T * a.s2 + 3.0 * T * T * a.s1 - a.n * T * T * T;
    n += weight * a.n;
    e1 += weight * u1 / d;
    e2 += weight * u2 / (d * d);
    e3 += weight * u3 / (d * d * d);
  }
};

// Targets of the simulated climate and the scales of their misses.
void MakeTargets(const MonthlyStats& st, Fit* fit) {
  Targets& t = fit->target;
  double wet_sum = 0, rain_sum = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    const double scale = CycleMonthLength(m) / st.length(m);
    t.wet(m) = static_cast<float>(st.wet_days(m) * scale);
    // A month without a wet day in the whole record aims at none: the
    // program makes no day under the threshold, so its drizzle cannot be
    // made, and chasing it would make wet days the record never saw.
    t.rain(m) = st.amounts[m].n > 0 ? static_cast<float>(st.rain(m) * scale) : 0.0f;
    t.tmax(m) = st.tmax_mean(m);
    t.tmin(m) = st.tmin_mean(m);
    t.sd_tmax(m) = st.tmax_sd(m);
    t.sd_tmin(m) = st.tmin_sd(m);
    t.rad(m) = st.rad(m);
    t.humidity(m) = st.dew_points ? 0.0f : st.humidity(m);
    wet_sum += t.wet(m);
    rain_sum += t.rain(m);
  }
  // Persistence as the lag-one correlation of the wet-day chain, P(W|W) -
  // P(W|D), pooled with the neighbouring months much as the shapes are below: a
  // short record's month-to-month swings in it are mostly chance, and
  // undoing the blending of the months would turn them into a zigzag. The
  // program needs a wet day likelier after a wet day than after a dry one;
  // at least as likely as on any day of the month.
  for (int32_t m = 1; m <= 12; ++m) {
    const double n = st.after_wet(m), w = kOwnTransitions / (kOwnTransitions + n);
    double sum = 0, weight = 0;
    for (int32_t j : {Prev(m), m, Next(m)}) {
      const double nj = st.after_wet(j) * (j == m ? 1.0 : w);
      sum += nj * (st.p_wet_wet(j) - st.p_wet_dry(j));
      weight += nj;
    }
    const double rho = weight > 0 ? std::max(0.0, sum / weight) : 0.0;
    const double f = std::min(1.0, t.wet(m) / CycleMonthLength(m));
    t.p_wet_wet(m) = static_cast<float>(f + rho * (1.0 - f));
  }
  for (int32_t m = 1; m <= 12; ++m) {
    fit->wet_scale(m) = static_cast<float>(
        std::max({t.wet(m) * 1.0, 0.2 * wet_sum / 12.0, kLeastWetScale}));
    fit->rain_scale(m) = static_cast<float>(
        std::max({t.rain(m) * 1.0, 0.2 * rain_sum / 12.0, kLeastRainScale}));
  }

  // Shapes: the month's amounts with its neighbours', which count the less
  // the more days the month has of its own; the whole year when even that
  // is thin.
  const double T = st.threshold;
  for (int32_t m = 1; m <= 12; ++m) {
    const MonthlyStats::Amounts& own = st.amounts[m];
    Excess pool;
    const double w = kOwnDays / (kOwnDays + own.n);
    pool.Add(own, T, 1.0);
    pool.Add(st.amounts[Prev(m)], T, w);
    pool.Add(st.amounts[Next(m)], T, w);
    if (pool.n < kThin) {
      Excess rest;
      for (int32_t j = 1; j <= 12; ++j) {
        if (j != m && j != Prev(m) && j != Next(m)) rest.Add(st.amounts[j], T, 1.0);
      }
      const double wy = rest.n > 0 ? std::min(1.0, (kThin - pool.n) / rest.n) : 0.0;
      for (int32_t j = 1; j <= 12; ++j) {
        if (j != m && j != Prev(m) && j != Next(m)) pool.Add(st.amounts[j], T, wy);
      }
    }
    t.pooled_shape[m] = own.n < 3;
    // The month's mean excess: its own, else the pool's months'.
    double d = 0;
    if (own.n > 0) {
      d = own.s1 / own.n - T;
    } else {
      double n = 0;
      for (int32_t j : {Prev(m), Next(m)}) {
        if (st.amounts[j].n > 0) {
          d += st.amounts[j].s1 - st.amounts[j].n * T;
          n += st.amounts[j].n;
        }
      }
      if (n <= 0) {
        for (int32_t j = 1; j <= 12; ++j) {
          d += st.amounts[j].s1 - st.amounts[j].n * T;
          n += st.amounts[j].n;
        }
      }
      d = n > 0 ? d / n : 5.0;
    }
    d = std::max(d, 0.05);
    double cv = 1.0, skew = 2.0;
    if (pool.n >= 3) {
      const double mean = pool.e1 / pool.n, e2 = pool.e2 / pool.n, e3 = pool.e3 / pool.n;
      const double var = std::max(0.0, e2 - mean * mean), sd = std::sqrt(var);
      if (sd > 0 && mean > 0) {
        const double m3 = e3 - 3.0 * mean * e2 + 2.0 * mean * mean * mean;
        cv = d * sd / mean / (T + d);
        skew = m3 / (var * sd);
      }
    }
    t.kept_mean(m) = static_cast<float>(T + d);
    t.cv(m) = static_cast<float>(cv);
    t.skew(m) = static_cast<float>(skew);
  }
}

// The joint fit of the rainfall rows.
class RainFit {
 public:
  RainFit(const MonthlyStats& st, const Fit& fit) : t_(fit.target), fit_(fit) {
    for (int32_t m = 1; m <= 12; ++m) {
      shape_[m] = FitShape(t_.kept_mean(m), t_.cv(m), t_.skew(m));
      const double n = st.after_wet(m);
      // Half weight at least: a month that saw no wet spell still must not
      // get persistence the record never showed.
      pww_weight_[m] = kPersistenceWeight * (n + 0.5 * kPersistenceDays) / (n + kPersistenceDays);
      dry_[m] = !(st.amounts[m].n > 0);
    }
    RainRows any;
    any.sd.Fill(1.0f);
    any.skew.Fill(1.0f);
    PrepareRainSetUp(any, &setup_);
  }

  // Refits the month's shape for the aims cv and skew of its kept amounts.
  void Reshape(int32_t m, double cv, double skew) {
    shape_[m] = FitShape(t_.kept_mean(m), cv, skew);
  }

  // Each month on its own, as if its values held for all its days.
  Vector Start() const {
    Vector x{};
    for (int32_t m = 1; m <= 12; ++m) {
      const double L = CycleMonthLength(m);
      const double f = std::clamp(t_.wet(m) / L, 0.0, 0.98);
      const double b = std::clamp<double>(t_.p_wet_wet(m), f, 0.98);
      const double a = f < 1 ? f * (1.0 - b) / (1.0 - f) : 0.98;
      const double kept_mean = t_.wet(m) > 0 ? t_.rain(m) / t_.wet(m) : t_.kept_mean(m);
      const AmountShape s = ShapeAt(shape_[m].c, shape_[m].s, std::max(kept_mean, 1.05));
      const double k = s.kept > 0 ? s.kept : shape_[m].kept;
      double* xm = &x[3 * (m - 1)];
      xm[0] = std::log(std::max(s.mean > 0 ? s.mean : shape_[m].mean, 0.05));
      xm[1] = k > 0 ? a / k - 0.001 : a;
      xm[2] = k > 0 ? b / k - 0.001 : b;
    }
    Project(&x);
    return x;
  }

  void Project(Vector* x) const {
    for (int32_t m = 1; m <= 12; ++m) {
      double* xm = &(*x)[3 * (m - 1)];
      xm[1] = std::clamp(xm[1], kMinWetDry, kMaxWetDry);
      xm[2] = std::clamp(xm[2], xm[1] + kMinGap, kMaxWetWet);
      const double wet = ProgramWetDays(m, static_cast<float>(xm[1]), static_cast<float>(xm[2]));
      const double top = std::min(kMaxRain / (wet + 0.01), kMaxRain / shape_[m].c);
      xm[0] = std::clamp(xm[0], std::log(0.01), std::log(top));
    }
  }

  // The rows of x, unrounded.
  RainRows Rows(const Vector& x) const {
    RainRows rows;
    for (int32_t m = 1; m <= 12; ++m) {
      const double* xm = &x[3 * (m - 1)];
      const double mean = std::exp(xm[0]);
      rows.pwd(m) = static_cast<float>(xm[1]);
      rows.pww(m) = static_cast<float>(xm[2]);
      const float wet = ProgramWetDays(m, rows.pwd(m), rows.pww(m));
      // A month that never saw a wet day gets no rain of its own; its
      // probabilities still shape the days it shares with its neighbours.
      rows.rmo(m) = dry_[m] ? 0.0f : static_cast<float>(mean * (wet + 0.01));
      rows.sd(m) = static_cast<float>(std::max(0.01, shape_[m].c * mean));
      rows.skew(m) = static_cast<float>(shape_[m].s);
    }
    return rows;
  }

  // Residuals, month by month: wet days, precipitation, persistence.
  double Residuals(const RainRows& rows, Vector* r, RainClimate* sim) const {
    ExpectedClimate(rows, setup_, sim);
    double cost = 0;
    for (int32_t m = 1; m <= 12; ++m) {
      double* rm = &(*r)[3 * (m - 1)];
      rm[0] = Miss(sim->wet_days(m), t_.wet(m), fit_.wet_scale(m));
      rm[1] = Miss(sim->rain(m), t_.rain(m), fit_.rain_scale(m));
      rm[2] = pww_weight_[m] * (sim->p_wet_wet(m) - t_.p_wet_wet(m));
      cost += rm[0] * rm[0] + rm[1] * rm[1] + rm[2] * rm[2];
    }
    return cost;
  }

  // Levenberg-Marquardt within the bounds. A month's values reach only its
  // own and the two neighbouring months, so one evaluation gives the
  // derivatives of every third month at once.
  Vector Solve(Vector x) const {
    Project(&x);
    Vector r;
    RainClimate sim;
    double cost = Residuals(Rows(x), &r, &sim);
    double lambda = 1e-3;
    for (int32_t iter = 0; iter < 60 && cost > 1e-10; ++iter) {
      // J(i, j) = d r_i / d x_j.
      std::array<std::array<double, kParams>, kParams> J{};
      for (int32_t group = 0; group < 3; ++group) {
        for (int32_t p = 0; p < 3; ++p) {
          Vector xp = x;
          double h[13] = {};
          for (int32_t m = group + 1; m <= 12; m += 3) {
            double& v = xp[3 * (m - 1) + p];
            const double step = p == 0 ? 1e-3 : 1e-4;
            // Step inwards at an upper bound.
            const double before = v;
            v += step;
            Project(&xp);
            if (xp[3 * (m - 1) + p] == before) v = before - step;
            h[m] = xp[3 * (m - 1) + p] - before;
          }
          Project(&xp);
          Vector rp;
          RainClimate s2;
          Residuals(Rows(xp), &rp, &s2);
          for (int32_t m = group + 1; m <= 12; m += 3) {
            if (h[m] == 0) continue;
            const int32_t col = 3 * (m - 1) + p;
            for (int32_t near : {Prev(m), m, Next(m)}) {
              for (int32_t q = 0; q < 3; ++q) {
                const int32_t row = 3 * (near - 1) + q;
                J[row][col] = (rp[row] - r[row]) / h[m];
              }
            }
          }
        }
      }
      // Normal equations.
      std::array<std::array<double, kParams>, kParams> A{};
      Vector g{};
      for (int32_t i = 0; i < kParams; ++i) {
        for (int32_t j = 0; j < kParams; ++j) {
          double s = 0;
          for (int32_t k = 0; k < kParams; ++k) s += J[k][i] * J[k][j];
          A[i][j] = s;
        }
        double s = 0;
        for (int32_t k = 0; k < kParams; ++k) s += J[k][i] * r[k];
        g[i] = s;
      }
      bool improved = false;
      for (int32_t tries = 0; tries < 12 && !improved; ++tries) {
        auto M = A;
        Vector b;
        for (int32_t i = 0; i < kParams; ++i) {
          M[i][i] += lambda * (A[i][i] + 1e-9);
          b[i] = -g[i];
        }
        Vector step;
        if (!SolveLinear(&M, &b, &step)) {
          lambda *= 10;
          continue;
        }
        Vector xn = x;
        for (int32_t i = 0; i < kParams; ++i) xn[i] += step[i];
        Project(&xn);
        Vector rn;
        RainClimate sn;
        const double cn = Residuals(Rows(xn), &rn, &sn);
        if (cn < cost) {
          x = xn;
          r = rn;
          cost = cn;
          lambda = std::max(lambda * 0.3, 1e-7);
          improved = true;
        } else {
          lambda *= 10;
        }
      }
      if (!improved) break;
    }
    return x;
  }

 private:
  // Gaussian elimination with partial pivoting.
  static bool SolveLinear(std::array<std::array<double, kParams>, kParams>* M, Vector* b,
                          Vector* x) {
    auto& A = *M;
    for (int32_t c = 0; c < kParams; ++c) {
      int32_t piv = c;
      for (int32_t i = c + 1; i < kParams; ++i) {
        if (std::fabs(A[i][c]) > std::fabs(A[piv][c])) piv = i;
      }
      if (!(std::fabs(A[piv][c]) > 1e-300)) return false;
      std::swap(A[c], A[piv]);
      std::swap((*b)[c], (*b)[piv]);
      for (int32_t i = c + 1; i < kParams; ++i) {
        const double f = A[i][c] / A[c][c];
        for (int32_t j = c; j < kParams; ++j) A[i][j] -= f * A[c][j];
        (*b)[i] -= f * (*b)[c];
      }
    }
    for (int32_t c = kParams - 1; c >= 0; --c) {
      double s = (*b)[c];
      for (int32_t j = c + 1; j < kParams; ++j) s -= A[c][j] * (*x)[j];
      (*x)[c] = s / A[c][c];
    }
    for (double v : *x) {
      if (!std::isfinite(v)) return false;
    }
    return true;
  }

  const Targets& t_;
  const Fit& fit_;
  AmountShape shape_[13];
  double pww_weight_[13] = {};
  bool dry_[13] = {};
  RainSetUp setup_;
};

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
bool WrittenCost(const RainFit& fit, const MonthlyStats& st, double* cost, RainClimate* sim) {
  WrittenRows rows;
  if (!ReadBack(st, &rows)) return false;
  Vector r;
  *cost = fit.Residuals(rows.rain, &r, sim);
  return true;
}

// One step at a time on the written values, while the cost falls.
void Polish(const RainFit& fit, MonthlyStats* st, double* cost) {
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

  RainFit rain(observed, *fit);
  RainClimate sim;
  const Vector start = rain.Start();
  // The first round: each month on its own, as written.
  ApplyRain(rain.Rows(start), st);
  double start_cost = INFINITY;
  const bool start_ok = WrittenCost(rain, *st, &start_cost, &sim);
  MonthlyStats first = *st;

  // The blending mixes each month's amounts with its neighbours': the
  // shapes aim as far beyond their targets as the simulated months fall
  // short, for a few rounds, each refitting the rows.
  Vector x = rain.Solve(start);
  double aim_cv[13], aim_skew[13];
  for (int32_t m = 1; m <= 12; ++m) {
    aim_cv[m] = fit->target.cv(m);
    aim_skew[m] = fit->target.skew(m);
  }
  for (int32_t round = 0; round < kShapeRounds; ++round) {
    Vector r;
    rain.Residuals(rain.Rows(x), &r, &sim);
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
