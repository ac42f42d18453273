#include "multisite_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/input_records.h"
#include "common/layout.h"
#include "common/parm.h"
#include "common/text_records.h"
#include "generators/temperature.h"
#include "multisite/correlation_matrix.h"
#include "multisite/input_file.h"
#include "params/rain_preparation.h"
#include "rain_model.h"
#include "simulation/day_weather.h"

namespace vork::stats {

namespace {

using multisite::Matrix;

double Phi(double z) { return 0.5 * std::erfc(-z * M_SQRT1_2); }

double PhiInverse(double p) {
  if (p <= 0) return -40;
  if (p >= 1) return 40;
  double lo = -40, hi = 40;
  for (int k = 0; k < 100 && hi - lo > 1e-13; ++k) {
    const double mid = 0.5 * (lo + hi);
    (Phi(mid) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Gauss-Legendre nodes and weights on [-1, 1].
struct Legendre {
  static constexpr int kN = 24;
  double x[kN], w[kN];
  Legendre() {
    for (int i = 0; i < kN; ++i) {
      double z = std::cos(M_PI * (i + 0.75) / (kN + 0.5)), dp = 0;
      for (int it = 0; it < 100; ++it) {
        double p1 = 1, p2 = 0;
        for (int j = 1; j <= kN; ++j) {
          const double p3 = p2;
          p2 = p1;
          p1 = ((2.0 * j - 1) * z * p2 - (j - 1.0) * p3) / j;
        }
        dp = kN * (z * p1 - p2) / (z * z - 1);
        const double dz = p1 / dp;
        z -= dz;
        if (std::fabs(dz) < 1e-15) break;
      }
      x[i] = z;
      w[i] = 2 / ((1 - z * z) * dp * dp);
    }
  }
};

// The two factors of the chained deviates' correlation, on a grid of rho
// from -1 to 1. vork-multisite gives a correlated draw u = Phi(z) as the
// uniform V = u / 2 or (1 + u) / 2 (the half chosen by the sign of a second
// normal w of the same correlations), whose cosine -cos(pi u) is an odd,
// increasing function of z. Expectations of products come from the
// functions' Hermite coefficients: E[f(z1) g(z2)] = sum_k f_k g_k rho^k.
struct ChainFactors {
  static constexpr int kGrid = 400;  // steps over [-1, 1]
  static constexpr int kTerms = 100;
  // E[R R'] / 2 of the radii when the halves agree and when they differ,
  // by the correlation of the z's; and the cosines' correlation.
  double radius_same[kGrid + 1], radius_apart[kGrid + 1], cosine[kGrid + 1];
  ChainFactors() {
    constexpr double kStep = 0.1, kLimit = 8.5;
    // Coefficients on the normalised Hermite polynomials, by the trapezoid
    // rule under the normal weight (exact to many digits: the integrands are
    // smooth and vanish fast).
    std::vector<double> cos_k(kTerms + 1, 0.0), low_k(kTerms + 1, 0.0), high_k(kTerms + 1, 0.0);
    for (double x = -kLimit; x <= kLimit + 1e-9; x += kStep) {
      const double w = std::exp(-0.5 * x * x) * kStep / std::sqrt(2 * M_PI);
      const double lower = 0.5 * Phi(-x);  // the uniform's lower half, (1 - u) / 2
      const double c = -std::cos(M_PI * Phi(x));
      const double r_low = std::sqrt(-2.0 * std::log(std::max(lower, 1e-300)));
      const double r_high = std::sqrt(-2.0 * std::log(1.0 - lower));
      double h0 = 1, h1 = x;
      for (int k = 0; k <= kTerms; ++k) {
        const double h = k == 0 ? h0 : h1;
        cos_k[k] += w * c * h;
        low_k[k] += w * r_low * h;
        high_k[k] += w * r_high * h;
        if (k >= 1) {
          const double next = (x * h1 - std::sqrt(static_cast<double>(k)) * h0) / std::sqrt(k + 1.0);
          h0 = h1;
          h1 = next;
        }
      }
    }
    auto series = [](const std::vector<double>& f, const std::vector<double>& g, double rho) {
      double sum = 0, power = 1;
      for (int k = 0; k <= kTerms; ++k, power *= rho) sum += f[k] * g[k] * power;
      return sum;
    };
    for (int i = 0; i <= kGrid; ++i) {
      const double rho = -1.0 + 2.0 * i / kGrid;
      // E[R^2] = 2, E[cos^2] = 1/2.
      radius_same[i] = 0.25 * (series(low_k, low_k, rho) + series(high_k, high_k, rho));
      radius_apart[i] = 0.5 * series(low_k, high_k, rho);
      cosine[i] = series(cos_k, cos_k, rho) / 0.5;
    }
    radius_same[kGrid] = cosine[kGrid] = 1.0;
    cosine[0] = -1.0;
  }
  static double Interpolate(const double* t, double rho) {
    const double pos = (std::clamp(rho, -1.0, 1.0) + 1.0) * 0.5 * kGrid;
    const int i = std::min(static_cast<int>(pos), kGrid - 1);
    return t[i] + (t[i + 1] - t[i]) * (pos - i);
  }
};

const ChainFactors& Factors() {
  static const ChainFactors f;
  return f;
}

// The rho in [lo, hi] at which the increasing function f reaches target.
template <typename F>
double Invert(F f, double target, double lo = -0.999, double hi = 0.999) {
  if (!(target > f(lo))) return lo;
  if (target >= f(hi)) return hi;
  for (int k = 0; k < 50; ++k) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) < target ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Minimum counts behind an estimate, below which the whole year's is used.
constexpr double kMinOverlapDays = 730;   // two years
constexpr double kMinJointWet = 10;       // days both wet
constexpr double kMinAmountPairs = 20;    // days both wet, for the amounts
constexpr double kMinAnomalyDays = 60;

// The latent correlations at which the pair's days are walked.
const std::vector<double> kRhoGrid = [] {
  std::vector<double> g;
  for (int i = 0; i <= 80; ++i) g.push_back(-0.99 + 1.989 * i / 80);
  return g;
}();

}  // namespace

double BivariateUpper(double a, double b, double rho) {
  // P(Z1 > a, Z2 > b) = P(Z1 < -a, Z2 < -b) = Phi(-a) Phi(-b) plus the
  // integral of the density over the angle asin(rho).
  static const Legendre gl;
  const double h = -a, k = -b;
  const double base = Phi(h) * Phi(k);
  if (rho == 0) return base;
  const double top = std::asin(std::clamp(rho, -0.9999999, 0.9999999));
  double sum = 0;
  for (int i = 0; i < Legendre::kN; ++i) {
    const double t = 0.5 * top * (gl.x[i] + 1);
    const double st = std::sin(t), ct2 = 1 - st * st;
    sum += gl.w[i] * std::exp(-(h * h + k * k - 2 * h * k * st) / (2 * ct2));
  }
  return std::clamp(base + 0.5 * top * sum / (2 * M_PI), 0.0, 1.0);
}

double RadiusFactor(double rho, double rho_half) {
  // The halves agree with probability 1/2 + asin(rho_half) / pi.
  const double same = 0.5 + std::asin(std::clamp(rho_half, -1.0, 1.0)) / M_PI;
  return same * ChainFactors::Interpolate(Factors().radius_same, rho) +
         (1 - same) * ChainFactors::Interpolate(Factors().radius_apart, rho);
}
double CosineFactor(double rho) { return ChainFactors::Interpolate(Factors().cosine, rho); }

double KeptScoreCorrelation(double c, double ka, double kb) {
  // In the scores s the deviate is Z = PhiInverse(1 - k (1 - Phi(s))), and
  // the pair's density is the normal one of each s times the normal
  // copula's density at the Z's (by the trapezoid rule on a grid of s).
  if (c == 0) return 0;
  c = std::clamp(c, -0.999, 0.999);
  constexpr int kSteps = 73;
  constexpr double kLimit = 6.0, kStep = 2 * kLimit / (kSteps - 1);
  // The grid's deviates, for the last shares asked (a fit asks for many
  // correlations at the same shares).
  thread_local double last_ka = -1, last_kb = -1, s[kSteps], za[kSteps], zb[kSteps], w[kSteps];
  if (ka != last_ka || kb != last_kb) {
    for (int i = 0; i < kSteps; ++i) {
      s[i] = -kLimit + kStep * i;
      w[i] = std::exp(-0.5 * s[i] * s[i]);
      const double upper = 1 - Phi(s[i]);
      za[i] = PhiInverse(1 - ka * upper);
      zb[i] = PhiInverse(1 - kb * upper);
    }
    last_ka = ka;
    last_kb = kb;
  }
  const double q = 1 - c * c;
  double n = 0, ea = 0, eb = 0, eaa = 0, ebb = 0, eab = 0;
  for (int i = 0; i < kSteps; ++i) {
    for (int j = 0; j < kSteps; ++j) {
      const double x = za[i], y = zb[j];
      const double f =
          w[i] * w[j] * std::exp(-(c * c * (x * x + y * y) - 2 * c * x * y) / (2 * q));
      n += f;
      ea += f * s[i];
      eb += f * s[j];
      eaa += f * s[i] * s[i];
      ebb += f * s[j] * s[j];
      eab += f * s[i] * s[j];
    }
  }
  ea /= n, eb /= n;
  const double va = eaa / n - ea * ea, vb = ebb / n - eb * eb;
  if (!(va > 0 && vb > 0)) return c;
  return (eab / n - ea * eb) / std::sqrt(va * vb);
}

double JointWetProbability(const double pa[2], double ka, const double pb[2], double kb,
                           double rho, double kept_rho) {
  // The chain of the two stations' wet/dry days: state 2 * wet_a + wet_b.
  const double both_kept =
      kept_rho == 0 ? ka * kb : BivariateUpper(PhiInverse(1 - ka), PhiInverse(1 - kb), kept_rho);
  double t[4][4];
  for (int sa = 0; sa < 2; ++sa) {
    for (int sb = 0; sb < 2; ++sb) {
      const double qa = pa[sa] * ka, qb = pb[sb] * kb;
      const double both =
          BivariateUpper(PhiInverse(1 - pa[sa]), PhiInverse(1 - pb[sb]), rho) * both_kept;
      double* row = t[2 * sa + sb];
      row[3] = both;
      row[2] = std::max(0.0, qa - both);
      row[1] = std::max(0.0, qb - both);
      row[0] = std::max(0.0, 1 - row[1] - row[2] - row[3]);
    }
  }
  // The stationary distribution: pi (T - I) = 0 with the sum of pi 1, the
  // last equation replaced by the sum.
  double m[4][5];
  for (int u = 0; u < 4; ++u) {
    for (int v = 0; v < 4; ++v) m[u][v] = (u == 3) ? 1.0 : t[v][u] - (u == v ? 1.0 : 0.0);
    m[u][4] = u == 3 ? 1.0 : 0.0;
  }
  for (int col = 0; col < 4; ++col) {
    int piv = col;
    for (int r = col + 1; r < 4; ++r) {
      if (std::fabs(m[r][col]) > std::fabs(m[piv][col])) piv = r;
    }
    for (int q = 0; q < 5; ++q) std::swap(m[col][q], m[piv][q]);
    if (m[col][col] == 0) return 0;  // no chain: a station never or always wet
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = m[r][col] / m[col][col];
      for (int q = col; q < 5; ++q) m[r][q] -= f * m[col][q];
    }
  }
  double pi[4];
  for (int u = 0; u < 4; ++u) pi[u] = std::max(0.0, m[u][4] / m[u][u]);
  return pi[3] / (pi[0] + pi[1] + pi[2] + pi[3]);
}

void ResidualShares(double share[3][3]) {
  // The residuals' stationary covariance and, for each draw j, its part:
  // the sum over k of A^k B e_j e_j' B' A'^k, on the diagonal.
  double total[3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) share[i][j] = 0;
  }
  for (int j = 0; j < 3; ++j) {
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = kResidualShock[i][j];
    for (int k = 0; k < 400; ++k) {
      for (int i = 0; i < 3; ++i) {
        share[i][j] += v[i] * v[i];
        total[i] += v[i] * v[i];
      }
      double next[3] = {};
      for (int i = 0; i < 3; ++i) {
        for (int l = 0; l < 3; ++l) next[i] += kResidualLag[i][l] * v[l];
      }
      for (int i = 0; i < 3; ++i) v[i] = next[i];
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) share[i][j] /= total[i];
  }
}

void ResidualCorrelations(const double rho[3], double t[3]) {
  static const auto shares = [] {
    std::array<std::array<double, 3>, 3> m{};
    double raw[3][3];
    ResidualShares(raw);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = raw[i][j];
    }
    return m;
  }();
  // Draw j's deviate takes its radius from draw j - 1 (the first from
  // yesterday's third), whose half follows draw j's correlations, and its
  // cosine from draw j.
  double c[3];
  for (int j = 0; j < 3; ++j) c[j] = RadiusFactor(rho[(j + 2) % 3], rho[j]) * CosineFactor(rho[j]);
  for (int i = 0; i < 3; ++i) {
    t[i] = 0;
    for (int j = 0; j < 3; ++j) t[i] += shares[i][j] * c[j];
  }
}

void FitResidualDraws(const double target[3], double rho[3]) {
  auto miss = [&](const double r[3]) {
    double t[3], sum = 0;
    ResidualCorrelations(r, t);
    for (int i = 0; i < 3; ++i) sum += (t[i] - target[i]) * (t[i] - target[i]);
    return sum;
  };
  // The draws interact (each deviate's radius is the previous draw's), so
  // the three are fitted together, by least squares: a coarse grid, then
  // coordinate-wise golden sections.
  double best = INFINITY;
  for (int i = -5; i <= 5; ++i) {
    for (int j = -5; j <= 5; ++j) {
      for (int k = -5; k <= 5; ++k) {
        const double r[3] = {i / 5.0 * 0.999, j / 5.0 * 0.999, k / 5.0 * 0.999};
        const double m = miss(r);
        if (m < best) {
          best = m;
          for (int q = 0; q < 3; ++q) rho[q] = r[q];
        }
      }
    }
  }
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int sweep = 0; sweep < 12; ++sweep) {
    const double reach = sweep == 0 ? 0.2 : 0.05;
    for (int q = 0; q < 3; ++q) {
      double lo = std::max(-0.999, rho[q] - reach), hi = std::min(0.999, rho[q] + reach);
      double r[3] = {rho[0], rho[1], rho[2]};
      for (int it = 0; it < 40; ++it) {
        const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
        r[q] = x1;
        const double f1 = miss(r);
        r[q] = x2;
        const double f2 = miss(r);
        (f1 < f2 ? hi : lo) = f1 < f2 ? x2 : x1;
      }
      r[q] = 0.5 * (lo + hi);
      if (miss(r) <= miss(rho)) rho[q] = r[q];
    }
  }
}

