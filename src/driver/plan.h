// vork --plan: the files a run of the working directory would read and
// write, station by station, resolved by the run's own readers and lookups,
// without running a station and without writing a file.
#ifndef VORK_DRIVER_PLAN_H_
#define VORK_DRIVER_PLAN_H_

#include <set>
#include <string>

#include "driver/run_list.h"

namespace vork {

// One station of the run list (STATION_NAME and `entry`, as read) as the
// run reads it before it writes: the name checked, the site looked up and
// its file read up to its parameters (the period among them), the observed,
// WPM1 and wind files looked up and opened. Writes nothing; throws the
// run's RunError. `observed_opened` holds the observed files opened so far
// (one is opened once).
void OpenStationInputs(const RunListEntry& entry, std::set<std::string>* observed_opened);

// Prints the plan of the current directory on standard output as one JSON
// object and returns 0:
//
//   {"reads": {"run-list": ..., "file-list": ..., "site-list": ...,
//              "wpm1-list": ..., "wind-list": ...},
//    "stations": [
//     {"name": ..., "line": L, "site": S, "wpm1": W, "wind": N,
//      "seed_cycles": C, "reads": {"site": ..., ["observed": ...,]
//      "wpm1": ..., "wind": ...}, "writes": [NAME.OUT, NAME.DLY, NAME.ERR]},
//     ...]}
//
// one station a line, in run-list order, every entry of the run list up to
// its closing line (a name given twice appears twice). "name" is the stem of
// the output names; "line" the run-list line its entry ends on; "site",
// "wpm1" and "wind" the entry's numbers as read (0: the nearest entry);
// "seed_cycles" the site file's. File names are as the run opens them; each
// byte of a name is one character, bytes from 0x80 as \u0080-\u00ff.
//
// Reports, as the run would, every fault in finding and opening these files
// (the run list, the file list, the lists, the lookups, the site file up to
// the observed file's name, a station name, an output that is an input):
// the same one line on standard error, exit status 1, and nothing on
// standard output. Faults within the WPM1, wind and observed files, which
// the plan does not read, are left to the run.
int PrintPlan();

}  // namespace vork

#endif  // VORK_DRIVER_PLAN_H_
