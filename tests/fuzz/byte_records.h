// The records of a fuzzed byte string, split as the program splits a file:
// a line feed ends a record and a carriage return before it is dropped.
#ifndef VORK_TESTS_FUZZ_BYTE_RECORDS_H_
#define VORK_TESTS_FUZZ_BYTE_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/layout.h"

namespace vork::fuzzing {

class ByteRecords : public RecordSource {
 public:
  ByteRecords(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data), size) {}

  bool NextRecord(std::string_view* rec) override {
    if (next_ >= data_.size()) return false;
    std::string_view rest = data_.substr(next_);
    size_t lf = rest.find('\n');
    size_t len = lf == std::string_view::npos ? rest.size() : lf;
    next_ += lf == std::string_view::npos ? len : len + 1;
    if (len > 0 && rest[len - 1] == '\r') --len;
    *rec = rest.substr(0, len);
    last_ = *rec;
    ++record_;
    return true;
  }
  int32_t RecordNumber() const override { return record_; }
  // The record last handed out.
  std::string_view last() const { return last_; }

 private:
  std::string_view data_;
  size_t next_ = 0;
  int32_t record_ = 0;
  std::string_view last_;
};

}  // namespace vork::fuzzing

#endif  // VORK_TESTS_FUZZ_BYTE_RECORDS_H_
