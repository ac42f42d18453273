/*
 * Decides whether the day is wet, then draws its amount from a skewed normal or from a power of an
 * exponential deviate.
 */
#include "generators/rain.h"

#include <cmath>

#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/random.h"

namespace vork {

void WRWD(int32_t known_wet) {
  if (known_wet == 0) {
    float RN = AUNIF(IDG(1));
    // Low draws are dry: with DAY_WET_PROB 0.3, RN below about 0.699 ends here, before stream
    // IDG(3) is touched.
    if (1.0f - RN > DAY_WET_PROB + 0.001f) {
      DAY_RAIN = 0.0f;
      WET_DRY_STATE = 1;
      return;
    }
  }
  float V4 = AUNIF(IDG(3));
  if (RAIN_DIST_EXPONENTIAL == 0) {
    float R6 = DAY_RAIN_SKEW / 6.0f;
    float Z = ADSTN(RAIN_CARRY_UNIFORM, V4);
    DAY_RAIN = WRAIN(R6, Z, DAY_RAIN_STDEV, DAY_RAIN_SKEW, DAY_RAIN_MEAN) * PCF(CUR_MONTH);
    // Stored only after ADSTN has used the old value, so successive amounts share one uniform.
    RAIN_CARRY_UNIFORM = V4;
  } else {
    DAY_RAIN = DAY_RAIN_MEAN * std::pow(0.0f - std::log(V4), EXPK);
  }
  WET_DRY_STATE = 2;
}

float WRAIN(float R6, float Z, float SD, float SK, float MEAN) {
  float XLV = (Z - R6) * R6 + 1.0f;
  // The cube is formed in double and rounded once.
  double x = XLV;
  float C = static_cast<float>(x * (x * x));
  float W = ((C - 1.0f) * 2.0f) / SK;
  W = W * SD + MEAN;
  constexpr float kFloor = static_cast<float>(kRainFloor);
  if (W < kFloor) W = kFloor;
  return W;
}

}  // namespace vork
