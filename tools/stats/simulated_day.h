// One record of the program's daily file read back, for vork-stats's check
// and its group fit: either layout (the day-15 header record too), the
// precipitation field's asterisks (a day of more than 999.99 mm) taken as
// 1000 mm, the least such a day can be.
#ifndef VORK_TOOLS_STATS_SIMULATED_DAY_H_
#define VORK_TOOLS_STATS_SIMULATED_DAY_H_

#include <cstdint>
#include <string_view>

#include "common/daily_record.h"

namespace vork::stats {

struct SimulatedDay {
  int32_t year = 0, month = 0, day = 0;
  float v[daily::kValueCount] = {};  // the header record's precipitation in whole mm
  bool overflow = false;             // the precipitation field held asterisks
};

// Reads `line` (without its line end), line n of its file. False when it
// is no record of either layout or its month is not 1..12.
bool ReadSimulatedDay(std::string_view line, int32_t n, SimulatedDay* out);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_SIMULATED_DAY_H_
