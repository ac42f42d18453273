#include "generators/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/parm.h"
#include "common/units.h"
#include "generator_test_util.h"
#include "support/scratch_dir.h"

namespace vork {
namespace {

using testing_support::ScratchDir;
using testing_support::ForceNextState;
using testing_support::StepsBetween;

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStationDefaults();
    AINIX();
  }

  // Runs the seed set-up with its report block written to a scratch file;
  // returns the block.
  std::string SeedsBlock(int32_t cycles) {
    ScratchDir dir;
    EXPECT_TRUE(dir.ok());
    SEED_CYCLES = cycles;
    OpenOutput(KW(1), dir.File("SEEDS.OUT"));
    SetUpSeeds();
    CloseUnit(KW(1));
    return dir.Text("SEEDS.OUT");
  }
};

// The record of nine values in I12 fields after five blanks.
std::string NineI12(const int32_t* v) {
  std::string line = "     ";
  char field[16];
  for (int32_t i = 0; i < 9; ++i) {
    std::snprintf(field, sizeof field, "%12d", v[i]);
    line += field;
  }
  return line + "\r\n";
}

bool IsPermutationOfOneToNine() {
  int32_t sorted[9];
  std::copy(IDG.v, IDG.v + 9, sorted);
  std::sort(sorted, sorted + 9);
  for (int32_t v = 1; v <= 9; ++v) {
    if (sorted[v - 1] != v) return false;
  }
  return true;
}

TEST_F(RandomTest, StreamsFromBuiltInSeeds) {
  const int32_t states1[3] = {908250607, 654188973, 1985280218};
  const float uniforms1[3] = {0.42293715f, 0.30463049f, 0.92446816f};
  for (int32_t n = 0; n < 3; ++n) {
    float u = AUNIF(1);
    EXPECT_EQ(states1[n], IX(1)) << "draw " << n + 1;
    EXPECT_EQ(uniforms1[n], u) << "draw " << n + 1;
  }
  const int32_t states10[3] = {482766355, 660910119, 1130947749};
  for (int32_t n = 0; n < 3; ++n) {
    AUNIF(10);
    EXPECT_EQ(states10[n], IX(10)) << "draw " << n + 1;
  }
  // The other streams did not move.
  EXPECT_EQ(1985072130, IX(2));
  EXPECT_EQ(392682216, IX(9));
}

TEST_F(RandomTest, TopStatesGiveExactlyOne) {
  struct {
    int32_t state;
    bool one;
  } cases[] = {
      {2147483646, true},
      {2147483584, true},
      {2147483583, false},
      {1, false},
  };
  for (const auto& c : cases) {
    ForceNextState(4, c.state);
    float u = AUNIF(4);
    EXPECT_EQ(c.state, IX(4));
    if (c.one) {
      EXPECT_EQ(1.0f, u) << c.state;
    } else {
      EXPECT_LT(u, 1.0f) << c.state;
      EXPECT_GT(u, 0.0f) << c.state;
    }
  }
}

TEST_F(RandomTest, BuiltInSeedsLeaveAssignmentsAlone) {
  IDG(1) = 5;
  IX0(1) = 77;
  AUNIF(1);
  AUNIF(10);
  AINIX();
  EXPECT_EQ(748932582, IX(1));
  EXPECT_EQ(64298628, IX(10));
  EXPECT_EQ(5, IDG(1));
  EXPECT_EQ(77, IX0(1));
}

TEST_F(RandomTest, ShuffleKeepsPermutation) {
  for (int32_t round = 0; round < 200; ++round) {
    AISHFL();
    ASSERT_TRUE(IsPermutationOfOneToNine()) << "round " << round;
  }
}

TEST_F(RandomTest, ShuffleDrawOfOneStaysInTable) {
  // The first swap (I = 9) draws 1.0; it must swap IDG(9) with itself, and
  // the later swaps only touch IDG(1..8).
  ForceNextState(10, 2147483646);
  int32_t before = IX(10);
  AISHFL();
  EXPECT_EQ(8, StepsBetween(before, IX(10)));
  EXPECT_EQ(9, IDG(9));
  EXPECT_TRUE(IsPermutationOfOneToNine());
}

TEST_F(RandomTest, ShuffleDrawOfOneBelowTopSwapsWithNext) {
  // At I = 8 a draw of 1.0 gives K = 9, a valid index: IDG(8) and IDG(9)
  // swap as for any other draw. Steps I <= 7 never touch IDG(9) again.
  const int32_t kStateOfOne = 2147483646;
  const int32_t before_one = static_cast<int32_t>(
      static_cast<int64_t>(kStateOfOne) * testing_support::kInverseMultiplier % 2147483647);
  ForceNextState(10, before_one);  // the I = 9 draw; the I = 8 draw is 1.0
  const float rn9 = static_cast<float>(static_cast<double>(before_one) * 4.656612875E-10);
  const int32_t k9 = static_cast<int32_t>(9.0f * rn9 + 1.0f);
  ASSERT_NE(8, k9);  // else the swap could not be told from its absence
  AISHFL();
  EXPECT_EQ(8, IDG(9));
  EXPECT_TRUE(IsPermutationOfOneToNine());
}

