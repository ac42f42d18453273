// Heat units: daily mean temperatures interpolated between month starts and
// summed above a base.
#include "params/heat_units.h"

#include "common/calendar.h"
#include "common/layout.h"
#include "common/units.h"
#include "params/prepare_steps.h"

namespace vork {

float ARALT(const F12& X) {
  int32_t MO = CUR_MONTH;
  int32_t M1 = MO + 1;
  // Only February's end moves with the leap year; every other month runs
  // from its own start to the next one's in the 366-day table.
  int32_t N2 = NC(M1);
  if (MO == 2) N2 = N2 - LEAP_SHORTFALL;
  int32_t N1 = NC(MO);
  float X1 = static_cast<float>(CUR_DAY_OF_YEAR - N1);
  float X2 = static_cast<float>(N2 - N1);
  float RTO = X1 / X2;
  if (M1 == 13) M1 = 1;
  float XX = X(M1) - X(MO);
  return XX * RTO + X(MO);
}

float CAHU(int32_t first_day, int32_t last_day, float base) {
  float sum = 0.0f;
  CUR_MONTH = 1;
  CUR_DAY_OF_YEAR = first_day;
  if (last_day < first_day) return 0.0f;
  for (CUR_DAY_OF_YEAR = first_day; CUR_DAY_OF_YEAR <= last_day; ++CUR_DAY_OF_YEAR) {
    AXMON(CUR_DAY_OF_YEAR, CUR_MONTH);
    HU_DAY_TEMP = ARALT(TAV);
    float TGX = HU_DAY_TEMP - base;
    if (TGX > 0.0f) sum = sum + TGX;
  }
  return sum;
}

void WriteAnnualHeatUnits() {
  static const Layout kLine(R"L((/,T10,"ANNUAL HEAT UNITS = ",F8.0," C"))L");
  ANNUAL_HEAT_UNITS = CAHU(1, 365, 0.0f);
  Write(KW(1), kLine, {ANNUAL_HEAT_UNITS});
}

}  // namespace vork
