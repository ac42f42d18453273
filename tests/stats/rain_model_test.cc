// The expected-value model that vork-stats fits against must agree with the
// program: its monthly values of the written rows against 2000 simulated
// years of them (vork-stats --report --check), within three standard errors
// and 1 %. The climates are ones whose fits lean on different parts of the
// model: heavy tails with a low kept share, a short seasonal record whose
// dry summer the blending shapes, the Seattle record, and a continental
// winter whose minima often come out above the maxima.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/exact_statistics.h"
#include "stats/calibration.h"
#include "support/synthetic_record.h"
#include "tool_runner.h"

namespace vork::testing_support {
namespace {

constexpr int kYears = 2000;
// Temperatures: a month's simulated mean, and the year's mean of the
// months' misses, where one month's noise no longer hides a bias (over
// 2000 years about 0.06 deg C a month at deviations of 7 deg C).
constexpr double kDegrees = 0.1, kYearDegrees = 0.03;

// The report's columns by name, one map per month.
std::vector<std::vector<double>> ReadReport(const std::vector<std::string>& lines,
                                            const std::vector<std::string>& names) {
  std::vector<std::string> header;
  std::stringstream h(lines.at(0));
  for (std::string f; std::getline(h, f, ',');) header.push_back(f);
  std::vector<int> at;
  for (const std::string& n : names) {
    int i = 0;
    while (i < static_cast<int>(header.size()) && header[i] != n) ++i;
    EXPECT_LT(i, static_cast<int>(header.size())) << "no column " << n;
    at.push_back(i);
  }
  std::vector<std::vector<double>> rows;
  for (size_t l = 1; l < lines.size(); ++l) {
    std::vector<std::string> f;
    std::stringstream s(lines[l]);
    for (std::string v; std::getline(s, v, ',');) f.push_back(v);
    std::vector<double> row;
    for (int i : at) row.push_back(i < static_cast<int>(f.size()) ? std::stod(f[i]) : NAN);
    rows.push_back(row);
  }
  return rows;
}

struct Input {
  const char* name;
  std::vector<std::string> csv;
};

std::vector<std::string> Synthetic(const Amounts& a, double f, double pww, int years,
                                   uint64_t seed, bool seasonal) {
  SyntheticClimate c;
  for (int m = 1; m <= 12; ++m) {
    const double s = seasonal ? std::cos(2 * 3.14159265358979 * (m - 1) / 12) : 0.0;
    const double fm = seasonal ? 0.315 + 0.235 * s : f;
    c.months[m - 1] = {fm, seasonal ? fm + 0.35 * (1 - fm) : pww, a, 0, 0};
  }
  return CsvLines(Generate(c, 2001, years, seed));
}

// A continental winter all year: large deviations and a small diurnal
// range, so that many generated minima lie above the maximum and are put
// below it. How far that moves the mean minimum depends on the joint law
// of the program's residuals, not only on their covariance.
std::vector<std::string> Continental() {
  SyntheticClimate c;
  for (MonthClimate& m : c.months) m = {0.2, 0.5, {AmountKind::kGamma, 4.0, 0.9, 0}, 0, 0};
  c.tmax_mean = -28.0;
  c.tmin_mean = -38.5;
  c.amplitude = 0.0;
  c.noise_sd = 7.0;
  return CsvLines(Generate(c, 2001, 30, 23));
}

TEST(RainModel, AgreesWithTheProgramOverTwoThousandYears) {
  const std::vector<Input> inputs = {
      {"mixed exponential", Synthetic({AmountKind::kMixedExponential, 12.6, 1.9, 3.8}, 0.3, 0.5,
                                      30, 21, false)},
      {"seasonal, 4 years", Synthetic({AmountKind::kGamma, 8.0, 1.1, 0}, 0, 0, 4, 22, true)},
      {"Seattle", {}},
      {"continental", Continental()},
  };
  for (const Input& in : inputs) {
    TempDir dir;
    std::string source = "in.csv";
    if (in.csv.empty()) {
      source = "'" + std::string(VORK_SOURCE_DIR) + "/examples/data/seattle-weather-2012-2015.csv'";
    } else {
      dir.Put("in.csv", in.csv, "\n");
    }
    std::string err;
    ASSERT_EQ(0, dir.Stats("--calm --report r.csv --check " + std::to_string(kYears) + " " +
                               source + " S.WP1 S.WND",
                           &err))
        << in.name << err;
    const auto rows = ReadReport(
        dir.Lines("r.csv"),
        {"model_wet_days", "sim_wet_days", "model_prcp_mm", "sim_prcp_mm", "model_amount_sd_mm",
         "model_p_wet_wet", "sim_p_wet_wet", "model_tmax_C", "sim_tmax_C", "model_tmin_C",
         "sim_tmin_C", "obs_tmax_C", "obs_tmin_C"});
    ASSERT_EQ(12u, rows.size()) << in.name;
    double year_tmax = 0, year_tmin = 0;
    for (int m = 1; m <= 12; ++m) {
      const std::vector<double>& r = rows[m - 1];
      const double wet = r[0], rain = r[2], mean = wet > 0 ? rain / wet : 0, sd = r[4];
      // Year-to-year variance of a month's wet days, at most about three
      // times the count for the persistence of these chains, and of its
      // total, the count times the second moment of an amount.
      const double se_wet = std::sqrt(3.0 * wet / kYears);
      const double se_rain = std::sqrt(3.0 * wet * (sd * sd + mean * mean) / kYears);
      const double se_pww = std::sqrt(0.25 / std::max(1.0, wet * kYears));
      EXPECT_NEAR(r[1], wet, 3 * se_wet + 0.01 * wet) << in.name << ", month " << m << ", wet days";
      EXPECT_NEAR(r[3], rain, 3 * se_rain + 0.01 * rain) << in.name << ", month " << m << ", mm";
      EXPECT_NEAR(r[6], r[5], 3 * se_pww + 0.01) << in.name << ", month " << m << ", P(W|W)";
      EXPECT_NEAR(r[8], r[7], kDegrees) << in.name << ", month " << m << ", Tmax";
      EXPECT_NEAR(r[10], r[9], kDegrees) << in.name << ", month " << m << ", Tmin";
      year_tmax += (r[8] - r[7]) / 12;
      year_tmin += (r[10] - r[9]) / 12;
      // The written means, in their two decimals, give the observed ones.
      EXPECT_NEAR(r[7], r[11], 0.02) << in.name << ", month " << m << ", Tmax of the model";
      EXPECT_NEAR(r[9], r[12], 0.02) << in.name << ", month " << m << ", Tmin of the model";
    }
    EXPECT_NEAR(year_tmax, 0.0, kYearDegrees) << in.name << ", Tmax over the year";
    EXPECT_NEAR(year_tmin, 0.0, kYearDegrees) << in.name << ", Tmin over the year";
  }
}

// Exact statistics, so that only the fit is judged: corners of the grid the
// benchmark runs in full (vork-stats-bench --grid), the worst month of each
// within 8 % (15 % at a wet fraction of 0.1), and the written rows inside
// their bounds.
TEST(RainFit, ReachesExactStatisticsAcrossClimates) {
  const struct {
    double mean, cv, skew, f;
  } cases[] = {{3, 2.5, 7.5, 0.1}, {6, 1.2, 1.8, 0.1},  {25, 0.6, 0.9, 0.6},
               {12, 1.9, 3.8, 0.3}, {3, 0.6, 1.8, 0.6}, {25, 2.5, 3.75, 0.3}};
  for (const auto& c : cases) {
    stats::MonthlyStats st = ExactStatistics(c.mean, c.cv, c.skew, c.f, 30.0);
    stats::Fit fit;
    std::vector<std::string> notes;
    stats::Calibrate(&st, &fit, &notes);
    const std::string name = "mean " + std::to_string(c.mean) + ", cv " + std::to_string(c.cv) +
                             ", skew " + std::to_string(c.skew) + ", wet " + std::to_string(c.f);
    for (int m = 1; m <= 12; ++m) {
      const double limit = c.f < 0.2 ? 0.15 : 0.08;
      EXPECT_LE(std::fabs(stats::Miss(fit.model.rain.wet_days(m), fit.target.wet(m),
                                      fit.wet_scale(m))),
                limit)
          << name << ", month " << m << ", wet days";
      EXPECT_LE(std::fabs(stats::Miss(fit.model.rain.rain(m), fit.target.rain(m),
                                      fit.rain_scale(m))),
                limit)
          << name << ", month " << m << ", precipitation";
      EXPECT_LT(st.p_wet_dry(m), 0.99f) << name << ", month " << m;
      EXPECT_LT(st.p_wet_wet(m), 0.995f) << name << ", month " << m;
      EXPECT_GT(st.p_wet_wet(m), st.p_wet_dry(m)) << name << ", month " << m;
    }
  }
}

}  // namespace
}  // namespace vork::testing_support
