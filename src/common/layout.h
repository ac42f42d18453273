// Record layouts: a layout string such as "(2X,3I4,1X,9F6.2)" parsed once
// into a flat item list, then walked over a value list to write records or
// over records to read values. Every record of the program goes through here.
#ifndef VORK_COMMON_LAYOUT_H_
#define VORK_COMMON_LAYOUT_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/array.h"

namespace vork {

// One entry of a write list: a single value or a run of values of one kind.
class Out {
 public:
  enum Kind : uint8_t { kInt, kReal, kText };
  Out(int32_t v) : kind_(kInt), one_(true), i_(v) {}                 // NOLINT
  Out(float v) : kind_(kReal), one_(true), f_(v) {}                  // NOLINT
  Out(std::string_view s) : kind_(kText), sp_(s.data()), len_(s.size()) {}  // NOLINT
  Out(const char* s) : Out(std::string_view(s)) {}                  // NOLINT
  template <int N>
  Out(const Text<N>& t) : Out(t.view()) {}                           // NOLINT
  template <int N>
  Out(const Array1<float, N>& a) : kind_(kReal), count_(N), fp_(a.v) {}  // NOLINT
  template <int N>
  Out(const Array1<int32_t, N>& a) : kind_(kInt), count_(N), ip_(a.v) {}  // NOLINT
  Out(const float* p, int32_t n) : kind_(kReal), count_(n), fp_(p) {}
  Out(const int32_t* p, int32_t n) : kind_(kInt), count_(n), ip_(p) {}

  Kind kind() const { return kind_; }
  int32_t count() const { return count_; }
  int32_t Int(int32_t k) const { return one_ ? i_ : ip_[k]; }
  float Real(int32_t k) const { return one_ ? f_ : fp_[k]; }
  std::string_view Str() const { return std::string_view(sp_, len_); }
  // True for a single value of kind k held in the entry: IntValue() or
  // RealValue() then reads it.
  bool Holds(Kind k) const { return kind_ == k && one_; }
  int32_t IntValue() const { return i_; }
  float RealValue() const { return f_; }

 private:
  // Kept small: a write statement builds one of these per value.
  Kind kind_;
  bool one_ = false;  // the value itself is held, not a pointer to it
  int32_t count_ = 1;
  union {
    int32_t i_;
    float f_;
    const int32_t* ip_;
    const float* fp_;
    const char* sp_;
  };
  size_t len_ = 0;  // of the text
};

// One entry of a read list: a variable or a run of variables of one kind.
class In {
 public:
  enum Kind : uint8_t { kInt, kReal, kText };
  In(int32_t& v) : kind_(kInt), count_(1), ip_(&v) {}    // NOLINT
  In(float& v) : kind_(kReal), count_(1), fp_(&v) {}     // NOLINT
  template <int N>
  In(Text<N>& t) : kind_(kText), count_(1), cp_(t.c), len_(N) {}  // NOLINT
  template <int N>
  In(Array1<float, N>& a) : kind_(kReal), count_(N), fp_(a.v) {}  // NOLINT
  template <int N>
  In(Array1<int32_t, N>& a) : kind_(kInt), count_(N), ip_(a.v) {}  // NOLINT
  In(float* p, int32_t n) : kind_(kReal), count_(n), fp_(p) {}
  In(int32_t* p, int32_t n) : kind_(kInt), count_(n), ip_(p) {}
  // A text variable of `len` characters at `p`.
  In(char* p, int32_t len) : kind_(kText), count_(1), cp_(p), len_(len) {}

  Kind kind() const { return kind_; }
  int32_t count() const { return count_; }
  int32_t* IntAt(int32_t k) const { return ip_ + k; }
  float* RealAt(int32_t k) const { return fp_ + k; }
  char* TextPtr() const { return cp_; }
  int32_t TextLength() const { return len_; }

