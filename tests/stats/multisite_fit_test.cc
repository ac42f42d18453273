#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "stats/daily_records.h"
#include "stats/multisite_fit.h"
#include "stats/multisite_stats.h"

namespace vork::stats {
namespace {

TEST(MultisiteFit, BivariateNormalAndTheJointWetChain) {
  // Reference values of the bivariate normal distribution function.
  const struct {
    double a, b, rho, upper;
  } kCases[] = {{0, 0, 0.5, 1.0 / 3.0},
                {0.228, 0.553, 0.5, 0.1899160661},
                {1, -1, -0.3, 0.1131974054},
                {0.5, 0.5, 0.0, 0.0951954128}};
  for (const auto& c : kCases) {
    EXPECT_NEAR(BivariateUpper(c.a, c.b, c.rho), c.upper, 2e-7) << c.a << " " << c.rho;
  }
  // Independent draws: the product of the two chains' wet fractions.
  const double pa[2] = {0.3, 0.7}, pb[2] = {0.2, 0.6};
  const double ka = 0.9, kb = 0.8;
  auto wet = [](const double p[2], double k) { return k * p[0] / (1 - k * p[1] + k * p[0]); };
  EXPECT_NEAR(JointWetProbability(pa, ka, pb, kb, 0.0), wet(pa, ka) * wet(pb, kb), 1e-9);
  double last = 0;
  for (double rho : {-0.5, 0.0, 0.5, 0.9, 0.999}) {
    const double p = JointWetProbability(pa, ka, pb, kb, rho);
    EXPECT_GT(p, last) << rho;
    EXPECT_LE(p, std::min(wet(pa, ka), wet(pb, kb)) + 1e-9);
    last = p;
  }
}

TEST(MultisiteFit, ResidualDrawsRecoverTheirCorrelations) {
  // The chained deviates keep most of the correlation (the cosine's factor
  // is odd and nearly linear in rho): latent 0.9 gives about 0.82 to every
  // residual, -0.5 about -0.34 (from a simulation of the chain).
  EXPECT_NEAR(RadiusFactor(0.0, 0.0), M_PI / 4, 1e-4);
  EXPECT_NEAR(CosineFactor(0.0), 0.0, 1e-6);
  EXPECT_EQ(CosineFactor(1.0), 1.0);
  EXPECT_EQ(CosineFactor(-1.0), -1.0);
  EXPECT_NEAR(CosineFactor(-0.5), -CosineFactor(0.5), 1e-9);
  EXPECT_NEAR(RadiusFactor(0.9, 0.9) * CosineFactor(0.9), 0.819, 0.003);
  EXPECT_NEAR(RadiusFactor(-0.5, -0.5) * CosineFactor(-0.5), -0.344, 0.003);
  // The halves' correlation carries most of the radius's.
  EXPECT_GT(RadiusFactor(0.0, 0.99), 0.9);
  const double same[3] = {0.9, 0.9, 0.9};
  double t[3];
  ResidualCorrelations(same, t);
  for (double v : t) EXPECT_NEAR(v, 0.819, 0.005);
  // Close stations' temperatures beside a far one's radiation, and
  // negative correlations.
  const double truth[4][3] = {{0.95, 0.9, 0.8}, {0.7, 0.8, 0.9}, {0.99, 0.5, 0.6}, {0.95, 0.9, -0.3}};
  for (const auto& rho : truth) {
    ResidualCorrelations(rho, t);
    double fitted[3];
    FitResidualDraws(t, fitted);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(fitted[i], rho[i], 0.01) << i;
  }
}

// A WPM1 text of the given rainfall rows (the other rows plausible).
std::string Wpm1Text(const double pwd[12], const double pww[12]) {
  std::string text = "STATION\r\nROWS\r\n";
  auto row = [&](auto value) {
    char buf[16];
    for (int m = 0; m < 12; ++m) {
      std::snprintf(buf, sizeof buf, "%6.2f", value(m));
      text += buf;
    }
    text += "\r\n";
  };
  row([](int) { return 12.0; });
  row([](int) { return 4.0; });
  row([](int) { return 3.0; });
  row([](int) { return 2.5; });
  row([](int m) { return 50.0 + 5 * m; });  // RMO
  row([](int) { return 6.0; });              // SD
  row([](int) { return 2.0; });              // SKEW
  row([&](int m) { return pwd[m]; });
  row([&](int m) { return pww[m]; });
  return text;
}

TEST(MultisiteFit, TheProgramsDaysOfAPair) {
  double pwd[12], pww[12];
  for (int m = 0; m < 12; ++m) pwd[m] = 0.2, pww[m] = 0.6;
  pwd[6] = 0.4;  // July
  StationDrawProbabilities s;
  SetDayByDayRain(Wpm1Text(pwd, pww), &s);
  ASSERT_EQ(s.kept.size(), 1461u);  // the leap cycle
  // 16 July is July's own (and the 0.001 the draw adds); 1 July is June's
  // and July's halves, 31 July July's and August's.
  EXPECT_EQ(s.month[196], 7);
  EXPECT_NEAR(s.after_dry[196], 0.401, 1e-6);
  EXPECT_NEAR(s.after_dry[181], 0.301, 1e-6);
  EXPECT_NEAR(s.after_dry[211], 0.301, 0.007);
  EXPECT_NEAR(s.after_wet[181], 0.601, 1e-6);
  for (double k : s.kept) ASSERT_TRUE(k > 0.3 && k < 1) << k;
  // Rows the program would not keep as written: no day tables.
  StationDrawProbabilities none;
  pww[3] = 0.15;
  SetDayByDayRain(Wpm1Text(pwd, pww), &none);
  EXPECT_TRUE(none.kept.empty());

  // Over days that are all alike, the pair's walk is the stationary chain.
  StationDrawProbabilities a = s, b = s;
  for (size_t d = 0; d < a.kept.size(); ++d) {
    a.after_dry[d] = 0.3, a.after_wet[d] = 0.7, a.kept[d] = 0.9;
    b.after_dry[d] = 0.2, b.after_wet[d] = 0.6, b.kept[d] = 0.8;
  }
  const double pa[2] = {0.3, 0.7}, pb[2] = {0.2, 0.6};
  const std::vector<double> rhos = {-0.5, 0.0, 0.5, 0.95};
  double kept_rho[12];
  for (double& k : kept_rho) k = 0.4;
  std::vector<std::array<double, 12>> per_day;
  DayByDayJointWet(a, b, rhos, kept_rho, &per_day);
  ASSERT_EQ(per_day.size(), rhos.size());
  for (size_t r = 0; r < rhos.size(); ++r) {
    const double chain = JointWetProbability(pa, 0.9, pb, 0.8, rhos[r], 0.4);
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(per_day[r][m], chain, 1e-9) << rhos[r] << " " << m;
  }
}

TEST(MultisiteFit, AmountScoresOfTheDaysBothKeep) {
  // The normal scores of the wet days' amounts correlate less than the
  // deviates: only the corner above both thresholds is seen (values from
  // a simulation of two million normal pairs).
  const struct {
    double c, ka, kb, scores, tolerance;
  } kCases[] = {{0.459, 1.0, 1.0, 0.459, 0.002},   // nothing dropped
                {0.0, 0.6, 0.8, 0.0, 1e-12},
                {0.459, 0.6, 0.6, 0.240, 0.004},
                {0.699, 0.8, 0.8, 0.536, 0.004},
                {0.224, 0.8, 0.8, 0.136, 0.004},
                {-0.459, 0.6, 0.6, -0.153, 0.004}};
  for (const auto& c : kCases) {
    EXPECT_NEAR(KeptScoreCorrelation(c.c, c.ka, c.kb), c.scores, c.tolerance) << c.c << " " << c.ka;
  }
}

TEST(MultisiteFit, AnnualCycleOfTheMonths) {
  // A mean and first harmonic comes back exactly, whatever the weights and
  // with months left out; the months' noise is smoothed; under five months
  // there is no cycle.
  double value[12], weight[12], noisy[12];
  auto cycle = [](int k) { return 0.5 + 0.2 * std::cos(2 * M_PI * k / 12) - 0.1 * std::sin(2 * M_PI * k / 12); };
  for (int k = 0; k < 12; ++k) {
    value[k] = cycle(k);
    noisy[k] = value[k] + (k % 2 == 0 ? 0.05 : -0.05);
    weight[k] = 1 + k;
  }
  weight[3] = 0;
  value[7] = NAN;
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(AnnualCycleAt(value, weight, m), cycle(m - 1), 1e-12) << m;
    const double even[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_NEAR(AnnualCycleAt(noisy, even, m), cycle(m - 1), 1e-12) << m;  // alternating noise is not in the cycle
  }
  double few[12] = {};
  for (int k = 0; k < 4; ++k) few[k] = 1;
  EXPECT_TRUE(std::isnan(AnnualCycleAt(value, few, 1)));
}

TEST(MultisiteFit, AnnualCycleKeepsTheHarmonicOnlyAboveTheMonthsNoise) {
  // The same months' scatter (0.03, no annual pattern) about a constant
  // correlation, and about a swing of 0.17 either side of it: the first is
  // the weighted mean in every month, the second keeps its swing.
  const double scatter[12] = {0.03, -0.02, 0.04, -0.03, -0.01, 0.02,
                              -0.04, 0.03, 0.01, -0.03, 0.02, -0.02};
  double flat[12], swing[12], weight[12], sw = 0, swv = 0;
  for (int k = 0; k < 12; ++k) {
    weight[k] = 800 + 20 * k;
    flat[k] = 0.6 + scatter[k];
    swing[k] = flat[k] + 0.17 * std::cos(2 * M_PI * k / 12);
    sw += weight[k];
    swv += weight[k] * flat[k];
  }
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(AnnualCycleAt(flat, weight, m), swv / sw, 1e-12) << m;
    EXPECT_NEAR(AnnualCycleAt(swing, weight, m), 0.6 + 0.17 * std::cos(2 * M_PI * (m - 1) / 12), 0.03)
        << m;
  }
}

TEST(MultisiteFit, RunIsSummarisedAsTheRecordsAre) {
  // Records whose Tmax correlation only scatters about 0.6 and a run whose
  // correlation swings through the year: the run's cycle drops its
  // harmonic as the records' does, so that the two are compared alike
  // (and keeps the swing when summarised alone).
  const double scatter[12] = {0.03, -0.02, 0.04, -0.03, -0.01, 0.02,
                              -0.04, 0.03, 0.01, -0.03, 0.02, -0.02};
  auto group = [](auto correlation) {
    GroupStatistics g;
    g.n = 2;
    g.station.resize(24);
    g.pair.resize(12);
    g.overlap_days = {3650};
    for (int k = 0; k < 12; ++k) {
      Moments& t = g.pair[k].anomaly[kPairTmax];
      t.n = t.sxx = t.syy = 900;
      t.sxy = 900 * correlation(k);
    }
    return g;
  };
  const GroupStatistics records = group([&](int k) { return 0.6 + scatter[k]; });
  GroupStatistics run = group([](int k) { return 0.6 + 0.1 * std::cos(2 * M_PI * k / 12); });
  EXPECT_NEAR(SummarisePair(records, 0, 1, 1).anomaly[kPairTmax], 0.6, 0.005);
  EXPECT_NEAR(SummarisePair(run, 0, 1, 1).anomaly[kPairTmax], 0.7, 1e-9);
  run.records = &records;
  EXPECT_NEAR(SummarisePair(run, 0, 1, 1).anomaly[kPairTmax], 0.6, 1e-9);
}

TEST(MultisiteFit, RecordsOfDifferentPeriodsAreJudgedOnTheDaysTheyShare) {
  // Two independent stations: A from 1950, wetter in the thirty years it
  // shares with B (1980-2009) than over its whole record.
  std::mt19937 bits(7);
  auto u = [](std::mt19937& b) { return static_cast<double>(b()) * 0x1.0p-32; };
  auto series = [&](int first_year, int years, auto wet_fraction) {
    DailySeries s;
    s.first_day = DayNumber(first_year, 1, 1);
    for (int y = first_year; y < first_year + years; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const int days =
            DayNumber(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - DayNumber(y, m, 1);
        for (int d = 0; d < days; ++d) {
          s.month.push_back(static_cast<int8_t>(m));
          s.rain.push_back(u(bits) < wet_fraction(y) ? static_cast<float>(1 + 20 * u(bits)) : 0.0f);
          s.tmax.push_back(NAN);
          s.tmin.push_back(NAN);
          s.rad.push_back(NAN);
        }
      }
    }
    return s;
  };
  const std::vector<DailySeries> records = {
      series(1950, 60, [](int y) { return y < 1980 ? 0.2 : 0.5; }),
      series(1980, 30, [](int) { return 0.4; })};
  // Wet draws without persistence, each station's as its calibration gives,
  // with the months' rows alone and with day tables (whose wet draws are
  // the whole record's: A's 0.35).
  for (const bool day_tables : {false, true}) {
    std::vector<StationDrawProbabilities> draws(2);
    for (int m = 0; m < 12; ++m) {
      draws[0].p_wet_dry[m] = draws[0].p_wet_wet[m] = day_tables ? 0.35 : 0.5;
      draws[1].p_wet_dry[m] = draws[1].p_wet_wet[m] = 0.4;
    }
    if (day_tables) {
      for (int y = 2001; y <= 2004; ++y) {
        for (int d = DayNumber(y, 1, 1); d < DayNumber(y + 1, 1, 1); ++d) {
          int m = 12;
          while (DayNumber(y, m, 1) > d) --m;
          for (int i = 0; i < 2; ++i) {
            draws[i].after_dry.push_back(draws[i].p_wet_dry[0]);
            draws[i].after_wet.push_back(draws[i].p_wet_wet[0]);
            draws[i].kept.push_back(1.0);
            draws[i].month.push_back(m);
          }
        }
      }
    }
    std::vector<std::string> notes;
    const multisite::LatentCorrelations c =
        FitLatentCorrelations({"A", "B"}, ComputeGroupStatistics(records), draws, nullptr, &notes);
    for (int m = 1; m <= 12; ++m) {
      // Read against A's whole record, the shared years' wet days would be a
      // strong correlation.
      EXPECT_NEAR(c.m[m - 1][multisite::kOccurrence](0, 1), 0.0, 0.15)
          << "month " << m << (day_tables ? ", day tables" : ", months' rows");
    }
  }
}

}  // namespace
}  // namespace vork::stats
