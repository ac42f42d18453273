// What the tests of every folder need around files: a fresh directory made
// with mkdtemp and removed with its files afterwards, files written as lines
// ended by CR LF (as the program's are), files read back whole or as
// records, and shell commands run for their exit status.
#ifndef VORK_TESTS_SUPPORT_SCRATCH_DIR_H_
#define VORK_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/units.h"

namespace vork::testing_support {

// The bytes of a file; "" when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The lines, each ended by `eol`.
inline std::string JoinLines(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + eol;
  return text;
}

// The records of a text without their LF or CR LF; a last record without
// its LF still counts.
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  return SplitLines(ReadFile(path));
}

// Runs `command` with /bin/sh; its exit status, or -1 when it did not exit
// (killed by a signal, or never started).
inline int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh directory under /tmp, removed with everything in it when the
// object goes. Throws when it cannot be made: GoogleTest reports that as
// the test's failure.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/vork_test_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    }
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Whether the directory is there.
  bool ok() const { return std::filesystem::is_directory(path_); }
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

  // Writes the lines, each ended by `eol`.
  void Put(const std::string& name, const std::vector<std::string>& lines,
           const char* eol = "\r\n") const {
    WriteFile(File(name), JoinLines(lines, eol));
  }
  void PutText(const std::string& name, const std::string& bytes) const {
    WriteFile(File(name), bytes);
  }
  std::string Text(const std::string& name) const { return ReadFile(File(name)); }
  // The records of a file, without their LF or CR LF.
  std::vector<std::string> Lines(const std::string& name) const { return ReadLines(File(name)); }

 private:
  std::string path_;
};

// A scratch directory that is the current directory while it lives, for
// code that opens files by plain names. Every unit is closed before it goes,
// so that no stream outlives its file and no connection leaks into the next
// test.
class EnteredScratchDir : public ScratchDir {
 public:
  EnteredScratchDir() : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path());
  }
  ~EnteredScratchDir() {
    try {
      CloseAllUnits();
    } catch (const RunError&) {
      // A close that fails (a full device) is not what the test is about.
    }
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }

 private:
  std::filesystem::path old_;
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_SCRATCH_DIR_H_
