// Helpers of the generator tests: forcing a stream's next draw, and counting
// the steps between two stream states.
#ifndef VORK_TESTS_GENERATORS_GENERATOR_TEST_UTIL_H_
#define VORK_TESTS_GENERATORS_GENERATOR_TEST_UTIL_H_

#include <cstdint>

#include "common/parm.h"

namespace vork {
namespace testing_support {

// 16807 * 1407677000 = 1 modulo 2147483647: one step backwards.
constexpr int64_t kInverseMultiplier = 1407677000;

// Sets stream j so that its next AUNIF call moves it to the state `next`.
inline void ForceNextState(int32_t j, int32_t next) {
  IX(j) = static_cast<int32_t>(static_cast<int64_t>(next) * kInverseMultiplier % 2147483647);
}

// Sets stream j so that its next draw is u (to about 5E-10); u in (0, 1].
inline void ForceNextDraw(int32_t j, double u) {
  int64_t s = static_cast<int64_t>(u * 2147483647.0 + 0.5);
  if (s < 1) s = 1;
  if (s > 2147483646) s = 2147483646;
  ForceNextState(j, static_cast<int32_t>(s));
}

// Number of generator steps that took stream state `from` to `to`, up to
// `limit`; -1 if more.
inline int32_t StepsBetween(int32_t from, int32_t to, int32_t limit = 10) {
  int64_t s = from;
  for (int32_t n = 0; n <= limit; ++n) {
    if (s == to) return n;
    s = s * 16807 % 2147483647;
  }
  return -1;
}

}  // namespace testing_support
}  // namespace vork

#endif  // VORK_TESTS_GENERATORS_GENERATOR_TEST_UTIL_H_
