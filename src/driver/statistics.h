// The monthly statistics (WPM1) file on KR(8) and the monthly wind file on
// KR(9).
#ifndef VORK_DRIVER_STATISTICS_H_
#define VORK_DRIVER_STATISTICS_H_

namespace vork {

// Opens WPM1_FILE_NAME on KR(8), skips its two header records and fills
// OBMX, OBMN, SDTMX, SDTMN, RMO, RST(2..3,*), PRW, UAVM, WI, OBSL, RH, UAV0
// as read. A short file or a bad field throws RunError.
void ReadWpm1File();
// Only the opening of ReadWpm1File: WPM1_FILE_NAME on KR(8).
void OpenWpm1File();
// Opens WIND_FILE_NAME on KR(9) and skips its two header records; the wind
// parameters read the rest.
void OpenWindFile();

}  // namespace vork

#endif  // VORK_DRIVER_STATISTICS_H_
