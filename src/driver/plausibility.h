// Warnings about inputs that read without error but cannot be meant: a
// probability above 1, a negative number of wet days, statistics rows out of
// their order, a site far from its list entry; and a daily file holding
// values too large for their fields. One line each on standard error; no
// result and no output file changes.
#ifndef VORK_DRIVER_PLAUSIBILITY_H_
#define VORK_DRIVER_PLAUSIBILITY_H_

#include <cstdint>

namespace vork {

// The WPM1 file on KR(8), just read by ReadWpm1File: the probabilities of
// rows 10-11 outside 0-1, the wet days of row 12 below 0, and a label in
// columns 73-80 that names another row (TMX or OBMX, PRCP or RMO, ...; any
// other text is free). Leaves KR(8) rewound.
void WarnImplausibleStatistics();

// The site's latitude, as read from the site file, against the latitude of
// entry ISIT of the site list on KR(4) (when that field is not blank): more
// than kLatitudeTolerance degrees apart is worth a warning.
constexpr float kLatitudeTolerance = 1.0f;
void WarnSiteFarFromEntry(int32_t ISIT);

// The site file on KR(1), just read by ReadSiteParameters: fields that look
// moved out of their columns in a file written by hand. A begin year below
// 1000, a latitude outside -90..90 or a longitude outside -180..360, and a
// field of the control or parameter record whose characters have a blank
// between them (the end of one value and the start of the next: "1.00 13").
// Leaves KR(1) rewound.
void WarnImplausibleSite();

// The station's daily file NAME.DLY, just completed: records with a value
// written as asterisks, counted, with the date of the first (the inputs
// ask for more than the field holds; readers refuse or misread them).
void WarnStarredDays();

}  // namespace vork

#endif  // VORK_DRIVER_PLAUSIBILITY_H_
