#include "calibration_objective.h"

#include <algorithm>
#include <cmath>

namespace vork::stats {
namespace {

constexpr double kMaxRain = 9999.0;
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


// The month's wet days and rain on the program's calendar, and the
// temperature, radiation and humidity means as observed.
void MonthTargets(const MonthlyStats& st, int32_t m, Targets* out) {
  Targets& t = *out;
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
}

// Persistence as the lag-one correlation of the wet-day chain, P(W|W) -
// P(W|D), pooled with the neighbouring months much as the shapes are below: a
// short record's month-to-month swings in it are mostly chance, and
// undoing the blending of the months would turn them into a zigzag. The
// program needs a wet day likelier after a wet day than after a dry one;
// at least as likely as on any day of the month.
void PersistenceTargets(const MonthlyStats& st, Targets* out) {
  Targets& t = *out;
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
}

// The scales of the misses: the month's own value, at least a fifth of the
// mean month and the least scales.
void MissScales(Fit* fit) {
  const Targets& t = fit->target;
  double wet_sum = 0, rain_sum = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    wet_sum += t.wet(m);
    rain_sum += t.rain(m);
  }
  for (int32_t m = 1; m <= 12; ++m) {
    fit->wet_scale(m) = static_cast<float>(
        std::max({t.wet(m) * 1.0, 0.2 * wet_sum / 12.0, kLeastWetScale}));
    fit->rain_scale(m) = static_cast<float>(
        std::max({t.rain(m) * 1.0, 0.2 * rain_sum / 12.0, kLeastRainScale}));
  }
}

// The shape of the month's wet-day amounts: its own with its neighbours',
// which count the less the more days the month has of its own; the whole
// year when even that is thin.
void ShapeTarget(const MonthlyStats& st, int32_t m, Targets* out) {
  Targets& t = *out;
  const double T = st.threshold;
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

}  // namespace

void MakeTargets(const MonthlyStats& st, Fit* fit) {
  for (int32_t m = 1; m <= 12; ++m) MonthTargets(st, m, &fit->target);
  PersistenceTargets(st, &fit->target);
  MissScales(fit);
  for (int32_t m = 1; m <= 12; ++m) ShapeTarget(st, m, &fit->target);
}

RainObjective::RainObjective(const MonthlyStats& st, const Fit& fit) : t_(fit.target), fit_(fit) {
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

void RainObjective::Reshape(int32_t m, double cv, double skew) {
  shape_[m] = FitShape(t_.kept_mean(m), cv, skew);
}

RainVector RainObjective::Start() const {
  RainVector x{};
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
  Project(x.data());
  return x;
}

void RainObjective::Project(double* x) const {
  for (int32_t m = 1; m <= 12; ++m) {
    double* xm = &x[3 * (m - 1)];
    xm[1] = std::clamp(xm[1], kMinWetDry, kMaxWetDry);
    xm[2] = std::clamp(xm[2], xm[1] + kMinGap, kMaxWetWet);
    const double wet = ProgramWetDays(m, static_cast<float>(xm[1]), static_cast<float>(xm[2]));
    const double top = std::min(kMaxRain / (wet + kWetDayPad), kMaxRain / shape_[m].c);
    xm[0] = std::clamp(xm[0], std::log(0.01), std::log(top));
  }
}

RainRows RainObjective::Rows(const double* x) const {
  RainRows rows;
  for (int32_t m = 1; m <= 12; ++m) {
    const double* xm = &x[3 * (m - 1)];
    const double mean = std::exp(xm[0]);
    rows.pwd(m) = static_cast<float>(xm[1]);
    rows.pww(m) = static_cast<float>(xm[2]);
    const float wet = ProgramWetDays(m, rows.pwd(m), rows.pww(m));
    // A month that never saw a wet day gets no rain of its own; its
    // probabilities still shape the days it shares with its neighbours.
    rows.rmo(m) = dry_[m] ? 0.0f : static_cast<float>(mean * (wet + kWetDayPad));
    rows.sd(m) = static_cast<float>(std::max(0.01, shape_[m].c * mean));
    rows.skew(m) = static_cast<float>(shape_[m].s);
  }
  return rows;
}

double RainObjective::Residuals(const RainRows& rows, double* r, RainClimate* sim) const {
  ExpectedClimate(rows, setup_, sim);
  double cost = 0;
  for (int32_t m = 1; m <= 12; ++m) {
    double* rm = &r[3 * (m - 1)];
    rm[0] = Miss(sim->wet_days(m), t_.wet(m), fit_.wet_scale(m));
    rm[1] = Miss(sim->rain(m), t_.rain(m), fit_.rain_scale(m));
    rm[2] = pww_weight_[m] * (sim->p_wet_wet(m) - t_.p_wet_wet(m));
    cost += rm[0] * rm[0] + rm[1] * rm[1] + rm[2] * rm[2];
  }
  return cost;
}

double RainObjective::Cost(const double* x, double* r) const {
  RainClimate sim;
  return Residuals(Rows(x), r, &sim);
}

RainVector RainObjective::Solve(RainVector x) const {
  MinimizeWithinBounds(*this, x.data());
  return x;
}

std::vector<std::vector<int32_t>> RainObjective::Groups() const {
  std::vector<std::vector<int32_t>> groups;
  for (int32_t group = 0; group < 3; ++group) {
    for (int32_t p = 0; p < 3; ++p) {
      std::vector<int32_t>& g = groups.emplace_back();
      for (int32_t m = group + 1; m <= 12; m += 3) g.push_back(3 * (m - 1) + p);
    }
  }
  return groups;
}

std::vector<int32_t> RainObjective::Reach(int32_t j) const {
  const int32_t m = j / 3 + 1;
  std::vector<int32_t> rows;
  for (int32_t near : {Prev(m), m, Next(m)}) {
    for (int32_t q = 0; q < 3; ++q) rows.push_back(3 * (near - 1) + q);
  }
  return rows;
}

}  // namespace vork::stats
