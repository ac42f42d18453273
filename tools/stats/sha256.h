// SHA-256 of a byte string, so that a file named in a header can be checked
// with any standard tool (sha256sum).
#ifndef VORK_TOOLS_STATS_SHA256_H_
#define VORK_TOOLS_STATS_SHA256_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vork::stats {

// The 64 lower-case hexadecimal digits of the digest.
std::string Sha256Hex(std::string_view bytes);

// The algorithm's initial state and round constants, and the digits of a
// final state, for the other implementation of it (vork-batch's two
// streams on the SHA instructions).
extern const uint32_t kSha256Initial[8];
alignas(16) extern const uint32_t kSha256Round[64];
std::string Sha256Digits(const uint32_t h[8]);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_SHA256_H_
