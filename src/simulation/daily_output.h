// The .DLY records and the missing-data record of the .ERR file.
#ifndef VORK_SIMULATION_DAILY_OUTPUT_H_
#define VORK_SIMULATION_DAILY_OUTPUT_H_

namespace vork {

// The two layouts of a .DLY record, also read back by vork-export.
inline constexpr char kDailyRecordLayout[] = R"L((2X,3I4,1X,9F6.2))L";
// The same nine values one column earlier, as an observed record holds them,
// with the station's identity and the run date to the right.
inline constexpr char kHeaderRecordLayout[] =
    R"L((2X,3I4,3F6.2,F6.0,5F6.2,T80,A20,2X,"LAT=",F7.2,2X,"LONG=",F7.2,2X,"ELEV=",F7.1," m",2X,"Y-M-D",2X,3I5))L";

void WriteDailyRecord();   // ordinary record on KW(2)
void WriteHeaderRecord();  // the day-15 header record on KW(2)
void WriteMissingRecord(); // on KW(3)

}  // namespace vork

#endif  // VORK_SIMULATION_DAILY_OUTPUT_H_
