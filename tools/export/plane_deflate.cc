#include "plane_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vork::exporter {

// The file's floats are little-endian, and shuffling takes them byte by
// byte as they lie in memory.
static_assert(std::endian::native == std::endian::little);

void ShuffleFloats(const float* values, size_t n, uint8_t* out) {
  const uint8_t* in = reinterpret_cast<const uint8_t*>(values);
  uint8_t* p0 = out;
  uint8_t* p1 = out + n;
  uint8_t* p2 = out + 2 * n;
  uint8_t* p3 = out + 3 * n;
  size_t i = 0;
  // Eight values a time, a word of each plane.
  for (; i + 8 <= n; i += 8) {
    uint64_t w[4] = {};
    for (int j = 0; j < 8; ++j) {
      uint32_t v;
      std::memcpy(&v, in + 4 * (i + j), 4);
      for (int b = 0; b < 4; ++b) w[b] |= static_cast<uint64_t>((v >> (8 * b)) & 0xFF) << (8 * j);
    }
    std::memcpy(p0 + i, &w[0], 8);
    std::memcpy(p1 + i, &w[1], 8);
    std::memcpy(p2 + i, &w[2], 8);
    std::memcpy(p3 + i, &w[3], 8);
  }
  for (; i < n; ++i) {
    p0[i] = in[4 * i];
    p1[i] = in[4 * i + 1];
    p2[i] = in[4 * i + 2];
    p3[i] = in[4 * i + 3];
  }
}

namespace {

constexpr int kSymbols = 257;  // the 256 bytes and the end of the block
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxCodeLengthBits = 7;
// The order in which a block header gives the code lengths' own lengths.
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr size_t kMaxStored = 65535;  // bytes of one stored block

// Bits, first bit lowest, written eight bytes at a time (the output has
// eight bytes of room past its end).
class BitWriter {
 public:
  explicit BitWriter(uint8_t* out) : out_(out) {}
  // `bits` <= 56 - the bits pending; Flush at least that often.
  void Put(uint32_t value, int bits) {
    buffer_ |= static_cast<uint64_t>(value) << count_;
    count_ += bits;
  }
  void Flush() {
    std::memcpy(out_, &buffer_, 8);
    const int bytes = count_ >> 3;
    out_ += bytes;
    buffer_ = bytes == 8 ? 0 : buffer_ >> (8 * bytes);
    count_ &= 7;
  }
  // Pads to a whole byte and returns where the next byte goes.
  uint8_t* Align() {
    Flush();
    if (count_ > 0) {
      ++out_;
      buffer_ = 0;
      count_ = 0;
    }
    return out_;
  }
  void Skip(uint8_t* to) { out_ = to; }
  // The bytes in a code of single bytes: table[b] is b's code, and its
  // length from bit 16. In locals: the stores of the output could
  // otherwise be the members'.
  void PutBytes(const uint8_t* bytes, size_t n, const uint32_t* table) {
    uint8_t* out = out_;
    uint64_t buffer = buffer_;
    int count = count_;
    auto put = [&](uint32_t e) {
      buffer |= static_cast<uint64_t>(e & 0xFFFF) << count;
      count += static_cast<int>(e >> 16);
    };
    // At most 7 + 3 * 15 bits are pending: fewer than eight whole bytes.
    auto flush = [&] {
      std::memcpy(out, &buffer, 8);
      const int whole = count >> 3;
      out += whole;
      buffer >>= 8 * whole;
      count &= 7;
    };
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
      put(table[bytes[i]]);
      put(table[bytes[i + 1]]);
      put(table[bytes[i + 2]]);
      flush();
    }
    for (; i < n; ++i) {
      put(table[bytes[i]]);
      flush();
    }
    out_ = out;
    buffer_ = buffer;
    count_ = count;
  }

 private:
  uint8_t* out_;
  uint64_t buffer_ = 0;
  int count_ = 0;
};

