// Monthly statistics as a record of many years would give them exactly:
// every month alike, a two-state wet-day chain of lag-one correlation 0.3,
// wet-day amounts of the given mean, coefficient of variation and skew.
// For fits free of sampling noise (the calibration tests and benchmark).
#ifndef VORK_TESTS_SUPPORT_EXACT_STATISTICS_H_
#define VORK_TESTS_SUPPORT_EXACT_STATISTICS_H_

#include "stats/monthly_stats.h"
#include "stats/rain_model.h"

namespace vork::testing_support {

inline stats::MonthlyStats ExactStatistics(double mean, double cv, double skew, double f,
                                           double years) {
  stats::MonthlyStats st;
  st.threshold = 1.0f;
  st.days = static_cast<int32_t>(years * 365.25);
  const double rho = 0.3, pww = f + rho * (1.0 - f), pwd = f * (1.0 - pww) / (1.0 - f);
  const double sd = cv * mean;
  for (int32_t m = 1; m <= 12; ++m) {
    const double L = stats::CycleMonthLength(m), n = f * L * years;
    st.length(m) = static_cast<float>(L);
    st.tmax_mean(m) = 20.0f;
    st.tmin_mean(m) = 10.0f;
    st.tmax_sd(m) = st.tmin_sd(m) = 3.0f;
    st.rad(m) = st.humidity(m) = st.wind(m) = st.half_hour(m) = 0.0f;
    st.wet_days(m) = static_cast<float>(f * L);
    st.rain(m) = static_cast<float>(f * L * mean);
    st.rain_mean(m) = static_cast<float>(mean);
    st.rain_sd(m) = static_cast<float>(sd);
    st.rain_skew(m) = static_cast<float>(skew);
    st.p_wet_dry(m) = static_cast<float>(pwd);
    st.p_wet_wet(m) = static_cast<float>(pww);
    st.amounts[m] = {n, n * mean, n * (sd * sd + mean * mean),
                     n * (skew * sd * sd * sd + 3.0 * mean * sd * sd + mean * mean * mean)};
    st.after_wet(m) = static_cast<float>(n);
  }
  return st;
}

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_EXACT_STATISTICS_H_
