// Correlated residuals of maximum and minimum temperature and radiation, and
// the variables built from them.
#ifndef VORK_GENERATORS_TEMPERATURE_H_
#define VORK_GENERATORS_TEMPERATURE_H_

namespace vork {

// Lag-one coefficients of the residuals, row I and column J: A multiplies
// yesterday's residuals, B today's independent normal deviates. Index 1
// maximum temperature, 2 minimum temperature, 3 radiation.
inline constexpr float kResidualLag[3][3] = {
    {0.594f, 0.076f, -0.018f},
    {0.454f, 0.261f, -0.129f},
    {-0.004f, -0.037f, 0.222f},
};
inline constexpr float kResidualShock[3][3] = {
    {0.767f, 0.0f, 0.0f},
    {0.304f, 0.692f, 0.0f},
    {0.274f, -0.33f, 0.873f},
};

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
