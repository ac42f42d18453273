// The bundled example run once per test program: a directory holding
// examples/run and the .OUT, .DLY and .ERR files vork wrote there, for the
// tests of the tools that read those files.
#ifndef VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_
#define VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "scratch_dir.h"

namespace vork::testing_support {

// The directory of the example's outputs; throws when vork fails there.
inline const std::string& ExampleRunDir() {
  static const std::unique_ptr<ScratchDir> dir = [] {
    auto d = std::make_unique<ScratchDir>();
    const std::filesystem::path source = std::filesystem::path(VORK_SOURCE_DIR) / "examples" / "run";
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
      std::filesystem::copy_file(entry.path(), std::filesystem::path(d->path()) / entry.path().filename());
    }
    const std::string cmd = "cd '" + d->path() + "' && timeout 300 '" VORK_BINARY
                            "' </dev/null >stdout.txt 2>stderr.txt";
    if (RunShell(cmd) != 0) throw std::runtime_error("the example run failed: " + d->Text("stderr.txt"));
    return d;
  }();
  return dir->path();
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_EXAMPLE_RUN_H_
