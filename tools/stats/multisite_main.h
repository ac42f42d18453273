// vork-stats --multisite: the fit of a group of stations and its check.
#ifndef VORK_TOOLS_STATS_MULTISITE_MAIN_H_
#define VORK_TOOLS_STATS_MULTISITE_MAIN_H_

namespace vork::stats {

// argv[1] is "--multisite". Returns the exit status.
int MultisiteMain(int argc, char** argv);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_MULTISITE_MAIN_H_
