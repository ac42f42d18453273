// Test helper: a field of a record by its one-based columns, as the record
// definitions number them.
#ifndef VORK_TESTS_SUPPORT_COLUMNS_H_
#define VORK_TESTS_SUPPORT_COLUMNS_H_

#include <string>

namespace vork::testing_support {

// Columns first..last of a record; columns past its end read as blanks, as
// the record reader reads them.
inline std::string Columns(const std::string& line, int first, int last) {
  std::string s = line.size() >= size_t(first) ? line.substr(first - 1, last - first + 1) : "";
  s.resize(last - first + 1, ' ');
  return s;
}

inline float ColumnsValue(const std::string& line, int first, int last) {
  return std::stof(Columns(line, first, last));
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_COLUMNS_H_
