// The correlated draws of a group of stations: for every day of the run,
// every correlated draw of the day (see Slot) gets one vector across the
// stations, z = L e, with L the Cholesky factor of the month's latent
// correlations and e independent standard normals, each station's draw the
// uniform of its component (a second such vector picks the half of the
// folded uniforms). Kept in an unlinked file
// of the working directory, station by station, so that memory stays one
// year of the group plus one station's run.
#ifndef VORK_TOOLS_MULTISITE_GROUP_DRAWS_H_
#define VORK_TOOLS_MULTISITE_GROUP_DRAWS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "multisite/latent_file.h"

namespace vork::multisite {

// Days are indexed by (year - first_year) * 366 + day of the year - 1.
inline constexpr int32_t kDaySlots = 366;

struct GroupPeriod {
  int32_t first_year = 0;
  int32_t years = 0;
  int32_t leap_ignored = 0;  // 0 or 1: every year 365 days
};

// The month (1-12) of day `doy` of `year`, on the program's calendar.
int32_t MonthOfDay(int32_t year, int32_t doy, int32_t leap_ignored);

class GroupDraws {
 public:
  GroupDraws() = default;
  GroupDraws(const GroupDraws&) = delete;
  GroupDraws& operator=(const GroupDraws&) = delete;
  ~GroupDraws();
  // factors[month - 1][slot]: the packed factors (Cholesky). Writes every
  // day of `period` for `stations` stations from `seed`.
  bool Generate(const std::vector<float> (&factors)[12][kSlotCount], size_t stations,
                uint64_t seed, const GroupPeriod& period, std::string* err);
  // Station i's uniforms, kSlotCount a day slot.
  bool Load(size_t i, std::vector<float>* z, std::string* err) const;

 private:
  int fd_ = -1;
  size_t stations_ = 0;
  size_t station_floats_ = 0;
};

// xoshiro256** (Blackman and Vigna), seeded through splitmix64: the
// group's own numbers, apart from the stations' streams.
class Xoshiro256 {
 public:
  explicit Xoshiro256(uint64_t seed);
  uint64_t Next();

 private:
  uint64_t s_[4];
};

// Uniforms in (0, 1], as the streams give them, for the draws of station
// `station` that carry no correlation: a source apart from the group's.
class UniformSource {
 public:
  explicit UniformSource(uint64_t seed, uint64_t station = 0);
  float Next() {
    // 24 bits: every value is a float, the smallest 2^-24, the largest 1.
    return static_cast<float>((bits_.Next() >> 40) + 1) * 0x1.0p-24f;
  }

 private:
  Xoshiro256 bits_;
};

// The uniform of a normal deviate, Phi(z), kept within the streams' range
// (0, 1]: never below the smallest value a stream gives. The occurrence
// draw, compared with the wet probability.
float UniformOfNormal(float z);
// The uniform of the draws the program turns into normal deviates, each
// through the cosine of 2 pi times it (and the next deviate's radius through
// its logarithm): (1 - Phi(z)) / 2 for w < 0, else (1 + Phi(z)) / 2, in the
// streams' range. Uniform like Phi(z) when w is a normal independent of z,
// and its cosine is -cos(pi Phi(z)), odd and increasing in z, so that the
// deviates of two stations correlate nearly as their z do, negative
// correlations included (the cosine of Phi(z) itself is even in z: its
// correlations are never negative and far below the z's).
float FoldedUniformOfNormals(float z, float w);
// The half mostly sets the radius of the deviate the uniform is carried to,
// whose cosine is the next draw's: the slot whose correlations the half's
// normals w of slot `slot` take (for each residual draw the next one's, so
// that a station pair's low radiation correlation leaves its temperatures'
// radii correlated).
int HalfSlot(int slot);

}  // namespace vork::multisite

#endif  // VORK_TOOLS_MULTISITE_GROUP_DRAWS_H_
