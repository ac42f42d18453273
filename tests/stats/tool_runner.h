// Runs vork-stats and the program as the user does, in a temporary
// directory of their own: the tool is a separate executable, so its tests
// go through its command line, files and exit status.
#ifndef VORK_TESTS_STATS_TOOL_RUNNER_H_
#define VORK_TESTS_STATS_TOOL_RUNNER_H_

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vork::stats_testing {

// vork-stats is built beside the program.
inline std::string ToolPath() {
  return (std::filesystem::path(VORK_BINARY).parent_path() / "vork-stats").string();
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/vork_stats_XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes the lines, each ended by `eol`.
  void Put(const std::string& name, const std::vector<std::string>& lines,
           const char* eol = "\n") const {
    std::ofstream out(File(name), std::ios::binary);
    for (const auto& line : lines) out << line << eol;
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The records of a file without their CR LF or LF.
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::stringstream in(Text(name));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
  // Runs `command` in this directory; returns its exit status, standard
  // error in *err.
  int Run(const std::string& command, std::string* err = nullptr) const {
    const std::string full = "cd '" + path_ + "' && " + command + " 2>stderr.txt";
    const int status = std::system(full.c_str());
    if (err != nullptr) *err = Text("stderr.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // vork-stats with the given arguments.
  int Stats(const std::string& args, std::string* err = nullptr) const {
    return Run("'" + ToolPath() + "' " + args, err);
  }

 private:
  std::string path_;
};

}  // namespace vork::stats_testing

#endif  // VORK_TESTS_STATS_TOOL_RUNNER_H_
