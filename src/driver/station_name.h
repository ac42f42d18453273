// The station name of the run list as the stem of the output file names.
#ifndef VORK_DRIVER_STATION_NAME_H_
#define VORK_DRIVER_STATION_NAME_H_

#include "common/array.h"

namespace vork {

// Throws RunError naming the station when the name could not name files in
// the working directory: empty after trimming, only dots, or holding a path
// separator ('/', '\\') or a control character.
void CheckStationName(const Text<20>& name);
// Moves the trailing blanks to the front: the last non-blank character ends
// up in column 20.
void RightJustify(Text<20>& name);

}  // namespace vork

#endif  // VORK_DRIVER_STATION_NAME_H_
