// Reading records through a layout, and the numeric field conversions.
#include <charconv>
#include <cstring>

#include "common/layout.h"
#include "common/layout_items.h"

namespace vork {

namespace {

constexpr int32_t kMaxDigits = 60;       // significant digits kept of a real
constexpr int32_t kMaxExponent = 100000;  // beyond any float, and no overflow

constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

bool IsBlank(char c) { return c == ' '; }

// The current record and the zero-based column in it.
struct Reader {
  RecordSource* src;
  ReadError* err;
  std::string_view rec{};
  size_t pos = 0;

  bool Next() {
    if (!src->NextRecord(&rec)) {
      err->kind = ReadError::kEndOfFile;
      err->line = src->RecordNumber() + 1;
      return false;
    }
    pos = 0;
    return true;
  }
  // The part of the next w columns that the record holds (the rest reads
  // as blanks); moves past all w.
  std::string_view Field(size_t w) {
    size_t p = pos;
    pos += w;
    if (p >= rec.size()) return {};
    return rec.substr(p, w);
  }
  bool Fail(std::string_view f, size_t w) {
    err->kind = ReadError::kConversion;
    err->line = src->RecordNumber();
    err->first_column = static_cast<int32_t>(pos - w + 1);
    err->last_column = static_cast<int32_t>(pos);
    err->field.assign(f.data(), f.size());
    err->field.append(w - f.size(), ' ');
    return false;
  }
};

// Aw or A into a text of length len.
void StoreText(std::string_view f, size_t w, char* dst, size_t len) {
  // The field is f followed by w - f.size() blanks.
  if (w >= len) {
    size_t from = w - len;  // the rightmost len characters
    for (size_t j = 0; j < len; ++j) dst[j] = from + j < f.size() ? f[from + j] : ' ';
  } else {
    std::memset(dst, ' ', len);
    if (!f.empty()) std::memcpy(dst, f.data(), f.size());
  }
}

}  // namespace

bool ParseIntField(const char* s, int32_t n, int32_t* value) {
  int32_t i = 0;
  auto skip = [&] {
    while (i < n && IsBlank(s[i])) ++i;
  };
  skip();
  bool negative = false;
  bool sign = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    sign = true;
    ++i;
  }
  int64_t mag = 0;
  bool digit = false;
  for (skip(); i < n; skip()) {
    if (s[i] < '0' || s[i] > '9') return false;
    mag = mag * 10 + (s[i++] - '0');
    if (mag > 2147483648LL) return false;
    digit = true;
  }
  if (sign && !digit) return false;
  if (!negative && mag > 2147483647LL) return false;
  *value = static_cast<int32_t>(negative ? -mag : mag);
  return true;
}

bool ParseRealField(const char* s, int32_t n, int32_t decimals, float* value) {
  char buf[kMaxDigits + 16];
  int32_t nd = 0;         // significant digits in buf after the sign
  int32_t dropped = 0;    // digits beyond kMaxDigits, each a power of ten
  int32_t fraction = 0;   // digits after the point
  bool point = false;
  bool digit = false;
  bool negative = false;
  bool sign = false;
  int32_t i = 0;
  auto skip = [&] {
    while (i < n && IsBlank(s[i])) ++i;
  };
  skip();
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    sign = true;
    ++i;
  }
  char* d = buf + 1;
  for (skip(); i < n; skip()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = true;
      if (point) ++fraction;
      if (nd == 0 && c == '0') {
        // leading zeros carry no value
      } else if (nd < kMaxDigits) {
        d[nd++] = c;
      } else {
        ++dropped;
      }
      ++i;
    } else if (c == '.' && !point) {
      point = true;
      ++i;
    } else {
      break;
    }
  }
  if (!digit) {
    // Only an all-blank field reads without digits.
    if (point || sign || i < n) return false;
    *value = 0.0f;
    return true;
  }
  int32_t exponent = 0;
  if (i < n) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      skip();
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool eneg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    bool edigit = false;
    for (skip(); i < n; skip()) {
      if (s[i] < '0' || s[i] > '9') return false;
      if (exponent < kMaxExponent) exponent = exponent * 10 + (s[i] - '0');
      edigit = true;
      ++i;
    }
    if (!edigit) return false;
    if (eneg) exponent = -exponent;
  }
  if (!point) fraction = decimals;
  if (nd == 0) {
    *value = negative ? -0.0f : 0.0f;
    return true;
  }
  int32_t e10 = dropped + exponent - fraction;
  if (nd <= 7 && e10 >= -10 && e10 <= 10) {
    // Digits and power of ten both exact in float: one correctly rounded
    // operation gives the nearest float, as the general path would.
    int32_t m = 0;
    for (int32_t j = 0; j < nd; ++j) m = m * 10 + (d[j] - '0');
    float x = static_cast<float>(m);
    x = e10 < 0 ? x / kPow10f[-e10] : x * kPow10f[e10];
    *value = negative ? -x : x;
    return true;
  }
  char* q = d + nd;
  *q++ = 'e';
  q = std::to_chars(q, buf + sizeof buf, e10).ptr;
  char* begin = d;
  if (negative) *--begin = '-';
  float x = 0.0f;
  auto r = std::from_chars(begin, q, x);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a float reads as zero; too large cannot be read.
    if (nd + e10 > 0) return false;
    x = negative ? -0.0f : 0.0f;
  } else if (r.ec != std::errc() || r.ptr != q) {
    return false;
  }
  *value = x;
  return true;
}

bool Layout::Read(RecordSource* src, std::initializer_list<In> values, ReadError* err) const {
  const std::vector<LayoutItem>& items = *items_;
  Reader rd{src, err};
  *err = ReadError();
  if (!rd.Next()) return false;
  const In* v = values.begin();
  int32_t k = 0;
  auto skip_empty = [&] {
    while (v != values.end() && k >= v->count()) {
      ++v;
      k = 0;
    }
  };
  skip_empty();
  size_t i = 0;
  for (;;) {
    if (i == items.size()) {
      if (v == values.end() || !reversion_has_data_) break;
      if (!rd.Next()) return false;
      i = static_cast<size_t>(reversion_);
    }
    const LayoutItem& it = items[i++];
    size_t w = static_cast<size_t>(it.width);
    switch (it.type) {
      case LayoutItem::kSkip:
        rd.pos += w;
        continue;
      case LayoutItem::kTab:
        rd.pos = w - 1;
        continue;
      case LayoutItem::kSlash:
        if (!rd.Next()) return false;
        continue;
      case LayoutItem::kLiteral:
        // Shared with a writer: the literal's columns are passed over.
        rd.pos += it.literal.size();
        continue;
      default:
        break;
    }
    if (v == values.end()) break;
    if (it.type == LayoutItem::kTextAll) w = static_cast<size_t>(v->TextLength());
    std::string_view f = rd.Field(w);
    switch (it.type) {
      case LayoutItem::kInt:
        if (v->kind() != In::kInt || !ParseIntField(f.data(), static_cast<int32_t>(f.size()), v->IntAt(k))) {
          return rd.Fail(f, w);
        }
        break;
      case LayoutItem::kReal:
        if (v->kind() != In::kReal ||
            !ParseRealField(f.data(), static_cast<int32_t>(f.size()), it.decimals, v->RealAt(k))) {
          return rd.Fail(f, w);
        }
        break;
      default:  // kText, kTextAll
        if (v->kind() != In::kText) return rd.Fail(f, w);
        StoreText(f, w, v->TextPtr(), static_cast<size_t>(v->TextLength()));
        break;
    }
    ++k;
    skip_empty();
  }
  return true;
}

}  // namespace vork
