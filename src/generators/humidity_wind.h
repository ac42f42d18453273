// Relative humidity, wind speed and wind direction of the day.
#ifndef VORK_GENERATORS_HUMIDITY_WIND_H_
#define VORK_GENERATORS_HUMIDITY_WIND_H_

namespace vork {

void WRLHUM();  // DAY_RH, one draw from IDG(7)
void WNSPD();   // DAY_WIND_SPEED, one draw from IDG(5)
void WNDIR();   // DAY_WIND_DIR, one draw from IDG(6)

}  // namespace vork

#endif  // VORK_GENERATORS_HUMIDITY_WIND_H_
