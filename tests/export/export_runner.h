// Runs vork-export as the user does, in a scratch directory of its own, on
// copies of the example run's daily files.
#ifndef VORK_TESTS_EXPORT_EXPORT_RUNNER_H_
#define VORK_TESTS_EXPORT_EXPORT_RUNNER_H_

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/example_run.h"
#include "support/scratch_dir.h"

namespace vork::testing_support {

inline std::string ExportPath() {
  return (std::filesystem::path(VORK_BINARY).parent_path() / "vork-export").string();
}

class ExportDir : public testing_support::ScratchDir {
 public:
  // Copies the example's file `name` here.
  void CopyExample(const std::string& name) const {
    std::filesystem::copy_file(testing_support::ExampleRunDir() + "/" + name, File(name),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Runs `command` here; its exit status, standard error in *err.
  int Run(const std::string& command, std::string* err = nullptr) const {
    const int status = testing_support::RunShell("cd '" + path() + "' && " + command +
                                                 " >stdout.txt 2>stderr.txt");
    if (err != nullptr) *err = Text("stderr.txt");
    return status;
  }
  int Export(const std::string& args, std::string* err = nullptr) const {
    return Run("'" + ExportPath() + "' " + args, err);
  }
  // Names of the files here, but the runner's own.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path())) {
      const std::string n = e.path().filename().string();
      if (n != "stdout.txt" && n != "stderr.txt") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The nine value fields of a .DLY record as the file writes them, trimmed:
// the day-15 header record holds them one column earlier.
inline std::vector<std::string> DlyFields(const std::string& record) {
  const size_t first = record.size() == 166 ? 14 : 15;
  std::vector<std::string> out;
  for (size_t k = 0; k < 9; ++k) {
    std::string f = record.substr(first + 6 * k, 6);
    f.erase(0, f.find_first_not_of(' '));
    out.push_back(f);
  }
  return out;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_EXPORT_EXPORT_RUNNER_H_
