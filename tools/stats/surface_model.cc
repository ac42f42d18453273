#include "surface_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/parm.h"
#include "generators/solar.h"
#include "residual_law.h"
#include "simulation/day_weather.h"

namespace vork::stats {
namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
double phi(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi); }

// E[Y'] for Y = a + b Z, Z standard normal, where Y' = Y above 0 and
// `floor` otherwise.
double FlooredMean(double a, double b, double floor) {
  b = std::fabs(b);
  if (!(b > 0)) return a > 0 ? a : floor;
  const double p = Phi(-a / b);
  const double below = a * p - b * phi(a / b);  // E[Y; Y <= 0]
  return a + floor * p - below;
}

// The mean of the program's humidity draw for mode R: a triangle on
// [R (1 - e^-R), R - (R - 1) e^(R - 1)] scaled by R over its mean, a
// result of 1 or more written 0.99.
double HumidityDraw(float R) {
  const float Q1 = R - 1.0f;
  const double U = R - Q1 * std::exp(Q1), L = R * (1.0f - std::exp(0.0f - R)), M = R;
  const double amn = (U + M + L) / 3.0;
  if (!(U > L) || !(amn > 0)) return std::min<double>(R, 0.99);
  const double s = M / amn, c = 1.0 / s;  // scaled draws of X >= c are capped
  if (c >= U) return M;
  if (c <= L) return 0.99;
  double tail_p, tail_x;  // P(X >= c), E[X; X >= c]
  if (c >= M) {
    const double k = 2.0 / ((U - L) * (U - M));
    tail_p = (U - c) * (U - c) / ((U - L) * (U - M));
    tail_x = k * (U * U * U / 6.0 - U * c * c / 2.0 + c * c * c / 3.0);
  } else {
    const double k = 2.0 / ((U - L) * (M - L));
    tail_p = 1.0 - (c - L) * (c - L) / ((U - L) * (M - L));
    tail_x = amn - k * (c * c * c / 3.0 - L * c * c / 2.0 + L * L * L / 6.0);
  }
  return M - s * tail_x + 0.99 * tail_p;
}

}  // namespace

void MonthWetDraws(const RainClimate& rain, double share[13]) {
  double days[13] = {};
  for (int32_t m = 0; m <= 12; ++m) share[m] = 0;
  ForEachCycleDay([&](int32_t day, int32_t, int32_t, int32_t&, int32_t month) {
    share[month] += rain.wet_draw.empty() ? 0.0 : rain.wet_draw[day];
    days[month] += 1;
  });
  for (int32_t m = 1; m <= 12; ++m) share[m] /= days[m];
}

double MonthHumidity(float rh, float wft, double q) {
  // As the generator conditions the day's humidity.
  const float YY = 0.9f * wft;
  float dry = (rh - YY) / (1.0f - YY);
  if (dry < 0.05f) dry = 0.5f * rh;
  const float wet = dry * 0.1f + 0.9f;
  return q * HumidityDraw(wet) + (1.0 - q) * HumidityDraw(dry);
}

void ExpectedHumidity(const F12& rh, const RainClimate& rain, F12* out) {
  double q[13];
  MonthWetDraws(rain, q);
  for (int32_t m = 1; m <= 12; ++m) {
    (*out)(m) = static_cast<float>(MonthHumidity(rh(m), rain.WFT(m), q[m]));
  }
}

void ExpectedRadiation(const F12& obsl, const RainClimate& rain, std::optional<float> latitude,
                       F12* out) {
  const double sd3 = std::sqrt(ResidualLaw::Get().VarThird());
  for (int32_t m = 1; m <= 12; ++m) OBSL(m) = obsl(m);
  if (latitude) {
    const float XLAT = *latitude / 57.296f;
    SIN_LAT = std::sin(XLAT);
    COS_LAT = std::cos(XLAT);
    TAN_LAT = std::tan(XLAT);
  }
  double sum[13] = {}, days[13] = {};
  ForEachCycleDay([&](int32_t day, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
    SetDayParameters(IDA, ND, MOP);
    const double q = rain.wet_draw.empty() ? 0.0 : rain.wet_draw[day];
    const float dry = DAY_RAD_MEAN / (1.0f - 0.25f * rain.WFT(month));
    const float wet = 0.75f * dry;
    double v = q * wet + (1.0 - q) * dry;
    if (latitude) {
      CUR_DAY_OF_YEAR = IDA;
      WHLRMX();
      const double R = DAY_RAD_MAX;
      v = q * FlooredMean(wet, 0.25 * (R - wet) * sd3, 0.05 * R) +
          (1.0 - q) * FlooredMean(dry, 0.25 * (R - dry) * sd3, 0.05 * R);
    }
    sum[month] += v;
    days[month] += 1;
  });
  for (int32_t m = 1; m <= 12; ++m) (*out)(m) = static_cast<float>(sum[m] / days[m]);
}

}  // namespace vork::stats
