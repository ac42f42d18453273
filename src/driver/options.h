// The command line: vork runs on the files of its working directory and
// takes no arguments; it answers --help and --version, and refuses anything
// else before it touches a file.
#ifndef VORK_DRIVER_OPTIONS_H_
#define VORK_DRIVER_OPTIONS_H_

namespace vork {

// kRun when the arguments ask for a run (there are none); otherwise the
// exit status after the help, the version or the usage error was printed.
constexpr int kRun = -1;
int HandleOptions(int argc, const char* const* argv);

}  // namespace vork

#endif  // VORK_DRIVER_OPTIONS_H_
