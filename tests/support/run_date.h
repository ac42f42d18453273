// What in an output file depends on the clock, blanked for comparisons.
#ifndef VORK_TESTS_SUPPORT_RUN_DATE_H_
#define VORK_TESTS_SUPPORT_RUN_DATE_H_

#include <string>
#include <string_view>

#include "common/daily_record.h"

namespace vork::testing_support {

// Blanks out the date and time after "VORK1101" in every page header, and
// the run date closing the daily file's day-15 record (columns 152-166).
inline std::string MaskRunDate(std::string text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.rfind("    VORK1101", 0) == 0 && line.size() > 12) {
      text.replace(start + 12, line.size() - 12, line.size() - 12, '#');
    } else if (line.size() == daily::kHeaderRecordLength &&
               line.substr(daily::kRunDateLabelColumn - 1, 5) == "Y-M-D") {
      text.replace(start + daily::kRunDateColumn - 1, daily::kRunDateWidth, daily::kRunDateWidth,
                   '#');
    }
    start = end + 2;
  }
  return text;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_RUN_DATE_H_
