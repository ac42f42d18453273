// The run's control files: the run list, read entry by entry, and the file
// list with its three lists. The run, its output check and its plan (vork
// --plan) read them through these two functions alike.
#ifndef VORK_DRIVER_RUN_LIST_H_
#define VORK_DRIVER_RUN_LIST_H_

#include <cstdint>

#include "common/array.h"

namespace vork {

// A run-list entry's numbers.
struct RunListEntry {
  int32_t ISIT = 0;
  int32_t IWP1 = 0;
  int32_t IWND = 0;
  int32_t line = 0;  // the run-list line the entry ends on
};

// Numbers the units, opens VORKRUN.DAT on KR(3), VORKFILE.DAT on KR(5) and
// the three lists (OpenListFiles). Throws RunError for the first fault.
void OpenRunFiles();

// Reads the next entry of the run list on KR(3) into *name and *entry, free
// form: an empty value leaves what they held (the run reads into
// STATION_NAME, which its station has right-justified). Returns false at
// the closing entry (site number 0). Throws RunError for a value that is
// not a number and for a run list that ends without its closing entry.
bool ReadRunListEntry(Text<20>* name, RunListEntry* entry);

}  // namespace vork

#endif  // VORK_DRIVER_RUN_LIST_H_
