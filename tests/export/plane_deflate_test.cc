// The NetCDF chunks' own deflate: every stream zlib's reader (the one HDF5
// decodes the chunks with) takes back to the same bytes, whatever the
// bytes' frequencies, and the byte shuffle in the HDF5 filter's order.
#include "export/plane_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vork::exporter {
namespace {

// Compresses `planes` planes of data, checks the stream against zlib and
// returns its length.
size_t RoundTrip(const std::vector<uint8_t>& data, int planes, const std::string& what) {
  const size_t plane = planes == 0 ? 0 : data.size() / static_cast<size_t>(planes);
  std::vector<uint8_t> out(PlaneDeflate::Bound(plane, planes), 0xA5);
  PlaneDeflate deflate;
  const size_t n = deflate.Compress(data.data(), plane, planes, out.data());
  // The bound holds the writer's eight bytes of room as well.
  EXPECT_LE(n + 8, out.size()) << what;
  std::vector<uint8_t> back(data.size() + 1);
  uLongf back_size = back.size();
  EXPECT_EQ(Z_OK, uncompress(back.data(), &back_size, out.data(), n)) << what;
  back.resize(back_size);
  EXPECT_EQ(data, back) << what;
  EXPECT_EQ(adler32(1, data.data(), static_cast<uInt>(data.size())), PlaneDeflate::Adler32(data.data(), data.size()))
      << what;
  return n;
}

TEST(PlaneDeflate, ZlibReadsBackEveryKindOfPlane) {
  std::mt19937 random(24);
  struct Case {
    const char* what;
    size_t plane;
    int planes;
    int kind;  // 0 random, 1 one byte value, 2 frequencies 1, 1, 2, 4, 8, ...
  } cases[] = {
      {"one random byte", 1, 1, 0},   {"random planes (stored)", 3653, 4, 0},
      {"constant planes", 3653, 4, 1}, {"doubling frequencies (a Huffman code of 18 bits)", 140000, 1, 2},
      {"a plane longer than a stored block", 70000, 2, 0},
      {"a long constant plane", 70000, 1, 1}, {"no data", 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.plane * static_cast<size_t>(c.planes));
    if (c.kind == 0) {
      for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    } else if (c.kind == 1) {
      std::fill(data.begin(), data.end(), uint8_t{7});
    } else {
      size_t k = 0;
      for (int symbol = 0; k < data.size(); ++symbol) {
        const size_t run = symbol == 0 ? 1 : size_t{1} << (symbol - 1);
        for (size_t j = 0; j < run && k < data.size(); ++j) data[k++] = static_cast<uint8_t>(symbol);
      }
    }
    const size_t n = RoundTrip(data, c.planes, c.what);
    if (c.kind != 0) {
      EXPECT_LT(n, data.size() / 3) << c.what;
    }
  }
}

// Random planes of random lengths and byte distributions: one symbol, two
// symbols of any odds, a few symbols, skewed, uniform, runs, and lengths
// about the largest stored block (65535) and the block sizes either side.
TEST(PlaneDeflate, RandomPlanesOfAnyDistributionReadBack) {
  std::mt19937 random(2024);
  const size_t edges[] = {0, 1, 2, 3, 255, 256, 257, 65534, 65535, 65536, 65537, 131070, 131071};
  for (int c = 0; c < 3000; ++c) {
    const int planes = 1 + static_cast<int>(random() % 4);
    size_t plane = c < 13 * 4 ? edges[c % 13] : random() % 4000;
    if (c >= 13 * 4 && c % 97 == 0) plane = 65535 - 8 + random() % 16;
    const int kind = static_cast<int>(random() % 6);
    const int symbols = 1 + static_cast<int>(random() % 256);
    const uint32_t odds = 1 + random() % 1000;  // for two symbols: one in `odds`
    const uint8_t base = static_cast<uint8_t>(random());
    std::vector<uint8_t> data(plane * static_cast<size_t>(planes));
    for (size_t i = 0; i < data.size(); ++i) {
      switch (kind) {
        case 0: data[i] = base; break;
        case 1: data[i] = static_cast<uint8_t>(base + (random() % odds == 0 ? 1 : 0)); break;
        case 2: data[i] = static_cast<uint8_t>(base + random() % static_cast<uint32_t>(symbols)); break;
        case 3: data[i] = static_cast<uint8_t>(base + __builtin_ctz(random() | 0x80000000u)); break;
        case 4: data[i] = static_cast<uint8_t>(random()); break;
        default: data[i] = static_cast<uint8_t>(base + (i / (1 + odds)) % 3); break;
      }
    }
    RoundTrip(data, planes,
              "case " + std::to_string(c) + ": kind " + std::to_string(kind) + ", " + std::to_string(planes) +
                  " planes of " + std::to_string(plane));
    if (::testing::Test::HasFailure()) break;
  }
}

// Shuffled daily values as the export makes them: planes of mantissa
// bytes, of a few exponents, of one sign, and a plane mixing them.
TEST(PlaneDeflate, ShuffledValuesCompressAndReadBack) {
  std::mt19937 random(7);
  std::vector<float> values(3653);
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<float>(static_cast<int>(random() % 4000) - 1000) / 100.0f;
  }
  std::vector<uint8_t> shuffled(values.size() * 4);
  ShuffleFloats(values.data(), values.size(), shuffled.data());
  const size_t n = RoundTrip(shuffled, 4, "shuffled values");
  EXPECT_LT(n, shuffled.size() * 3 / 4);
  // First bytes of every value, then second bytes...: 1.0f is 00 00 80 3F.
  const float few[3] = {1.0f, -2.0f, 0.0f};
  uint8_t out[12];
  ShuffleFloats(few, 3, out);
  const uint8_t want[12] = {0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0x3F, 0xC0, 0};
  EXPECT_EQ(0, std::memcmp(want, out, 12));
  // Values past the eight shuffled a word at a time.
  std::vector<float> eleven(11);
  for (size_t i = 0; i < eleven.size(); ++i) eleven[i] = static_cast<float>(i) + 0.5f;
  std::vector<uint8_t> planes(44);
  ShuffleFloats(eleven.data(), eleven.size(), planes.data());
  for (size_t i = 0; i < eleven.size(); ++i) {
    uint8_t bytes[4];
    std::memcpy(bytes, &eleven[i], 4);
    for (size_t b = 0; b < 4; ++b) EXPECT_EQ(bytes[b], planes[b * 11 + i]) << i << " " << b;
  }
}

}  // namespace
}  // namespace vork::exporter
