// Parameter preparation: the monthly statistics turned into generator
// parameters, with the report's WEATHER DATA block and the .ERR repair lines.
#ifndef VORK_PARAMS_PREPARE_H_
#define VORK_PARAMS_PREPARE_H_

namespace vork {

// The whole step, in its fixed order; starts a report page (APAGE 1) and ends
// with the table of average monthly input values. A digit 6 to 9 of
// OBSERVED_CODE (refused by the site reader) names no variable and is skipped.
void PrepareParameters();

}  // namespace vork

#endif  // VORK_PARAMS_PREPARE_H_
