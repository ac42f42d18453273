#include "generators/distributions.h"

#include <cmath>

#include "common/parm.h"
#include "generators/random.h"

namespace vork {

float ATRI(float L, float M, float U, int32_t K) {
  float U3 = M - L;
  float RN = AUNIF(IDG(K));
  float Y = 2.0f / (U - L);
  float B2 = U - M;
  float B1 = RN / Y;
  float X1 = (Y * U3) * 0.5f;  // the distribution function at the mode
  float result;
  if (RN > X1) {
    // Near a draw of 1.0 the argument is zero up to rounding, which can
    // make it slightly negative; its root is then 0, not NaN.
    float Q = B2 * B2 - (B2 + B2) * (B1 - 0.5f * U3);
    if (Q < 0.0f) Q = 0.0f;
    result = U - std::sqrt(Q);
  } else {
    result = std::sqrt((B1 + B1) * U3) + L;
  }
  // Relative humidity and the half-hour rainfall fraction are fractions:
  // their expected value is moved to the mode, and they stay below 1.
  if (K == 7 || K == 4) {
    float AMN = ((U + M) + L) / 3.0f;
    result = (result * M) / AMN;
    if (result >= 1.0f) result = 0.99f;
  }
  return result;
}

}  // namespace vork
