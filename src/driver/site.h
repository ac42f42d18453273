// The site file on KR(1): titles, control integers, site parameters and the
// observed weather file name; the values derived from them and the site
// block of the report.
#ifndef VORK_DRIVER_SITE_H_
#define VORK_DRIVER_SITE_H_

namespace vork {

// Opens SITE_FILE_NAME on KR(1) and reads TITLE(1..3).
void ReadSiteTitles();
// Reads SIM_YEARS, CUR_YEAR, IMO, IDA, OBSERVED_CODE, SEED_CYCLES and
// LEAP_SWITCH; sets LEAP_SHORTFALL and BEGIN_DATE_CODE. Throws RunError
// naming the site file for a begin date that is not a day of the calendar
// and for an OBSERVED_CODE digit (of those the decoding reads) above 5.
void ReadSiteControl();
// Reads the position and the model parameters, and with OBSERVED_CODE > 0
// also WEATHER_FILE_NAME, the observed weather file's name. Then replaces
// WIND_EXP_PARM below 1.0E-10 by 0.5 and YWI below 1.0E-10 by 10.
void ReadSiteParameters();
// With OBSERVED_CODE > 0: opens WEATHER_FILE_NAME on KR(2) and positions it
// at the begin date (WREAD).
void OpenObservedFile();
// Duration, begin date, leap-year line and position, on KW(1).
void WriteSiteBlock();
// SIN_LAT, COS_LAT, TAN_LAT from SITE_LATITUDE.
void SetLatitudeTerms();

}  // namespace vork

#endif  // VORK_DRIVER_SITE_H_
