// Temperature, radiation and humidity side of parameter preparation.
#include <cmath>

#include "common/layout.h"
#include "common/parm.h"
#include "common/units.h"
#include "generators/solar.h"
#include "generators/temperature.h"
#include "params/prepare_steps.h"

namespace vork {

void SetMidMonthAstronomy(int32_t m) {
  CUR_DAY_OF_YEAR = static_cast<int32_t>(static_cast<float>(NC(m) + NC(m + 1)) * 0.5f);
  WHLRMX();
  TSR(m) = DAY_RAD_MAX;
  THRL(m) = DAY_LENGTH;
}

void ConvertTemperatureExtremes(int32_t m) {
  float D = SDTMX(m) - SDTMN(m);
  if (D > 10.0f) {
    SDTMX(m) = 0.25f * (SDTMX(m) - OBMX(m));
    SDTMN(m) = 0.25f * (OBMN(m) - SDTMN(m));
  }
}

void EstimateRadiation(int32_t m) {
  if (OBSL(m) >= 1.0E-10f) return;
  // A maximum below the minimum has no square root; such a month counts as
  // having no range rather than poisoning every later value with NaN.
  float range = OBMX(m) - OBMN(m);
  if (range < 0.0f) range = 0.0f;
  OBSL(m) = 0.21f * DAY_RAD_MAX * std::sqrt(range);
}

float ScanYearStatistics() {
  TAV(1) = 0.25f * (OBMX(12) + OBMN(12) + OBMX(1) + OBMN(1));
  ANNUAL_INPUT_VALUES(1) = OBMX(1);
  float BIG = OBSL(1);
  UPRH = RH(1);
  EXTM = WI(1);
  for (int32_t m = 2; m <= 12; ++m) {
    if (OBSL(m) > BIG) BIG = OBSL(m);
    if (RH(m) > UPRH) UPRH = RH(m);
    if (WI(m) > EXTM) EXTM = WI(m);
    ANNUAL_INPUT_VALUES(1) = ANNUAL_INPUT_VALUES(1) + OBMX(m);
    TAV(m) = 0.25f * (OBMX(m) + OBMN(m) + OBMX(m - 1) + OBMN(m - 1));
  }
  DAY_TMIN = OBMN(1);
  for (int32_t m = 2; m <= 12; ++m) {
    if (OBMN(m) < DAY_TMIN) DAY_TMIN = OBMN(m);
  }
  return BIG;
}

float SetUnitsAndFactors(float BIG) {
  // Only langleys reach above 100 a day; MJ/m2 never do.
  RAD_UNIT_FACTOR = 1.0f;
  if (BIG > 100.0f) RAD_UNIT_FACTOR = 0.04184f;
  ANNUAL_INPUT_VALUES(1) = ANNUAL_INPUT_VALUES(1) / 12.0f;
  return 0.3725f / (ANNUAL_INPUT_VALUES(1) + 20.0f);
}

void AddAnnualSums(int32_t m) {
  ANNUAL_INPUT_VALUES(2) = ANNUAL_INPUT_VALUES(2) + OBMN(m);
  ANNUAL_INPUT_VALUES(3) = ANNUAL_INPUT_VALUES(3) + RMO(m);
  ANNUAL_INPUT_VALUES(4) = ANNUAL_INPUT_VALUES(4) + UAVM(m);
  ANNUAL_INPUT_VALUES(5) = ANNUAL_INPUT_VALUES(5) + OBSL(m);
  OBSL(m) = OBSL(m) * RAD_UNIT_FACTOR;
}

void SetRelativeHumidity(int32_t m) {
  static const Layout kErr(
      R"L((5X,"RELATIVE HUMIDITY CORRECTED MO= ",I2,2X,"RH= ",F6.2,2X,"TMX= ",F6.2,2X,"TMN= ",F6.2))L");
  float TM = 0.5f * (OBMX(m) + OBMN(m));
  if (UPRH > 1.0f) {
    // Some month above 1: the whole array holds dew points.
    RH(m) = ASVP(RH(m) + 273.0f) / ASVP(TM + 273.0f);
  } else if (RH(m) < 1.0E-10f) {
    float D = OBMX(m) - OBMN(m);
    RH(m) = 0.9f - 0.8f * D / (D + std::exp(5.122f - 0.1269f * D));
  }
  Write(KW(3), kErr, {m, RH(m), OBMX(m), OBMN(m)});
}

void SetAnnualMeans() {
  ANNUAL_INPUT_VALUES(2) = ANNUAL_INPUT_VALUES(2) / 12.0f;
  ANNUAL_INPUT_VALUES(5) = ANNUAL_INPUT_VALUES(5) * RAD_UNIT_FACTOR / 12.0f;
}

}  // namespace vork
