// The .DLY records and the missing-data record of the .ERR file.
#ifndef VORK_SIMULATION_DAILY_OUTPUT_H_
#define VORK_SIMULATION_DAILY_OUTPUT_H_

#include <cstdint>

namespace vork {

// The records' layouts are in common/daily_record.h.
void WriteDailyRecord();   // ordinary record on KW(2)
void WriteHeaderRecord();  // the day-15 header record on KW(2)
void WriteMissingRecord(); // on KW(3)

// The station's daily records with a value written as asterisks (too large
// for its field), and the date of the first: a reader cannot take them.
struct StarredDays {
  int32_t count = 0;
  int32_t year = 0, month = 0, day = 0;
};
void ResetStarredDays();  // at the start of a station
const StarredDays& StarredDaysOfStation();

}  // namespace vork

#endif  // VORK_SIMULATION_DAILY_OUTPUT_H_