void SetDayByDayRain(const std::string& wpm1_text, StationDrawProbabilities* out) {
  out->after_dry.clear();
  out->after_wet.clear();
  out->kept.clear();
  out->month.clear();
  static const Layout kSkip(R"L(())L");
  static const Layout kRow(kMonthlyRowLayout);
  TextRecords src(wpm1_text);
  ReadError re;
  RainRows rows;
  F12 skipped;
  bool ok = kSkip.Read(&src, {}, &re) && kSkip.Read(&src, {}, &re);
  for (int k = 0; k < 4 && ok; ++k) ok = kRow.Read(&src, {skipped}, &re);
  ok = ok && kRow.Read(&src, {rows.rmo}, &re) && kRow.Read(&src, {rows.sd}, &re) &&
       kRow.Read(&src, {rows.skew}, &re) && kRow.Read(&src, {rows.pwd}, &re) &&
       kRow.Read(&src, {rows.pww}, &re);
  if (!ok) return;
  for (int32_t m = 1; m <= 12; ++m) {
    if (!(rows.pww(m) > rows.pwd(m) && rows.pwd(m) > 0 && rows.pww(m) < 1)) return;
  }
  // Parameter preparation as the program does it for rows it keeps.
  RainSetUp setup;
  PrepareRainSetUp(rows, &setup);
  PrepareProgramRain(rows, setup);
  ForEachCycleDay([&](int32_t, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
    int32_t mop = MOP;
    WET_DRY_STATE = 1;
    SetDayParameters(IDA, ND, mop);
    out->after_dry.push_back(std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0));
    WET_DRY_STATE = 2;
    SetDayParameters(IDA, ND, MOP);
    out->after_wet.push_back(std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0));
    out->kept.push_back(Kept(setup, DAY_RAIN_MEAN, DAY_RAIN_STDEV, DAY_RAIN_SKEW, PCF(month)).k);
    out->month.push_back(month);
  });
  WET_DRY_STATE = 1;
}

