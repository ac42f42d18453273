// A working directory of two stations for the end-to-end runs of the
// program, built in a scratch directory, and the run of the built program
// in it with standard input from /dev/null (or closed).
#ifndef VORK_TESTS_DRIVER_RUN_FIXTURE_H_
#define VORK_TESTS_DRIVER_RUN_FIXTURE_H_

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/station_files.h"

namespace vork::testing_support {

struct RunResult {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Two stations' inputs in <scratch>/work; the program runs there.
class RunFixture {
 public:
  RunFixture() {
    for (const auto& [name, lines] : TwoStationFiles()) Put(name, lines);
  }

  void Put(const std::string& name, const std::vector<std::string>& lines) {
    dir_.Put("work/" + name, lines);
  }
  std::vector<std::string> Lines(const std::string& name) const {
    return dir_.Lines("work/" + name);
  }
  bool Exists(const std::string& name) const { return dir_.Exists("work/" + name); }
  const testing_support::ScratchDir& scratch() const { return dir_; }
  std::string work() const { return dir_.path() + "/work"; }

  // Runs the program in the working directory; `input` redirects its
  // standard input.
  RunResult Run(const char* input = "</dev/null") const {
    std::string cmd = "cd '" + work() + "' && timeout 300 '" VORK_BINARY "' " + input + " >'" +
                      dir_.path() + "/stdout.txt' 2>'" + dir_.path() + "/stderr.txt'";
    RunResult r;
    r.status = testing_support::RunShell(cmd);
    r.out = dir_.Text("stdout.txt");
    r.err = dir_.Text("stderr.txt");
    return r;
  }

 private:
  // Entered, and every unit closed when it goes: some tests run the program
  // in their own process.
  testing_support::EnteredScratchDir dir_;
  // The work directory exists before the first Put.
  bool made_ = [this] {
    std::filesystem::create_directory(dir_.path() + "/work");
    return true;
  }();
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_DRIVER_RUN_FIXTURE_H_
