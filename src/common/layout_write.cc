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

// Records go straight into *out, grown ahead by a bound on what one pass
// over the layout can write and pre-filled with blanks, so columns skipped
// over need no filling. The current record starts at `start`; `extent` is
// how far it has been written; `pos` is where the next field goes.
struct Writer {
  std::string* out;
  size_t bound;
  size_t start;
  size_t extent = 0;
  size_t pos = 0;
  char* base = nullptr;

  // Room for one more pass over the layout plus `extra` characters.
  void Reserve(size_t extra) {
    size_t need = start + (pos > extent ? pos : extent) + bound + extra;
    if (out->size() < need) out->resize(need, ' ');
    base = out->data();
  }
  char* Field(size_t w) {
    char* f = base + start + pos;
    pos += w;
    if (pos > extent) extent = pos;
    return f;
  }
  void EndRecord() {
    char* e = base + start + extent;
    e[0] = '\r';
    e[1] = '\n';
    start += extent + 2;
    extent = pos = 0;
  }
  void Finish() { out->resize(start); }
};

inline void Fill(char* f, char* end, char c) {
  while (f < end) *f++ = c;
}

void Stars(char* f, int32_t w) { std::memset(f, '*', static_cast<size_t>(w)); }

void PutInt(int32_t v, int32_t w, char* f) {
  uint32_t n = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char* p = f + w;
  do {
    if (p == f) return Stars(f, w);
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (v < 0) {
    if (p == f) return Stars(f, w);
    *--p = '-';
  }
  Fill(f, p, ' ');
}

// Integer part and d fraction digits of n, right-aligned in f[0, w).
template <class U>
void PutScaled(U n, bool negative, int32_t w, int32_t d, char* f) {
  if (w < d + 1 + (negative ? 1 : 0)) return Stars(f, w);
  char* p = f + w;
  for (int32_t k = 0; k < d; ++k) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  *--p = '.';
  if (n == 0) {
    // The zero before the point only where the field has room for it.
    if (p - f > (negative ? 1 : 0)) *--p = '0';
  } else {
    do {
      if (p == f) return Stars(f, w);
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
  }
  if (negative) {
    if (p == f) return Stars(f, w);
    *--p = '-';
  }
  Fill(f, p, ' ');
}

void PutReal(float v, int32_t w, int32_t d, char* f) {
  if (!std::isfinite(v)) return Stars(f, w);
  bool negative = std::signbit(v);
  double a = std::fabs(static_cast<double>(v));
  if (d <= 9) {
    double x = a * kPow10[d];
    if (x < kFastLimit) {
      // Round half to even; x - n is exact.
      int64_t n = static_cast<int64_t>(x);
      double frac = x - static_cast<double>(n);
      if (frac > 0.5 || (frac == 0.5 && (n & 1) != 0)) ++n;
      // Digits of a 32-bit value are cheaper; most fields are that small.
      if (n <= 0xFFFFFFFF) return PutScaled(static_cast<uint32_t>(n), negative, w, d, f);
      return PutScaled(static_cast<uint64_t>(n), negative, w, d, f);
    }
  }
  // Rare wide fields: the C library's exact conversion, same rounding.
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
  Fill(f, q, ' ');
  if (negative) *q++ = '-';
  std::memcpy(q, tmp + (zero_int && int_digits == 0 ? 1 : 0), static_cast<size_t>(int_digits));
  q += int_digits;
  *q++ = '.';
  std::memcpy(q, tmp + n - d, static_cast<size_t>(d));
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
  Writer wr{out, pass_bound_, out->size()};
  wr.Reserve(0);
  const Out* v = values.begin();
  int32_t k = 0;  // element of *v
  auto skip_empty = [&] {
    while (v != values.end() && k >= v->count()) {
      ++v;
      k = 0;
    }
  };
  skip_empty();
  bool ok = true;
  size_t i = 0;
  for (;;) {
    if (i == items.size()) {
      if (v == values.end()) break;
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
    size_t w = static_cast<size_t>(it.width);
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
      default:
        break;
    }
    if (v == values.end()) break;
    Out::Kind want = it.type == LayoutItem::kInt ? Out::kInt : it.type == LayoutItem::kReal ? Out::kReal : Out::kText;
    if (v->kind() != want) {
      ok = false;
      break;
    }
    switch (it.type) {
      case LayoutItem::kInt:
        PutInt(v->Int(k), it.width, wr.Field(w));
        break;
      case LayoutItem::kReal:
        PutReal(v->Real(k), it.width, it.decimals, wr.Field(w));
        break;
      case LayoutItem::kText:
        PutText(v->Str(), it.width, wr.Field(w));
        break;
      default: {  // kTextAll: as long as the text
        std::string_view s = v->Str();
        wr.Reserve(s.size());
        char* f = wr.Field(s.size());
        if (!s.empty()) std::memcpy(f, s.data(), s.size());
        break;
      }
    }
    ++k;
    skip_empty();
  }
  wr.EndRecord();
  wr.Finish();
  return ok;
}

}  // namespace vork
