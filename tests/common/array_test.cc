// The index checks of the one-based arrays. They are assertions: on in the
// sanitizer build, where every test runs a second time, off in the release
// build.
#include "common/array.h"

#include <gtest/gtest.h>

namespace vork {
namespace {

TEST(ArrayIndexDeathTest, IndexOutsideItsRangeStopsTheProgram) {
#ifdef NDEBUG
#ifdef VORK_SANITIZE_BUILD
  FAIL() << "the sanitizer build must keep assertions on";
#else
  GTEST_SKIP() << "assertions are off in this build";
#endif
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static Array1<float, 12> a;
  static Array2<float, 2, 12> b;
  volatile int32_t zero = 0, thirteen = 13, three = 3;
  EXPECT_DEATH(a(zero) = 1.0f, "");
  EXPECT_DEATH(a(thirteen) = 1.0f, "");
  EXPECT_DEATH(b(three, 1) = 1.0f, "");
  EXPECT_DEATH(b(1, zero) = 1.0f, "");
  a(12) = 2.0f;  // the last valid index
  b(2, 12) = 3.0f;
  EXPECT_EQ(a.v[11], 2.0f);
  EXPECT_EQ(b.v[23], 3.0f);
#endif
}

}  // namespace
}  // namespace vork