void DayByDayJointWet(const StationDrawProbabilities& a, const StationDrawProbabilities& b,
                      const std::vector<double>& rhos, const double kept_rho[12],
                      std::vector<std::array<double, 12>>* per_day) {
  const size_t n = std::min(a.kept.size(), b.kept.size());
  per_day->assign(rhos.size(), {});
  if (n == 0) return;
  // What does not depend on rho: the draws' thresholds on the latent normal
  // and the chance that both amounts reach the wet-day threshold.
  struct Day {
    double p[2][2], k[2], z[2][2], both_kept;
    int month;
    size_t kind;  // the days of the cycle's years that are alike share one
  };
  std::vector<Day> days(n);
  std::map<std::array<double, 5>, size_t> kinds;
  std::vector<size_t> first_of_kind;
  double count[12] = {};
  for (size_t d = 0; d < n; ++d) {
    Day& day = days[d];
    const StationDrawProbabilities* s[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
      day.p[i][0] = s[i]->after_dry[d];
      day.p[i][1] = s[i]->after_wet[d];
      day.k[i] = s[i]->kept[d];
      for (int w = 0; w < 2; ++w) day.z[i][w] = PhiInverse(1 - day.p[i][w]);
    }
    day.month = a.month[d];
    const double kr = kept_rho[day.month - 1];
    day.both_kept = kr == 0 ? day.k[0] * day.k[1]
                            : BivariateUpper(PhiInverse(1 - day.k[0]), PhiInverse(1 - day.k[1]), kr);
    count[day.month - 1] += 1;
    const std::array<double, 5> key = {a.after_dry[d], a.after_wet[d], b.after_dry[d],
                                       b.after_wet[d], day.both_kept};
    const auto [at, added] = kinds.emplace(key, first_of_kind.size());
    if (added) first_of_kind.push_back(d);
    day.kind = at->second;
  }
  // Each trial correlation is a walk of its own: they run side by side,
  // each writing only its own row, so the result does not depend on the
  // number of threads.
  auto walk = [&](size_t r, std::vector<std::array<double, 4>>& both_of) {
    for (size_t u = 0; u < both_of.size(); ++u) {
      const Day& day = days[first_of_kind[u]];
      for (int st = 0; st < 4; ++st) {
        both_of[u][st] = BivariateUpper(day.z[0][st / 2], day.z[1][st % 2], rhos[r]) * day.both_kept;
      }
    }
    // The pair's chain, state 2 * wet_a + wet_b of the day before; the last
    // two months of the cycle settle it first.
    double pi[4] = {1, 0, 0, 0}, sum[12] = {};
    const size_t settle = std::min<size_t>(n, 61);
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t d = pass == 0 ? n - settle : 0; d < n; ++d) {
        const Day& day = days[d];
        double next[4] = {};
        for (int sa = 0; sa < 2; ++sa) {
          for (int sb = 0; sb < 2; ++sb) {
            const double w = pi[2 * sa + sb];
            if (w == 0) continue;
            const double qa = day.p[0][sa] * day.k[0], qb = day.p[1][sb] * day.k[1];
            const double both = both_of[day.kind][2 * sa + sb];
            const double only_a = std::max(0.0, qa - both), only_b = std::max(0.0, qb - both);
            next[3] += w * both;
            next[2] += w * only_a;
            next[1] += w * only_b;
            next[0] += w * std::max(0.0, 1 - both - only_a - only_b);
          }
        }
        const double total = next[0] + next[1] + next[2] + next[3];
        for (double& x : next) x /= total;
        if (pass == 1) sum[day.month - 1] += next[3];
        std::copy(next, next + 4, pi);
      }
    }
    for (int m = 0; m < 12; ++m) (*per_day)[r][m] = count[m] > 0 ? sum[m] / count[m] : 0;
  };
  const size_t threads =
      std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::min<size_t>(8, rhos.size()));
  std::vector<std::thread> workers;
  auto stripe = [&](size_t first) {
    std::vector<std::array<double, 4>> both_of(first_of_kind.size());
    for (size_t r = first; r < rhos.size(); r += threads) walk(r, both_of);
  };
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(stripe, t);
  stripe(0);
  for (std::thread& w : workers) w.join();
}

