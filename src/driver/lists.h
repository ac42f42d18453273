// The file list and the three list files that map a run-list number (or the
// site's position) to the name of a station's data file.
#ifndef VORK_DRIVER_LISTS_H_
#define VORK_DRIVER_LISTS_H_

#include <cstdint>
#include <string_view>

#include "common/array.h"

namespace vork {

// Reads SITE_LIST_NAME, WPM1_LIST_NAME and WIND_LIST_NAME from the file list
// on KR(5) and opens the lists on KR(4), KR(6) and KR(7). Throws RunError
// when the file list cannot be read or a list file is missing.
void OpenListFiles();

// Each lookup starts at the first record of its list and leaves the list
// rewound. A number of 0 (WPM1 and wind) takes the entry nearest to
// SITE_LATITUDE, SITE_LONGITUDE; of equal distances the later entry wins.
//
// SITE_FILE_NAME for ISIT, or RunError "SITE NO = n NOT IN SITE LIST FILE".
void LookupSite(int32_t ISIT);
// WPM1_FILE_NAME for IWP1, or RunError "WPM1 NO = n NOT IN WPM1 LIST FILE".
void LookupWpm1(int32_t IWP1);
// WIND_FILE_NAME for IWND. When none is found, writes the failure line to
// KW(1), prints "WIND NO = n NOT IN MO WIND LIST FILE (...)" on standard
// error, prompts on the console and waits for Enter (or the end of standard
// input), then throws that RunError, marked as reported. With
// WindLookup::kQuiet (the plan, which has no report and no console) it only
// throws that RunError.
enum class WindLookup { kRun, kQuiet };
void LookupWind(int32_t IWND, WindLookup mode = WindLookup::kRun);

// The building blocks, on any list unit. Both read on from the unit's
// position, as a read statement would, and return false when no entry was
// found, leaving `name` unchanged then. From the first record they use what
// earlier searches of that list read.
bool FindEntryByNumber(int32_t unit, int32_t wanted, Text<20>& name);
bool FindNearestEntry(int32_t unit, Text<20>& name);
// The record of the entry FindEntryByNumber finds from the first record of
// list `unit`, and its line; false when there is none. Leaves the list
// rewound. The record lasts while the unit stays connected to that file.
bool FindEntryRecord(int32_t unit, int32_t wanted, std::string_view* record, int32_t* line);

}  // namespace vork

#endif  // VORK_DRIVER_LISTS_H_
