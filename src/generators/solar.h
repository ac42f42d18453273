// Day length and maximum possible solar radiation.
#ifndef VORK_GENERATORS_SOLAR_H_
#define VORK_GENERATORS_SOLAR_H_

namespace vork {

// Reads CUR_DAY_OF_YEAR, SIN_LAT, COS_LAT, TAN_LAT, DAYS_PER_RADIAN; writes
// DAY_LENGTH (hours) and DAY_RAD_MAX (MJ/m2).
void WHLRMX();

}  // namespace vork

#endif  // VORK_GENERATORS_SOLAR_H_
