#include "generators/random.h"

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"

namespace vork {

namespace {

// Built-in seeds of streams 1 to 10.
constexpr int32_t kSeeds[10] = {748932582,  1985072130, 1631331038, 67377721,  366304404,
                                1094585182, 1767585417, 1980520317, 392682216, 64298628};

}  // namespace

void AINIX() {
#ifdef VORK_DRAW_HOOK
  draw_hook_active = false;  // a new station, or its seeds: the streams' own draws
#endif
  for (int32_t j = 1; j <= 10; ++j) IX(j) = kSeeds[j - 1];
}

void AISHFL() {
  for (int32_t I = 9; I >= 2; --I) {
    int32_t II = IDG(I);
    float RN = AUNIF(10);
    int32_t K = static_cast<int32_t>(static_cast<float>(I) * RN + 1.0f);
    // Only for I = 9 can a draw of exactly 1.0 point past the table; below
    // that, K = I + 1 is a valid swap.
    if (K > 9) K = 9;
    IDG(I) = IDG(K);
    IDG(K) = II;
  }
}

void SetUpSeeds() {
  static const Layout kSeedsBlock(
      R"L((/,/,/,1X,"-----GENERATOR SEEDS AFTER",I3," CYCLES",/,1(5X,9I12)))L");

  // Whatever parameter preparation drew, the simulation starts from the
  // built-in seeds.
  AINIX();
  for (int32_t v = 1; v <= 9; ++v) IDG(v) = v;
  RAIN_CARRY_UNIFORM = AUNIF(IDG(3));
  AUNIF(IDG(4));
  RESID_CARRY_UNIFORM = AUNIF(IDG(2));

  if (SEED_CYCLES > 0) {
    for (int32_t J = 1; J <= 9; ++J) {
      float RN = AUNIF(10);
      int32_t N = static_cast<int32_t>(static_cast<float>(SEED_CYCLES * 100) * RN);
      for (int32_t n = 1; n <= N; ++n) AUNIF(10);
      IX(J) = IX(10);
    }
    AISHFL();
  }
  for (int32_t J = 1; J <= 9; ++J) IX0(J) = IX(J);

  int32_t states[9];
  for (int32_t I = 1; I <= 9; ++I) states[I - 1] = IX(IDG(I));
  Write(KW(1), kSeedsBlock, {SEED_CYCLES, Out(states, 9), IDG});
#ifdef VORK_DRAW_HOOK
  DrawHookStationStart();
#endif
}

}  // namespace vork
