// Test helpers: records from a list of lines, and a layout written to a
// string.
#ifndef VORK_TESTS_COMMON_RECORDS_H_
#define VORK_TESTS_COMMON_RECORDS_H_

#include <initializer_list>
#include <string>
#include <vector>

#include "common/layout.h"

namespace vork::testing_support {

class Lines : public RecordSource {
 public:
  Lines(std::initializer_list<const char*> lines) : lines_(lines.begin(), lines.end()) {}
  bool NextRecord(std::string_view* record) override {
    if (next_ >= lines_.size()) return false;
    *record = lines_[next_++];
    return true;
  }
  int32_t RecordNumber() const override { return static_cast<int32_t>(next_); }
  size_t used() const { return next_; }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// The records the value list writes, each ended by CR LF.
inline std::string Written(const char* layout, std::initializer_list<Out> values) {
  std::string out;
  Layout(layout).Write(values, &out);
  return out;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_COMMON_RECORDS_H_
