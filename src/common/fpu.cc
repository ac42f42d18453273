/*
 * Sets and tests two bits of the calling thread's SSE control register; on other processors
 * setting does nothing and the test is false.
 */
#include "common/fpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace vork {

#if defined(__x86_64__) || defined(__i386__)
namespace {
constexpr unsigned kFlushToZero = 0x8000;     // MXCSR.FTZ
constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR.DAZ
}  // namespace

// Or-ing keeps the rounding and exception bits.
void EnableFlushToZero() { _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero); }
bool FlushToZeroEnabled() {
  return (_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) == (kFlushToZero | kDenormalsAreZero);
}
#else
void EnableFlushToZero() {}
bool FlushToZeroEnabled() { return false; }
#endif

}  // namespace vork