// Huffman code lengths of the symbols, none longer than max_bits (0 for an
// unused symbol). A single symbol gets a partner, so that the code is
// complete as zlib's reader wants it.
void CodeLengths(const uint32_t* frequency, int n, int max_bits, uint8_t* lengths) {
  uint32_t f[kSymbols];
  std::copy(frequency, frequency + n, f);
  int order[kSymbols];
  uint64_t keys[kSymbols];
  uint32_t weight[2 * kSymbols];
  int parent[2 * kSymbols];
  uint8_t depth[2 * kSymbols];
  for (;;) {
    // Symbols in rising frequency (ties by symbol), sorted as numbers.
    int m = 0;
    for (int s = 0; s < n; ++s) {
      lengths[s] = 0;
      if (f[s] != 0) keys[m++] = static_cast<uint64_t>(f[s]) << 9 | static_cast<uint64_t>(s);
    }
    std::sort(keys, keys + m);
    for (int i = 0; i < m; ++i) order[i] = static_cast<int>(keys[i] & 0x1FF);
    if (m == 0) return;
    if (m == 1) {
      lengths[order[0]] = 1;
      lengths[order[0] == 0 ? 1 : 0] = 1;
      return;
    }
    // Leaves in rising weight, then the inner nodes, made in rising weight:
    // the two lightest of both queues join.
    for (int i = 0; i < m; ++i) weight[i] = f[order[i]];
    int leaf = 0, inner = m, next = m;
    for (int k = 0; k < m - 1; ++k) {
      int pick[2];
      for (int& p : pick) {
        if (leaf < m && (inner >= next || weight[leaf] <= weight[inner])) {
          p = leaf++;
        } else {
          p = inner++;
        }
      }
      weight[next] = weight[pick[0]] + weight[pick[1]];
      parent[pick[0]] = parent[pick[1]] = next;
      ++next;
    }
    depth[next - 1] = 0;
    int longest = 0;
    for (int i = next - 2; i >= 0; --i) depth[i] = static_cast<uint8_t>(depth[parent[i]] + 1);
    for (int i = 0; i < m; ++i) {
      lengths[order[i]] = depth[i];
      longest = std::max<int>(longest, depth[i]);
    }
    if (longest <= max_bits) return;
    // Too deep (very uneven frequencies): flatten them and build again.
    for (int s = 0; s < n; ++s) f[s] = (f[s] + 1) / 2;
  }
}

constexpr auto kReversedByte = [] {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1) << (7 - b);
    t[v] = static_cast<uint8_t>(r);
  }
  return t;
}();

// The canonical codes of the lengths, bit-reversed as a block writes them.
void Codes(const uint8_t* lengths, int n, uint16_t* codes) {
  int count[kMaxBits + 1] = {};
  for (int s = 0; s < n; ++s) ++count[lengths[s]];
  count[0] = 0;
  uint32_t next[kMaxBits + 2] = {};
  uint32_t code = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (int s = 0; s < n; ++s) {
    const int len = lengths[s];
    if (len == 0) continue;
    const uint32_t c = next[len]++;
    const uint32_t reversed16 = static_cast<uint32_t>(kReversedByte[c & 0xFF]) << 8 | kReversedByte[c >> 8];
    codes[s] = static_cast<uint16_t>(reversed16 >> (16 - len));
  }
}

// The literal code lengths, and one unused distance code, as the
// run-length symbols of a block header (16: repeat the last 3-6 times,
// 17: 3-10 zeros, 18: 11-138 zeros).
struct LengthSymbol {
  uint8_t symbol, extra;
};
int RunLengthSymbols(const uint8_t* lit_lengths, LengthSymbol* out) {
  uint8_t seq[kSymbols + 1];
  std::copy(lit_lengths, lit_lengths + kSymbols, seq);
  seq[kSymbols] = 0;
  const int n = kSymbols + 1;
  int k = 0;
  for (int i = 0; i < n;) {
    const uint8_t v = seq[i];
    int run = 1;
    while (i + run < n && seq[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const int r = std::min(run, 138);
        out[k++] = {18, static_cast<uint8_t>(r - 11)};
        run -= r;
      }
      if (run >= 3) {
        out[k++] = {17, static_cast<uint8_t>(run - 3)};
        run = 0;
      }
    } else {
      out[k++] = {v, 0};
      --run;
      while (run >= 3) {
        const int r = std::min(run, 6);
        out[k++] = {16, static_cast<uint8_t>(r - 3)};
        run -= r;
      }
    }
    for (; run > 0; --run) out[k++] = {v, 0};
  }
  return k;
}

