// Ten Park-Miller streams (Schrage's method), the built-in seeds, the stream
// shuffle and the per-station seed set-up with its report block.
#ifndef VORK_GENERATORS_RANDOM_H_
#define VORK_GENERATORS_RANDOM_H_

#include <cstdint>

#include "common/parm.h"

namespace vork {

// Park-Miller minimal standard: multiplier, modulus and Schrage's
// decomposition of the modulus (kModulus = kMultiplier * kQuotient + kRemainder).
inline constexpr int32_t kRandomMultiplier = 16807;
inline constexpr int32_t kRandomModulus = 2147483647;
inline constexpr int32_t kRandomQuotient = 127773;
inline constexpr int32_t kRandomRemainder = 2836;

// One step of a stream by Schrage's method: the definition of the step.
inline int32_t NextStateSchrage(int32_t x) {
  int32_t k = x / kRandomQuotient;
  x = kRandomMultiplier * (x - k * kRandomQuotient) - k * kRandomRemainder;
  if (x < 0) x += kRandomModulus;
  return x;
}
// The same step. A state of 0 to 2^31 - 1 (every state after the first
// step from a valid seed) goes by one 64-bit product folded at 2^31, which
// gives Schrage's result for every such state (vork-bench --check-fields
// compares them all); a negative one, from a seed out of range, by Schrage.
inline int32_t NextState(int32_t x) {
  if (x < 0) [[unlikely]] return NextStateSchrage(x);
  const uint64_t p = uint64_t{kRandomMultiplier} * static_cast<uint32_t>(x);
  uint32_t r = static_cast<uint32_t>(p & uint64_t{kRandomModulus}) + static_cast<uint32_t>(p >> 31);
  if (r >= static_cast<uint32_t>(kRandomModulus)) r -= static_cast<uint32_t>(kRandomModulus);
  return static_cast<int32_t>(r);
}

// A stream's state scaled to (0, 1] as the streams' uniforms are. The scale
// is this double literal, not 1/kModulus, and the product is rounded to
// float once: the top 63 states all give exactly 1.0.
inline float ScaledUniform(int32_t state) {
  return static_cast<float>(static_cast<double>(state) * 4.656612875E-10);
}

#ifdef VORK_DRAW_HOOK
// Only in the copy of the library that vork-multisite links (vork itself is
// built without it): while a station simulates, the tool gives its draws,
// correlated across the stations where they carry the weather both share.
// Set by the tool's station start, cleared by AINIX.
inline bool draw_hook_active = false;
// Defined by the tool: the draw in place of stream j's.
float HookedDraw(int32_t j);
// Defined by the tool: called once the station's seeds are set up.
void DrawHookStationStart();
// Defined by the tool: called before the first station, with the run list
// open on KR(3), which it leaves rewound.
void DrawHookRunStart();
#endif

// Advances IX(j) one step and returns it scaled to (0, 1]. REQUIRES 1<=j<=10.
// Here, not in random.cc, so that the day loop's several calls are inlined.
inline float AUNIF(int32_t j) {
#ifdef VORK_DRAW_HOOK
  if (draw_hook_active) return HookedDraw(j);
#endif
  const int32_t x = NextState(IX(j));
  IX(j) = x;
  return ScaledUniform(x);
}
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
