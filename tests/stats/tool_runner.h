// Runs vork-stats and the program as the user does, in a temporary
// directory of their own: the tool is a separate executable, so its tests
// go through its command line, files and exit status.
#ifndef VORK_TESTS_STATS_TOOL_RUNNER_H_
#define VORK_TESTS_STATS_TOOL_RUNNER_H_

#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

namespace vork::testing_support {

// vork-stats is built beside the program.
inline std::string ToolPath() {
  return (std::filesystem::path(VORK_BINARY).parent_path() / "vork-stats").string();
}

// A scratch directory to run commands in. Comma-separated input files end
// their lines with LF, the program's own files with CR LF: Put says which.
class TempDir : public testing_support::ScratchDir {
 public:
  // Runs `command` in this directory; returns its exit status, standard
  // error in *err.
  int Run(const std::string& command, std::string* err = nullptr) const {
    const int status =
        testing_support::RunShell("cd '" + path() + "' && " + command + " 2>stderr.txt");
    if (err != nullptr) *err = Text("stderr.txt");
    return status;
  }
  // vork-stats with the given arguments.
  int Stats(const std::string& args, std::string* err = nullptr) const {
    // Built by appending: "literal" + std::string draws a false -Wrestrict
    // warning from GCC 12.
    std::string command = "'";
    command.append(ToolPath()).append("' ").append(args);
    return Run(command, err);
  }
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_STATS_TOOL_RUNNER_H_
