// The one error that ends a run: a record that cannot be read, a file that
// cannot be opened or written, a failed lookup. Thrown where it is found,
// caught by main(), which closes every file (earlier stations' output reaches
// the disk), prints the message as one line and returns non-zero.
#ifndef VORK_COMMON_ERRORS_H_
#define VORK_COMMON_ERRORS_H_

#include <stdexcept>
#include <string>

namespace vork {

class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& message) : std::runtime_error(WithoutNul(message)) {}
  // `reported`: the line is on standard error already (printed before the
  // program waited for the user), and is not printed again.
  RunError(const std::string& message, bool reported)
      : std::runtime_error(WithoutNul(message)), reported_(reported) {}
  bool reported() const { return reported_; }

 private:
  bool reported_ = false;

  // what() ends at a NUL byte, which would cut off the unit and the file:
  // a NUL read from a file is shown as \x00.
  static std::string WithoutNul(const std::string& message) {
    std::string s;
    for (char c : message) {
      if (c == '\0') {
        s += "\\x00";
      } else {
        s += c;
      }
    }
    return s;
  }
};

}  // namespace vork

#endif  // VORK_COMMON_ERRORS_H_
