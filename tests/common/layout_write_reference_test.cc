// The writer's numeric fields against a plain reference formatting built on
// the C library's exact conversion, over many values of every kind a field
// meets: random bit patterns, exact halfway points and their neighbours,
// values too wide for the field, negatives that round to zero.
//
// VORK_WRITE_CHECK_VALUES=<n> sets the values per field (default 25000).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/layout.h"

namespace vork {
namespace {

// Fw.d: the exact value rounded half to even by "%.*f", the zero before the
// point dropped when it alone does not fit, a minus sign on every negative.
std::string ReferenceReal(float v, int w, int d) {
  if (!std::isfinite(v)) return std::string(w, '*');
  bool negative = std::signbit(v);
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.*f", d, std::fabs(static_cast<double>(v)));
  std::string s = negative ? "-" : "";
  s += digits;
  if (d == 0) s += '.';
  if (static_cast<int>(s.size()) > w) {
    size_t zero = negative ? 1 : 0;
    if (s.compare(zero, 2, "0.") == 0) s.erase(zero, 1);
  }
  if (static_cast<int>(s.size()) > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

std::string ReferenceInt(int32_t v, int w) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > w) return std::string(w, '*');
  return std::string(w - s.size(), ' ') + s;
}

int32_t ValuesPerField() {
  const char* n = std::getenv("VORK_WRITE_CHECK_VALUES");
  return n ? std::atoi(n) : 25000;
}

float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Values for Fw.d, about a quarter of each kind.
std::vector<float> RealCases(int w, int d, int32_t count, std::mt19937* rng) {
  std::vector<float> v;
  const double wide = std::pow(10.0, w - 1);  // no field of w columns holds it
  auto any = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(*rng);
  };
  // Bit patterns from zero up to the first value too wide for the field.
  const uint32_t top = [&] {
    float f = static_cast<float>(wide);
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
  }();
  for (int32_t k = 0; k < count / 4; ++k) v.push_back(FromBits(any(0, top) | (any(0, 1) << 31)));
  // Halfway between two outputs exactly, odd multiples of 2^-(d+1) (only
  // those can be, in binary), and the floats on either side of them.
  const double half = std::ldexp(1.0, -(d + 1));
  for (int32_t k = 0; k < count / 12; ++k) {
    double m = static_cast<double>(2 * any(0, 1u << 22) + 1) * half;
    float f = static_cast<float>(any(0, 1) ? -m : m);
    v.push_back(f);
    v.push_back(std::nextafter(f, 0.0f));
    v.push_back(std::nextafter(f, 2.0f * f));
  }
  // Nearest floats to decimal halfway points, which lie on either side.
  for (int32_t k = 0; k < count / 4; ++k) {
    double q = static_cast<double>(any(0, 2000000)) + 0.5;
    v.push_back(static_cast<float>(q / std::pow(10.0, d) * (any(0, 1) ? -1 : 1)));
  }
  // Around the widest value that fits, far beyond, and tiny negatives.
  for (int32_t k = 0; k < count / 8; ++k) {
    float edge = static_cast<float>(wide - 0.5 * std::pow(10.0, -d));
    uint32_t b;
    std::memcpy(&b, &edge, sizeof b);
    v.push_back(FromBits(b - 64 + any(0, 128)) * (any(0, 1) ? -1.0f : 1.0f));
  }
  for (int32_t k = 0; k < count / 8; ++k) {
    v.push_back(FromBits(any(0x3F800000u, 0x7F7FFFFFu)) * (any(0, 1) ? -1.0f : 1.0f));
    v.push_back(-FromBits(any(0, 0x3F000000u)));
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (float f : {0.0f, -0.0f, inf, -inf, std::nanf(""), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min()}) {
    v.push_back(f);
  }
  return v;
}

std::vector<int32_t> IntCases(int w, int32_t count, std::mt19937* rng) {
  std::vector<int32_t> v;
  std::uniform_int_distribution<int32_t> any(std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max());
  std::uniform_int_distribution<int32_t> near(-3, 3);
  for (int32_t k = 0; k < count / 2; ++k) v.push_back(any(*rng));
  // Either side of every power of ten the field meets, both signs.
  int64_t p = 1;
  for (int e = 0; e <= 10 && static_cast<int32_t>(v.size()) < count; ++e, p *= 10) {
    for (int32_t k = 0; k < count / 24; ++k) {
      int64_t x = p + near(*rng);
      if (x <= std::numeric_limits<int32_t>::max()) v.push_back(static_cast<int32_t>(x));
      if (-x >= std::numeric_limits<int32_t>::min()) v.push_back(static_cast<int32_t>(-x));
    }
  }
  for (int32_t x : {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    v.push_back(x);
  }
  (void)w;
  return v;
}

// Writes the values ten to a record and checks every field; returns the
// number of fields that differ (the first few are reported).
template <class T, class Ref>
int32_t Check(const char* item, int w, const std::vector<T>& values, Ref reference) {
  const Layout layout("(10" + std::string(item) + ")");
  std::string out;
  EXPECT_TRUE(layout.Write({Out(values.data(), static_cast<int32_t>(values.size()))}, &out));
  int32_t bad = 0;
  size_t at = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    std::string want = reference(values[k]);
    if (out.compare(at, w, want) != 0 && ++bad <= 5) {
      ADD_FAILURE() << item << " of " << values[k] << " (bits " << std::hexfloat << values[k]
                    << "): \"" << out.substr(at, w) << "\", reference \"" << want << "\"";
    }
    at += w;
    if (k % 10 == 9 || k + 1 == values.size()) at += 2;  // CR LF
  }
  EXPECT_EQ(at, out.size()) << item;
  return bad;
}

TEST(LayoutWriteReference, RealFields) {
  const struct {
    const char* item;
    int w, d;
  } fields[] = {{"F6.2", 6, 2}, {"F9.2", 9, 2}, {"F9.1", 9, 1}, {"F9.0", 9, 0},
                {"F9.3", 9, 3}, {"F7.2", 7, 2}, {"F6.0", 6, 0}, {"F5.0", 5, 0},
                {"F8.0", 8, 0}, {"F4.2", 4, 2}, {"F3.1", 3, 1}, {"F12.9", 12, 9},
                {"F20.10", 20, 10}, {"F16.1", 16, 1}};
  std::mt19937 rng(20240607);
  for (const auto& f : fields) {
    std::vector<float> values = RealCases(f.w, f.d, ValuesPerField(), &rng);
    EXPECT_EQ(0, Check(f.item, f.w, values, [&](float v) { return ReferenceReal(v, f.w, f.d); }))
        << f.item;
  }
}

TEST(LayoutWriteReference, IntegerFields) {
  const struct {
    const char* item;
    int w;
  } fields[] = {{"I4", 4}, {"I8", 8}, {"I12", 12}, {"I1", 1}, {"I2", 2}, {"I10", 10}, {"I11", 11}};
  std::mt19937 rng(7);
  for (const auto& f : fields) {
    std::vector<int32_t> values = IntCases(f.w, ValuesPerField(), &rng);
    EXPECT_EQ(0, Check(f.item, f.w, values, [&](int32_t v) { return ReferenceInt(v, f.w); }))
        << f.item;
  }
}

// Fields written over earlier ones after a move left, and next to blanks
// skipped over, keep to their own columns.
TEST(LayoutWriteReference, FieldsOverwrittenInPlace) {
  const Layout layout("(F9.2,T3,F6.2,3X,I4,T1,I2)");
  std::mt19937 rng(11);
  std::vector<float> reals = RealCases(6, 2, 4000, &rng);
  std::vector<int32_t> ints = IntCases(4, static_cast<int32_t>(reals.size()), &rng);
  for (size_t k = 0; k + 1 < reals.size() && k + 1 < ints.size(); ++k) {
    std::string want = ReferenceReal(reals[k + 1], 9, 2) + std::string(7, ' ');
    want.replace(2, 6, ReferenceReal(reals[k], 6, 2));
    want.replace(11, 4, ReferenceInt(ints[k], 4));
    want.replace(0, 2, ReferenceInt(ints[k + 1], 2));
    std::string got;
    ASSERT_TRUE(layout.Write({reals[k + 1], reals[k], ints[k], ints[k + 1]}, &got));
    ASSERT_EQ(want.substr(0, 15) + "\r\n", got) << reals[k] << " " << ints[k];
  }
}

}  // namespace
}  // namespace vork
