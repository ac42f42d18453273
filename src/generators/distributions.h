// Normal deviates (Box-Muller cosine) and the triangular distribution.
#ifndef VORK_GENERATORS_DISTRIBUTIONS_H_
#define VORK_GENERATORS_DISTRIBUTIONS_H_

#include <cstdint>

namespace vork {

float ADSTN(float V1, float V2);
// One draw from stream IDG(K); K = 4 and 7 rescale to mean M, capped at 0.99.
float ATRI(float L, float M, float U, int32_t K);

}  // namespace vork

#endif  // VORK_GENERATORS_DISTRIBUTIONS_H_
