#include "common/fpu.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace vork {
namespace {

TEST(Fpu, ResultsBelowTheSmallestNormalAreZero) {
  EnableFlushToZero();
  if (!FlushToZeroEnabled()) GTEST_SKIP() << "no flush-to-zero on this processor";
  volatile float tiny = FLT_MIN;
  volatile float half = 0.5f;
  float product = tiny * half;
  EXPECT_EQ(0.0f, product);
  // A subnormal operand (folded by the compiler, so it exists) counts as 0.
  volatile float subnormal = FLT_MIN * 0.25f;
  EXPECT_EQ(0.0f, subnormal * 1.0f);
  EXPECT_EQ(1.0f, subnormal + 1.0f);
  EXPECT_EQ(FLT_MIN, tiny * 1.0f);  // the smallest normal itself stays
}

}  // namespace
}  // namespace vork
