// Results too small for a normal float are zero: the processor's
// flush-to-zero and denormals-are-zero modes, set once at start-up.
#ifndef VORK_COMMON_FPU_H_
#define VORK_COMMON_FPU_H_

namespace vork {

void EnableFlushToZero();
bool FlushToZeroEnabled();

}  // namespace vork

#endif  // VORK_COMMON_FPU_H_