constexpr int ExtraBits(int symbol) { return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0; }

}  // namespace

size_t PlaneDeflate::Bound(size_t plane_bytes, int planes) {
  // A plane is never longer than stored (a byte of block header, 4 of
  // length, per stored block); header, checksum and the writer's room.
  const size_t blocks = (plane_bytes + kMaxStored - 1) / kMaxStored + 1;
  return static_cast<size_t>(planes) * (plane_bytes + 5 * blocks + 1) + 2 + 5 + 4 + 8;
}

uint32_t PlaneDeflate::Adler32(const uint8_t* data, size_t n) {
  uint32_t a = 1, b = 0;
  while (n > 0) {
    // The most bytes before b could pass 2^32.
    size_t k = std::min<size_t>(n, 5552);
    n -= k;
#if defined(__SSE2__)
    // Sixteen bytes a step: b gains 16 a (a as before the step) and the
    // bytes weighted 16 ... 1, a their sum.
    const size_t steps = k / 16;
    if (steps > 0) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i weights_low = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
      const __m128i weights_high = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i sums = zero, sums_before = zero, weighted = zero;
      for (size_t s = 0; s < steps; ++s, data += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
        sums_before = _mm_add_epi64(sums_before, sums);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weights_low));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weights_high));
      }
      uint64_t s64[2], before64[2];
      uint32_t w32[4];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s64), sums);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(before64), sums_before);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w32), weighted);
      const uint64_t bytes = s64[0] + s64[1];
      const uint64_t b64 = b + 16 * (static_cast<uint64_t>(steps) * a + before64[0] + before64[1]) +
                           w32[0] + w32[1] + w32[2] + w32[3];
      a = static_cast<uint32_t>((a + bytes) % 65521);
      b = static_cast<uint32_t>(b64 % 65521);
      k -= 16 * steps;
    }
#endif
    for (; k > 0; --k) {
      a += *data++;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return (b << 16) | a;
}

