// Opening a file the multi-site tools read, with the system's reason when
// it cannot be (a directory opens as an empty stream, so it is named).
#ifndef VORK_TOOLS_MULTISITE_INPUT_FILE_H_
#define VORK_TOOLS_MULTISITE_INPUT_FILE_H_

#include <fstream>
#include <string>

namespace vork::multisite {

// Opens `path` for reading into *in; else sets *err to "PATH: cannot be
// opened (REASON)" and returns false.
bool OpenInputFile(const std::string& path, std::ifstream* in, std::string* err);

}  // namespace vork::multisite

#endif  // VORK_TOOLS_MULTISITE_INPUT_FILE_H_
