// Records held in memory, for reads that go through no unit: a text read or
// built whole, or one line of a file read line by line.
#ifndef VORK_COMMON_TEXT_RECORDS_H_
#define VORK_COMMON_TEXT_RECORDS_H_

#include <cstdint>
#include <string_view>

#include "common/layout.h"

namespace vork {

// The records of `text`, each ended by LF or CR LF (the last may lack its
// line end), as a unit reads its file, numbered from `first_number`. The
// text must outlive the source.
class TextRecords : public RecordSource {
 public:
  explicit TextRecords(std::string_view text, int32_t first_number = 1)
      : text_(text), number_(first_number - 1) {}

  // One record exactly as given (no line end removed, an empty one too),
  // numbered `number`: a line a reader has split off itself.
  static TextRecords OneRecord(std::string_view record, int32_t number) {
    TextRecords src(record, number);
    src.one_record_ = true;
    return src;
  }

  bool NextRecord(std::string_view* record) override {
    if (one_record_) {
      if (next_ > 0) return false;
      next_ = 1;
      *record = text_;
      ++number_;
      return true;
    }
    if (next_ >= text_.size()) return false;
    std::string_view rest = text_.substr(next_);
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    next_ += lf == std::string_view::npos ? rest.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    *record = line;
    ++number_;
    return true;
  }
  int32_t RecordNumber() const override { return number_; }

 private:
  std::string_view text_;
  size_t next_ = 0;
  int32_t number_;
  bool one_record_ = false;
};

}  // namespace vork

#endif  // VORK_COMMON_TEXT_RECORDS_H_
