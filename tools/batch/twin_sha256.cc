// The SHA-256 compression function on the SHA instructions, two streams
// interleaved round by round.
#include "twin_sha256.h"

#include <cstring>

#include "stats/sha256.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define VORK_TWIN_SHA_X86 1
#endif

namespace vork::batch {
namespace {

#ifdef VORK_TWIN_SHA_X86
#define VORK_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

// The instructions keep the state as the words ABEF and CDGH.
VORK_SHA_TARGET void Load(const uint32_t h[8], __m128i* abef, __m128i* cdgh) {
  const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
  const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  *abef = _mm_alignr_epi8(cdab, efgh, 8);
  *cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
}

VORK_SHA_TARGET void Store(__m128i abef, __m128i cdgh, uint32_t h[8]) {
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Message words 4g..4g+3 from the four groups before, m[g % 4] holding
// group g - 4 on entry.
VORK_SHA_TARGET inline __m128i Schedule(__m128i m[4], int g) {
  const __m128i back1 = m[(g + 3) & 3], back2 = m[(g + 2) & 3];
  m[g & 3] = _mm_sha256msg2_epu32(
      _mm_add_epi32(_mm_sha256msg1_epu32(m[g & 3], m[(g + 1) & 3]), _mm_alignr_epi8(back1, back2, 4)),
      back1);
  return m[g & 3];
}

VORK_SHA_TARGET void TwinBlocks(uint32_t ha[8], const unsigned char* a, uint32_t hb[8],
                                const unsigned char* b, size_t blocks) {
  // SHA-256 reads its message as big-endian words; this mask reverses the bytes within each 32-bit
  // word.
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i abef_a, cdgh_a, abef_b, cdgh_b;
  Load(ha, &abef_a, &cdgh_a);
  Load(hb, &abef_b, &cdgh_b);
  for (; blocks; --blocks, a += 64, b += 64) {
    __m128i x_a = abef_a, y_a = cdgh_a, x_b = abef_b, y_b = cdgh_b;
    __m128i m_a[4], m_b[4];
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      // The first four groups are the block itself and fill m[0..3]; from g = 4 on each is derived
      // from those four.
      if (g < 4) {
        m_a[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * g)), byte_swap);
        m_b[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * g)), byte_swap);
      } else {
        Schedule(m_a, g);
        Schedule(m_b, g);
      }
      // An aligned load: the round constants must start on a 16-byte boundary. The message and
      // state pointers may have any alignment.
      const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(stats::kSha256Round + 4 * g));
      const __m128i wk_a = _mm_add_epi32(m_a[g & 3], k), wk_b = _mm_add_epi32(m_b[g & 3], k);
      // Two rounds on the low words, two on the high: after two rounds
      // ABEF becomes the new CDGH.
      y_a = _mm_sha256rnds2_epu32(y_a, x_a, wk_a);
      y_b = _mm_sha256rnds2_epu32(y_b, x_b, wk_b);
      // The instruction reads only the two low words of wk, so 0x0E brings the high pair down. By
      // now y holds the new ABEF and x the old one, serving as CDGH; this second step puts both
      // names right again.
      x_a = _mm_sha256rnds2_epu32(x_a, y_a, _mm_shuffle_epi32(wk_a, 0x0E));
      x_b = _mm_sha256rnds2_epu32(x_b, y_b, _mm_shuffle_epi32(wk_b, 0x0E));
    }
    // Each block's result is added to the state it started from, as SHA-256 requires.
    abef_a = _mm_add_epi32(abef_a, x_a);
    cdgh_a = _mm_add_epi32(cdgh_a, y_a);
    abef_b = _mm_add_epi32(abef_b, x_b);
    cdgh_b = _mm_add_epi32(cdgh_b, y_b);
  }
  Store(abef_a, cdgh_a, ha);
  Store(abef_b, cdgh_b, hb);
}
#endif

}  // namespace

bool TwinSha256::Supported() {
#ifdef VORK_TWIN_SHA_X86
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  // CPUID leaf 1 reports SSSE3 and SSE4.1, leaf 7 the SHA instructions (EBX bit 29). All three are
  // needed, as TwinBlocks is compiled for all three.
  const bool ssse3 = ecx & (1u << 9), sse41 = ecx & (1u << 19);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return ssse3 && sse41 && (ebx & (1u << 29));
#else
  return false;
#endif
}

TwinSha256::TwinSha256() {
  std::memcpy(state_[0], stats::kSha256Initial, sizeof stats::kSha256Initial);
  std::memcpy(state_[1], stats::kSha256Initial, sizeof stats::kSha256Initial);
}

void TwinSha256::Blocks(const unsigned char* a, const unsigned char* b, size_t blocks) {
#ifdef VORK_TWIN_SHA_X86
  TwinBlocks(state_[0], a, state_[1], b, blocks);
#else
  (void)a, (void)b, (void)blocks;
#endif
}

// Between calls used_ stays below 64. With 40 bytes pending and n = 100, 24 bytes complete a
// block, one more block is hashed straight from the input and 12 bytes are left pending.
void TwinSha256::Update(const unsigned char* a, const unsigned char* b, size_t n) {
  length_ += n;
  if (used_) {
    const size_t take = n < 64 - used_ ? n : 64 - used_;
    std::memcpy(pending_[0] + used_, a, take);
    std::memcpy(pending_[1] + used_, b, take);
    used_ += take, a += take, b += take, n -= take;
    // Still short of a block: the input is used up, and going on would overwrite the pending
    // bytes.
    if (used_ < 64) return;
    Blocks(pending_[0], pending_[1], 1);
    used_ = 0;
  }
  Blocks(a, b, n / 64);
  const size_t whole = n / 64 * 64;
  std::memcpy(pending_[0], a + whole, n - whole);
  std::memcpy(pending_[1], b + whole, n - whole);
  used_ = n - whole;
}

void TwinSha256::Finish(std::string* hex_a, std::string* hex_b) {
  // A 1 bit, zeros, and the length in bits, in one or two blocks.
  unsigned char tail[2][128] = {};
  for (int s = 0; s < 2; ++s) {
    std::memcpy(tail[s], pending_[s], used_);
    tail[s][used_] = 0x80;
  }
  // The 0x80 byte and the 8-byte length need 9 bytes: 55 pending bytes still fit one block, 56
  // take two.
  const size_t blocks = used_ + 9 <= 64 ? 1 : 2;
  const uint64_t bits = length_ * 8;
  for (int s = 0; s < 2; ++s) {
    // The length goes big-endian into the last 8 bytes of the final block.
    for (int i = 0; i < 8; ++i) tail[s][64 * blocks - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  }
  Blocks(tail[0], tail[1], blocks);
  *hex_a = stats::Sha256Digits(state_[0]);
  *hex_b = stats::Sha256Digits(state_[1]);
}

}  // namespace vork::batch
