#include "residual_law.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "generators/distributions.h"
#include "generators/random.h"
#include "generators/temperature.h"

namespace vork::stats {
namespace {

// Any fixed seed will do; not one of the program's own, so that a check run
// of the program does not replay the very deviates the tables come from.
constexpr int32_t kSeed = 271828183;

double Phi(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
double phi(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi); }

// E|T| for T normal with mean m and deviation s.
double AbsMean(double m, double s) {
  if (!(s > 0) || std::fabs(m) > 8.0 * s) return std::fabs(m);
  return m * (1.0 - 2.0 * Phi(-m / s)) + 2.0 * s * phi(m / s);
}

// Stationary covariance of the residuals: S = A S A' + B B', with the
// generator's lag (A) and shock (B) coefficients.
void Stationary(double S[3][3]) {
  for (int32_t i = 0; i < 3; ++i) std::fill(S[i], S[i] + 3, 0.0);
  for (int32_t it = 0; it < 200; ++it) {
    double N[3][3] = {};
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        double s = 0;
        for (int32_t k = 0; k < 3; ++k) {
          s += kResidualShock[i][k] * kResidualShock[j][k];
          for (int32_t l = 0; l < 3; ++l) s += kResidualLag[i][k] * S[k][l] * kResidualLag[j][l];
        }
        N[i][j] = s;
      }
    }
    for (int32_t i = 0; i < 3; ++i) std::copy(N[i], N[i] + 3, S[i]);
  }
}

// E[T |T|] for T normal with mean m and deviation s.
double SignedSquareMean(double m, double s) {
  if (!(s > 0) || std::fabs(m) > 8.0 * s) return m * std::fabs(m);
  return (m * m + s * s) * (1.0 - 2.0 * Phi(-m / s)) + 2.0 * m * s * phi(m / s);
}

}  // namespace

const ResidualLaw& ResidualLaw::Get() {
  static const ResidualLaw law;
  return law;
}

ResidualLaw::ResidualLaw() {
  double S[3][3];
  Stationary(S);
  cxx_ = S[0][0];
  cnn_ = S[1][1];
  cxn_ = S[0][1];
  c33_ = S[2][2];

  // The residual process as the generator runs it: three deviates a day
  // from one stream, each from the uniform the one before drew and a new
  // one, the stream's uniforms scaled as the program scales them.
  xs_.resize(kDays);
  ns_.resize(kDays);
  int32_t state = kSeed;
  auto uniform = [&state] {
    state = NextState(state);
    return ScaledUniform(state);
  };
  float carry = uniform();
  double r[3] = {0, 0, 0};
  constexpr int32_t kSettle = 64;
  for (int32_t day = -kSettle; day < kDays; ++day) {
    double e[3];
    for (double& v : e) {
      const float u = uniform();
      v = ADSTN(carry, u);
      carry = u;
    }
    double next[3];
    for (int32_t i = 0; i < 3; ++i) {
      double s = 0;
      for (int32_t j = 0; j < 3; ++j) s += kResidualShock[i][j] * e[j] + kResidualLag[i][j] * r[j];
      next[i] = s;
    }
    std::copy(next, next + 3, r);
    if (day >= 0) {
      xs_[static_cast<std::size_t>(day)] = static_cast<float>(r[0]);
      ns_[static_cast<std::size_t>(day)] = static_cast<float>(r[1]);
    }
  }

  tails_.assign(static_cast<std::size_t>(kAngles + 1) * kThresholds, Tail{});
  end_.assign(kAngles + 1, -1);
}

