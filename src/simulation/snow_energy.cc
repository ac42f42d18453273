#include "simulation/snow_energy.h"

#include <algorithm>
#include <cmath>

#include "common/parm.h"
#include "generators/distributions.h"

namespace vork {

void HSNOM() {
  float X1 = std::sqrt(DAY_TMAX * DAY_RAD);
  // The pack weighs the lagged surface temperature twice; 0.3333, not 1/3,
  // is the factor the melt coefficients were fitted with.
  float SNPKT = 0.3333f * ((SURFACE_TEMP + SURFACE_TEMP) + DAY_TAVG);
  // std::max(0, x) also turns a NaN from an unusual day into no melt.
  SNOW_MELT = std::max(0.0f, X1 * (0.54f * SNPKT + 1.52f));
  SNOW_MELT = std::min(SNOW_MELT, SNOW_WATER);
  SNOW_WATER = SNOW_WATER - SNOW_MELT;
}

void HRFEI() {
  float R = DAY_RAIN;
  // Upper limit of the half-hour fraction: heavy days cannot put nearly all
  // their rain into one half hour.
  float A = 1.0f - std::exp(-(125.0f / (R + 5.0f)));
  float AL5 = ATRI(0.02083f, WI(CUR_MONTH), A, 4);
  float L = std::log(1.0f - AL5);
  float X1 = 0.0f - (L + L);
  float PR = ((R + R) * AL5) + 0.001f;
  if (DAY_PEAK_RATE < 1.0E-5f) DAY_PEAK_RATE = X1 * R + 0.001f;
  float G = std::log10(DAY_PEAK_RATE);
  DAY_EI = std::max(0.0f, ((R * (8.9f * (G - 0.4343f) + 12.1f)) * PR) / 1000.0f);
}

}  // namespace vork
