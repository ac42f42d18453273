// Correlated residuals of maximum and minimum temperature and radiation, and
// the variables built from them.
#ifndef VORK_GENERATORS_TEMPERATURE_H_
#define VORK_GENERATORS_TEMPERATURE_H_

namespace vork {

// Three draws from IDG(2); sets the conditioned means, WX and XIM.
void WGN();
// DAY_TMAX, DAY_TMIN, DAY_TEMP3 from WX.
void WTAIR();
// The missing one of an observed pair of temperatures.
void WTAIX();
// DAY_RAD and DAY_RAD_SHORTFALL from WX(3).
void WSOLRA();
// Saturation vapour pressure, kPa, for T in kelvin.
float ASVP(float T);

}  // namespace vork

#endif  // VORK_GENERATORS_TEMPERATURE_H_
