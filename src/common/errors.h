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

// `message` as one printable line: a NUL, CR, LF, tab, escape, DEL or other
// control character, and every byte from 0x80 (read from a file, say: the
// terminal's encoding is unknown), is shown as \xNN. Applying it twice
// changes nothing.
inline std::string PrintableLine(std::string_view message) {
  std::string line;
  for (char ch : message) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      line += "\\x";
      line += kHex[c >> 4];
      line += kHex[c & 15];
    } else {
      line += ch;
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