bool ReadDrawProbabilities(const std::string& path, StationDrawProbabilities* out,
                           std::string* err) {
  std::ifstream in;
  if (!multisite::OpenInputFile(path, &in, err)) return false;
  std::string line;
  for (int number = 1; number <= 11 && std::getline(in, line); ++number) {
    if (number < 10) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    double* row = number == 10 ? out->p_wet_dry : out->p_wet_wet;
    for (int m = 0; m < 12; ++m) {
      std::string f = line.size() > static_cast<size_t>(6 * m) ? line.substr(6 * m, 6) : "";
      f.erase(std::remove(f.begin(), f.end(), ' '), f.end());
      char* end = nullptr;
      double v = f.empty() ? 0.0 : std::strtod(f.c_str(), &end);
      if (!f.empty() && end != f.c_str() + f.size()) {
        *err = path + ": line " + std::to_string(number) + ", columns " +
               std::to_string(6 * m + 1) + "-" + std::to_string(6 * m + 6) + ": \"" + f +
               "\" is not a number";
        return false;
      }
      if (f.find('.') == std::string::npos) v /= 100;  // two implied decimals
      if (!(v > 0 && v < 1)) {
        *err = path + ": line " + std::to_string(number) + " (" +
               (number == 10 ? "PW/D" : "PW/W") + "), month " + std::to_string(m + 1) +
               ": probability " + f +
               " is not above 0 and below 1 (write the file with vork-stats)";
        return false;
      }
      row[m] = v;
    }
    if (number == 11) {
      std::ifstream again(path, std::ios::binary);
      std::stringstream text;
      text << again.rdbuf();
      SetDayByDayRain(text.str(), out);
      return true;
    }
  }
  *err = path + ": ends before line 11 (PW/W)";
  return false;
}

