#include "field_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "common/layout.h"
#include "generators/random.h"

namespace vork::bench {
namespace {

// A layout of numbers and blanks only is written by its compiled field
// writers; a text item at its end (left without a value, so it ends the
// record) makes the same layout interpreted.
struct Pair {
  Layout compiled;
  Layout interpreted;
};

struct Shared {
  std::mutex lock;
  FieldCheck result;
};

void Record(Shared* shared, uint64_t reals, uint64_t ints, uint64_t bad, const std::string& first) {
  std::lock_guard<std::mutex> guard(shared->lock);
  shared->result.reals += reals;
  shared->result.ints += ints;
  shared->result.states += ints;
  shared->result.mismatches += bad;
  if (shared->result.first.empty()) shared->result.first = first;
}

void CheckRange(const Pair* f62, const Pair* i4, uint64_t lo, uint64_t hi, Shared* shared) {
  std::string a, b, first;
  uint64_t reals = 0, bad = 0;
  for (uint64_t k = lo; k < hi; ++k) {
    const uint32_t bits = static_cast<uint32_t>(k);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    // Values that are not finite or round to a million hundredths or more
    // the compiled writer hands to the interpreter's own routine: the same
    // characters by construction, and slow to compare.
    const double x = std::fabs(static_cast<double>(v)) * 100.0;
    if (!std::isfinite(v) || !(x < 1e6)) continue;
    a.clear();
    b.clear();
    const bool ok_a = f62->compiled.Write({v}, &a);
    const bool ok_b = f62->interpreted.Write({v}, &b);
    ++reals;
    if (ok_a != ok_b || a != b) {
      if (bad++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "F6.2 of %.9g (bits %08x)", static_cast<double>(v),
                      static_cast<unsigned>(bits));
        first = text;
      }
    }
  }
  for (uint64_t k = lo; k < hi; ++k) {
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(k));
    a.clear();
    b.clear();
    const bool ok_a = i4->compiled.Write({v}, &a);
    const bool ok_b = i4->interpreted.Write({v}, &b);
    if ((ok_a != ok_b || a != b) && bad++ == 0) first = "I4 of " + std::to_string(v);
  }
  for (uint64_t k = lo; k < hi; ++k) {
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(k));
    if (NextState(x) != NextStateSchrage(x) && bad++ == 0) first = "stream step from " + std::to_string(x);
  }
  Record(shared, reals, hi - lo, bad, first);
}

}  // namespace

FieldCheck CheckDailyFields(int32_t threads) {
  const Pair f62{Layout("(F6.2)"), Layout("(F6.2,A)")};
  const Pair i4{Layout("(I4)"), Layout("(I4,A)")};
  Shared shared;
  const uint64_t all = uint64_t{1} << 32;
  const uint64_t n = static_cast<uint64_t>(threads < 1 ? 1 : threads > 64 ? 64 : threads);
  std::vector<std::thread> pool;
  for (uint64_t t = 0; t < n; ++t) {
    pool.emplace_back(CheckRange, &f62, &i4, all / n * t, t + 1 == n ? all : all / n * (t + 1),
                      &shared);
  }
  for (std::thread& t : pool) t.join();
  return shared.result;
}

}  // namespace vork::bench