size_t PlaneDeflate::Compress(const uint8_t* data, size_t plane_bytes, int planes, uint8_t* out) {
  uint8_t* const start = out;
  // zlib header: deflate with a 32 kB window, "fastest" (0x78 0x01).
  out[0] = 0x78;
  out[1] = 0x01;
  BitWriter bits(out + 2);
  for (int p = 0; p < planes; ++p) {
    const uint8_t* plane = data + static_cast<size_t>(p) * plane_bytes;
    const uint32_t last = p == planes - 1 ? 1 : 0;
    // Frequencies in four tables (a byte's count is not waited for).
    uint32_t counts[4][256] = {};
    size_t i = 0;
    for (; i + 4 <= plane_bytes; i += 4) {
      ++counts[0][plane[i]];
      ++counts[1][plane[i + 1]];
      ++counts[2][plane[i + 2]];
      ++counts[3][plane[i + 3]];
    }
    for (; i < plane_bytes; ++i) ++counts[0][plane[i]];
    uint32_t frequency[kSymbols];
    for (int s = 0; s < 256; ++s) frequency[s] = counts[0][s] + counts[1][s] + counts[2][s] + counts[3][s];
    frequency[kEndOfBlock] = 1;
    uint8_t lengths[kSymbols];
    CodeLengths(frequency, kSymbols, kMaxBits, lengths);
    LengthSymbol header[kSymbols + 1];
    const int n_header = RunLengthSymbols(lengths, header);
    uint32_t cl_frequency[kCodeLengthSymbols] = {};
    for (int k = 0; k < n_header; ++k) ++cl_frequency[header[k].symbol];
    uint8_t cl_lengths[kCodeLengthSymbols];
    CodeLengths(cl_frequency, kCodeLengthSymbols, kMaxCodeLengthBits, cl_lengths);
    int n_cl = kCodeLengthSymbols;
    while (n_cl > 4 && cl_lengths[kCodeLengthOrder[n_cl - 1]] == 0) --n_cl;
    // This block's length against the plane stored.
    uint64_t coded = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(n_cl);
    for (int k = 0; k < n_header; ++k) coded += cl_lengths[header[k].symbol] + ExtraBits(header[k].symbol);
    for (int s = 0; s < kSymbols; ++s) coded += static_cast<uint64_t>(frequency[s]) * lengths[s];
    const uint64_t stored = 8 * (plane_bytes + 5 * ((plane_bytes + kMaxStored - 1) / kMaxStored)) + 7;
    if (coded >= stored || plane_bytes == 0) {
      size_t left = plane_bytes;
      do {
        const size_t n = std::min(left, kMaxStored);
        left -= n;
        bits.Put((left == 0 ? last : 0) | (0u << 1), 3);
        uint8_t* to = bits.Align();
        to[0] = static_cast<uint8_t>(n);
        to[1] = static_cast<uint8_t>(n >> 8);
        to[2] = static_cast<uint8_t>(~n);
        to[3] = static_cast<uint8_t>(~n >> 8);
        if (n > 0) std::memcpy(to + 4, plane + (plane_bytes - left - n), n);  // an empty plane may be null
        bits.Skip(to + 4 + n);
      } while (left > 0);
      continue;
    }
    uint16_t codes[kSymbols] = {};
    uint16_t cl_codes[kCodeLengthSymbols] = {};
    Codes(lengths, kSymbols, codes);
    Codes(cl_lengths, kCodeLengthSymbols, cl_codes);
    // Block header: last?, dynamic codes, 257 literal codes, 1 distance
    // code, the code lengths' code, then the code lengths.
    bits.Put(last | (2u << 1), 3);
    bits.Put(kSymbols - 257, 5);
    bits.Put(0, 5);
    bits.Put(static_cast<uint32_t>(n_cl - 4), 4);
    bits.Flush();
    for (int k = 0; k < n_cl; ++k) {
      bits.Put(cl_lengths[kCodeLengthOrder[k]], 3);
      bits.Flush();
    }
    for (int k = 0; k < n_header; ++k) {
      const int s = header[k].symbol;
      bits.Put(cl_codes[s], cl_lengths[s]);
      bits.Put(header[k].extra, ExtraBits(s));
      bits.Flush();
    }
    uint32_t table[256];
    for (int b = 0; b < 256; ++b) table[b] = codes[b] | static_cast<uint32_t>(lengths[b]) << 16;
    bits.PutBytes(plane, plane_bytes, table);
    bits.Put(codes[kEndOfBlock], lengths[kEndOfBlock]);
    bits.Flush();
  }
  if (planes == 0) {
    // No data: one empty stored block, the last.
    bits.Put(1, 3);
    uint8_t* to = bits.Align();
    to[0] = 0;
    to[1] = 0;
    to[2] = 0xFF;
    to[3] = 0xFF;
    bits.Skip(to + 4);
  }
  out = bits.Align();
  const uint32_t adler = Adler32(data, static_cast<size_t>(planes) * plane_bytes);
  out[0] = static_cast<uint8_t>(adler >> 24);
  out[1] = static_cast<uint8_t>(adler >> 16);
  out[2] = static_cast<uint8_t>(adler >> 8);
  out[3] = static_cast<uint8_t>(adler);
  return static_cast<size_t>(out + 4 - start);
}

}  // namespace vork::exporter
