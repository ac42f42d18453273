// Expected values of the program's rainfall, day by day over a leap cycle.
// The trial draws and the blending of neighbouring months are the
// program's own routines; the amounts are integrated in closed form over
// the normal deviate (or the exponential variate) instead of sampled, so
// that the calibration is free of sampling noise. Those expectations are in
// double; what the program computes itself (its trial sums, the day
// parameters, its wet days and mean per wet day) stays in its own single
// precision.
#include "rain_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/calendar.h"
#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/rain.h"
#include "generators/random.h"
#include "simulation/day_weather.h"

namespace vork::stats {
namespace {

// Upper incomplete gamma function: series below s + 1, continued fraction
// above, where the series would cancel.
double UpperGamma(double s, double x) {
  if (x <= 0) return std::tgamma(s);
  const double front = std::exp(-x + s * std::log(x));
  if (x < s + 1.0) {
    double term = 1.0 / s, sum = term;
    for (int32_t n = 1; n < 500 && term > sum * 1e-16; ++n) {
      term *= x / (s + n);
      sum += term;
    }
    return std::tgamma(s) - front * sum;
  }
  constexpr double kTiny = 1e-300;
  double b = x + 1.0 - s, c = 1.0 / kTiny, d = 1.0 / b, h = d;
  for (int32_t i = 1; i < 500; ++i) {
    const double an = -i * (i - s);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1.0) < 1e-16) break;
  }
  return front * h;
}

}  // namespace

double CycleMonthLength(int32_t m) { return m == 2 ? 28.25 : TableMonthLength(m); }

float TableMonthLength(int32_t m) {
  return static_cast<float>(TableMonthDays(m));
}

void PrepareRainSetUp(const RainRows& rows, RainSetUp* setup) {
  SetStationDefaults();
  setup->exponential = false;
  for (int32_t m = 1; m <= 12; ++m) {
    if (rows.sd(m) < 1.0E-5f || rows.skew(m) < 1.0E-5f) setup->exponential = true;
  }
  // Stream 3 from its built-in seed, as at the start of every station.
  AINIX();
  setup->Z.clear();
  if (setup->exponential) {
    setup->REXP = ExponentialCalibration(kDefaultRainExponent, [] { return AUNIF(3); });
    return;
  }
  setup->REXP = 1.0f;
  setup->Z.reserve(12 * kSkewedTrials);
  for (int32_t m = 1; m <= 12; ++m) {
    float carried = AUNIF(3);
    for (int32_t i = 0; i < kSkewedTrials; ++i) {
      float V4 = AUNIF(3);
      setup->Z.push_back(ADSTN(carried, V4));
      carried = V4;
    }
  }
}

float CorrectionFactor(const RainSetUp& setup, int32_t m, float RST1, float sd, float skew) {
  if (setup.exponential) return 1.0f;
  const float* Z = &setup.Z[static_cast<size_t>(m - 1) * kSkewedTrials];
  return SkewedCorrectionFactor(RST1, sd, skew, [&Z] { return *Z++; });
}

namespace {

// E[Z^k; Z >= z] of the standard normal, k = 0..9.
void UpperMoments(double z, double M[10]) {
  if (z == -INFINITY) {
    static constexpr double kFull[10] = {1, 0, 1, 0, 3, 0, 15, 0, 105, 0};
    std::copy(kFull, kFull + 10, M);
    return;
  }
  if (z == INFINITY) {
    std::fill(M, M + 10, 0.0);
    return;
  }
  const double phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
  M[0] = 0.5 * std::erfc(z / std::numbers::sqrt2);
  M[1] = phi;
  double zk = 1.0;  // z^(k-1)
  for (int32_t k = 2; k < 10; ++k) {
    zk *= z;
    M[k] = zk * phi + (k - 1) * M[k - 2];
  }
}

// E[X^n; Z >= z] for X = alpha + r Z, from the moments of Z above z.
double PowerMoment(int32_t n, double alpha, double r, const double M[10]) {
  double a[10], rk = 1.0, sum = 0.0, binom = 1.0;
  a[0] = 1.0;
  for (int32_t k = 1; k <= n; ++k) a[k] = a[k - 1] * alpha;
  for (int32_t k = 0; k <= n; ++k) {
    sum += binom * a[n - k] * rk * M[k];
    binom = binom * (n - k) / (k + 1);
    rk *= r;
  }
  return sum;
}

}  // namespace

