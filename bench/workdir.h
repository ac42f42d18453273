// The working directory of a whole-program run: the control files, the
// three lists and, for every station, a site, a statistics and a wind file.
#ifndef VORK_BENCH_WORKDIR_H_
#define VORK_BENCH_WORKDIR_H_

#include <cstdint>
#include <string>

namespace vork::bench {

struct WorkDir {
  std::string path;
  int32_t stations = 0;
  int64_t expected_days = 0;  // .DLY records a complete run writes
};

// Creates a fresh temporary directory (under $TMPDIR or /tmp) holding
// `stations` stations of `years` years each. Throws RunError when a file
// cannot be created or written.
// REQUIRES: 1 <= stations <= 8000, 1 <= years <= 1000.
WorkDir BuildWorkDir(int32_t stations, int32_t years);

// Removes the program's output files (.OUT, .DLY, .ERR) from the directory.
void RemoveOutputFiles(const std::string& path);

// Removes the directory and everything in it.
void RemoveWorkDir(const std::string& path);

}  // namespace vork::bench

#endif  // VORK_BENCH_WORKDIR_H_
