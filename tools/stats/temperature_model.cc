/*
 * Computes monthly temperature means and deviations without drawing any days. The rows are first
 * loaded into the shared parameters. A walk over the cycle's days then weighs a wet and a dry case
 * by the day's share of wet draws, summing first and second moments, from which the last loop
 * derives the results.
 */
#include "temperature_model.h"

#include <algorithm>
#include <cmath>

#include "common/calendar.h"
#include "common/parm.h"
#include "residual_law.h"
#include "simulation/day_weather.h"

namespace vork::stats {

void ExpectedTemperatures(const TemperatureRows& rows, const RainClimate& rain,
                          TemperatureClimate* out) {
  const ResidualLaw& law = ResidualLaw::Get();
  for (int32_t m = 1; m <= 12; ++m) {
    OBMX(m) = rows.tmx(m);
    OBMN(m) = rows.tmn(m);
    SDTMX(m) = rows.sdx(m);
    SDTMN(m) = rows.sdn(m);
  }
  // Per month: sums over its days of E[T] and E[T^2] of either extreme.
  double sx[13] = {}, sxx[13] = {}, sn[13] = {}, snn[13] = {}, days[13] = {};
  ForEachCycleDay([&](int32_t day, int32_t IDA, int32_t ND, int32_t& MOP, int32_t month) {
    SetDayParameters(IDA, ND, MOP);
    // As the generator conditions the day's maximum.
    const float XXX = 0.5f * (DAY_TMAX_MEAN - DAY_TMIN_MEAN);
    // With means 20 and 10 and WFT 0.3, dry is 21.5 and wet 16.5. The weighted mean stays 20 only
    // if q is 0.3 too; otherwise it moves by XXX * (WFT - q).
    const float dry = DAY_TMAX_MEAN + XXX * rain.WFT(month);
    const float wet = dry - XXX;
    const double q = rain.wet_draw.empty() ? 0.0 : rain.wet_draw[day];
    const double vx = double{DAY_TMAX_SDEV} * DAY_TMAX_SDEV * law.VarMax();
    sx[month] += q * wet + (1.0 - q) * dry;
    // The variance is the same in both cases, so it is added once, unweighted.
    sxx[month] += q * wet * wet + (1.0 - q) * dry * dry + vx;
    const double mn = DAY_TMIN_MEAN;
    const ResidualLaw::Swap w = law.SwapMoments(wet, mn, DAY_TMAX_SDEV, DAY_TMIN_SDEV);
    const ResidualLaw::Swap d = law.SwapMoments(dry, mn, DAY_TMAX_SDEV, DAY_TMIN_SDEV);
    sn[month] += mn + q * w.mean + (1.0 - q) * d.mean;
    snn[month] += mn * mn + double{DAY_TMIN_SDEV} * DAY_TMIN_SDEV * law.VarMin() +
                  q * w.square + (1.0 - q) * d.square;
    days[month] += 1;
  });
  for (int32_t m = 1; m <= 12; ++m) {
    const double x = sx[m] / days[m], n = sn[m] / days[m];
    out->tmax(m) = static_cast<float>(x);
    out->tmin(m) = static_cast<float>(n);
    // Subtracting the squared monthly mean keeps the drift between days in the deviation; the
    // clamp stops rounding from giving sqrt a negative value.
    out->sd_tmax(m) = static_cast<float>(std::sqrt(std::max(0.0, sxx[m] / days[m] - x * x)));
    out->sd_tmin(m) = static_cast<float>(std::sqrt(std::max(0.0, snn[m] / days[m] - n * n)));
  }
}

}  // namespace vork::stats
