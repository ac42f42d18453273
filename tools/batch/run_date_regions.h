// Where an output of vork holds the date and time of its run: the rest of
// each page-header line after "    VORK1101" (a report's pages) and the
// run date closing the daily file's day-15 record. Nothing else in the
// outputs depends on the clock; vork-batch's masked hash blanks these.
#ifndef VORK_TOOLS_BATCH_RUN_DATE_REGIONS_H_
#define VORK_TOOLS_BATCH_RUN_DATE_REGIONS_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace vork::batch {

// [begin, end) byte ranges of data[0, n), in order (they may overlap).
// Lines end in CR LF; the last may end without.
std::vector<std::pair<size_t, size_t>> RunDateRegions(const unsigned char* data, size_t n);

}  // namespace vork::batch

#endif  // VORK_TOOLS_BATCH_RUN_DATE_REGIONS_H_
