// The driver: start-up, the station loop and the end of the run.
#ifndef VORK_DRIVER_RUN_H_
#define VORK_DRIVER_RUN_H_

namespace vork {

// Runs the whole program in the current directory; returns the exit status
// (0 after the terminating run-list line, 1 after an error, whose message
// has been printed as one line on standard error).
int RunMain();

}  // namespace vork

#endif  // VORK_DRIVER_RUN_H_
