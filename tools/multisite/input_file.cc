/*
 * Opens a file for binary reading after turning directories away, and reports the system's reason
 * on failure.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vork::multisite {

bool OpenInputFile(const std::string& path, std::ifstream* in, std::string* err) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *err = path + ": cannot be opened (" + std::strerror(EISDIR) + ")";
    return false;
  }
  // Cleared so that an earlier call's error is not reported.
  errno = 0;
  in->open(path, std::ios::binary);
  if (!*in) {
    *err = path + ": cannot be opened (" + std::strerror(errno ? errno : ENOENT) + ")";
    return false;
  }
  return true;
}

}  // namespace vork::multisite