KeptAmount Kept(const RainSetUp& setup, double mean, double sd, double skew, double pcf) {
  KeptAmount out;
  if (pcf <= 0) return out;
  if (setup.exponential) {
    if (mean <= 0) return out;
    // mean * E^K >= kWetDayRain for E of the unit exponential: E >= x0.
    const double K = kDefaultRainExponent;
    const double x0 = std::pow(mean / kWetDayRain, -1.0 / K);
    out.k = std::exp(-x0);
    out.m1 = mean * UpperGamma(K + 1.0, x0);
    out.m2 = mean * mean * UpperGamma(2.0 * K + 1.0, x0);
    out.m3 = mean * mean * mean * UpperGamma(3.0 * K + 1.0, x0);
    return out;
  }
  // W = mean + c (X^3 - 1) with X = alpha + r Z; the amount is pcf x W,
  // W floored at kRainFloor. Above a level w of W, Z lies above z(w).
  const double r = skew / 6.0, c = 2.0 * sd / skew, alpha = 1.0 - r * r, a0 = mean - c;
  auto z_at = [&](double w) { return (std::cbrt(1.0 + (w - mean) / c) - alpha) / r; };
  const double cut = kWetDayRain / pcf, floor = kRainFloor;
  const bool floor_kept = cut < floor;  // every floored draw is a wet day
  double M[10];
  UpperMoments(z_at(floor_kept ? floor : cut), M);
  const double X3 = PowerMoment(3, alpha, r, M), X6 = PowerMoment(6, alpha, r, M),
               X9 = PowerMoment(9, alpha, r, M);
  out.k = M[0];
  out.m1 = pcf * (a0 * M[0] + c * X3);
  out.m2 = pcf * pcf * (a0 * a0 * M[0] + 2.0 * a0 * c * X3 + c * c * X6);
  out.m3 = pcf * pcf * pcf *
           (a0 * a0 * a0 * M[0] + 3.0 * a0 * a0 * c * X3 + 3.0 * a0 * c * c * X6 + c * c * c * X9);
  if (floor_kept) {
    const double floored = 1.0 - M[0], f = floor * pcf;
    out.k = 1.0;
    out.m1 += floored * f;
    out.m2 += floored * f * f;
    out.m3 += floored * f * f * f;
  }
  return out;
}

float ProgramWetDays(int32_t m, float pwd, float pww) {
  return ChainWetDays(TableMonthLength(m), pwd, pww);
}

void PrepareProgramRain(const RainRows& rows, const RainSetUp& setup) {
  // Parameter preparation, for rows whose probabilities the program keeps.
  for (int32_t m = 1; m <= 12; ++m) {
    const float wet = ProgramWetDays(m, rows.pwd(m), rows.pww(m));
    RST(1, m) = MeanRainPerWetDay(rows.rmo(m), wet);
    RST(2, m) = rows.sd(m);
    RST(3, m) = rows.skew(m);
    PRW(1, m) = rows.pwd(m);
    PRW(2, m) = rows.pww(m);
    if (setup.exponential) {
      RST(1, m) = RST(1, m) * setup.REXP;
      PCF(m) = 1.0f;
    } else {
      PCF(m) = CorrectionFactor(setup, m, RST(1, m), rows.sd(m), rows.skew(m));
    }
  }
}

void ExpectedClimate(const RainRows& rows, const RainSetUp& setup, RainClimate* out) {
  PrepareProgramRain(rows, setup);
  for (int32_t m = 1; m <= 12; ++m) {
    out->WFT(m) = ProgramWetDays(m, rows.pwd(m), rows.pww(m)) / TableMonthLength(m);
  }

  // Sums over the second pass, by month: wet days and the moments of their
  // amounts, wet days after a wet day and the days after one.
  double wet[13] = {}, s1[13] = {}, s2[13] = {}, s3[13] = {}, ww[13] = {}, after_wet[13] = {};
  out->wet_draw.assign(kCycleDays, 0.0);
  // P(the previous day ended wet). The first cycle only settles the chain.
  double pi = 0.0;
  for (int32_t pass = 0; pass < 2; ++pass) {
    ForEachCycleDay([&](int32_t day, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
      int32_t mop = MOP;
      WET_DRY_STATE = 1;
      SetDayParameters(IDA, ND, mop);
      const double after_dry_p = std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0);
      WET_DRY_STATE = 2;
      SetDayParameters(IDA, ND, MOP);
      const double after_wet_p = std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0);
      const KeptAmount kept = Kept(setup, DAY_RAIN_MEAN, DAY_RAIN_STDEV, DAY_RAIN_SKEW, PCF(month));
      const double draw = pi * after_wet_p + (1.0 - pi) * after_dry_p;
      if (pass == 1) {
        out->wet_draw[day] = draw;
        wet[month] += draw * kept.k;
        s1[month] += draw * kept.m1;
        s2[month] += draw * kept.m2;
        s3[month] += draw * kept.m3;
        ww[month] += pi * after_wet_p * kept.k;
        after_wet[month] += pi;
      }
      pi = draw * kept.k;
    });
  }
  for (int32_t m = 1; m <= 12; ++m) {
    out->wet_days(m) = static_cast<float>(wet[m] / 4.0);
    out->rain(m) = static_cast<float>(s1[m] / 4.0);
    out->p_wet_wet(m) = after_wet[m] > 0 ? static_cast<float>(ww[m] / after_wet[m]) : 0.0f;
    double sd = 0.0, skew = 0.0;
    if (wet[m] > 0) {
      const double mean = s1[m] / wet[m], e2 = s2[m] / wet[m], e3 = s3[m] / wet[m];
      const double var = std::max(0.0, e2 - mean * mean);
      sd = std::sqrt(var);
      if (var > 0) skew = (e3 - 3.0 * mean * e2 + 2.0 * mean * mean * mean) / (var * sd);
    }
    out->kept_sd(m) = static_cast<float>(sd);
    out->kept_skew(m) = static_cast<float>(skew);
  }
}

}  // namespace vork::stats
