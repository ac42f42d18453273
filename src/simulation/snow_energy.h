// Snowmelt and rainfall energy-intensity of the day.
#ifndef VORK_SIMULATION_SNOW_ENERGY_H_
#define VORK_SIMULATION_SNOW_ENERGY_H_

namespace vork {

void HSNOM();  // SNOW_MELT from the day's temperatures and radiation
void HRFEI();  // DAY_PEAK_RATE and DAY_EI; one draw through ATRI(..., 4)

}  // namespace vork

#endif  // VORK_SIMULATION_SNOW_ENERGY_H_
