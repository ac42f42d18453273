/*
 * Draws the random numbers that stations share, year by year, and parks them in a temporary file
 * until each station's run asks for its own part. Generate multiplies independent normals by a
 * month's packed factor, turns the resulting vector into uniforms and writes one year per station
 * at a time. Load then reads back one station's whole run, so Generate must have succeeded first.
 * The two share the descriptor and the floats per station, which fix where each block lies.
 */
#include "multisite/group_draws.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/calendar.h"

namespace vork::multisite {

namespace {

// The group's normals.
class Source {
 public:
  explicit Source(uint64_t seed) : bits_(seed) {}
  // Uniform on (-1, 1).
  double Symmetric() {
    return (static_cast<double>(bits_.Next() >> 11) + 0.5) * 0x1.0p-52 - 1.0;
  }
  // Standard normals by Marsaglia's polar method, two at a time.
  void Normals(float* out, size_t n) {
    size_t i = 0;
    // Points outside the unit circle are drawn again, and so is s = 0, which would break the
    // logarithm and the division. With odd n the last pair's second deviate is dropped, not kept
    // for the next call: n = 3 uses two pairs.
    while (i < n) {
      double u, v, s;
      do {
        u = Symmetric();
        v = Symmetric();
        s = u * u + v * v;
      } while (s >= 1.0 || s == 0.0);
      const double f = std::sqrt(-2.0 * std::log(s) / s);
      out[i++] = static_cast<float>(u * f);
      if (i < n) out[i++] = static_cast<float>(v * f);
    }
  }

 private:
  Xoshiro256 bits_;
};

// pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. A return of 0
// counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const void* data, size_t bytes, off_t offset) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t w = pwrite(fd, p, bytes, offset);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    bytes -= static_cast<size_t>(w);
    offset += w;
  }
  return true;
}

}  // namespace

// The mixing is one-to-one and the four inputs differ, so the four words differ too. The state
// therefore cannot be all zero, from which xoshiro would never leave.
Xoshiro256::Xoshiro256(uint64_t seed) {
  for (uint64_t& w : s_) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    w = z ^ (z >> 31);
  }
}

