// Fuzzes the fixed-column reader: the layouts of the program's input records
// read over arbitrary bytes until the first failure, and the two numeric
// field conversions checked against the C library.
//
// Input: one byte picks the layout and the length of the value list, the
// rest is the file.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "byte_records.h"
#include "common/array.h"
#include "common/layout.h"
#include "common/layout_items.h"

namespace vork::fuzzing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "layout_fuzz: %s\n", what);
    std::abort();
  }
}

// The real-field grammar of the reader, on the field without its blanks:
// sign, digits with at most one point (one digit at least), then an optional
// exponent (E, D or a bare sign, then digits). Builds in *plain* the same
// number in the form strtof reads, the implied decimals made an exponent;
// false when the field is outside the grammar.
bool PlainReal(const std::string& s, int32_t decimals, std::string* plain) {
  size_t i = 0;
  std::string mantissa;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) mantissa += s[i++];
  bool digit = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digit = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
    mantissa += s[i];
  }
  if (!digit) return false;
  long long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
    else if (c != '+' && c != '-') return false;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      if (exponent < 1000000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  if (!point) exponent -= decimals;
  *plain = mantissa + "e" + std::to_string(exponent);
  return true;
}

std::string WithoutBlanks(const char* f, int32_t n) {
  std::string s;
  for (int32_t i = 0; i < n; ++i) {
    if (f[i] != ' ') s += f[i];
  }
  return s;
}

void CheckRealField(const char* f, int32_t n, int32_t decimals) {
  float got = 0.0f;
  bool ok = ParseRealField(f, n, decimals, &got);
  std::string s = WithoutBlanks(f, n);
  if (s.empty()) {
    Check(ok && got == 0.0f, "blank real field is not 0");
    return;
  }
  std::string plain;
  if (!PlainReal(s, decimals, &plain)) {
    Check(!ok, "real field outside the grammar was read");
    return;
  }
  errno = 0;
  float want = std::strtof(plain.c_str(), nullptr);
  if (std::isinf(want)) {
    Check(!ok, "real beyond the float range was read");
    return;
  }
  Check(ok, "real field inside the grammar was refused");
  // Below the normal range the reader may give zero or the subnormal.
  if (std::fabs(want) < FLT_MIN) {
    Check(std::fabs(got) < FLT_MIN, "tiny real read as a normal value");
    return;
  }
  Check(std::memcmp(&got, &want, sizeof got) == 0, "real field not the nearest float");
}

void CheckIntField(const char* f, int32_t n) {
  int32_t got = 0;
  bool ok = ParseIntField(f, n, &got);
  std::string s = WithoutBlanks(f, n);
  if (s.empty()) {
    Check(ok && got == 0, "blank integer field is not 0");
    return;
  }
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  bool digits = i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos;
  if (!digits) {
    Check(!ok, "integer field outside the grammar was read");
    return;
  }
  errno = 0;
  long long want = std::strtoll(s.c_str(), nullptr, 10);
  bool fits = errno == 0 && want >= INT32_MIN && want <= INT32_MAX;
  Check(ok == fits, "integer field range check");
  if (ok) Check(got == want, "integer field value");
}

// The layouts of the program's input records.
const char* const kLayouts[] = {
    R"L((1X,I4,1X,A12,2F8.0))L", R"L((20I4))L",        R"L((10F8.2))L",
    R"L((12F6.2,8X))L",          R"L((2X,3I4,7F6.0))L", R"L((14X,7F6.0))L",
    R"L((15X,F5.0,6F6.0))L",     R"L((A80))L",          R"L((10X,A20))L",
    R"L(())L",
};
constexpr int kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

const Layout& LayoutAt(int k) {
  static const Layout* layouts[kLayoutCount] = {};
  if (!layouts[k]) layouts[k] = new Layout(kLayouts[k]);
  return *layouts[k];
}

// Reads records until a read fails, then checks what the failure says.
void ReadAll(int k, int32_t n, ByteRecords* src) {
  int32_t ints[64];
  float reals[64];
  Text<20> name;
  Array1<Text<80>, 3> titles;
  Array1<Text<20>, 3> names;
  const Layout& layout = LayoutAt(k);
  ReadError err;
  for (int32_t reads = 0;; ++reads) {
    int32_t before = src->RecordNumber();
    bool ok = false;
    switch (k) {
      case 0:
        ok = layout.Read(src, {ints[0], name, reals[0], reals[1]}, &err);
        break;
      case 1:
        ok = layout.Read(src, {In(ints, n)}, &err);
        break;
      case 4:
        ok = layout.Read(src, {In(ints, 3), In(reals, n)}, &err);
        break;
      case 7:
        ok = layout.Read(src, {titles(1), titles(2), titles(3)}, &err);
        break;
      case 8:
        ok = layout.Read(src, {names(1), names(2), names(3)}, &err);
        break;
      case 9:
        ok = layout.Read(src, {}, &err);
        break;
      default:
        ok = layout.Read(src, {In(reals, n)}, &err);
        break;
    }
    if (ok) {
      Check(src->RecordNumber() > before, "a read that consumed no record");
      continue;
    }
    if (err.kind == ReadError::kEndOfFile) {
      Check(err.line == src->RecordNumber() + 1, "end-of-file line number");
    } else {
      Check(err.kind == ReadError::kConversion, "failure without a kind");
      Check(err.line == src->RecordNumber() && err.line >= 1, "conversion line number");
      Check(err.first_column >= 1 && err.last_column >= err.first_column, "columns");
      size_t w = static_cast<size_t>(err.last_column - err.first_column + 1);
      Check(err.field.size() == w, "field width");
      // The field as the record holds it, blank-padded past its end.
      std::string want(w, ' ');
      std::string_view rec = src->last();
      for (size_t j = 0; j < w; ++j) {
        size_t c = static_cast<size_t>(err.first_column - 1) + j;
        if (c < rec.size()) want[j] = rec[c];
      }
      Check(err.field == want, "field text");
    }
    Check(err.Detail().size() < 200, "message length");
    return;
  }
}

}  // namespace
}  // namespace vork::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vork::fuzzing;
  if (size < 1) return 0;
  int k = data[0] % kLayoutCount;
  int32_t n = 1 + data[0] / kLayoutCount;  // values in the list, up to 26
  ByteRecords src(data + 1, size - 1);
  ReadAll(k, n, &src);
  // The same bytes as fields of the program's widths.
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  static const int32_t kWidths[][2] = {{4, 0}, {5, 0}, {6, 0}, {6, 2}, {8, 0}, {8, 2}, {20, 2}};
  for (const auto& wd : kWidths) {
    for (size_t at = 0; at + static_cast<size_t>(wd[0]) <= size - 1 && at < 64; at += 3) {
      CheckRealField(bytes + at, wd[0], wd[1]);
      CheckIntField(bytes + at, wd[0]);
    }
  }
  return 0;
}
