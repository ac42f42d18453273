// The monthly statistics (WPM1) file and the monthly wind file, as the
// program reads them: two header records, then rows of twelve six-column
// fields with a label in columns 77-80.
#ifndef VORK_TOOLS_STATS_STATS_FILES_H_
#define VORK_TOOLS_STATS_STATS_FILES_H_

#include <string>
#include <string_view>

#include "monthly_stats.h"

namespace vork::stats {

// Sixteen records. `source` names the input in the first header record,
// with `scenario` (ScenarioText) when the statistics were changed.
// Returns false with *err naming the row and month when a value does not
// fit its six columns (the program would read asterisks).
bool FormatStatsFile(const MonthlyStats& st, std::string_view source, std::string* out,
                     std::string* err, std::string_view scenario = {});
// Nineteen records: the speed row, then sixteen direction rows (0 = missing
// when the input has no directions).
bool FormatWindFile(const MonthlyStats& st, std::string_view source, std::string* out,
                    std::string* err, std::string_view scenario = {});

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_STATS_FILES_H_
