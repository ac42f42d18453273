#include "setup/seed_cycles.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/parm.h"
#include "generators/random.h"

namespace vork::setup {

namespace {

// Draws of stream 10 a seed set-up can reach: nine skips of at most
// kMaxSeedCycle * 100 draws, each after one draw, and the eight draws of the
// shuffle.
constexpr int32_t kReach = 9 * (kMaxSeedCycle * 100 + 1) + 8;
// The distance between two built-in seeds along the sequence.
constexpr int32_t kBuiltInSpacing = 131072;

constexpr int kTemperature = 1;         // start[] index of variable 2
constexpr int kDaily[] = {0, 4, 5, 6};  // variables 1, 5, 6, 7
constexpr int32_t kFar = std::numeric_limits<int32_t>::max();

int32_t DailyDistance(const CycleStarts& x, const CycleStarts& y, bool same) {
  int32_t d = kFar;
  for (int a : kDaily) {
    for (int b : kDaily) {
      if (same && a == b) continue;
      d = std::min(d, std::abs(x.start[a] - y.start[b]));
    }
  }
  return d;
}

}  // namespace

CycleTable::CycleTable() {
  // The uniforms of stream 10 by position, from the program's own seed and
  // step.
  AINIX();
  std::vector<float> uniform(kReach + 1);
  int32_t state = IX(10);
  for (int32_t k = 1; k <= kReach; ++k) {
    state = NextState(state);
    uniform[k] = ScaledUniform(state);
  }
  cycles_.resize(kMaxSeedCycle + 1);
  // The built-in seeds; streams 2, 3 and 4 are drawn from once before the
  // simulation, and the streams are not shuffled.
  for (int v = 1; v <= kDrawingVariables; ++v) {
    cycles_[0].start[v - 1] = -(10 - v) * kBuiltInSpacing + (v >= 2 && v <= 4 ? 1 : 0);
  }
  for (int32_t cycle = 1; cycle <= kMaxSeedCycle; ++cycle) {
    int32_t at = 0;
    int32_t stream_start[10];
    for (int32_t J = 1; J <= 9; ++J) {
      const float RN = uniform[++at];
      at += static_cast<int32_t>(static_cast<float>(cycle * 100) * RN);
      stream_start[J] = at;
    }
    // The program's shuffle: IDG after it, variable -> stream.
    int32_t IDG[10];
    for (int32_t v = 1; v <= 9; ++v) IDG[v] = v;
    for (int32_t I = 9; I >= 2; --I) {
      const int32_t II = IDG[I];
      int32_t K = static_cast<int32_t>(static_cast<float>(I) * uniform[++at] + 1.0f);
      if (K > 9) K = 9;
      IDG[I] = IDG[K];
      IDG[K] = II;
    }
    for (int v = 0; v < kDrawingVariables; ++v) cycles_[cycle].start[v] = stream_start[IDG[v + 1]];
  }
  for (CycleStarts& c : cycles_) c.own_gap = DailyDistance(c, c, true);
}

int32_t CycleTable::Distance(const CycleStarts& x, const CycleStarts& y) {
  const int32_t t =
      std::abs(x.start[kTemperature] - y.start[kTemperature]) / kTemperatureDrawsPerDay;
  return std::min(t, DailyDistance(x, y, false));
}

int32_t CycleTable::Distance(int32_t a, int32_t b) const { return Distance(Of(a), Of(b)); }

CycleOrder::CycleOrder(const CycleTable& table) : table_(table), score_(kMaxSeedCycle + 1) {
  score_[0] = -1;  // the built-in seeds are chosen, never handed out
  for (int32_t c = 1; c <= kMaxSeedCycle; ++c) score_[c] = table.Of(c).own_gap;
}

void CycleOrder::Take(int32_t cycle) {
  if (cycle < 0 || cycle > kMaxSeedCycle) return;
  score_[cycle] = -1;
  const CycleStarts& taken = table_.Of(cycle);
  for (int32_t c = 1; c <= kMaxSeedCycle; ++c) {
    int32_t& s = score_[c];
    if (s >= 0) s = std::min(s, CycleTable::Distance(table_.Of(c), taken));
  }
}

int32_t CycleOrder::Next() {
  int32_t best = 0;
  for (int32_t c = 1; c <= kMaxSeedCycle; ++c) {
    if (score_[c] >= 0 && (best == 0 || score_[c] > score_[best])) best = c;
  }
  if (best == 0) return 0;
  last_distance_ = score_[best];
  Take(best);
  return best;
}

}  // namespace vork::setup
