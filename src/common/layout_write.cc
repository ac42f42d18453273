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
// Below this the scaled value converts to uint64 without loss.
constexpr double kFastLimit = 1e18;

// The current record is out[start, size()); `pos` is the zero-based column
// where the next field goes, possibly beyond the characters written so far.
struct Writer {
  std::string* out;
  size_t start;
  size_t pos = 0;

  // The w characters of the next field, blanks filling any gap before it.
  char* Field(size_t w) {
    size_t need = start + pos + w;
    if (out->size() < need) out->append(need - out->size(), ' ');
    char* f = out->data() + start + pos;
    pos += w;
    return f;
  }
  void EndRecord() {
    out->append("\r\n", 2);
    start = out->size();
    pos = 0;
  }
};

void Stars(char* f, int32_t w) { std::memset(f, '*', static_cast<size_t>(w)); }

// Decimal digits of n, right to left ending at `end`; returns the first.
char* Digits(uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return end;
}

void PutInt(int32_t v, int32_t w, char* f) {
  char buf[16];
  char* end = buf + sizeof buf;
  uint64_t mag = v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
  char* b = Digits(mag, end);
  if (v < 0) *--b = '-';
  int32_t len = static_cast<int32_t>(end - b);
  if (len > w) return Stars(f, w);
  std::memset(f, ' ', static_cast<size_t>(w - len));
  std::memcpy(f + (w - len), b, static_cast<size_t>(len));
}

void PutReal(float v, int32_t w, int32_t d, char* f) {
  if (!std::isfinite(v)) return Stars(f, w);
  bool negative = std::signbit(v);
  double a = std::fabs(static_cast<double>(v));
  // digits: the integer part followed by d fraction digits, at least d + 1.
  char buf[400];
  char* end = buf + sizeof buf;
  char* b;
  if (d <= 9 && a * kPow10[d] < kFastLimit) {
    // nearbyint rounds a value exactly halfway to the even digit.
    b = Digits(static_cast<uint64_t>(std::nearbyint(a * kPow10[d])), end);
  } else {
    // Rare wide fields: the C library's exact conversion, same rounding.
    if (d > 300) return Stars(f, w);
    char tmp[400 + 50];
    int n = std::snprintf(tmp, sizeof tmp, "%.*f", static_cast<int>(d), a);
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) return Stars(f, w);
    b = end;
    for (int k = n - 1; k >= 0; --k) {
      if (tmp[k] != '.') *--b = tmp[k];
    }
  }
  while (end - b < d + 1) *--b = '0';
  int32_t int_digits = static_cast<int32_t>(end - b) - d;
  // The zero before the point is dropped first when the field is narrow.
  bool zero_int = int_digits == 1 && *b == '0';
  int32_t len = (negative ? 1 : 0) + int_digits + 1 + d;
  if (len > w && zero_int) {
    --len;
    ++b;
    int_digits = 0;
  }
  if (len > w) return Stars(f, w);
  char* q = f + (w - len);
  std::memset(f, ' ', static_cast<size_t>(w - len));
  if (negative) *q++ = '-';
  std::memcpy(q, b, static_cast<size_t>(int_digits));
  q += int_digits;
  *q++ = '.';
  std::memcpy(q, b + int_digits, static_cast<size_t>(d));
}

void PutText(std::string_view s, int32_t w, char* f) {
  size_t uw = static_cast<size_t>(w);
  if (s.size() >= uw) {
    std::memcpy(f, s.data(), uw);
  } else {
    std::memset(f, ' ', uw - s.size());
    if (!s.empty()) std::memcpy(f + (uw - s.size()), s.data(), s.size());
  }
}

}  // namespace

bool Layout::Write(std::initializer_list<Out> values, std::string* out) const {
  const std::vector<LayoutItem>& items = *items_;
  Writer wr{out, out->size()};
  const Out* v = values.begin();
  int32_t k = 0;  // element of *v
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
      if (v == values.end()) break;
      // Values left at the closing parenthesis: a new record from the
      // reversion point, unless nothing there could take them.
      if (!reversion_has_data_) {
        wr.EndRecord();
        return false;
      }
      wr.EndRecord();
      i = static_cast<size_t>(reversion_);
    }
    const LayoutItem& it = items[i++];
    switch (it.type) {
      case LayoutItem::kSkip:
        wr.pos += static_cast<size_t>(it.width);
        continue;
      case LayoutItem::kTab:
        wr.pos = static_cast<size_t>(it.width - 1);
        continue;
      case LayoutItem::kSlash:
        wr.EndRecord();
        continue;
      case LayoutItem::kLiteral:
        std::memcpy(wr.Field(it.literal.size()), it.literal.data(), it.literal.size());
        continue;
      default:
        break;
    }
    if (v == values.end()) break;
    switch (it.type) {
      case LayoutItem::kInt:
        if (v->kind() != Out::kInt) {
          wr.EndRecord();
          return false;
        }
        PutInt(v->Int(k), it.width, wr.Field(static_cast<size_t>(it.width)));
        break;
      case LayoutItem::kReal:
        if (v->kind() != Out::kReal) {
          wr.EndRecord();
          return false;
        }
        PutReal(v->Real(k), it.width, it.decimals, wr.Field(static_cast<size_t>(it.width)));
        break;
      case LayoutItem::kText:
        if (v->kind() != Out::kText) {
          wr.EndRecord();
          return false;
        }
        PutText(v->Str(), it.width, wr.Field(static_cast<size_t>(it.width)));
        break;
      default: {  // kTextAll
        if (v->kind() != Out::kText) {
          wr.EndRecord();
          return false;
        }
        std::string_view s = v->Str();
        char* f = wr.Field(s.size());
        if (!s.empty()) std::memcpy(f, s.data(), s.size());
        break;
      }
    }
    ++k;
    skip_empty();
  }
  wr.EndRecord();
  return true;
}

}  // namespace vork
