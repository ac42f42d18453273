// Positioning of the observed daily weather file.
#ifndef VORK_DRIVER_OBSERVED_H_
#define VORK_DRIVER_OBSERVED_H_

namespace vork {

// Positions KR(2) at the begin date's record, or switches observed input off
// (OBSERVED_CODE = 0) with a report line when the file ends before it.
void WREAD();

}  // namespace vork

#endif  // VORK_DRIVER_OBSERVED_H_
