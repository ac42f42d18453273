// The preparation of the rain amounts: the wet days a month's chain makes,
// the mean per wet day and the calibration of the amounts on trial draws.
// Parameter preparation (precipitation.cc) and vork-stats's model of the
// program (tools/stats/rain_model.cc) both compute them here, since the
// estimator is right only while it computes what the program does.
#ifndef VORK_PARAMS_RAIN_PREPARATION_H_
#define VORK_PARAMS_RAIN_PREPARATION_H_

#include <cmath>
#include <cstdint>

#include "generators/rain.h"

namespace vork {

// EXPK when the site file leaves it at 0 or outside 1E-10..1.6.
inline constexpr float kDefaultRainExponent = 1.3f;
// Added to a month's wet days before its rain is divided by them: the
// decimal value, which the program takes as a float and vork-stats's
// calibration, going back from a mean per wet day, as a double.
inline constexpr double kWetDayPad = 0.01;
// Trial amounts per month (skewed normal) and trial draws (exponential).
inline constexpr int32_t kSkewedTrials = 1000;
inline constexpr int32_t kExponentialTrials = 10000;

// Mean wet days of a month of XM days whose chain has P(W|D) = pwd and
// P(W|W) = pww.
inline float ChainWetDays(float XM, float pwd, float pww) {
  return XM * pwd / (1.0f - pww + pwd);
}

// RST(1, m): the month's rain over its wet days, padded.
inline float MeanRainPerWetDay(float rmo, float wet_days) {
  return rmo / (wet_days + static_cast<float>(kWetDayPad));
}

// PCF of a month: 1.01 times the mean per wet day over the mean of
// kSkewedTrials trial amounts WRAIN(mean, sd, skew), the 0.01 mm floor
// included. next_deviate() yields the trials' standard normal deviates in
// the order the program draws them.
template <class NextDeviate>
float SkewedCorrectionFactor(float mean, float sd, float skew, NextDeviate next_deviate) {
  const float R6 = skew / 6.0f;
  float S = 0.0f;
  for (int32_t i = 1; i <= kSkewedTrials; ++i) {
    const float Z = next_deviate();
    S = S + WRAIN(R6, Z, sd, skew, mean);
  }
  return (1010.0f * mean) / S;
}

// REXP: 1.01 over the mean of (-ln U)^EXPK of kExponentialTrials uniforms
// from next_uniform(), so that the exponential amounts average 1.01 times
// the mean per wet day.
template <class NextUniform>
float ExponentialCalibration(float EXPK, NextUniform next_uniform) {
  float S = 0.0f;
  for (int32_t i = 1; i <= kExponentialTrials; ++i) {
    const float U = next_uniform();
    S = S + std::pow(-std::log(U), EXPK);
  }
  return 10100.0f / S;
}

}  // namespace vork

#endif  // VORK_PARAMS_RAIN_PREPARATION_H_
