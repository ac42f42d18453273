#include "generators/humidity_wind.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/parm.h"
#include "generators/distributions.h"
#include "generators/random.h"

namespace vork {

namespace {

// The bounds of the humidity distribution are a function of its mode
// alone, and the mode takes two values a month (dry and wet days): the
// bounds of the last two modes are kept, so that most days need no exp.
struct HumidityBounds {
  uint32_t mode_bits;
  float lower, upper;
  bool known;
};
HumidityBounds humidity_bounds[2];
int32_t humidity_bounds_next = 0;  // the entry to replace

const HumidityBounds& BoundsFor(float R) {
  uint32_t bits;
  std::memcpy(&bits, &R, sizeof bits);
  for (const HumidityBounds& b : humidity_bounds) {
    if (b.known && b.mode_bits == bits) return b;
  }
  HumidityBounds& b = humidity_bounds[humidity_bounds_next];
  humidity_bounds_next = 1 - humidity_bounds_next;
  float Q1 = R - 1.0f;
  b.upper = R - Q1 * std::exp(Q1);
  b.lower = R * (1.0f - std::exp(0.0f - R));
  b.mode_bits = bits;
  b.known = true;
  return b;
}

}  // namespace

void WRLHUM() {
  float R = DAY_RH_COND_MEAN;
  const HumidityBounds& b = BoundsFor(R);
  DAY_RH = ATRI(b.lower, R, b.upper, 7);
}

void WNSPD() {
  float V6 = AUNIF(IDG(5));
  DAY_WIND_SPEED = UAVM(CUR_MONTH) * std::pow(0.0f - std::log(V6), WIND_EXP_PARM);
}

void WNDIR() {
  const int32_t m = CUR_MONTH;
  float FX = AUNIF(IDG(6));
  // A sector is chosen only when its cumulative value is above the draw and
  // the previous one's is not, so empty sectors are never chosen; only a
  // draw of 1.0 falls through to the last sector.
  int32_t J = 16;
  int32_t J1 = 15;
  for (int32_t j = 1; j <= 16; ++j) {
    if (DIR(m, j) > FX) {
      J = j;
      J1 = j - 1;
      break;
    }
  }
  float G;
  if (J == 1) {
    G = FX / DIR(m, 1);
  } else {
    float width = DIR(m, J) - DIR(m, J1);
    // An empty last sector met by the fall-through: take its far edge.
    G = width == 0.0f ? 1.0f : (FX - DIR(m, J1)) / width;
  }
  DAY_WIND_DIR = (TWO_PI * ((G + static_cast<float>(J1)) - 0.5f)) * 0.0625f;
  if (DAY_WIND_DIR < 0.0f) DAY_WIND_DIR = DAY_WIND_DIR + TWO_PI;
}

}  // namespace vork
