// vork run in a copy of a working directory, and the bundled example run
// once per test program: a directory holding examples/run and the .OUT,
// .DLY and .ERR files vork wrote there, for the tests of the tools that
// read those files.
#ifndef VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_
#define VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "scratch_dir.h"

namespace vork::testing_support {

// Copies every file of `source` into `dir` and runs vork there, standard
// input empty, its console in stdout.txt and stderr.txt; returns its exit
// status.
inline int RunVorkInCopy(const std::filesystem::path& source, const ScratchDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(source)) {
    std::filesystem::copy_file(entry.path(), std::filesystem::path(dir.path()) / entry.path().filename());
  }
  return RunShell("cd '" + dir.path() + "' && timeout 300 '" VORK_BINARY
                  "' </dev/null >stdout.txt 2>stderr.txt");
}

// The directory of the example's outputs; throws when vork fails there.
inline const std::string& ExampleRunDir() {
  static const std::unique_ptr<ScratchDir> dir = [] {
    auto d = std::make_unique<ScratchDir>();
    if (RunVorkInCopy(std::filesystem::path(VORK_SOURCE_DIR) / "examples" / "run", *d) != 0) {
      throw std::runtime_error("the example run failed: " + d->Text("stderr.txt"));
    }
    return d;
  }();
  return dir->path();
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_
