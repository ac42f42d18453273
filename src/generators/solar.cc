#include "generators/solar.h"

#include <cmath>

#include "common/parm.h"

namespace vork {

void WHLRMX() {
  float XI = static_cast<float>(CUR_DAY_OF_YEAR);
  float SD = 0.4102f * std::sin((XI - 80.25f) / DAYS_PER_RADIAN);  // declination
  float CH = 0.0f - TAN_LAT * std::tan(SD);  // cosine of the sunset hour angle
  float H;
  if (CH >= 1.0f) {
    H = 0.0f;  // the sun does not rise
  } else if (CH <= -1.0f) {
    H = 3.1416f;  // nor set
  } else {
    H = std::acos(CH);
  }
  float DD = 1.0f + 0.0335f * std::sin((XI + 88.2f) / DAYS_PER_RADIAN);
  DAY_LENGTH = 7.72f * H;
  DAY_RAD_MAX = (30.0f * DD) * ((H * SIN_LAT) * std::sin(SD) + (COS_LAT * std::cos(SD)) * std::sin(H));
}

}  // namespace vork
