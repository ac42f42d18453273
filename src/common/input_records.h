// The record layouts of the input files, in one place for everything that
// reads or writes them: the program, vork-stats and the benchmark's working
// directories. The tests spell them out on their own, as an independent
// check of these strings.
#ifndef VORK_COMMON_INPUT_RECORDS_H_
#define VORK_COMMON_INPUT_RECORDS_H_

namespace vork {

// VORKFILE.DAT: one list file name per line, in columns 11-30.
inline constexpr char kFileListLayout[] = R"L((10X,A20))L";

// Site, WPM1 and wind lists: number, file name, latitude, longitude.
inline constexpr char kListEntryLayout[] = R"L((1X,I4,1X,A12,2F8.0))L";

// Site file: three title lines, the control record, the site parameters and
// the name of the observed weather file.
inline constexpr char kSiteTitleLayout[] = R"L((A80))L";
inline constexpr char kSiteControlLayout[] = R"L((20I4))L";
inline constexpr char kSiteParametersLayout[] = R"L((10F8.2))L";
inline constexpr char kSiteWeatherFileLayout[] = R"L((A20))L";

// WPM1 and wind files: one month per field; columns 73-80 are free (the
// files keep a row label there).
inline constexpr char kMonthlyRowLayout[] = R"L((12F6.2,8X))L";

// Observed daily file: year, month, day and seven values. The program reads
// the date and values of the first record, the values of later records, and
// in the daily loop the six values it uses (the radiation field read from
// its last five columns).
inline constexpr char kObservedDayLayout[] = R"L((2X,3I4,7F6.0))L";
inline constexpr char kObservedValuesLayout[] = R"L((14X,7F6.0))L";
inline constexpr char kObservedDayValuesLayout[] = R"L((15X,F5.0,6F6.0))L";

}  // namespace vork

#endif  // VORK_COMMON_INPUT_RECORDS_H_
