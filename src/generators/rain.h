// Daily precipitation: occurrence (two-state chain) and amount.
#ifndef VORK_GENERATORS_RAIN_H_
#define VORK_GENERATORS_RAIN_H_

#include <cstdint>

namespace vork {

// The least amount WRAIN gives, mm: the decimal value, which the generator
// takes as a float and vork-stats's model of the amounts as a double.
inline constexpr double kRainFloor = 0.01;
// A day of less rain than this, mm, is dry, whatever drew or read it.
inline constexpr float kWetDayRain = 1.0f;

// known_wet = 0: draw occurrence then amount; otherwise the amount only.
// Writes DAY_RAIN, WET_DRY_STATE and, skewed normal, RAIN_CARRY_UNIFORM.
void WRWD(int32_t known_wet);
// Skewed-normal amount from the standard normal deviate Z, floored at kRainFloor.
float WRAIN(float R6, float Z, float SD, float SK, float MEAN);

}  // namespace vork

#endif  // VORK_GENERATORS_RAIN_H_
