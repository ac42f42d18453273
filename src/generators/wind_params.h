// Wind-speed scales and cumulative direction distributions from the wind file.
#ifndef VORK_GENERATORS_WIND_PARAMS_H_
#define VORK_GENERATORS_WIND_PARAMS_H_

namespace vork {

// Reads the wind file's data records from KR(9), writes the wind-speed row
// and the exponent line to KW(1), sets UAVM and DIR.
void PrepareWind();
// S = integral of (-ln x)^P over (0, 1), by the program's own trapezoid rule.
void AEXINT(float P, float& S);

}  // namespace vork

#endif  // VORK_GENERATORS_WIND_PARAMS_H_
