#include "temperature_model.h"

#include <cmath>
#include <numbers>

#include "common/calendar.h"
#include "common/parm.h"
#include "simulation/day_weather.h"

namespace vork::stats {
namespace {

// The generator's residual model: today's residuals are A x yesterday's plus
// B x three independent standard normals.
constexpr double kA[3][3] = {{0.594, 0.076, -0.018}, {0.454, 0.261, -0.129},
                             {-0.004, -0.037, 0.222}};
constexpr double kB[3][3] = {{0.767, 0, 0}, {0.304, 0.692, 0}, {0.274, -0.33, 0.873}};

// Stationary covariance of the maximum and minimum residuals: S = A S A' + B B'.
struct Covariance {
  double xx = 0, nn = 0, xn = 0;
};

Covariance Stationary() {
  double S[3][3] = {};
  for (int32_t it = 0; it < 200; ++it) {
    double N[3][3] = {};
    for (int32_t i = 0; i < 3; ++i) {
      for (int32_t j = 0; j < 3; ++j) {
        double s = 0;
        for (int32_t k = 0; k < 3; ++k) {
          s += kB[i][k] * kB[j][k];
          for (int32_t l = 0; l < 3; ++l) s += kA[i][k] * S[k][l] * kA[j][l];
        }
        N[i][j] = s;
      }
    }
    std::copy(&N[0][0], &N[0][0] + 9, &S[0][0]);
  }
  return {S[0][0], S[1][1], S[0][1]};
}

double Phi(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }
double phi(double x) { return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi); }

// E|T| for T normal with mean m and deviation s.
double AbsMean(double m, double s) {
  if (s <= 0) return std::fabs(m);
  return m * (1.0 - 2.0 * Phi(-m / s)) + 2.0 * s * phi(m / s);
}

// What putting a minimum above the maximum at Tmax - 0.2 |Tmax| adds to the
// mean minimum: E[D - 0.2 |Tmax|; D < 0] with D = Tmax - Tmin.
double SwapShift(double mx, double mn, double sx, double sn, const Covariance& C) {
  const double vx = sx * sx * C.xx, vd = vx + sn * sn * C.nn - 2.0 * sx * sn * C.xn;
  if (vd <= 0) return 0.0;
  const double sd = std::sqrt(vd), md = mx - mn;
  if (md > 8.0 * sd) return 0.0;
  // E[D; D < 0] in closed form; E[|Tmax|; D < 0] over D, with Tmax | D normal.
  const double low = md * Phi(-md / sd) - sd * phi(md / sd);
  const double cxd = vx - sx * sn * C.xn;
  const double cond_sd = std::sqrt(std::max(0.0, vx - cxd * cxd / vd));
  constexpr int32_t kSteps = 64;
  const double from = md - 8.0 * sd, width = (0.0 - from) / kSteps;
  double abs_part = 0;
  for (int32_t i = 0; i < kSteps; ++i) {
    const double d = from + (i + 0.5) * width;
    const double density = phi((d - md) / sd) / sd;
    abs_part += density * AbsMean(mx + cxd / vd * (d - md), cond_sd) * width;
  }
  return low - 0.2 * abs_part;
}

}  // namespace

void ExpectedTemperatures(const F12& tmx, const F12& tmn, const F12& sdx,
                          const F12& sdn, const RainClimate& rain, F12* tmax,
                          F12* tmin) {
  static const Covariance C = Stationary();
  for (int32_t m = 1; m <= 12; ++m) {
    OBMX(m) = tmx(m);
    OBMN(m) = tmn(m);
    SDTMX(m) = sdx(m);
    SDTMN(m) = sdn(m);
  }
  double sx[13] = {}, sn[13] = {}, days[13] = {};
  ForEachCycleDay([&](int32_t day, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
    SetDayParameters(IDA, ND, MOP);
    // As the generator conditions the day's maximum.
    const float XXX = 0.5f * (DAY_TMAX_MEAN - DAY_TMIN_MEAN);
    const float dry = DAY_TMAX_MEAN + XXX * rain.WFT(month);
    const float wet = dry - XXX;
    const double q = rain.wet_draw.empty() ? 0.0 : rain.wet_draw[day];
    const double mx = q * wet + (1.0 - q) * dry;
    double mn = DAY_TMIN_MEAN;
    mn += q * SwapShift(wet, DAY_TMIN_MEAN, DAY_TMAX_SDEV, DAY_TMIN_SDEV, C) +
          (1.0 - q) * SwapShift(dry, DAY_TMIN_MEAN, DAY_TMAX_SDEV, DAY_TMIN_SDEV, C);
    sx[month] += mx;
    sn[month] += mn;
    days[month] += 1;
  });
  for (int32_t m = 1; m <= 12; ++m) {
    (*tmax)(m) = static_cast<float>(sx[m] / days[m]);
    (*tmin)(m) = static_cast<float>(sn[m] / days[m]);
  }
}

}  // namespace vork::stats
