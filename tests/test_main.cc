#include <gtest/gtest.h>

#include "common/fpu.h"

int main(int argc, char** argv) {
  vork::EnableFlushToZero();  // as the program does at start-up
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
