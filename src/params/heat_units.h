// Heat units: daily mean temperature above a base, summed over days.
#ifndef VORK_PARAMS_HEAT_UNITS_H_
#define VORK_PARAMS_HEAT_UNITS_H_

#include <cstdint>

#include "common/parm.h"

namespace vork {

// X interpolated to CUR_DAY_OF_YEAR within CUR_MONTH.
float ARALT(const F12& X);
// Sum of positive excesses of ARALT(TAV) over base, days first..last.
float CAHU(int32_t first_day, int32_t last_day, float base);

}  // namespace vork

#endif  // VORK_PARAMS_HEAT_UNITS_H_
