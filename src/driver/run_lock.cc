// The working directory's lock on its run list.
#include "driver/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "common/errors.h"

namespace vork {

void RunLock::Acquire() {
  // O_NONBLOCK: a named pipe in its place must not block the open.
  fd_ = open("VORKRUN.DAT", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  const bool held = errno == EWOULDBLOCK;
  close(fd_);
  fd_ = -1;
  if (held) {
    throw RunError(
        "another vork is running in this directory (it holds the lock on VORKRUN.DAT): only one "
        "vork may run in a directory at a time");
  }
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace vork
