// SHA-256 of two byte streams of the same length at once, with the x86 SHA
// instructions: each round of one stream waits for the one before, so two
// streams side by side keep the SHA unit busy and cost little more than
// one. vork-batch hashes every output twice, as written and with its run
// date blanked.
#ifndef VORK_TOOLS_BATCH_TWIN_SHA256_H_
#define VORK_TOOLS_BATCH_TWIN_SHA256_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace vork::batch {

class TwinSha256 {
 public:
  // Whether this processor has the instructions; nothing else works
  // without them.
  static bool Supported();

  TwinSha256();
  // Appends n bytes to each stream (a and b may be the same bytes).
  void Update(const unsigned char* a, const unsigned char* b, size_t n);
  // The 64 lower-case hexadecimal digits of each digest; the object is
  // spent.
  void Finish(std::string* hex_a, std::string* hex_b);

 private:
  void Blocks(const unsigned char* a, const unsigned char* b, size_t blocks);

  uint32_t state_[2][8];
  unsigned char pending_[2][64];
  size_t used_ = 0;  // bytes in pending_, the same for both
  uint64_t length_ = 0;
};

}  // namespace vork::batch

#endif  // VORK_TOOLS_BATCH_TWIN_SHA256_H_
