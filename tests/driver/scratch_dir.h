// A temporary working directory for the driver tests: made with mkdtemp,
// entered for the test's lifetime (the program opens files by plain names),
// and removed with every unit closed afterwards.
#ifndef VORK_TESTS_DRIVER_SCRATCH_DIR_H_
#define VORK_TESTS_DRIVER_SCRATCH_DIR_H_

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/units.h"

namespace vork::driver_testing {

class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/vork_driver_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) std::abort();
    path_ = made;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    try {
      CloseAllUnits();
    } catch (const RunError&) {
    }
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes the lines, each ended by CR LF as the program's files are.
  void Put(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }
  // The records of a file, without their CR LF.
  std::vector<std::string> Lines(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

}  // namespace vork::driver_testing

#endif  // VORK_TESTS_DRIVER_SCRATCH_DIR_H_
