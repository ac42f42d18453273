// Runs the whole program as a child process and measures what it wrote.
#ifndef VORK_BENCH_PROGRAM_RUN_H_
#define VORK_BENCH_PROGRAM_RUN_H_

#include <cstdint>
#include <string>

namespace vork::bench {

struct ProgramTiming {
  double wall_seconds = 0;  // fork to waitpid
  double cpu_seconds = 0;   // user + system time of the child
};

// Runs `program` without arguments in `dir`, stdin and stdout on /dev/null,
// stderr inherited (the program's one error line stays visible). Throws
// RunError when it cannot be started or does not exit with status 0.
ProgramTiming RunProgram(const std::string& program, const std::string& dir);

struct OutputSize {
  int64_t daily_records = 0;  // lines of every .DLY file
  int64_t bytes = 0;          // every .OUT, .DLY and .ERR file
};

OutputSize MeasureOutput(const std::string& dir);

// The `vork` binary beside this benchmark's own executable.
std::string DefaultProgram();

}  // namespace vork::bench

#endif  // VORK_BENCH_PROGRAM_RUN_H_
