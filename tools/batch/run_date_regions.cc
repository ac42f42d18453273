#include "run_date_regions.h"

#include <algorithm>
#include <cstring>

#include "common/daily_record.h"

namespace vork::batch {
namespace {

constexpr char kHeaderMark[] = "    VORK1101";
constexpr size_t kHeaderMarkLength = sizeof kHeaderMark - 1;
constexpr char kDateLabel[] = "Y-M-D";
constexpr size_t kDateLabelLength = sizeof kDateLabel - 1;

// The first CR LF at or after `at` and before `limit`, else n.
size_t LineEnd(const unsigned char* data, size_t n, size_t at, size_t limit) {
  while (at < limit) {
    const void* cr = std::memchr(data + at, '\r', limit - at);
    if (!cr) break;
    at = static_cast<const unsigned char*>(cr) - data;
    if (at + 1 < n && data[at + 1] == '\n') return at;
    ++at;
  }
  return n;
}

bool LineStartsAt(const unsigned char* data, size_t at) {
  return at == 0 || (at >= 2 && data[at - 2] == '\r' && data[at - 1] == '\n');
}

}  // namespace

std::vector<std::pair<size_t, size_t>> RunDateRegions(const unsigned char* data, size_t n) {
  std::vector<std::pair<size_t, size_t>> regions;
  // Each search looks for one rare letter with memchr, then at its
  // neighbours: a daily file of numbers holds no other V or Y.
  for (size_t at = 0; at < n;) {
    const void* v = std::memchr(data + at, 'V', n - at);
    if (!v) break;
    const size_t mark = static_cast<const unsigned char*>(v) - data;
    at = mark + 1;
    if (mark < 4) continue;
    const size_t start = mark - 4;
    if (start + kHeaderMarkLength > n ||
        std::memcmp(data + start, kHeaderMark, kHeaderMarkLength) != 0 ||
        !LineStartsAt(data, start)) {
      continue;
    }
    const size_t end = LineEnd(data, n, start, n);
    if (end > start + kHeaderMarkLength) regions.emplace_back(start + kHeaderMarkLength, end);
  }
  for (size_t at = 0; at < n;) {
    const void* y = std::memchr(data + at, 'Y', n - at);
    if (!y) break;
    const size_t mark = static_cast<const unsigned char*>(y) - data;
    at = mark + 1;
    // The label of a day-15 record: a line of exactly its length, the
    // label at its column.
    const size_t column = daily::kRunDateLabelColumn - 1, length = daily::kHeaderRecordLength;
    if (mark < column || mark + kDateLabelLength > n ||
        std::memcmp(data + mark, kDateLabel, kDateLabelLength) != 0) {
      continue;
    }
    const size_t start = mark - column;
    if (start + length > n || !LineStartsAt(data, start) ||
        LineEnd(data, n, start, std::min(n, start + length + 1)) != start + length) {
      continue;
    }
    regions.emplace_back(start + daily::kRunDateColumn - 1, start + length);
  }
  std::sort(regions.begin(), regions.end());
  return regions;
}

}  // namespace vork::batch
