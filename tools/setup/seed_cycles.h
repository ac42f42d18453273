// Where the random streams of a station start, for each value of the site
// file's seed-cycle field, and the order in which vork-setup hands the
// values out so that no two stations draw the same numbers at a short lag.
//
// With a seed-cycle value C above 0 the program takes the starting state of
// each of its nine streams from stream 10, run from its built-in seed: a
// draw RN, then floor(C * 100 * RN) draws skipped, nine times over, then a
// shuffle that assigns the streams to the variables. Every station's
// streams are therefore stretches of one sequence, starting at most
// 9 * (999,900 + 1) draws along it. Two stations whose streams start D
// draws apart draw the same numbers D draws later: the temperatures (three
// draws a day) of one repeat those of the other D / 3 days later, the rain
// occurrence, humidity and wind (one draw a day) D days later.
#ifndef VORK_TOOLS_SETUP_SEED_CYCLES_H_
#define VORK_TOOLS_SETUP_SEED_CYCLES_H_

#include <array>
#include <cstdint>
#include <vector>

namespace vork::setup {

inline constexpr int32_t kMaxSeedCycle = 9999;  // the field has four columns
// The variables that draw from a stream (rain occurrence, temperature
// residuals, rain amount, half-hour rain fraction, wind speed, wind
// direction, humidity); streams IDG(8) and IDG(9) are never drawn from.
inline constexpr int kDrawingVariables = 7;
// The temperature residuals take three draws a day; rain occurrence (1),
// wind speed (5), wind direction (6) and humidity (7) one each. Rain amount
// (3) and the half-hour fraction (4) draw only on some days: their streams
// keep no fixed step with the days, so a shifted copy of them shows at no
// fixed lag. Variables are numbered as the program's IDG.
inline constexpr int32_t kTemperatureDrawsPerDay = 3;

// The positions along stream 10 (0 = its seed) of the states the drawing
// variables' streams start from, variable v in start[v - 1].
struct CycleStarts {
  std::array<int32_t, kDrawingVariables> start;
  // The shortest lag in days at which two of its own streams repeat each
  // other (see CycleTable::Distance).
  int32_t own_gap;
};

class CycleTable {
 public:
  // Runs stream 10 as the program's seed set-up does, for every value
  // 1..kMaxSeedCycle (about 9 million draws, once). Value 0 keeps the
  // built-in seeds, which lie on the same sequence: seed j is
  // (10 - j) * 131072 draws before stream 10's own.
  CycleTable();
  // REQUIRES: 0 <= cycle <= kMaxSeedCycle.
  const CycleStarts& Of(int32_t cycle) const { return cycles_[cycle]; }
  // The shortest lag in days at which a stream of one value repeats a
  // stream of the other: |D| / 3 between their temperature streams D
  // draws apart, |D| between two of their one-a-day streams (occurrence,
  // wind speed and direction, humidity, in any pairing). Streams of other
  // steps meet at no fixed lag.
  int32_t Distance(int32_t a, int32_t b) const;
  // The same between two sets of starts.
  static int32_t Distance(const CycleStarts& x, const CycleStarts& y);

 private:
  std::vector<CycleStarts> cycles_;
};

// Hands out seed-cycle values farthest first: each next value is the one
// whose streams lie farthest (in draws) from the streams of every value
// taken so far and from one another; ties go to the smaller value. The
// order depends on nothing else, so a table that grows at its end keeps the
// values of its earlier stations.
class CycleOrder {
 public:
  explicit CycleOrder(const CycleTable& table);
  // A value given by the user: the values handed out keep away from it.
  void Take(int32_t cycle);
  // The next value, or 0 when every value 1..kMaxSeedCycle is taken.
  int32_t Next();
  // The lag in days (CycleTable::Distance) of the value Next() last
  // returned to the values taken before it, its own streams included.
  int32_t last_distance() const { return last_distance_; }

 private:
  const CycleTable& table_;
  std::vector<int32_t> score_;  // per value; -1 once taken
  int32_t last_distance_ = 0;
};

}  // namespace vork::setup

#endif  // VORK_TOOLS_SETUP_SEED_CYCLES_H_
