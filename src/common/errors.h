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
  explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vork

#endif  // VORK_COMMON_ERRORS_H_
