// Timing of the record-layout engine on the program's two busiest records:
// the daily record it writes and the monthly row it reads.
#ifndef VORK_BENCH_LAYOUT_TIMING_H_
#define VORK_BENCH_LAYOUT_TIMING_H_

#include <cstdint>

namespace vork::bench {

struct PerRecord {
  double min_ns = 0;   // best pass
  double mean_ns = 0;  // over all passes
};

// `records` daily records written through "(2X,3I4,1X,9F6.2)" into one
// reused string, `repeats` passes. Throws RunError if a write fails.
PerRecord TimeDailyWrites(int32_t records, int32_t repeats);

// `records` monthly rows read through "(12F6.2,8X)" from records held in
// memory, `repeats` passes. Throws RunError if a read fails.
PerRecord TimeRowReads(int32_t records, int32_t repeats);

}  // namespace vork::bench

#endif  // VORK_BENCH_LAYOUT_TIMING_H_
