// The .DLY records and the missing-data record of the .ERR file.
#ifndef VORK_SIMULATION_DAILY_OUTPUT_H_
#define VORK_SIMULATION_DAILY_OUTPUT_H_

namespace vork {

// The records' layouts are in common/daily_record.h.
void WriteDailyRecord();   // ordinary record on KW(2)
void WriteHeaderRecord();  // the day-15 header record on KW(2)
void WriteMissingRecord(); // on KW(3)

}  // namespace vork

#endif  // VORK_SIMULATION_DAILY_OUTPUT_H_
