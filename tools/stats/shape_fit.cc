// The shape fit works in units of the family's mean: W = 1 + c (X^3 - 1)
// x 2 / s, and the kept amounts are W / y0 for W >= y0. The cut y0 follows
// from the kept mean; the rest are the closed-form moments of the rainfall
// model.
#include "shape_fit.h"

#include <algorithm>
#include <cmath>

#include "rain_model.h"

namespace vork::stats {
namespace {

const RainSetUp& SkewedNormal() {
  static const RainSetUp setup;  // skewed normal, no trial draws needed
  return setup;
}

// Kept amounts of the family in mm when the cut lies at y0 mean units.
KeptAmount At(double c, double s, double y0) {
  return Kept(SkewedNormal(), 1.0, c, s, 1.0 / y0);
}

double KeptMean(double c, double s, double y0) {
  const KeptAmount a = At(c, s, y0);
  return a.k > 0 ? a.m1 / a.k : 1.0;
}

// Where the family cannot meet both, the deviation (what the variability
// of monthly totals depends on) goes before the skew.
constexpr double kCvWeight = 4.0;
// Smallest base of the cube over the kept draws: a little below the
// turning point adds next to nothing to the amounts.
constexpr double kMinCubeRoot = -0.5;

// Penalised distance of a shape from its targets.
double Cost(const AmountShape& a, double cv, double skew) {
  if (!(a.kept > 0) || !(a.cv > 0)) return 1e30;
  const double dcv = std::log(a.cv / cv), dsk = std::log(std::max(a.skew, 1e-3) / skew);
  double cost = kCvWeight * dcv * dcv + dsk * dsk;
  const double short_kept = std::max(0.0, kMinKeptShare - a.kept) / 0.01;
  const double high_pcf = std::max(0.0, a.pcf - kMaxCorrection);
  cost += 1e3 * (short_kept * short_kept + high_pcf * high_pcf);
  return cost;
}

}  // namespace

AmountShape ShapeAt(double c, double s, double kept_mean) {
  AmountShape a;
  a.c = c;
  a.s = s;
  // The kept mean falls as the cut rises; bisect on its logarithm.
  double lo = std::log(1e-6), hi = std::log(1e3);
  for (int i = 0; i < 50; ++i) {
    const double mid = 0.5 * (lo + hi);
    (KeptMean(c, s, std::exp(mid)) > kept_mean ? lo : hi) = mid;
  }
  const double y0 = std::exp(0.5 * (lo + hi));
  const KeptAmount k = At(c, s, y0);
  if (!(k.k > 0)) return a;
  const double mean = k.m1 / k.k, e2 = k.m2 / k.k, e3 = k.m3 / k.k;
  const double var = std::max(0.0, e2 - mean * mean), sd = std::sqrt(var);
  a.kept = k.k;
  a.cv = sd / mean;
  a.skew = var > 0 ? (e3 - 3.0 * mean * e2 + 2.0 * mean * mean * mean) / (var * sd) : 0.0;
  // The program's factor brings the mean of the floored draws to 1.01 M.
  const KeptAmount all = Kept(SkewedNormal(), 1.0, c, s, 1.0e8);
  const double positive = all.m1 * 1.0e-8;
  a.pcf = positive > 0 ? 1.01 / positive : 1e30;
  a.mean = 1.0 / (y0 * a.pcf);
  // d ln(kept) / d ln(mean), from the cut moving against the mean.
  const double h = 1e-3;
  const double k_up = At(c, s, y0 / (1.0 + h)).k, k_down = At(c, s, y0 * (1.0 + h)).k;
  const double elasticity = (std::log(k_up) - std::log(k_down)) / (2.0 * std::log1p(h));
  // The kept draws must lie where the cube of the transform rises: far
  // below its turning point the amounts no longer follow the deviate.
  const double X0 = std::cbrt(1.0 + (y0 - 1.0) * s / (2.0 * c));
  if (elasticity > kMaxKeptElasticity || X0 < kMinCubeRoot) a.kept = 0.0;  // outside the limits
  return a;
}

AmountShape FitShape(double kept_mean, double cv, double skew) {
  kept_mean = std::max(kept_mean, 1.05);
  cv = std::clamp(cv, 0.05, 5.0);
  skew = std::clamp(skew, 0.1, 20.0);
  // A coarse grid over log c and log s, then a shrinking pattern search.
  constexpr int32_t kGrid = 16;
  const double c_lo = std::log(0.05), c_hi = std::log(8.0);
  const double s_lo = std::log(0.1), s_hi = std::log(30.0);
  double best_lc = 0, best_ls = std::log(2.0), best = INFINITY;
  for (int32_t i = 0; i < kGrid; ++i) {
    for (int32_t j = 0; j < kGrid; ++j) {
      const double lc = c_lo + (c_hi - c_lo) * i / (kGrid - 1);
      const double ls = s_lo + (s_hi - s_lo) * j / (kGrid - 1);
      const double cost = Cost(ShapeAt(std::exp(lc), std::exp(ls), kept_mean), cv, skew);
      if (cost < best) {
        best = cost;
        best_lc = lc;
        best_ls = ls;
      }
    }
  }
  double step = (c_hi - c_lo) / (kGrid - 1);
  while (step > 1e-3) {
    bool moved = false;
    static constexpr int32_t kDirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                            {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& d : kDirs) {
      const double lc = std::clamp(best_lc + d[0] * step, c_lo, c_hi);
      const double ls = std::clamp(best_ls + d[1] * step, s_lo, s_hi);
      const double cost = Cost(ShapeAt(std::exp(lc), std::exp(ls), kept_mean), cv, skew);
      if (cost < best) {
        best = cost;
        best_lc = lc;
        best_ls = ls;
        moved = true;
      }
    }
    if (!moved) step *= 0.5;
  }
  return ShapeAt(std::exp(best_lc), std::exp(best_ls), kept_mean);
}

}  // namespace vork::stats
