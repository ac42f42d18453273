// The daily file's records (NAME.DLY), for everything that writes or reads
// them: the program, vork-stats's check, vork-export, vork-plot's reader,
// the bench and the tests. One record a day, the day-15 record of the
// first month with the station's identity and the run date to the right.
#ifndef VORK_COMMON_DAILY_RECORD_H_
#define VORK_COMMON_DAILY_RECORD_H_

#include <cstdint>

namespace vork::daily {

// The nine values of a record, in the order of the record.
enum Value : int32_t {
  kRad,        // solar radiation, MJ/m2
  kTmax,       // deg C
  kTmin,       // deg C
  kPrcp,       // mm
  kRh,         // relative humidity, fraction
  kWind,       // wind speed, m/s
  kWindDir,    // degrees clockwise from north
  kTemp3,      // the third temperature of the day
  kShortfall,  // the radiation shortfall
  kValueCount
};

// An ordinary record: date and the nine values, two decimals each.
inline constexpr char kRecordLayout[] = R"L((2X,3I4,1X,9F6.2))L";
// The same nine values one column earlier, as an observed record holds them
// (precipitation in whole millimetres), with the station's identity and the
// run date to the right.
inline constexpr char kHeaderRecordLayout[] =
    R"L((2X,3I4,3F6.2,F6.0,5F6.2,T80,A20,2X,"LAT=",F7.2,2X,"LONG=",F7.2,2X,"ELEV=",F7.1," m",2X,"Y-M-D",2X,3I5))L";

// Characters of a record without its CR LF.
inline constexpr int32_t kRecordLength = 69;
inline constexpr int32_t kHeaderRecordLength = 166;
// Columns (1-based) of the header record's "Y-M-D" label and of the run
// date after it (three I5 fields, to the end of the record).
inline constexpr int32_t kRunDateLabelColumn = 145;
inline constexpr int32_t kRunDateColumn = 152;
inline constexpr int32_t kRunDateWidth = kHeaderRecordLength - kRunDateColumn + 1;
// Column (1-based) where a record's precipitation field begins.
inline constexpr int32_t kPrcpColumn = 34;
inline constexpr int32_t kHeaderPrcpColumn = 33;

}  // namespace vork::daily

#endif  // VORK_COMMON_DAILY_RECORD_H_
