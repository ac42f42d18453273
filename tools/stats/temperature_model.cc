/*
 * Loads the four rows into shared state, walks the leap cycle weighting each day's wet and dry
 * cases by its chance of a wet draw, and averages the days by month.
 */
#include "temperature_model.h"

#include "common/calendar.h"
#include "common/parm.h"
#include "residual_law.h"
#include "simulation/day_weather.h"

namespace vork::stats {

void ExpectedTemperatures(const F12& tmx, const F12& tmn, const F12& sdx,
                          const F12& sdn, const RainClimate& rain, F12* tmax,
                          F12* tmin) {
  const ResidualLaw& law = ResidualLaw::Get();
  for (int32_t m = 1; m <= 12; ++m) {
    OBMX(m) = tmx(m);
    OBMN(m) = tmn(m);
    SDTMX(m) = sdx(m);
    SDTMN(m) = sdn(m);
  }
  double sx[13] = {}, sn[13] = {}, days[13] = {};
  ForEachCycleDay([&](int32_t day, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
    SetDayParameters(IDA, ND, MOP);
    // As the generator conditions the day's maximum.
    const float XXX = 0.5f * (DAY_TMAX_MEAN - DAY_TMIN_MEAN);
    // With means 20 and 10 and WFT 0.4, dry is 22 and wet 17; a wet chance of 0.4 gives back 20,
    // 0.3 gives 20.5.
    const float dry = DAY_TMAX_MEAN + XXX * rain.WFT(month);
    const float wet = dry - XXX;
    // An empty wet_draw makes every day dry; otherwise it needs kCycleDays entries.
    const double q = rain.wet_draw.empty() ? 0.0 : rain.wet_draw[day];
    const double mx = q * wet + (1.0 - q) * dry;
    double mn = DAY_TMIN_MEAN;
    // The shift is not linear in the maximum's mean, so each case needs its own.
    mn += q * law.SwapShift(wet, DAY_TMIN_MEAN, DAY_TMAX_SDEV, DAY_TMIN_SDEV) +
          (1.0 - q) * law.SwapShift(dry, DAY_TMIN_MEAN, DAY_TMAX_SDEV, DAY_TMIN_SDEV);
    sx[month] += mx;
    sn[month] += mn;
    days[month] += 1;
  });
  for (int32_t m = 1; m <= 12; ++m) {
    (*tmax)(m) = static_cast<float>(sx[m] / days[m]);
    (*tmin)(m) = static_cast<float>(sn[m] / days[m]);
  }
}

}  // namespace vork::stats
