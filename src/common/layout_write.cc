// Writing a value list through a layout, digits straight into the output.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/layout.h"
#include "common/layout_items.h"

namespace vork {

namespace {

// Powers of ten exact in double; a float times one of them is exact too
// (24 + 21 significant bits at most), so rounding that product to an
// integer rounds the float's exact binary value.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// 10^k for k digit columns: a value below it fits them.
constexpr uint64_t kLimit[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};
constexpr int32_t kLimitCount = sizeof kLimit / sizeof kLimit[0];

constexpr uint32_t kFloatExponent = 0x7F800000u;
// Below 2^51, x + 2^52 lies in [2^52, 2^53), where the spacing of doubles is
// one: the sum is 2^52 plus x rounded to an integer by the processor's
// default rounding, half to even, and its mantissa bits are that integer.
constexpr double kTwo52 = 4503599627370496.0;
constexpr double kRoundLimit = 2251799813685248.0;  // 2^51
constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;

// Two digits at a time: the pair for n, 0 to 99, at kPairs.c[n].
struct DigitPairs {
  char c[100][2];
  constexpr DigitPairs() : c() {
    for (int32_t k = 0; k < 100; ++k) {
      c[k][0] = static_cast<char>('0' + k / 10);
      c[k][1] = static_cast<char>('0' + k % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes the digits of n to end just before p; returns the first digit.
template <class U>
[[gnu::always_inline]] inline char* PutDigits(U n, char* p) {
  while (n >= 100) {
    U q = n / 100;
    p -= 2;
    std::memcpy(p, kPairs.c[n - 100 * q], 2);
    n = q;
  }
  if (n >= 10) {
    p -= 2;
    std::memcpy(p, kPairs.c[n], 2);
  } else {
    *--p = static_cast<char>('0' + n);
  }
  return p;
}

thread_local int64_t starred_fields = 0;

void Stars(char* f, int32_t w) {
  std::memset(f, '*', static_cast<size_t>(w));
  ++starred_fields;
}

// The routines below write one field into f[0, w), which already holds
// blanks: only the characters that are not blanks are stored.

// Inlined into a copy of their own for the commonest fields, where the
// width and decimals are constants.
[[gnu::always_inline]] inline void PutInt(int32_t v, int32_t w, char* f) {
  bool negative = v < 0;
  uint32_t n = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  int32_t room = w - (negative ? 1 : 0);  // digit columns
  if (room < 1 || (room < 10 && n >= kLimit[room])) return Stars(f, w);
  char* p = PutDigits(n, f + w);
  if (negative) p[-1] = '-';
}

// n scaled by 10^d, right-aligned with its point; the field has room for
// the digits (the zero before the point goes only where there is room).
template <class U>
[[gnu::always_inline]] inline void PutScaled(U n, bool negative, int32_t room, int32_t d, char* f, int32_t w) {
  char* p = f + w;
  int32_t k = d;
  for (; k >= 2; k -= 2) {
    U q = n / 100;
    p -= 2;
    std::memcpy(p, kPairs.c[n - 100 * q], 2);
    n = q;
  }
  if (k == 1) {
    U q = n / 10;
    *--p = static_cast<char>('0' + (n - 10 * q));
    n = q;
  }
  *--p = '.';
  if (n != 0) {
    p = PutDigits(n, p);
  } else if (room > d) {
    *--p = '0';
  }
  if (negative) p[-1] = '-';
}

// Rare wide fields: the C library's exact conversion, same rounding.
void PutRealWide(double a, bool negative, int32_t w, int32_t d, char* f) {
  if (d > 300) return Stars(f, w);
  char tmp[400];
  int n = std::snprintf(tmp, sizeof tmp, "%.*f", static_cast<int>(d), a);
  if (n <= 0 || n >= static_cast<int>(sizeof tmp)) return Stars(f, w);
  int32_t int_digits = n - d - (d > 0 ? 1 : 0);  // "%.0f" has no point
  bool zero_int = int_digits == 1 && tmp[0] == '0';
  int32_t len = (negative ? 1 : 0) + int_digits + 1 + d;
  if (len > w && zero_int) {
    --len;
    --int_digits;
  }
  if (len > w) return Stars(f, w);
  char* q = f + (w - len);
  if (negative) *q++ = '-';
  std::memcpy(q, tmp + (zero_int && int_digits == 0 ? 1 : 0), static_cast<size_t>(int_digits));
  q += int_digits;
  *q++ = '.';
  std::memcpy(q, tmp + n - d, static_cast<size_t>(d));
}

[[gnu::always_inline]] inline void PutReal(float v, int32_t w, int32_t d, char* f) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  if ((bits & kFloatExponent) == kFloatExponent) return Stars(f, w);  // infinite or NaN
  bool negative = (bits >> 31) != 0;
  int32_t room = w - 1 - (negative ? 1 : 0);  // columns beside the point
  if (room < d) return Stars(f, w);
  double a = std::fabs(static_cast<double>(v));
  if (d <= 9) {
    double x = a * kPow10[d];
    if (x < kRoundLimit) {
      // Adding 2^52 leaves x rounded to an integer, half to even, in the
      // low bits of the sum.
      double r = x + kTwo52;
      uint64_t n;
      std::memcpy(&n, &r, sizeof n);
      n &= kMantissa;
      if (room < kLimitCount && n >= kLimit[room]) return Stars(f, w);
      // Digits of a 32-bit value are cheaper; most fields are that small,
      // and those up to ten columns wide cannot hold more.
      if (w <= 10 || n <= 0xFFFFFFFFu) return PutScaled(static_cast<uint32_t>(n), negative, room, d, f, w);
      return PutScaled(n, negative, room, d, f, w);
    }
  }
  PutRealWide(a, negative, w, d, f);
}

// An I4 field of 0 to 99, right-aligned: "   5", "  12".
struct I4Smalls {
  char c[100][4];
  constexpr I4Smalls() : c() {
    for (int32_t k = 0; k < 100; ++k) {
      c[k][0] = c[k][1] = ' ';
      c[k][2] = k >= 10 ? static_cast<char>('0' + k / 10) : ' ';
      c[k][3] = static_cast<char>('0' + k % 10);
    }
  }
};
constexpr I4Smalls kI4Smalls;

// PutInt(v, 4, f): the dates of the daily record, nearly all 0 to 9999
// (months and days from one table, years from two).
[[gnu::always_inline]] inline void PutInt4(int32_t v, char* f) {
  const uint32_t n = static_cast<uint32_t>(v);
  if (n >= 10000) return PutInt(v, 4, f);  // negative or too wide
  if (n < 100) {
    std::memcpy(f, kI4Smalls.c[n], 4);
    return;
  }
  const uint32_t q = n / 100;
  std::memcpy(f, kI4Smalls.c[q] + 2, 2);
  std::memcpy(f + 2, kPairs.c[n - 100 * q], 2);
}

[[gnu::noinline]] void PutIntAny(int32_t v, int32_t w, char* f) { PutInt(v, w, f); }
[[gnu::noinline]] void PutRealAny(float v, int32_t w, int32_t d, char* f) { PutReal(v, w, d, f); }

// The first four columns of an F6.2 field, the point included, for the
// whole hundreds q of the value: [q] for q < 1000, [1000 + q] for a
// negative value (q < 100).
struct F62Heads {
  char c[1100][4];
  constexpr F62Heads() : c() {
    for (int32_t k = 0; k < 1100; ++k) {
      const bool negative = k >= 1000;
      const int32_t q = negative ? k - 1000 : k;
      char* h = c[k];
      h[0] = h[1] = h[2] = ' ';
      h[3] = '.';
      int32_t p = 2;
      for (int32_t n = q;; n /= 10) {
        h[p--] = static_cast<char>('0' + n % 10);
        if (n < 10) break;
      }
      if (negative) h[p] = '-';
    }
  }
};
constexpr F62Heads kF62Heads;
// Whole hundreds an F6.2 field has room for, by sign.
constexpr uint32_t kF62HeadLimit[2] = {1000, 100};

// PutReal(v, 6, 2, f) with every column known: nine of the daily record's
// twelve fields. Checked against it on every float.
[[gnu::always_inline]] inline void PutReal62(float v, char* f) {
  const double x = std::fabs(static_cast<double>(v)) * 100.0;
  // Not finite (NaN fails the comparison too), or far too large: stars, by
  // the general routine.
  if (!(x < 1e6)) return PutRealAny(v, 6, 2, f);
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t negative = bits >> 31;  // 0 or 1, without a branch: signs vary day to day
  const double r = x + kTwo52;  // x rounded half to even, as in PutReal
  uint64_t bits64;
  std::memcpy(&bits64, &r, sizeof bits64);
  const uint32_t n = static_cast<uint32_t>(bits64 & kMantissa);
  const uint32_t q = n / 100;  // the digits before the point
  if (q >= kF62HeadLimit[negative]) return Stars(f, 6);  // no room for the sign
  std::memcpy(f, kF62Heads.c[q + 1000u * negative], 4);
  std::memcpy(f + 4, kPairs.c[n - 100 * q], 2);
}

void PutText(std::string_view s, int32_t w, char* f) {
  size_t uw = static_cast<size_t>(w);
  if (s.size() >= uw) {
    std::memcpy(f, s.data(), uw);
  } else if (!s.empty()) {
    std::memcpy(f + (uw - s.size()), s.data(), s.size());
  }
}

// Records go straight into *out, grown ahead by a bound on what one pass
// over the layout can write and pre-filled with blanks, so that columns
// skipped over and the blanks of a field need no storing. The current record
// starts at `start`; `extent` is how far it has been written; `pos` is where
// the next field goes. Past `extent` there are only blanks.
struct Writer {
  std::string* out;
  size_t bound;
  size_t start;
  size_t extent = 0;
  size_t pos = 0;
  char* rec = nullptr;

  // Room for one more pass over the layout plus `extra` characters.
  void Reserve(size_t extra) {
    size_t need = start + (pos > extent ? pos : extent) + bound + extra;
    if (out->size() < need) out->resize(need, ' ');
    rec = out->data() + start;
  }
  // The w columns at the position, blank, and the position moved past them.
  char* Field(size_t w) {
    char* f = rec + pos;
    if (pos < extent) {
      // Over what is written already (after a move left): blanks first.
      std::memset(f, ' ', extent - pos < w ? extent - pos : w);
    }
    pos += w;
    if (pos > extent) extent = pos;
    return f;
  }
  void EndRecord() {
    char* e = rec + extent;
    e[0] = '\r';
    e[1] = '\n';
    start += extent + 2;
    rec += extent + 2;
    extent = pos = 0;
  }
  void Finish() { out->resize(start); }
};

}  // namespace

void Layout::CompileFixed() {
  std::vector<FixedField> fields;
  int32_t column = 0;
  for (const LayoutItem& it : *items_) {
    switch (it.type) {
      case LayoutItem::kSkip:
        column += it.width;
        continue;
      case LayoutItem::kInt:
        fields.push_back({it.width == 4 ? FixedField::kInt4 : FixedField::kInt, column, it.width, 0});
        break;
      case LayoutItem::kReal:
        fields.push_back({it.width == 6 && it.decimals == 2 ? FixedField::kReal62 : FixedField::kReal,
                          column, it.width, it.decimals});
        break;
      case LayoutItem::kText:
        fields.push_back({FixedField::kText, column, it.width, 0});
        break;
      default:
        return;  // texts as long as their value, literals, tabs, record ends: interpreted
    }
    column += it.width;
  }
  if (fields.empty()) return;
  // Blanks after the last field are not written, as the interpreter does.
  fixed_length_ = static_cast<size_t>(fields.back().column + fields.back().width);
  for (const FixedField& f : fields) {
    if (!runs_.empty()) {
      FixedRun& r = runs_.back();
      if (r.writer == f.writer && r.width == f.width && r.decimals == f.decimals &&
          r.column + r.count * r.width == f.column) {
        ++r.count;
        continue;
      }
    }
    runs_.push_back({f.writer, f.column, f.width, f.decimals, 1});
  }
  blank_.assign(fixed_length_, ' ');
  blank_ += "\r\n";
  int32_t ints = 0;
  int32_t reals = 0;
  for (const FixedField& f : fields) {
    const bool is_int = f.writer == FixedField::kInt4 || f.writer == FixedField::kInt;
    const bool is_real = f.writer == FixedField::kReal62 || f.writer == FixedField::kReal;
    if (is_int && reals == 0) {
      ++ints;
    } else if (is_real) {
      ++reals;
    } else {
      ints = reals = -1;  // a text, or an integer after a real
      break;
    }
  }
  number_ints_ = ints;
  number_reals_ = reals;
  fixed_ = std::move(fields);
}

namespace {

// The values of a write list of single values, one a field.
class OutValues {
 public:
  explicit OutValues(const Out* v) : v_(v) {}
  bool Int(int32_t* x) { return Take(Out::kInt) && (*x = v_[-1].IntValue(), true); }
  bool Real(float* x) { return Take(Out::kReal) && (*x = v_[-1].RealValue(), true); }
  bool Text(std::string_view* x) {
    if (v_->kind() != Out::kText || v_->count() != 1) return false;
    *x = (v_++)->Str();
    return true;
  }

 private:
  bool Take(Out::Kind k) { return v_->Holds(k) && (++v_, true); }
  const Out* v_;
};

// The values of a record of integers, then reals.
class NumberValues {
 public:
  NumberValues(const int32_t* ints, const float* reals) : i_(ints), r_(reals) {}
  bool Int(int32_t* x) { return *x = *i_++, true; }
  bool Real(float* x) { return *x = *r_++, true; }
  bool Text(std::string_view*) { return false; }

 private:
  const int32_t* i_;
  const float* r_;
};

}  // namespace

template <class Values>
bool Layout::WriteRunsFrom(Values values, std::string* out) const {
  const size_t at = out->size();
  out->append(blank_);
  char* const rec = out->data() + at;
  for (const FixedRun& r : runs_) {
    char* f = rec + r.column;
    char* const end = f + r.count * r.width;
    int32_t i;
    float x;
    std::string_view t;
    switch (r.writer) {
      case FixedField::kInt4:
        for (; f != end; f += 4) {
          if (!values.Int(&i)) goto other;
          PutInt4(i, f);
        }
        break;
      case FixedField::kReal62:
        for (; f != end; f += 6) {
          if (!values.Real(&x)) goto other;
          PutReal62(x, f);
        }
        break;
      case FixedField::kInt:
        for (; f != end; f += r.width) {
          if (!values.Int(&i)) goto other;
          PutIntAny(i, r.width, f);
        }
        break;
      case FixedField::kReal:
        for (; f != end; f += r.width) {
          if (!values.Real(&x)) goto other;
          PutRealAny(x, r.width, r.decimals, f);
        }
        break;
      case FixedField::kText:
        for (; f != end; f += r.width) {
          if (!values.Text(&t)) goto other;
          PutText(t, r.width, f);
        }
        break;
    }
  }
  return true;
other:
  // An array among the values, or a wrong kind: the general paths.
  out->resize(at);
  return false;
}

bool Layout::WriteRuns(std::initializer_list<Out> values, std::string* out) const {
  return WriteRunsFrom(OutValues(values.begin()), out);
}

bool Layout::WriteNumbers(const int32_t* ints, int32_t int_count, const float* reals,
                          int32_t real_count, std::string* out) const {
  if (int_count == number_ints_ && real_count == number_reals_) {
    return WriteRunsFrom(NumberValues(ints, reals), out);
  }
  return Write({Out(ints, int_count), Out(reals, real_count)}, out);
}

bool Layout::WriteFixed(std::initializer_list<Out> values, std::string* out) const {
  const size_t at = out->size();
  out->resize(at + fixed_length_ + 2, ' ');
  char* const rec = out->data() + at;
  // Element k of v into field f; false on a value of the wrong kind.
  auto put = [rec](const FixedField& f, const Out& v, int32_t k) {
    char* const field = rec + f.column;
    switch (f.writer) {
      case FixedField::kInt4:
        if (v.kind() != Out::kInt) return false;
        PutInt4(v.Int(k), field);
        return true;
      case FixedField::kInt:
        if (v.kind() != Out::kInt) return false;
        PutIntAny(v.Int(k), f.width, field);
        return true;
      case FixedField::kReal62:
        if (v.kind() != Out::kReal) return false;
        PutReal62(v.Real(k), field);
        return true;
      case FixedField::kReal:
        if (v.kind() != Out::kReal) return false;
        PutRealAny(v.Real(k), f.width, f.decimals, field);
        return true;
      case FixedField::kText:
        if (v.kind() != Out::kText) return false;
        PutText(v.Str(), f.width, field);
        return true;
    }
    return false;
  };
  const Out* v = values.begin();
  const Out* const vend = values.end();
  const FixedField* f = fixed_.data();
  const FixedField* const fend = f + fixed_.size();
  if (values.size() == fixed_.size()) {
    // One value a field, as the daily record is written.
    for (; f != fend && v->count() == 1; ++f, ++v) {
      if (!put(*f, *v, 0)) goto interpret;
    }
    if (f != fend) {
      // An array among the values: blanks again, and element by element.
      std::memset(rec, ' ', fixed_length_);
      f = fixed_.data();
      v = values.begin();
    }
  }
  if (f != fend) {
    int32_t k = 0;  // element of *v
    for (const FixedField& field : fixed_) {
      while (v != vend && k >= v->count()) {
        ++v;
        k = 0;
      }
      if (v == vend || !put(field, *v, k)) goto interpret;  // fewer values, or a wrong kind
      ++k;
    }
    while (v != vend && k >= v->count()) {
      ++v;
      k = 0;
    }
    if (v != vend) goto interpret;  // more values: further records
  }
  rec[fixed_length_] = '\r';
  rec[fixed_length_ + 1] = '\n';
  return true;
interpret:
  // The interpreter writes these records and says what is wrong.
  out->resize(at);
  return false;
}

bool Layout::Write(std::initializer_list<Out> values, std::string* out) const {
  if (!fixed_.empty()) {
    if (values.size() == fixed_.size() && WriteRuns(values, out)) return true;
    if (WriteFixed(values, out)) return true;
  }
  const LayoutItem* const items = items_->data();
  const size_t item_count = items_->size();
  Writer wr{out, pass_bound_, out->size()};
  wr.Reserve(0);
  const Out* v = values.begin();
  const Out* const vend = values.end();
  while (v != vend && v->count() <= 0) ++v;
  int32_t k = 0;  // element of *v
  bool ok = true;
  size_t i = 0;
  for (;;) {
    if (i == item_count) {
      if (v == vend) break;
      // Values left at the closing parenthesis: a new record from the
      // reversion point, unless nothing there could take them.
      if (!reversion_has_data_) {
        ok = false;
        break;
      }
      wr.EndRecord();
      wr.Reserve(0);
      i = static_cast<size_t>(reversion_);
    }
    const LayoutItem& it = items[i++];
    const size_t w = static_cast<size_t>(it.width);
    switch (it.type) {
      case LayoutItem::kSkip:
        wr.pos += w;
        continue;
      case LayoutItem::kTab:
        wr.pos = w - 1;
        continue;
      case LayoutItem::kSlash:
        wr.EndRecord();
        continue;
      case LayoutItem::kLiteral:
        std::memcpy(wr.Field(it.literal.size()), it.literal.data(), it.literal.size());
        continue;
      case LayoutItem::kInt:
        if (v == vend) break;
        if (v->kind() != Out::kInt) {
          ok = false;
          break;
        }
        if (it.width == 4) {
          PutInt(v->Int(k), 4, wr.Field(4));  // dates
        } else {
          PutIntAny(v->Int(k), it.width, wr.Field(w));
        }
        break;
      case LayoutItem::kReal:
        if (v == vend) break;
        if (v->kind() != Out::kReal) {
          ok = false;
          break;
        }
        if (it.width == 6 && it.decimals == 2) {
          PutReal(v->Real(k), 6, 2, wr.Field(6));  // the daily record
        } else {
          PutRealAny(v->Real(k), it.width, it.decimals, wr.Field(w));
        }
        break;
      case LayoutItem::kText:
        if (v == vend) break;
        if (v->kind() != Out::kText) {
          ok = false;
          break;
        }
        PutText(v->Str(), it.width, wr.Field(w));
        break;
      case LayoutItem::kTextAll: {  // as long as the text
        if (v == vend) break;
        if (v->kind() != Out::kText) {
          ok = false;
          break;
        }
        std::string_view s = v->Str();
        wr.Reserve(s.size());
        char* f = wr.Field(s.size());
        if (!s.empty()) std::memcpy(f, s.data(), s.size());
        break;
      }
      default:
        __builtin_unreachable();  // the parser makes no other kind
    }
    // A data item: stop at the end of the list or on a kind mismatch.
    if (v == vend || !ok) break;
    if (++k >= v->count()) {
      k = 0;
      do {
        ++v;
      } while (v != vend && v->count() <= 0);
    }
  }
  wr.EndRecord();
  wr.Finish();
  return ok;
}

int64_t StarredFieldCount() { return starred_fields; }

}  // namespace vork
