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

constexpr int32_t kTrials = 1000;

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
  static const int32_t kNc[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
  return static_cast<float>(kNc[m] - kNc[m - 1]);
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
    float S = 0.0f;
    for (int32_t i = 1; i <= 10000; ++i) {
      float U = AUNIF(3);
      S = S + std::pow(-std::log(U), kDefaultExponent);
    }
    setup->REXP = 10100.0f / S;
    return;
  }
  setup->REXP = 1.0f;
  setup->Z.reserve(12 * kTrials);
  for (int32_t m = 1; m <= 12; ++m) {
    float carried = AUNIF(3);
    for (int32_t i = 0; i < kTrials; ++i) {
      float V4 = AUNIF(3);
      setup->Z.push_back(ADSTN(carried, V4));
      carried = V4;
    }
  }
}

float CorrectionFactor(const RainSetUp& setup, int32_t m, float RST1, float sd, float skew) {
  if (setup.exponential) return 1.0f;
  const float* Z = &setup.Z[static_cast<size_t>(m - 1) * kTrials];
  float R6 = skew / 6.0f;
  float S = 0.0f;
  for (int32_t i = 0; i < kTrials; ++i) S = S + WRAIN(R6, Z[i], sd, skew, RST1);
  return (1010.0f * RST1) / S;
}

KeptAmount Kept(const RainSetUp& setup, double mean, double sd, double skew, double pcf) {
  KeptAmount out;
  if (mean <= 0 || pcf <= 0) return out;
  if (setup.exponential) {
    // mean * E^K >= 1 for E of the unit exponential: E >= x0.
    const double K = kDefaultExponent;
    const double x0 = std::pow(mean, -1.0 / K);
    out.k = std::exp(-x0);
    out.e = mean * UpperGamma(K + 1.0, x0);
    return out;
  }
  // Amount pcf * (mean + c (X^3 - 1)) with X = alpha + r Z: it reaches 1 mm
  // for Z above z, and its partial moments above z are those of Z.
  const double r = skew / 6.0, c = 2.0 * sd / skew, alpha = 1.0 - r * r;
  const double X0 = std::cbrt(1.0 + (1.0 / pcf - mean) / c);
  const double z = (X0 - alpha) / r;
  const double phi = std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
  const double M0 = 0.5 * std::erfc(z / std::sqrt(2.0));
  const double M1 = phi, M2 = z * phi + M0, M3 = (z * z + 2.0) * phi;
  const double X3 = alpha * alpha * alpha * M0 + 3.0 * alpha * alpha * r * M1 +
                    3.0 * alpha * r * r * M2 + r * r * r * M3;
  out.k = M0;
  out.e = pcf * ((mean - c) * M0 + c * X3);
  return out;
}

void ExpectedClimate(const RainRows& rows, const RainSetUp& setup, RainClimate* out) {
  // Parameter preparation, for rows whose probabilities the program keeps.
  for (int32_t m = 1; m <= 12; ++m) {
    float XM = TableMonthLength(m);
    float wet = XM * rows.pwd(m) / (1.0f - rows.pww(m) + rows.pwd(m));
    RST(1, m) = rows.rmo(m) / (wet + 0.01f);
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

  double wet[13] = {}, rain[13] = {};
  // P(the previous day ended wet). The first cycle only settles the chain.
  double pi = 0.0;
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t year = 2001; year <= 2004; ++year) {
      LEAP_SHORTFALL = 1;
      ALPYR(year, LEAP_SHORTFALL, 0);
      const int32_t ND = 366 - LEAP_SHORTFALL;
      int32_t MOP = 1, month = 1;
      for (int32_t IDA = 1; IDA <= ND; ++IDA) {
        AXMON(IDA, month);
        WET_DRY_STATE = 1;
        SetDayParameters(IDA, ND, MOP);
        const double after_dry_p = std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0);
        WET_DRY_STATE = 2;
        SetDayParameters(IDA, ND, MOP);
        const double after_wet_p = std::clamp(DAY_WET_PROB + 0.001, 0.0, 1.0);
        const KeptAmount kept =
            Kept(setup, DAY_RAIN_MEAN, DAY_RAIN_STDEV, DAY_RAIN_SKEW, PCF(month));
        const double draw = pi * after_wet_p + (1.0 - pi) * after_dry_p;
        if (pass == 1) {
          wet[month] += draw * kept.k;
          rain[month] += draw * kept.e;
        }
        pi = draw * kept.k;
      }
    }
  }
  for (int32_t m = 1; m <= 12; ++m) {
    out->wet_days(m) = static_cast<float>(wet[m] / 4.0);
    out->rain(m) = static_cast<float>(rain[m] / 4.0);
  }
}

}  // namespace vork::stats
