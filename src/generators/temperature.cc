#include "generators/temperature.h"

#include <algorithm>
#include <cmath>

#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/random.h"

namespace vork {

void WGN() {
  float XXX = 0.5f * (DAY_TMAX_MEAN - DAY_TMIN_MEAN);
  float Z2 = WFT(CUR_MONTH);
  float YY = 0.9f * Z2;
  // Dry days are shifted so that wet and dry days together keep the
  // monthly means.
  DAY_TMAX_COND_MEAN = DAY_TMAX_MEAN + XXX * Z2;
  DAY_RH_COND_MEAN = (RH(CUR_MONTH) - YY) / (1.0f - YY);
  if (DAY_RH_COND_MEAN < 0.05f) DAY_RH_COND_MEAN = 0.5f * RH(CUR_MONTH);
  DAY_RAD_COND_MEAN = DAY_RAD_MEAN / (1.0f - 0.25f * Z2);
  if (DAY_RAIN > 0.0f) {
    DAY_TMAX_COND_MEAN = DAY_TMAX_COND_MEAN - XXX;
    DAY_RAD_COND_MEAN = 0.75f * DAY_RAD_COND_MEAN;
    DAY_RH_COND_MEAN = DAY_RH_COND_MEAN * 0.1f + 0.9f;
  }

  Array1<float, 3> E;
  for (int32_t I = 1; I <= 3; ++I) {
    float V2 = AUNIF(IDG(2));
    E(I) = ADSTN(RESID_CARRY_UNIFORM, V2);
    RESID_CARRY_UNIFORM = V2;
  }
  Array1<float, 3> XX;
  for (int32_t I = 1; I <= 3; ++I) {
    WX(I) = 0.0f;
    XX(I) = 0.0f;
    for (int32_t J = 1; J <= 3; ++J) {
      WX(I) = WX(I) + kResidualShock[I - 1][J - 1] * E(J);
      XX(I) = XX(I) + kResidualLag[I - 1][J - 1] * XIM(J);
    }
  }
  // XIM changes only now: every row above used the previous call's residuals.
  for (int32_t I = 1; I <= 3; ++I) {
    WX(I) = WX(I) + XX(I);
    XIM(I) = WX(I);
  }
}

void WTAIR() {
  DAY_TMAX = DAY_TMAX_COND_MEAN + DAY_TMAX_SDEV * WX(1);
  DAY_TMIN = DAY_TMIN_MEAN + DAY_TMIN_SDEV * WX(2);
  DAY_TEMP3 = DAY_HUMID_MEAN + DAY_TMIN_SDEV * WX(3);
  if (DAY_TMIN > DAY_TMAX) DAY_TMIN = DAY_TMAX - 0.2f * std::fabs(DAY_TMAX);
}

void WTAIX() {
  if (DAY_TMAX < 100.0f) {
    // The maximum is observed: the minimum stays below it.
    float LIM = DAY_TMAX - 0.2f * std::fabs(DAY_TMAX);
    DAY_TMIN = std::min(DAY_TMIN_MEAN + DAY_TMIN_SDEV * WX(2), LIM);
    DAY_TEMP3 = std::min(DAY_TMIN_MEAN + DAY_TMIN_SDEV * WX(3), LIM);
  } else {
    // The minimum is observed: the maximum stays above it.
    DAY_TMAX = std::max(DAY_TMAX_COND_MEAN + DAY_TMAX_SDEV * WX(1),
                        DAY_TMIN + 0.2f * std::fabs(DAY_TMIN));
  }
}

void WSOLRA() {
  float RX = DAY_RAD_MAX - DAY_RAD_COND_MEAN;
  DAY_RAD = DAY_RAD_COND_MEAN + (WX(3) * RX) * 0.25f;
  if (DAY_RAD <= 0.0f) DAY_RAD = 0.05f * DAY_RAD_MAX;
  // Without sunrise there is no maximum to compare with; the quotient
  // below would be infinite or undefined.
  if (DAY_RAD_MAX == 0.0f) {
    DAY_RAD_SHORTFALL = 0.0f;
    return;
  }
  float X = 1.143f - (1.429f * DAY_RAD) / DAY_RAD_MAX;
  DAY_RAD_SHORTFALL = X > 0.0f ? std::min(X, 1.0f) : 0.0f;
}

float ASVP(float T) {
  float G = std::log(T);
  float X = (54.879f - 5.029f * G) - 6790.5f / T;
  return 0.1f * std::exp(X);
}

}  // namespace vork
