// SHA-256 of a byte string, so that a file named in a header can be checked
// with any standard tool (sha256sum).
#ifndef VORK_TOOLS_STATS_SHA256_H_
#define VORK_TOOLS_STATS_SHA256_H_

#include <string>
#include <string_view>

namespace vork::stats {

// The 64 lower-case hexadecimal digits of the digest.
std::string Sha256Hex(std::string_view bytes);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_SHA256_H_
