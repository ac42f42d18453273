// Test helpers: records from a list of lines, and a layout written to a
// string.
#ifndef VORK_TESTS_COMMON_RECORDS_H_
#define VORK_TESTS_COMMON_RECORDS_H_

#include <initializer_list>
#include <string>

#include "common/layout.h"
#include "common/text_records.h"

namespace vork::testing_support {

namespace internal {
// The text of Lines, made before the records that read it.
struct JoinedLines {
  std::string text;
};
}  // namespace internal

// Records from a list of lines, through the library's text source.
class Lines : private internal::JoinedLines, public TextRecords {
 public:
  Lines(std::initializer_list<const char*> lines)
      : internal::JoinedLines{Joined(lines)}, TextRecords(text) {}
  Lines(const Lines&) = delete;  // the records point into the text
  Lines& operator=(const Lines&) = delete;
  // Records read so far.
  size_t used() const { return static_cast<size_t>(RecordNumber()); }

 private:
  static std::string Joined(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) (text += line) += '\n';
    return text;
  }
};

// The records the value list writes, each ended by CR LF.
inline std::string Written(const char* layout, std::initializer_list<Out> values) {
  std::string out;
  Layout(layout).Write(values, &out);
  return out;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_COMMON_RECORDS_H_
