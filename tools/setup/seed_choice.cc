/*
 * Gives each station a seed cycle and reports how far apart the resulting random streams lie.
 * ChooseSeedCycles settles the cycles named in the table first, then walks the stations in order
 * and fills the gaps from a CycleOrder, turning to the distance between stations when that runs
 * out. The holders map collects which stations use which cycle and feeds both this fallback and
 * the notes on sharing. The finished list goes to ClosestValues, whose shortest lag becomes a note
 * when at least two cycles are in use.
 */
#include "setup/seed_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace vork::setup {

// Great-circle distance by the haversine formula. Longitudes on either side of 180 need no special
// case, because the squared sine repeats every 360 degrees: 179 and -179 on the equator come out
// about 222 km apart.
double DistanceKm(const Station& a, const Station& b) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double dlat = (b.latitude - a.latitude) * kRad;
  const double dlon = (b.longitude - a.longitude) * kRad;
  const double h = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dlon / 2) *
                       std::sin(dlon / 2);
  // The cap at 1.0 keeps rounding from handing asin a value outside its range, which would give
  // NaN.
  return 2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

// The shortest lag between the streams of two different values in use, and
// a station of each, by a sweep over the sorted starts.
struct Closest {
  // The largest value doubles as "no pair found", which the caller tests for before it writes a
  // note.
  int32_t lag = std::numeric_limits<int32_t>::max();
  size_t a = 0, b = 0;  // stations
};

Closest ClosestValues(const std::vector<int32_t>& cycle, const CycleTable& table) {
  std::map<int32_t, size_t> holder;  // value -> first station holding it
  for (size_t i = 0; i < cycle.size(); ++i) holder.emplace(cycle[i], i);
  Closest best;
  if (holder.size() < 2) return best;
  // Temperature starts in draws / 3, daily starts in draws: both in days.
  struct Start {
    int64_t at;  // in thirds of a day for temperature, whole days otherwise
    int32_t value;
    bool temperature;
  };
  std::vector<Start> starts;
  for (const auto& [value, station] : holder) {
    const CycleStarts& s = table.Of(value);
    starts.push_back({s.start[1], value, true});
    for (int v : {0, 4, 5, 6}) starts.push_back({s.start[v], value, false});
  }
  for (bool temperature : {true, false}) {
    std::vector<Start> kind;
    for (const Start& s : starts) {
      if (s.temperature == temperature) kind.push_back(s);
    }
    std::sort(kind.begin(), kind.end(), [](const Start& x, const Start& y) { return x.at < y.at; });
    for (size_t i = 0; i + 1 < kind.size(); ++i) {
      // A value has four daily starts, so at most three followers can share the value of i and the
      // fourth must differ. The list is sorted, so the first that differs is the nearest and the
      // search stops there.
      for (size_t j = i + 1; j < kind.size() && j <= i + 4; ++j) {
        if (kind[j].value == kind[i].value) continue;
        const int64_t d = (kind[j].at - kind[i].at) / (temperature ? kTemperatureDrawsPerDay : 1);
        if (d < best.lag)
          best = {static_cast<int32_t>(d), holder[kind[i].value], holder[kind[j].value]};
        break;
      }
    }
  }
  return best;
}

}  // namespace

SeedChoice ChooseSeedCycles(const std::vector<Station>& stations, bool same_seeds,
                            const CycleTable& table) {
  SeedChoice choice;
  choice.cycle.assign(stations.size(), -1);
  CycleOrder order(table);
  std::map<int32_t, std::vector<size_t>> holders;
  for (size_t i = 0; i < stations.size(); ++i) {
    if (stations[i].seed_cycle >= 0) {
      choice.cycle[i] = stations[i].seed_cycle;
      order.Take(stations[i].seed_cycle);
    } else if (same_seeds) {
      choice.cycle[i] = 0;
    }
  }
  std::vector<size_t> shared;
  for (size_t i = 0; i < stations.size(); ++i) {
    if (choice.cycle[i] < 0) {
      choice.cycle[i] = order.Next();
      // 0 from Next() means that none is left, so the search below starts at 1. Holders at 50 and
      // 400 km count as 50 and lose to a single holder at 120 km; on a tie the lower cycle stays.
      if (choice.cycle[i] == 0) {
        // Every value is taken: the one whose stations are farthest away.
        double far = -1;
        for (int32_t c = 1; c <= kMaxSeedCycle; ++c) {
          double nearest = std::numeric_limits<double>::max();
          for (size_t h : holders[c])
            nearest = std::min(nearest, DistanceKm(stations[i], stations[h]));
          if (nearest > far) {
            far = nearest;
            choice.cycle[i] = c;
          }
        }
      }
    }
    std::vector<size_t>& with = holders[choice.cycle[i]];
    if (!with.empty() && !same_seeds) shared.push_back(i);
    with.push_back(i);
  }
  for (size_t i : shared) {
    const std::vector<size_t>& with = holders[choice.cycle[i]];
    // A station enters shared only when its cycle already had a holder, so front() is an earlier
    // station and never i itself.
    size_t nearest = with.front();
    for (size_t h : with) {
      if (h != i &&
          DistanceKm(stations[i], stations[h]) < DistanceKm(stations[i], stations[nearest])) {
        nearest = h;
      }
    }
    char km[32];
    std::snprintf(km, sizeof km, "%.0f", DistanceKm(stations[i], stations[nearest]));
    choice.shared.push_back(stations[i].name + " shares seed cycle " +
                           std::to_string(choice.cycle[i]) + " with " + stations[nearest].name +
                           " (" + km + " km away): the two draw the same numbers");
  }
  if (same_seeds) {
    choice.notes.push_back(
        "--same-seeds: stations without a seed_cycle of their own draw the "
        "same numbers (seed cycle 0)");
  }
  const Closest c = ClosestValues(choice.cycle, table);
  if (c.lag != std::numeric_limits<int32_t>::max()) {
    int32_t days = 0;
    // 366 days a year is an upper bound: 30 years count as 10980 days.
    for (const Station& s : stations) days = std::max(days, s.years * 366);
    std::string line = "the streams of two seed cycles repeat one another at lags of " +
                       std::to_string(c.lag) + " days or more (closest: " + stations[c.a].name +
                       " and " + stations[c.b].name + ")";
    if (c.lag >= days) line += "; no run is that long";
    choice.notes.push_back(line);
  }
  return choice;
}

}  // namespace vork::setup
