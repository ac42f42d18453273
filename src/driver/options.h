// The command line: vork runs on the files of its working directory and
// takes no arguments; it answers --help, --version and --plan, and refuses
// anything else before it touches a file.
#ifndef VORK_DRIVER_OPTIONS_H_
#define VORK_DRIVER_OPTIONS_H_

#include <string>

namespace vork {

// The installed user guide: found from the running program's own path
// (bin/ beside share/), whatever prefix it was installed with; else the
// build's install prefix. The tools' --help texts name it too.
std::string GuidePath();

// kRun when the arguments ask for a run (there are none), kPlan for
// --plan; otherwise the exit status after the help, the version or the
// usage error was printed.
constexpr int kRun = -1;
constexpr int kPlan = -2;
int HandleOptions(int argc, const char* const* argv);

}  // namespace vork

#endif  // VORK_DRIVER_OPTIONS_H_
