// The seed-cycle value of every station of a table, and what the summary
// says about how far apart their streams lie.
#ifndef VORK_TOOLS_SETUP_SEED_CHOICE_H_
#define VORK_TOOLS_SETUP_SEED_CHOICE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "setup/seed_cycles.h"
#include "setup/station_table.h"

namespace vork::setup {

struct SeedChoice {
  std::vector<int32_t> cycle;  // per station
  // Lines for the summary: each station that shares a value with one
  // before it, then what holds for all (--same-seeds, the shortest lag).
  std::vector<std::string> shared;
  std::vector<std::string> notes;
};

// A table's own seed_cycle values stay; with `same_seeds` every other
// station gets 0 (the built-in seeds), else the next value of the
// farthest-first order, kept away from the table's own values. Past the
// 9,999 values a station shares the value whose stations lie farthest from
// it (great-circle distance).
SeedChoice ChooseSeedCycles(const std::vector<Station>& stations, bool same_seeds,
                            const CycleTable& table);

// Great-circle distance in km.
double DistanceKm(const Station& a, const Station& b);

}  // namespace vork::setup

#endif  // VORK_TOOLS_SETUP_SEED_CHOICE_H_
