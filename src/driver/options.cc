// --help, --version and the usage error.
#include "driver/options.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/errors.h"

#ifndef VORK_VERSION
// The build may define this; it must be a string literal, because HandleOptions joins it to its
// neighbours at compile time.
#define VORK_VERSION "unknown"
#endif
#ifndef VORK_DOC_DIR
#define VORK_DOC_DIR "share/doc/vork"
#endif

namespace vork {

namespace {

// An array rather than a pointer, so that sizeof gives its length; the usage error relies on it
// ending in exactly one newline.
constexpr const char kUsageLine[] = "usage: vork [--help | --version | --plan]\n";

// The last sentence is left open: HandleOptions prints the path from GuidePath as the line that
// completes it.
constexpr const char kHelp[] =
    "Simulates daily weather for the stations of the run list in the current directory.\n"
    "\n"
    "Reads (in the current directory):\n"
    "  VORKRUN.DAT    the run list: NAME SITE WPM1 WIND per line, ended by a line\n"
    "                 whose site number is 0, e.g. END 0 0 0\n"
    "  VORKFILE.DAT   the names of the site, WPM1 and wind lists (columns 11-30)\n"
    "  the lists, and the site, WPM1, wind and observed weather files they name\n"
    "Writes, for each station NAME of the run list:\n"
    "  NAME.OUT       the report\n"
    "  NAME.DLY       the daily weather\n"
    "  NAME.ERR       the diagnostics\n"
    "A station that fails leaves NAME.OUT.partial, NAME.DLY.partial and\n"
    "NAME.ERR.partial and keeps the NAME.OUT, NAME.DLY and NAME.ERR of an\n"
    "earlier run. Only one vork runs in a directory at a time.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --plan         print the files each station of the run list would read and\n"
    "                 write (JSON, a station a line) and exit: nothing is run or\n"
    "                 written; a fault in finding or opening them is reported\n"
    "                 as the run reports it\n"
    "\n"
    "Exit status: 0 after the whole run list, 1 after an error (one line on\n"
    "standard error), 2 for a wrong command line.\n"
    "The user guide: docs/user-guide.md of the source, installed as\n";

}  // namespace

// Looks for the guide relative to the running program, so an installed tree can be moved:
// /opt/v/bin/vork loses its last two components and gives /opt/v/share/doc/vork/user-guide.md.
// When the link or that guide cannot be read, the answer is the built-in directory, which is not
// checked.
std::string GuidePath() {
  char exe[4096];
  // readlink adds no terminating NUL and returns -1 on failure, so the string is built from the
  // count.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    std::string path(exe, static_cast<size_t>(n));
    path = path.substr(0, path.find_last_of('/'));
    path = path.substr(0, path.find_last_of('/')) + "/share/doc/vork/user-guide.md";
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return VORK_DOC_DIR "/user-guide.md";
}

// Returns kRun or kPlan for main to act on, or else the exit status, which main returns unchanged;
// the two constants must therefore differ from 0, 1 and 2.
int HandleOptions(int argc, const char* const* argv) {
  if (argc <= 1) return kRun;
  const char* arg = argv[1];
  const bool help = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
  const bool version = std::strcmp(arg, "--version") == 0;
  if (argc == 2 && help) {
    std::fputs(kUsageLine, stdout);
    std::fputs(kHelp, stdout);
    std::printf("  %s\n", GuidePath().c_str());
    // Output is buffered, so a full disk may show only at the flush; ferror catches a write that
    // failed earlier.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  const bool plan = std::strcmp(arg, "--plan") == 0;
  if (argc == 2 && plan) return kPlan;
  if (argc == 2 && version) {
    std::fputs("vork " VORK_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  // Whatever was meant, a run would overwrite the outputs: refuse it.
  if (help || version || plan) arg = argv[2];
  // The first 40 bytes, shown as every message shows bytes it cannot print.
  const std::string shown = PrintableLine(std::string_view(arg).substr(0, 40));
  // The precision drops the newline and the NUL that sizeof counts, keeping the error on one line.
  std::fprintf(stderr,
               "%.*s (vork runs on the files of the current directory and takes no other "
               "argument: \"%s\")\n",
               static_cast<int>(sizeof kUsageLine - 2), kUsageLine, shown.c_str());
  return 2;
}

}  // namespace vork