TEST_F(RandomTest, SeedsBlockWithoutCycles) {
  // Parameter preparation's trial draws must not matter.
  for (int32_t n = 0; n < 37; ++n) AUNIF(3);
  IDG(3) = 7;
  IDG(7) = 3;
  std::string block = SeedsBlock(0);

  const int32_t states[9] = {748932582, 1948832765, 857034417, 693474878, 366304404,
                             1094585182, 1767585417, 1980520317, 392682216};
  const int32_t streams[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ("\r\n\r\n\r\n -----GENERATOR SEEDS AFTER  0 CYCLES\r\n" + NineI12(states) +
                NineI12(streams),
            block);
  EXPECT_EQ(0.39908776f, RAIN_CARRY_UNIFORM);
  EXPECT_EQ(0.90749598f, RESID_CARRY_UNIFORM);
  for (int32_t J = 1; J <= 9; ++J) {
    EXPECT_EQ(states[J - 1], IX0(J)) << J;
    EXPECT_EQ(states[J - 1], IX(J)) << J;
    EXPECT_EQ(J, IDG(J));
  }
  EXPECT_EQ(64298628, IX(10));
}

TEST_F(RandomTest, NegativeCyclesKeepBuiltInSeeds) {
  std::string block = SeedsBlock(-3);
  EXPECT_NE(std::string::npos, block.find("SEEDS AFTER -3 CYCLES\r\n     "));
  EXPECT_EQ(1948832765, IX0(2));
  EXPECT_EQ(64298628, IX(10));
}

TEST_F(RandomTest, CyclesTakeStatesOfStreamTen) {
  for (int32_t cycles : {1, 3, 1000}) {
    SetStationDefaults();
    AINIX();
    std::string block = SeedsBlock(cycles);
    ASSERT_TRUE(IsPermutationOfOneToNine()) << cycles;

    // Streams 1..9 hold states of stream 10, each one draw plus at most
    // cycles*100 draws past the previous one.
    int32_t from = 64298628;
    const int32_t limit = cycles * 100 + 1;
    for (int32_t J = 1; J <= 9; ++J) {
      int32_t steps = StepsBetween(from, IX(J), limit);
      EXPECT_GE(steps, 1) << "cycles " << cycles << " stream " << J;
      EXPECT_EQ(IX(J), IX0(J));
      from = IX(J);
    }
    // The shuffle drew eight more from stream 10.
    EXPECT_EQ(8, StepsBetween(from, IX(10)));
    // The carried uniforms come from the built-in seeds.
    EXPECT_EQ(0.39908776f, RAIN_CARRY_UNIFORM);
    EXPECT_EQ(0.90749598f, RESID_CARRY_UNIFORM);

    int32_t states[9];
    for (int32_t I = 1; I <= 9; ++I) states[I - 1] = IX(IDG(I));
    char heading[64];
    std::snprintf(heading, sizeof heading, " -----GENERATOR SEEDS AFTER%3s CYCLES\r\n",
                  cycles > 999 ? "***" : std::to_string(cycles).c_str());
    EXPECT_EQ("\r\n\r\n\r\n" + std::string(heading) + NineI12(states) + NineI12(IDG.v), block);
  }
}

TEST_F(RandomTest, SetUpIsIndependentOfEarlierDraws) {
  SeedsBlock(2);
  Array1<int32_t, 9> first_idg = IDG;
  Array1<int32_t, 10> first_ix = IX;
  for (int32_t n = 0; n < 1000; ++n) AUNIF(1 + n % 10);
  IDG(1) = 9;
  IDG(9) = 1;
  SeedsBlock(2);
  for (int32_t I = 1; I <= 9; ++I) EXPECT_EQ(first_idg(I), IDG(I));
  for (int32_t J = 1; J <= 10; ++J) EXPECT_EQ(first_ix(J), IX(J));
}

// The folded 64-bit step against Schrage's where either could slip: the
// ends of the state range, the quotient's multiples, states whose product
// folds to the modulus itself, negative states from a seed out of range.
// (vork-bench --check-fields compares every int32.)
TEST(RandomStep, FoldedProductMatchesSchrage) {
  std::vector<int32_t> states = {0, 1, 2, kRandomQuotient - 1, kRandomQuotient, kRandomQuotient + 1,
                                 kRandomModulus - 1, kRandomModulus, -1, -kRandomQuotient,
                                 INT32_MIN, INT32_MIN + 1};
  for (int32_t k = 1; k < 16807; k += 997) states.push_back(k * kRandomQuotient);
  // 16807 x = m (2^31 - 1) exactly: none below the modulus but 0; near it.
  for (int32_t m = 1; m < 16807; m += 1231) states.push_back(static_cast<int32_t>((int64_t{m} * kRandomModulus) / 16807));
  for (int32_t x : states) {
    EXPECT_EQ(NextState(x), NextStateSchrage(x)) << "state " << x;
  }
}

}  // namespace
}  // namespace vork
