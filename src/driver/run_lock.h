// One vork at a time in a working directory: two runs would write the same
// files at once and corrupt them silently.
#ifndef VORK_DRIVER_RUN_LOCK_H_
#define VORK_DRIVER_RUN_LOCK_H_

namespace vork {

// An exclusive flock on the run list, VORKRUN.DAT, held while the object
// lives: it leaves no file behind and goes with the process however it ends.
class RunLock {
 public:
  RunLock() = default;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();

  // Throws RunError when another process holds the lock. A run list that
  // cannot be opened is left to the run to report; a file system that
  // cannot lock runs unlocked, as before.
  void Acquire();

 private:
  int fd_ = -1;
};

}  // namespace vork

#endif  // VORK_DRIVER_RUN_LOCK_H_