 private:
  Kind kind_;
  int32_t count_;
  int32_t* ip_ = nullptr;
  float* fp_ = nullptr;
  char* cp_ = nullptr;
  int32_t len_ = 0;
};

// Supplies the records (lines, without CR LF) that a read statement consumes.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Sets *record to the next record and returns true, or returns false at
  // the end of the file.
  virtual bool NextRecord(std::string_view* record) = 0;
  // One-based number of the record last returned, for messages.
  virtual int32_t RecordNumber() const = 0;
};

// Why a read statement failed.
struct ReadError {
  enum Kind { kNone, kConversion, kEndOfFile } kind = kNone;
  int32_t line = 0;         // record number
  int32_t first_column = 0;  // the field, one-based, for conversion errors
  int32_t last_column = 0;
  std::string field;        // the field's characters
  // "line 3, columns 7-12: \"12.3x4\"" (or "line 3" at the end of file).
  std::string Detail() const;
};

struct LayoutItem;  // defined in layout_items.h

class Layout {
 public:
  // Parses `text` (with its outer parentheses). A malformed layout is a
  // programming error: throws std::invalid_argument.
  explicit Layout(std::string_view text);
  ~Layout();
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;

  // Writes the value list as one or more records appended to *out, each
  // ended by CR LF. Returns false (writing what it could) when a value's
  // kind does not match its data item.
  bool Write(std::initializer_list<Out> values, std::string* out) const;
  // The same as Write({Out(ints, int_count), Out(reals, real_count)}, out),
  // without a value list when the layout is that many integer fields, then
  // that many real fields, and blanks (the daily record).
  bool WriteNumbers(const int32_t* ints, int32_t int_count, const float* reals, int32_t real_count,
                    std::string* out) const;
  // Reads the variables of the list from the records of *src. On failure
  // returns false with *err filled; variables read before the failure keep
  // their new values.
  bool Read(RecordSource* src, std::initializer_list<In> values, ReadError* err) const;

  std::string_view text() const { return text_; }

 private:
  // A layout made only of fixed-width fields (numbers, Aw texts) and
  // blanks, such as the daily record or a report table row, compiles into
  // one specialised writer per field at a fixed column: a value list that
  // fills it exactly needs no interpretation.
  struct FixedField {
    enum Writer : uint8_t { kInt4, kInt, kReal62, kReal, kText } writer;
    int32_t column;  // zero-based
    int32_t width;
    int32_t decimals;
  };
  // Fields of one writer side by side: the daily record is two runs (its
  // three dates, its nine values), each written by one tight loop.
  struct FixedRun {
    FixedField::Writer writer;
    int32_t column;  // of the first field, zero-based
    int32_t width;
    int32_t decimals;
    int32_t count;
  };
  void CompileFixed();
  // False (nothing appended) unless the values match the fields one for one.
  bool WriteFixed(std::initializer_list<Out> values, std::string* out) const;
  // The same for a list of single values, one a field, run by run.
  bool WriteRuns(std::initializer_list<Out> values, std::string* out) const;
  template <class Values>
  bool WriteRunsFrom(Values values, std::string* out) const;

  std::string text_;
  std::vector<LayoutItem>* items_;  // owned; flat list, repeats expanded
  int32_t reversion_ = 0;            // item index where a long list resumes
  bool reversion_has_data_ = false;  // a data item lies at or after reversion_
  size_t pass_bound_ = 2;            // most characters one pass can write
  std::vector<FixedField> fixed_;    // empty unless the layout compiles
  size_t fixed_length_ = 0;          // of the record, CR LF not counted
  std::vector<FixedRun> runs_;       // fixed_ grouped
  std::string blank_;                // the record before its fields, CR LF included
  int32_t number_ints_ = -1;         // integer fields, then
  int32_t number_reals_ = -1;        // real fields, when the layout is only these
};

// Free-form (list-directed) read of the variables of the list.
bool ReadFree(RecordSource* src, std::initializer_list<In> values, ReadError* err);

// Fields this thread has written as asterisks so far (a value too large for
// its field, or not a number): a writer compares it before and after.
int64_t StarredFieldCount();

}  // namespace vork

#endif  // VORK_COMMON_LAYOUT_H_
