// The one error that ends a run: a record that cannot be read, a file that
// cannot be opened or written, a failed lookup. Thrown where it is found,
// caught by main(), which closes every file (earlier stations' output reaches
// the disk), prints the message as one line and returns non-zero.
#ifndef VORK_COMMON_ERRORS_H_
#define VORK_COMMON_ERRORS_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace vork {

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts s, or 0 (no overlong forms, no surrogates, nothing above U+10FFFF).
inline size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  const unsigned char c = byte(0);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  }
  if (n == 0 || s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return n;
}

// `message` as one printable line: a NUL, CR, LF, tab, escape, DEL or other
// control character, and every byte from 0x80 (read from a file, say: the
// terminal's encoding is unknown), is shown as \xNN. With `keep_utf8`,
// well-formed UTF-8 characters stay as they are (a header's "°F"), other
// bytes from 0x80 are still shown as \xNN. Applying it twice changes nothing.
inline std::string PrintableLine(std::string_view message, bool keep_utf8 = false) {
  std::string line;
  for (size_t i = 0; i < message.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(message[i]);
    const size_t n = keep_utf8 && c >= 0x80 ? Utf8SequenceLength(message.substr(i)) : 0;
    if (n > 0) {
      line.append(message.substr(i, n));
      i += n - 1;
    } else if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  return line;
}

class RunError : public std::runtime_error {
 public:
  // The message is kept printable, so that what() is one whole line (a NUL
  // would cut off the unit and the file).
  explicit RunError(const std::string& message) : std::runtime_error(PrintableLine(message)) {}
  // `reported`: the line is on standard error already (printed before the
  // program waited for the user), and is not printed again.
  RunError(const std::string& message, bool reported)
      : std::runtime_error(PrintableLine(message)), reported_(reported) {}
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};

}  // namespace vork

#endif  // VORK_COMMON_ERRORS_H_
