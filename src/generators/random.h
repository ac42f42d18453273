// Ten Park-Miller streams (Schrage's method), the built-in seeds, the stream
// shuffle and the per-station seed set-up with its report block.
#ifndef VORK_GENERATORS_RANDOM_H_
#define VORK_GENERATORS_RANDOM_H_

#include <cstdint>

namespace vork {

// Advances IX(j) one step and returns it scaled to (0, 1]. REQUIRES 1<=j<=10.
float AUNIF(int32_t j);
// IX(1..10) = built-in seeds.
void AINIX();
// Fisher-Yates shuffle of IDG(1..9) with draws from stream 10.
void AISHFL();
// Seed set-up before the simulation: reloads seeds, draws the carried
// uniforms, cycles and shuffles when SEED_CYCLES > 0, saves IX0, writes the
// seeds block to KW(1).
void SetUpSeeds();

}  // namespace vork

#endif  // VORK_GENERATORS_RANDOM_H_
