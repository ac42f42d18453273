// Exhaustive check of the daily record's compiled field writers against the
// layout interpreter: every float through F6.2 and every int32 through I4;
// and of the random streams' step against Schrage's on every int32 state.
#ifndef VORK_BENCH_FIELD_CHECK_H_
#define VORK_BENCH_FIELD_CHECK_H_

#include <cstdint>
#include <string>

namespace vork::bench {

struct FieldCheck {
  uint64_t reals = 0;       // floats compared
  uint64_t ints = 0;        // integers compared
  uint64_t states = 0;      // random stream states stepped both ways
  uint64_t mismatches = 0;
  std::string first;        // the first mismatch, described
};

// Runs on `threads` threads (1 to 64). Takes a minute or two on four.
FieldCheck CheckDailyFields(int32_t threads);

}  // namespace vork::bench

#endif  // VORK_BENCH_FIELD_CHECK_H_
