// Normal deviates (Box-Muller cosine) and the triangular distribution.
#ifndef VORK_GENERATORS_DISTRIBUTIONS_H_
#define VORK_GENERATORS_DISTRIBUTIONS_H_

#include <cmath>
#include <cstdint>

namespace vork {

// Inline: four calls a generated day.
inline float ADSTN(float V1, float V2) {
  float G = std::log(V1);
  float S = 0.0f - (G + G);
  float R = std::sqrt(S);
  float C = std::cos(6.283185f * V2);
  return R * C;
}
// One draw from stream IDG(K); K = 4 and 7 rescale to mean M, capped at 0.99.
float ATRI(float L, float M, float U, int32_t K);

}  // namespace vork

#endif  // VORK_GENERATORS_DISTRIBUTIONS_H_