uint64_t Xoshiro256::Next() {
  auto rotl = [](uint64_t v, int k) { return (v << k) | (v >> (64 - k)); };
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

// Apart from the group's normals: another word mixed into the seed.
UniformSource::UniformSource(uint64_t seed, uint64_t station)
    : bits_(seed ^ (0xD1B54A32D192ED03ull * (station + 1))) {}

int32_t MonthOfDay(int32_t year, int32_t doy, int32_t leap_ignored) {
  // The table serves as month ends of a 366-day year; otherwise each end from February on comes a
  // day earlier. Day 60 is thus in February in a leap year and in March in a common one.
  const int32_t shortfall = (IsLeapYear(year) && leap_ignored == 0) ? 0 : 1;
  for (int32_t m = 1; m <= 12; ++m) {
    const int32_t end = kDaysBeforeMonth[m] - (m >= 2 ? shortfall : 0);
    if (doy <= end) return m;
  }
  return 12;
}

namespace {
// The smallest value of a stream (state 1).
constexpr float kSmallest = 4.656612875E-10f;
// Narrowing to float can round up to 1 or down to 0; the lower bound keeps 0 out, whose logarithm
// is infinite.
float InStreamRange(double u) {
  const float f = static_cast<float>(u);
  return f < kSmallest ? kSmallest : (f > 1.0f ? 1.0f : f);
}
}  // namespace

float UniformOfNormal(float z) {
  return InStreamRange(0.5 * std::erfc(-static_cast<double>(z) * M_SQRT1_2));
}

int HalfSlot(int slot) {
  // The residual draws' halves follow the next draw's correlations (the
  // third's, tomorrow's first); an amount's, the amounts'.
  switch (slot) {
    case kTmax: return kTmin;
    case kTmin: return kRadiation;
    case kRadiation: return kTmax;
    default: return slot;
  }
}

float FoldedUniformOfNormals(float z, float w) {
  // For z = 0 this is 0.25, so the result is 0.25 when w < 0 and 0.75 otherwise.
  const double lower = 0.25 * std::erfc(static_cast<double>(z) * M_SQRT1_2);  // (1 - Phi(z)) / 2
  return InStreamRange(w < 0.0f ? lower : 1.0 - lower);
}

GroupDraws::~GroupDraws() {
  // The file has no name left, so closing the descriptor also frees its space.
  if (fd_ >= 0) close(fd_);
}

bool GroupDraws::Generate(const std::vector<float> (&factors)[12][kSlotCount], size_t stations,
                          uint64_t seed, const GroupPeriod& period, std::string* err) {
  char name[] = ".vork-multisite-XXXXXX";
  fd_ = mkstemp(name);
  if (fd_ < 0) {
    *err = std::string("cannot create the file of the group's draws in this directory: ") +
           std::strerror(errno);
    return false;
  }
  unlink(name);  // nothing stays behind, whatever happens to the run
  stations_ = stations;
  const size_t year_floats = static_cast<size_t>(kDaySlots) * kSlotCount;
  // A negative count is taken as no years: nothing is written and Load then returns an empty
  // vector.
  const int32_t years = period.years > 0 ? period.years : 0;
  station_floats_ = year_floats * static_cast<size_t>(years);
  // Station i's year starts at i * year_floats; within it, day d and slot s sit at d * kSlotCount
  // + s.
  std::vector<float> year(stations * year_floats, 0.0f);
  std::vector<float> e(stations), z(stations), w(stations);
  Source source(seed);
  // z = L e for independent normals e, a column at a time (contiguous, so
  // the loop vectorises).
  auto correlated = [&](const float* l, std::vector<float>* out) {
    source.Normals(e.data(), stations);
    std::fill(out->begin(), out->end(), 0.0f);
    for (size_t j = 0; j < stations; ++j) {
      const float ej = e[j];
      float* zj = out->data() + j;
      const size_t len = stations - j;
      // Column j starts at its diagonal, so l[i] belongs to row j + i. With three stations the
      // columns hold 3, 2 and 1 values and start at offsets 0, 3 and 5.
      for (size_t i = 0; i < len; ++i) zj[i] += l[i] * ej;
      l += len;
    }
  };
  for (int32_t y = 0; y < years; ++y) {
    const int32_t calendar_year = period.first_year + y;
    for (int32_t d = 0; d < kDaySlots; ++d) {
      // Day 366 is drawn in a 365-day year too, with December's factors, so the number of normals
      // used does not depend on the calendar.
      const int32_t month = MonthOfDay(calendar_year, d + 1, period.leap_ignored);
      for (int s = 0; s < kSlotCount; ++s) {
        const float* l = factors[month - 1][s].data();
        correlated(l, &z);
        float* out = year.data() + static_cast<size_t>(d) * kSlotCount + s;
        if (s == kOccurrence) {
          for (size_t i = 0; i < stations; ++i) out[i * year_floats] = UniformOfNormal(z[i]);
        } else {
          correlated(factors[month - 1][HalfSlot(s)].data(), &w);
          for (size_t i = 0; i < stations; ++i) {
            out[i * year_floats] = FoldedUniformOfNormals(z[i], w[i]);
          }
        }
      }
    }
    for (size_t i = 0; i < stations; ++i) {
      // A station's years lie back to back, which lets Load read one range. With 30 years a
      // station takes 366 * 5 * 30 = 54900 floats, so station 1's year 2 starts at float 54900 +
      // 3660 = 58560.
      const off_t offset = static_cast<off_t>((i * station_floats_ + y * year_floats) * sizeof(float));
      if (!WriteAll(fd_, year.data() + i * year_floats, year_floats * sizeof(float), offset)) {
        *err = std::string("cannot write the file of the group's draws in this directory: ") +
               std::strerror(errno ? errno : ENOSPC);
        return false;
      }
    }
  }
  return true;
}

// Reads by offset without moving a file position, so stations can be loaded in any order and more
// than once. Reaching the end of the file early is an error.
bool GroupDraws::Load(size_t i, std::vector<float>* z, std::string* err) const {
  z->assign(station_floats_, 0.0f);
  char* p = reinterpret_cast<char*>(z->data());
  size_t bytes = station_floats_ * sizeof(float);
  off_t offset = static_cast<off_t>(i * station_floats_ * sizeof(float));
  while (bytes > 0) {
    const ssize_t r = pread(fd_, p, bytes, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      *err = std::string("cannot read back the file of the group's draws: ") +
             (r < 0 ? std::strerror(errno) : "it is short");
      return false;
    }
    p += r;
    bytes -= static_cast<size_t>(r);
    offset += r;
  }
  return true;
}

}  // namespace vork::multisite