multisite::LatentCorrelations FitLatentCorrelations(
    const std::vector<std::string>& names, const GroupStatistics& g,
    const std::vector<StationDrawProbabilities>& draws, const std::vector<TargetShift>* shifts,
    std::vector<std::string>* notes) {
  using multisite::kSlotCount;
  const size_t n = names.size();
  multisite::LatentCorrelations out;
  out.stations = names;
  for (auto& month : out.m) {
    for (Matrix& m : month) m = Matrix::Identity(n);
  }
  char buf[400];
  // A station's kept share k of month m (the wet draws of at least the
  // threshold): the k at which the chain of wet days, P(wet | state) =
  // k p(state), has the wet-day fraction w of the days the pair shares:
  // w = k pd / (1 - k pw + k pd). Those days' own fraction, not the whole
  // record's: records of different periods (one wetter in the years they
  // share) would else read their joint wet days as correlation.
  auto kept = [&](size_t i, int m, double wet, double days) {
    const double pd = draws[i].p_wet_dry[m - 1], pw = draws[i].p_wet_wet[m - 1];
    const double w = days > 0 ? wet / days : 0;
    return std::clamp(w / (pd * (1 - w) + w * pw), 0.05, 1.0);
  };
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = a + 1; b < n; ++b) {
      const size_t p = g.PairIndex(a, b);
      const std::string pair = names[a] + " and " + names[b];
      if (g.overlap_days[p] < kMinOverlapDays) {
        std::snprintf(buf, sizeof buf,
                      "multisite: %s overlap on %.0f days (under two years): taken as "
                      "independent",
                      pair.c_str(), g.overlap_days[p]);
        notes->push_back(buf);
        continue;
      }
      // Sums over a set of months.
      auto sum = [&](const std::vector<int>& months) {
        PairMonth w;
        for (int m : months) {
          const PairMonth& pm = g.pair[p * 12 + m - 1];
          w.rain_days += pm.rain_days;
          w.joint_wet += pm.joint_wet;
          w.same_previous += pm.same_previous;
          w.amount.Add(pm.amount);
          for (int v = 0; v < kPairVarCount; ++v) w.anomaly[v].Add(pm.anomaly[v]);
        }
        return w;
      };
      bool day_by_day = false;
      std::vector<std::array<double, 12>> grid;
      // The day tables' wet draws are those of the calibrated rows, whose
      // wet-day fraction is the whole record's; the days the pair shares
      // may be wetter or drier (records of different periods). Their days
      // wet at both are carried over to the whole records' fractions at the
      // same ratio to independence, so that a wetter shared period is not
      // read as correlation. Records of the same days are left as they are.
      auto record_ratio = [&](size_t i, int m, double wet, double days) {
        const StationMonth& sm = g.station[i * 12 + m - 1];
        if (!(days > 0 && wet > 0 && sm.days > 0)) return 1.0;
        return (sm.wet / sm.days) / (wet / days);
      };
      auto occurrence = [&](const std::vector<int>& months, double shift, double kept_rho) {
        double observed = 0, days = 0;
        for (int m : months) {
          const PairMonth& pm = g.pair[p * 12 + m - 1];
          double joint = pm.joint_wet;
          if (day_by_day) {
            joint *= record_ratio(a, m, pm.wet_a, pm.rain_days) * record_ratio(b, m, pm.wet_b, pm.rain_days);
          }
          observed += joint;
          days += pm.rain_days;
        }
        observed = std::max(0.0, observed + shift * days);
        auto model = [&](double rho) {
          double e = 0;
          for (int m : months) {
            const PairMonth& pm = g.pair[p * 12 + m - 1];
            const double days = pm.rain_days;
            if (days == 0) continue;
            if (day_by_day) {
              // Between the grid's points, linearly.
              const auto at = std::upper_bound(kRhoGrid.begin(), kRhoGrid.end(), rho);
              const size_t hi = std::clamp<size_t>(at - kRhoGrid.begin(), 1, kRhoGrid.size() - 1);
              const double x0 = kRhoGrid[hi - 1], x1 = kRhoGrid[hi];
              const double t = std::clamp((rho - x0) / (x1 - x0), 0.0, 1.0);
              e += days * (grid[hi - 1][m - 1] + t * (grid[hi][m - 1] - grid[hi - 1][m - 1]));
              continue;
            }
            const double pa[2] = {draws[a].p_wet_dry[m - 1], draws[a].p_wet_wet[m - 1]};
            const double pb[2] = {draws[b].p_wet_dry[m - 1], draws[b].p_wet_wet[m - 1]};
            e += days * JointWetProbability(pa, kept(a, m, pm.wet_a, days), pb,
                                            kept(b, m, pm.wet_b, days), rho, kept_rho);
          }
          return e;
        };
        return Invert(model, observed, -0.99, 0.999);
      };
      // The correlation of the amounts' deviates at latent rho: the share q
      // of the days wet at both whose previous wet day was the same shares
      // the radius's correlation too.
      auto amount_deviates = [&](const PairMonth& w, double rho) {
        const double q = w.joint_wet > 0 ? w.same_previous / w.joint_wet : 0;
        return CosineFactor(rho) * (q * RadiusFactor(rho, rho) + (1 - q) * RadiusFactor(0, 0));
      };
      // Each station's share of wet draws kept over a set of months.
      auto kept_share = [&](size_t i, const std::vector<int>& months) {
        double sum = 0, count = 0;
        for (int m : months) {
          if (draws[i].kept.empty()) {
            const PairMonth& pm = g.pair[p * 12 + m - 1];
            sum += kept(i, m, i == a ? pm.wet_a : pm.wet_b, pm.rain_days);
            count += 1;
            continue;
          }
          for (size_t d = 0; d < draws[i].kept.size(); ++d) {
            if (draws[i].month[d] != m) continue;
            sum += draws[i].kept[d];
            count += 1;
          }
        }
        return count > 0 ? sum / count : 1.0;
      };
      // The amounts' latent correlation of a target and, in *corner, the
      // one that gives the target on the days both keep: the corner of the
      // deviates' joint distribution above both thresholds, whose scores
      // correlate less. The corner's decides which wet draws both keep; the
      // one written stays the deviates' own, which a run's misses
      // (--refine) aim more steadily.
      auto amount = [&](const PairMonth& w, double target, const std::vector<int>& months,
                        double* corner) {
        const double ka = kept_share(a, months), kb = kept_share(b, months);
        *corner = Invert(
            [&](double rho) { return KeptScoreCorrelation(amount_deviates(w, rho), ka, kb); },
            target);
        return Invert([&](double rho) { return amount_deviates(w, rho); }, target);
      };
      std::vector<int> year(12);
      for (int m = 1; m <= 12; ++m) year[m - 1] = m;
      const PairMonth whole = sum(year);
      double year_occ = NAN, year_amt = NAN, year_corner = 0, year_t[3] = {NAN, NAN, NAN};
      bool said_occ = false, said_amt = false, said_t[3] = {};
      const bool cycle = g.window == kAnnualCycle;
      double values[12][kSlotCount], occ_weight[12], kept_rho[12];
      // Each month's window, its days, the shift a run's misses ask for and
      // its target statistics, for both passes below.
      struct MonthInputs {
        std::vector<int> window;
        PairMonth w;
        TargetShift shift;
        PairSummary target;
      };
      MonthInputs inputs[12];
      for (int m = 1; m <= 12; ++m) {
        MonthInputs& in = inputs[m - 1];
        in.window = WindowMonths(m, g.window);
        in.w = sum(in.window);
        if (shifts != nullptr) in.shift = (*shifts)[p * 12 + m - 1];
        in.target = SummarisePair(g, a, b, m);
      }
      // The amounts first: their deviates decide which wet draws both keep.
      for (int m = 1; m <= 12; ++m) {
        const std::vector<int>& window = inputs[m - 1].window;
        const PairMonth& w = inputs[m - 1].w;
        const TargetShift& shift = inputs[m - 1].shift;
        const PairSummary& target = inputs[m - 1].target;
        const PairMonth& counts = cycle ? whole : w;
        double rho_amt, rho_corner = 0;
        if (counts.amount.n >= kMinAmountPairs && !std::isnan(target.amount)) {
          rho_amt = amount(w, target.amount + shift.amount, window, &rho_corner);
        } else {
          if (std::isnan(year_amt)) {
            year_amt = whole.amount.n >= kMinAmountPairs
                           ? amount(whole, whole.amount.Correlation(), year, &year_corner)
                           : 0.0;
          }
          rho_amt = year_amt;
          rho_corner = year_corner;
          if (!said_amt) {
            std::snprintf(buf, sizeof buf,
                          "multisite: %s: %.0f days wet at both in the window of month %d (under %.0f): "
                          "amounts from %s",
                          pair.c_str(), w.amount.n, m, kMinAmountPairs,
                          whole.amount.n >= kMinAmountPairs ? "the whole year" : "none (independent)");
            notes->push_back(buf);
            said_amt = true;
          }
        }
        // The amounts' deviates on days wet at both: how often both reach
        // the threshold together.
        kept_rho[m - 1] = amount_deviates(w, rho_corner);
        values[m - 1][multisite::kAmount] = rho_amt;
      }
      // The program's days of the pair, where both stations' rows are known:
      // the shares of days wet at both on a grid of latent correlations.
      day_by_day = !draws[a].kept.empty() && !draws[b].kept.empty();
      if (day_by_day) DayByDayJointWet(draws[a], draws[b], kRhoGrid, kept_rho, &grid);
      for (int m = 1; m <= 12; ++m) {
        const std::vector<int>& window = inputs[m - 1].window;
        const PairMonth& w = inputs[m - 1].w;
        const TargetShift& shift = inputs[m - 1].shift;
        // The month's own statistics or, with the annual cycle, the cycle's
        // (all the year's days stand behind them).
        const PairSummary& target = inputs[m - 1].target;
        const PairMonth& counts = cycle ? whole : w;
        const double kept_rho_m = kept_rho[m - 1];
        double rho_occ;
        // With the annual cycle, a month's own occurrence needs its own
        // days wet at both; without them the cycle of the others stands in.
        const bool own_occurrence = (cycle ? w : counts).joint_wet >= kMinJointWet;
        if (own_occurrence && w.rain_days > 0 && !std::isnan(target.joint_wet)) {
          rho_occ = occurrence(window, shift.joint_wet, kept_rho_m);
        } else {
          if (std::isnan(year_occ)) year_occ = whole.joint_wet >= kMinJointWet ? occurrence(year, 0.0, kept_rho_m) : 0.0;
          rho_occ = year_occ;
          if (!said_occ) {
            std::snprintf(buf, sizeof buf,
                          "multisite: %s: %.0f days wet at both in the window of month %d (under %.0f): "
                          "occurrence from %s",
                          pair.c_str(), w.joint_wet, m, kMinJointWet,
                          whole.joint_wet < kMinJointWet ? "none (independent)"
                          : cycle                        ? "the annual cycle of the other months"
                                                         : "the whole year");
            notes->push_back(buf);
            said_occ = true;
          }
        }
        double t[3];
        static const char* kVar[3] = {"maximum temperatures", "minimum temperatures", "radiation"};
        for (int v = 0; v < 3; ++v) {
          if (counts.anomaly[v].n >= kMinAnomalyDays && !std::isnan(target.anomaly[v])) {
            t[v] = std::clamp(target.anomaly[v] + shift.anomaly[v], -1.0, 1.0);
          } else {
            if (std::isnan(year_t[v])) {
              year_t[v] = whole.anomaly[v].n >= kMinAnomalyDays ? whole.anomaly[v].Correlation() : 0.0;
            }
            t[v] = year_t[v];
            if (!said_t[v]) {
              std::snprintf(buf, sizeof buf,
                            "multisite: %s: %.0f days with %s at both in the window of month %d (under "
                            "%.0f): %s",
                            pair.c_str(), w.anomaly[v].n, kVar[v], m, kMinAnomalyDays,
                            whole.anomaly[v].n >= kMinAnomalyDays ? "from the whole year"
                                                                  : "taken as independent");
              notes->push_back(buf);
              said_t[v] = true;
            }
          }
          if (std::isnan(t[v])) t[v] = 0;
        }
        double rho_res[3];
        FitResidualDraws(t, rho_res);
        const double v[kSlotCount] = {rho_occ, values[m - 1][multisite::kAmount], rho_res[0],
                                      rho_res[1], rho_res[2]};
        for (int s = 0; s < kSlotCount; ++s) values[m - 1][s] = v[s];
        occ_weight[m - 1] = own_occurrence ? w.joint_wet : 0.0;
      }
      if (cycle) {
        // The occurrence's latent correlations of the months, each from the
        // month's own days and wet-day probabilities, smoothed by the cycle.
        double occ[12];
        // Whether the cycle keeps its harmonic is judged on the share of
        // days wet at both, not on the latent correlations: near 1 these
        // reach their bound in the wettest months, and their scatter about
        // a harmonic is no measure of their noise.
        for (int k = 0; k < 12; ++k) occ[k] = values[k][multisite::kOccurrence];
        const Harmonic h =
            SummarisePair(g, a, b, 1).joint_wet_seasonal ? Harmonic::kKept : Harmonic::kDropped;
        for (int m = 1; m <= 12; ++m) {
          const double c = AnnualCycleAt(occ, occ_weight, m, h);
          if (!std::isnan(c)) values[m - 1][multisite::kOccurrence] = std::clamp(c, -0.99, 0.999);
        }
      }
      for (int m = 1; m <= 12; ++m) {
        for (int s = 0; s < kSlotCount; ++s) {
          Matrix& mat = out.m[m - 1][s];
          mat(a, b) = mat(b, a) = std::round(values[m - 1][s] * 1e4) / 1e4;
        }
      }
    }
  }
  // Every matrix positive definite: the nearest correlation matrix where the
  // pairwise fit is not. The four decimals written are what the run reads.
  for (int m = 1; m <= 12; ++m) {
    for (int s = 0; s < kSlotCount; ++s) {
      Matrix& mat = out.m[m - 1][s];
      std::vector<float> l;
      if (multisite::Cholesky(mat, &l, 1e-6)) continue;
      double distance = 0;
      Matrix near = multisite::NearestCorrelation(mat, 1e-4, &distance);
      for (double& v : near.a) v = std::round(v * 1e4) / 1e4;
      for (int k = 0; k < 100 && !multisite::Cholesky(near, &l, 1e-6); ++k) {
        for (size_t i = 0; i < n; ++i) {
          for (size_t j = 0; j < n; ++j) {
            if (i != j) near(i, j) = std::trunc(near(i, j) * 0.995 * 1e4) / 1e4;
          }
        }
      }
      double d = 0;
      for (size_t i = 0; i < n * n; ++i) d += (near.a[i] - mat.a[i]) * (near.a[i] - mat.a[i]);
      std::snprintf(buf, sizeof buf,
                    "multisite: month %d, %s: the pairwise fit is not positive definite "
                    "(smallest eigenvalue %.4f); the nearest correlation matrix moves it by "
                    "%.4f (Frobenius norm; largest change %.4f)",
                    m, multisite::kSlotNames[s], multisite::MinEigenvalue(mat), std::sqrt(d),
                    [&] {
                      double mx = 0;
                      for (size_t i = 0; i < n * n; ++i) mx = std::max(mx, std::fabs(near.a[i] - mat.a[i]));
                      return mx;
                    }());
      notes->push_back(buf);
      mat = near;
    }
  }
  return out;
}

}  // namespace vork::stats
