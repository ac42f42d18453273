// Internal to the layout engine: the parsed item list and the field
// conversions shared by the fixed-column and the free-form readers.
#ifndef VORK_COMMON_LAYOUT_ITEMS_H_
#define VORK_COMMON_LAYOUT_ITEMS_H_

#include <cstdint>
#include <string>

namespace vork {

struct LayoutItem {
  enum Type : uint8_t {
    kSkip,     // nX: n = width
    kTab,      // Tn: n = width
    kInt,      // Iw
    kReal,     // Fw.d
    kText,     // Aw
    kTextAll,  // A
    kLiteral,  // "text"
    kSlash,    // /
  };
  explicit LayoutItem(Type t) : type(t) {}
  Type type;
  int32_t width = 0;
  int32_t decimals = 0;
  std::string literal;

  bool IsData() const { return type == kInt || type == kReal || type == kText || type == kTextAll; }
};

// The field chars[0..n) as an integer: blanks ignored, optional sign, digits;
// all blank is 0. False on anything else or on a value beyond int32.
bool ParseIntField(const char* chars, int32_t n, int32_t* value);

// The field chars[0..n) as a real: blanks ignored; without a decimal point
// the rightmost `decimals` digits are the fraction; an exponent may follow
// (E, D, or a bare sign); all blank is 0. The result is the float nearest the
// decimal value. False on anything else.
bool ParseRealField(const char* chars, int32_t n, int32_t decimals, float* value);

}  // namespace vork

#endif  // VORK_COMMON_LAYOUT_ITEMS_H_
