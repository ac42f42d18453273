// vork-stats run once per station with a record, many at a time.
#ifndef VORK_TOOLS_SETUP_STATS_JOBS_H_
#define VORK_TOOLS_SETUP_STATS_JOBS_H_

#include <string>
#include <vector>

namespace vork::setup {

struct StatsJob {
  std::vector<std::string> options;  // before the three files
  std::string record;                // path of the observed daily record
  std::string statistics;            // paths of the two files to write
  std::string wind;
  std::string log;  // its standard output and error go here
  int status = -1;  // its exit status once run (-1: not run or killed)
};

// The vork-stats to run: the one beside this program, else the one on PATH.
std::string FindStatsProgram(const char* argv0);

// From here on SIGINT, SIGTERM and SIGHUP (each unless ignored when the
// program started, as in a background job) are noted instead of ending the
// program, so that what it made can be removed: StopSignal() tells which
// came (0: none).
void CatchStopSignals();
int StopSignal();

// Runs `program` OPTIONS RECORD STATISTICS WIND for every job, `parallel` at a
// time, without a shell. Once one fails, no more are started. On a stop
// signal the running ones are stopped (SIGTERM) and waited for. False,
// with *err, when a process cannot be started or the run was interrupted.
bool RunStatsJobs(const std::string& program, int parallel, std::vector<StatsJob>* jobs,
                  std::string* err);

}  // namespace vork::setup

#endif  // VORK_TOOLS_SETUP_STATS_JOBS_H_
