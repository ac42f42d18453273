// vork-batch-hash's parts: the two-stream SHA-256 against the one-stream
// one, and the regions it blanks against the tests' own masking.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "batch/run_date_regions.h"
#include "batch/twin_sha256.h"
#include "stats/sha256.h"
#include "support/run_date.h"

namespace vork::batch {
namespace {

// The pointer views the string's own buffer, so it holds only while that string is alive and
// unmodified.
const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(TwinSha256, EachStreamGetsItsOwnDigest) {
  if (!TwinSha256::Supported()) GTEST_SKIP() << "TWIN SHA-256 NOT TESTED: no SHA instructions here";
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(25);
  // Lengths about the block and padding edges, fed in uneven pieces.
  for (size_t n : {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65553}) {
    std::string a(n, '\0'), b(n, '\0');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>(rng()), b[i] = static_cast<char>(rng());
    // The differing bytes all lie in the first 64-byte block; later blocks are equal in both
    // streams, so the digests differ only if each stream carries its own state forward.
    if (n > 100) std::memcpy(&b[50], &a[50], n - 50);  // streams that differ at the start only
    TwinSha256 sha;
    // For n = 129 the pieces are 1, 7, 63 and the remaining 58, so updates start and end inside
    // blocks; n = 0 reaches Finish with no Update at all.
    const size_t steps[] = {1, 7, 63, 64, 200, 4096};
    for (size_t at = 0, k = 0; at < n; ++k) {
      const size_t take = std::min(steps[k % 6], n - at);
      sha.Update(Bytes(a) + at, Bytes(b) + at, take);
      at += take;
    }
    std::string got_a, got_b;
    // At 55 bytes the padding byte and 8-byte length just fill one block; at 56 they spill into a
    // second.
    sha.Finish(&got_a, &got_b);
    EXPECT_EQ(stats::Sha256Hex(a), got_a) << n;
    EXPECT_EQ(stats::Sha256Hex(b), got_b) << n;
  }
}

std::string Blanked(const std::string& text) {
  std::string out = text;
  for (const auto& [begin, end] : RunDateRegions(Bytes(text), text.size())) {
    // The replacement is as long as the region, so offsets computed from the unmodified text stay
    // valid for later regions.
    out.replace(begin, end - begin, end - begin, '#');
  }
  return out;
}

TEST(RunDateRegions, AreTheLinesTheRunDateIsIn) {
  const std::string date_label = std::string(144, ' ') + "Y-M-D  ";
  const std::string day15 = date_label + " 2027    1    3";  // 166 characters
  const std::string report = "    VORK1101  03/01/27 10:11:12";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"page headers", report + "\r\n  page\r\n" + report + "\r\nend\r\n"},
      {"a header not at a line's start", "x" + report + "\r\n" + "a\n" + report + "\r\n"},
      {"a header that is the last line", "a\r\n" + report},
      {"a header with nothing after the mark", "    VORK1101\r\n    VORK1101 \r\n"},
      {"a day-15 record", "  1950   1  14\r\n" + day15 + "\r\n  1950   1  16\r\n"},
      {"a day-15 record at the end", "x\r\n" + day15},
      {"records one too short or long", day15.substr(1) + "\r\n" + day15 + " \r\n"},
      {"a record after other text on its line", "ab" + day15 + "\r\n"},
      {"a label one column early", date_label.substr(1) + " 2027    1    3 \r\n"},
      {"a lone CR in the record", "\r" + day15.substr(1) + "\r\n"},
      {"a cut file", day15.substr(0, 150)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing_support::MaskRunDate(c.text), Blanked(c.text)) << c.what;
  }
  // Agreement alone would also hold if neither side masked anything, so one header case and one
  // record case must really change. The indices follow the order of the table.
  EXPECT_NE(cases[0].text, Blanked(cases[0].text));
  EXPECT_NE(cases[4].text, Blanked(cases[4].text));
}

}  // namespace
}  // namespace vork::batch