// A day lies below every threshold -t over its Z: it is counted at the
// largest grid t with t <= -Z, and the counts are summed from the top. An
// angle's column is made when first asked for: a station's deviations span
// a few of them.
void ResidualLaw::Column(int32_t a) const {
  if (end_[a] >= 0) return;
  const double angle = 0.5 * std::numbers::pi * a / kAngles;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double sd = std::sqrt(cs * cs * cxx_ + sn * sn * cnn_ - 2.0 * cs * sn * cxn_);
  const double dx = cs / sd, dn = sn / sd;
  Tail bins[kThresholds] = {};
  for (std::size_t d = 0; d < xs_.size(); ++d) {
    const double x = xs_[d], z = dx * x - dn * ns_[d];
    const double k = std::min(std::max((-z - kLow) * kPerStep, 0.0), double{kThresholds - 1});
    Tail& b = bins[static_cast<std::size_t>(k)];
    b.p += 1;
    b.z += z;
    b.x += x;
    b.xx += x * x;
    b.n += ns_[d];
    b.nn += static_cast<double>(ns_[d]) * ns_[d];
  }
  Tail* row = &tails_[static_cast<std::size_t>(a * kThresholds)];
  Tail above;
  end_[a] = 0;
  for (int32_t k = kThresholds - 1; k >= 0; --k) {
    if (end_[a] == 0 && bins[k].p > 0) end_[a] = k + 1;
    above.p += bins[k].p;
    above.z += bins[k].z;
    above.x += bins[k].x;
    above.xx += bins[k].xx;
    above.n += bins[k].n;
    above.nn += bins[k].nn;
    row[k] = {above.p / kDays,  above.z / kDays, above.x / kDays,
              above.xx / kDays, above.n / kDays, above.nn / kDays};
  }
}

double ResidualLaw::SwapShift(double mx, double mn, double sx, double sn) const {
  return SwapMoments(mx, mn, sx, sn).mean;
}

ResidualLaw::Swap ResidualLaw::SwapMoments(double mx, double mn, double sx, double sn) const {
  const double vd = sx * sx * cxx_ + sn * sn * cnn_ - 2.0 * sx * sn * cxn_;
  if (!(vd > 0)) return {};
  const double sd = std::sqrt(vd), t = (mx - mn) / sd;
  const double u = std::max(0.0, (t - kLow) / kStep);
  if (u >= kThresholds - 1) return {};
  const double v =
      std::clamp(std::atan2(sn, sx) / (0.5 * std::numbers::pi) * kAngles, 0.0, double{kAngles});
  const int32_t i = std::min(static_cast<int32_t>(v), kAngles - 1);
  const int32_t j = static_cast<int32_t>(u);
  const double w = v - i, f = u - j;
  Column(i);
  Column(i + 1);
  const int32_t end = std::max(end_[i], end_[i + 1]);
  // The tail at grid threshold k, between the two angles.
  auto tail = [&](int32_t k) {
    if (k >= end) return Tail{};
    const Tail &a = At(i, k), &b = At(i + 1, k);
    return Tail{a.p + w * (b.p - a.p),    a.z + w * (b.z - a.z), a.x + w * (b.x - a.x),
                a.xx + w * (b.xx - a.xx), a.n + w * (b.n - a.n), a.nn + w * (b.nn - a.nn)};
  };
  Tail upper = tail(j + 1);
  const Tail lower = tail(j);
  const Tail at{lower.p + f * (upper.p - lower.p),   lower.z + f * (upper.z - lower.z),
                lower.x + f * (upper.x - lower.x),   lower.xx + f * (upper.xx - lower.xx),
                lower.n + f * (upper.n - lower.n),   lower.nn + f * (upper.nn - lower.nn)};
  // E[D; D < 0] from the tail's share and mean.
  const double low = sd * (t * at.p + at.z);
  // E[|Tmax|; D < 0] and E[Tmax |Tmax|; D < 0] slice by slice of Z, Tmax
  // normal within a slice with the slice's own mean and spread of X.
  double abs_part = 0, signed_square = 0;
  Tail from = at;
  for (int32_t k = j + 1;; ++k) {
    const double p = from.p - upper.p;
    if (p > 0) {
      const double m = (from.x - upper.x) / p;
      const double var = std::max(0.0, (from.xx - upper.xx) / p - m * m);
      abs_part += p * AbsMean(mx + sx * m, sx * std::sqrt(var));
      signed_square += p * SignedSquareMean(mx + sx * m, sx * std::sqrt(var));
    }
    if (k >= end) break;
    from = upper;
    upper = tail(k + 1);
  }
  // The swapped minimum T - 0.2 |T| squares to 1.04 T^2 - 0.4 T |T|.
  const double tt = at.p * mx * mx + 2.0 * mx * sx * at.x + sx * sx * at.xx;
  const double nn = at.p * mn * mn + 2.0 * mn * sn * at.n + sn * sn * at.nn;
  return {low - 0.2 * abs_part, 1.04 * tt - 0.4 * signed_square - nn};
}

}  // namespace vork::stats
