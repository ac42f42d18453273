// What vork-stats must hold on every climate, measured on synthetic records
// whose truth is known: the record goes through vork-stats and a long run of
// the program, and the simulated months are compared with the record's own
// statistics (wet days, precipitation, persistence, temperatures: what
// vork-stats was given) and with the truth (the shape of the amounts, which
// a short record only estimates). A miss is relative to the larger of the
// observed value and a fifth of the mean month, so that a nearly dry month
// is not held to a share of almost nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "climate_pipeline.h"
#include "support/synthetic_record.h"

namespace vork::testing_support {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- The climates ----

Amounts Gamma(double mean, double cv) { return {AmountKind::kGamma, mean, cv, 0}; }
const Amounts kMixedHeavy{AmountKind::kMixedExponential, 12.6, 1.9, 3.8};
const Amounts kLognormalHeavy{AmountKind::kLognormal, 12.0, 1.5, 0};

SyntheticClimate AllMonths(const Amounts& a, double wet_fraction, double pww) {
  SyntheticClimate c;
  for (MonthClimate& mc : c.months) mc = {wet_fraction, pww, a, 0, 0};
  return c;
}

// Wet winters, dry summers: wet fraction 0.55 in January to 0.08 in July,
// mean amounts 10 to 6 mm, gamma amounts of cv 1.1.
SyntheticClimate Seasonal(double amplitude = 10.0) {
  SyntheticClimate c;
  for (int m = 1; m <= 12; ++m) {
    const double s = std::cos(2 * kPi * (m - 1) / 12);
    const double f = 0.315 + 0.235 * s;
    c.months[m - 1] = {f, f + 0.35 * (1 - f), Gamma(8 + 2 * s, 1.1), 0, 0};
  }
  c.amplitude = amplitude;
  return c;
}

SyntheticClimate HeavyApril() {
  SyntheticClimate c = Seasonal();
  c.months[3].amounts = kMixedHeavy;
  return c;
}

SyntheticClimate WithExtremeApril() {
  SyntheticClimate c = Seasonal();
  c.extremes.push_back({1, 4, 17, 100.0});
  return c;
}

// Amplitude 12, and the third November 2 deg C colder than the others.
SyntheticClimate ColdNovember() {
  SyntheticClimate c = Seasonal(12.0);
  c.year_offsets.push_back({2, 11, -2.0, -2.0});
  return c;
}

struct Case {
  std::string name;
  SyntheticClimate climate;
  int record_years;
  uint64_t seed;
  int simulated_years;
};

Case ShortRecord(int seed) {
  return {"seasonal, 4 years, seed " + std::to_string(seed), Seasonal(), 4,
          static_cast<uint64_t>(seed), 1000};
}

const Case kMixedTails{"mixed exponential, 30 years", AllMonths(kMixedHeavy, 0.3, 0.5), 30, 11,
                       2000};
const Case kLognormalTails{"lognormal, 30 years", AllMonths(kLognormalHeavy, 0.3, 0.5), 30, 12,
                           2000};
const Case kHeavyApril{"heavy April, 30 years", HeavyApril(), 30, 13, 2000};
const Case kSeasonal30{"seasonal, 30 years", Seasonal(), 30, 14, 2000};
const Case kExtremeApril{"seasonal, 4 years, 100 mm in April", WithExtremeApril(), 4, 15, 1000};
const Case kColdNovember{"4 years, one November 2 deg C colder", ColdNovember(), 4, 16, 2000};

std::vector<Case> ShortRecords() {
  std::vector<Case> cases;
  for (int seed = 1; seed <= 7; ++seed) cases.push_back(ShortRecord(seed));
  return cases;
}

// ---- Running a case, once per test program ----

struct Outcome {
  Truth truth;
  MonthlyClimate observed;  // of the CSV given to vork-stats
  PipelineResult run;
};

const Outcome& Measured(const Case& c) {
  static std::map<std::string, Outcome> done;
  auto it = done.find(c.name);
  if (it != done.end()) return it->second;
  const std::vector<RecordedDay> record = Generate(c.climate, 2001, c.record_years, c.seed);
  const std::vector<std::string> csv = CsvLines(record);
  Outcome o{TruthOf(c.climate, 2001, c.record_years), CsvClimate(csv),
            RunPipeline(csv, c.simulated_years)};
  return done.emplace(c.name, o).first->second;
}

// ---- Measures ----

double MeanMonth(const double* v) {
  double sum = 0;
  for (int m = 1; m <= 12; ++m) sum += v[m];
  return sum / 12;
}

double Miss(const double* observed, const double* simulated, int m) {
  return std::fabs(simulated[m] - observed[m]) / std::max(observed[m], 0.2 * MeanMonth(observed));
}

// The worst miss of wet days and precipitation over the twelve months.
double WorstMiss(const Outcome& o) {
  double worst = 0;
  for (int m = 1; m <= 12; ++m) {
    worst = std::max(worst, Miss(o.observed.wet, o.run.simulated.wet, m));
    worst = std::max(worst, Miss(o.observed.prcp, o.run.simulated.prcp, m));
  }
  return worst;
}

// |ln(simulated / true)|, a value that is not positive counted as 1e-3.
double LogRatio(double simulated, double truth) {
  return std::fabs(std::log(std::max(simulated, 1e-3) / truth));
}

// Mean |ln(simulated / true)| over the months, of the sd and the skew of
// wet-day amounts.
double SdError(const MonthlyClimate& c, const Truth& t) {
  double sum = 0;
  for (int m = 1; m <= 12; ++m) sum += LogRatio(c.sd[m], t.sd[m]);
  return sum / 12;
}
double SkewError(const MonthlyClimate& c, const Truth& t) {
  double sum = 0;
  for (int m = 1; m <= 12; ++m) sum += LogRatio(c.skew[m], t.skew[m]);
  return sum / 12;
}

double WorstPersistence(const Outcome& o) {
  double worst = 0;
  for (int m = 1; m <= 12; ++m) {
    worst = std::max(worst, std::fabs(o.run.simulated.pww[m] - o.observed.pww[m]));
  }
  return worst;
}

double WorstTemperature(const Outcome& o) {
  double worst = 0;
  for (int m = 1; m <= 12; ++m) {
    worst = std::max(worst, std::fabs(o.run.simulated.tmax[m] - o.observed.tmax[m]));
    worst = std::max(worst, std::fabs(o.run.simulated.tmin[m] - o.observed.tmin[m]));
  }
  return worst;
}

std::string Percent(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %%", 100 * x);
  return buf;
}

// Every measure of a case on one line; the record's own shape error says
// how far from the truth the record itself already is.
std::string Summary(const std::string& name, const Outcome& o) {
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "%s: worst month %s, P(W|W) off by %.3f, |ln| sd %.3f skew %.3f (record %.3f"
                " %.3f), temperatures off by %.2f deg C\n",
                name.c_str(), Percent(WorstMiss(o)).c_str(), WorstPersistence(o),
                SdError(o.run.simulated, o.truth), SkewError(o.run.simulated, o.truth),
                SdError(o.observed, o.truth), SkewError(o.observed, o.truth), WorstTemperature(o));
  return buf;
}

// One line per month: what the record says, what the simulation made of it
// and the misses, and the rows vork-stats wrote.
std::string Table(const std::string& name, const Outcome& o) {
  const MonthlyClimate &ob = o.observed, &si = o.run.simulated;
  const WrittenStats& w = o.run.written;
  std::string t = Summary(name, o) +
                  "     wet days: obs   sim  miss%   prcp: obs    sim  miss%"
                  "   PW/W: obs   sim    sd: true   sim  skew: true  sim"
                  "   Tmax: obs   sim   Tmin: obs   sim   written PW/D  PW/W  SKRF\n";
  char line[320];
  for (int m = 1; m <= 12; ++m) {
    std::snprintf(line, sizeof line,
                  "%s %15.2f %5.2f %5.1f %11.1f %6.1f %5.1f %11.3f %5.3f %10.2f %5.2f %10.2f %4.2f"
                  " %11.2f %5.2f %11.2f %5.2f %14.3f %5.3f %5.2f\n",
                  kMonthLabels[m], ob.wet[m], si.wet[m], 100 * Miss(ob.wet, si.wet, m), ob.prcp[m],
                  si.prcp[m], 100 * Miss(ob.prcp, si.prcp, m), ob.pww[m], si.pww[m], o.truth.sd[m],
                  si.sd[m], o.truth.skew[m], si.skew[m], ob.tmax[m], si.tmax[m], ob.tmin[m],
                  si.tmin[m], w.pwd(m), w.pww(m), w.skew(m));
    t += line;
  }
  if (o.run.overflowed_days > 0) {
    t += std::to_string(o.run.overflowed_days) + " simulated days of 1000 mm or more\n";
  }
  return t + "vork-stats said:\n" + o.run.stats_stderr;
}

// ---- The generator itself ----

// A million draws of each kind of amount have the mean, sd and skew the
// truth claims (the lognormal's skew converges too slowly to be checked).
TEST(SyntheticRecord, AmountsHaveTheirShape) {
  const Amounts kinds[] = {{AmountKind::kExponential, 8.0, 0.875, 0},
                           kMixedHeavy,
                           kLognormalHeavy,
                           Gamma(6.0, 1.1),
                           Gamma(30.0, 0.5)};
  AmountSampler sampler(42);
  for (const Amounts& a : kinds) {
    double s1 = 0, s2 = 0, s3 = 0, low = 1e9;
    const double n = 1e6;
    for (int i = 0; i < n; ++i) {
      const double x = sampler.Draw(a);
      low = std::min(low, x);
      s1 += x;
      s2 += x * x;
      s3 += x * x * x;
    }
    const double mean = s1 / n, var = s2 / n - mean * mean;
    const double skew =
        (s3 / n - 3 * mean * s2 / n + 2 * mean * mean * mean) / (var * std::sqrt(var));
    const Shape truth = ShapeOf(a);
    const std::string what = "kind " + std::to_string(static_cast<int>(a.kind));
    EXPECT_GE(low, 1.0) << what;
    EXPECT_NEAR(mean, truth.mean, 0.01 * truth.mean) << what;
    EXPECT_NEAR(std::sqrt(var), truth.sd, 0.03 * truth.sd) << what;
    if (a.kind != AmountKind::kLognormal) {
      EXPECT_NEAR(skew, truth.skew, 0.1 * truth.skew) << what;
    }
  }
}

// A long record has the wet days, persistence and temperatures of its
// truth, and the record is the same for the same seed.
TEST(SyntheticRecord, LongRecordMatchesItsTruth) {
  const SyntheticClimate c = ColdNovember();
  const std::vector<RecordedDay> days = Generate(c, 2001, 2000, 7);
  ASSERT_EQ(730485u, days.size());  // 2001-4000, leap years included
  EXPECT_EQ(CsvLines(Generate(c, 2001, 4, 7)), CsvLines(Generate(c, 2001, 4, 7)));
  EXPECT_EQ("2004-02-29", CsvLines(Generate(c, 2001, 4, 7))[1155].substr(0, 10));
  const MonthlyClimate r = RecordClimate(days);
  const Truth t = TruthOf(c, 2001, 2000);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(r.wet[m], t.wet[m], 0.02 * t.wet[m] + 0.05) << kMonthLabels[m];
    EXPECT_NEAR(r.prcp[m], t.prcp[m], 0.03 * t.prcp[m] + 0.6) << kMonthLabels[m];
    EXPECT_NEAR(r.pww[m], t.pww[m], 0.02) << kMonthLabels[m];
    EXPECT_NEAR(r.tmax[m], t.tmax[m], 0.03) << kMonthLabels[m];
    EXPECT_NEAR(r.tmin[m], t.tmin[m], 0.03) << kMonthLabels[m];
  }
  // Over four years, one November 2 deg C colder is half a degree.
  EXPECT_NEAR(TruthOf(ColdNovember(), 2001, 4).tmax[11],
              TruthOf(Seasonal(12.0), 2001, 4).tmax[11] - 0.5, 1e-9);
}

// ---- Acceptance ----
// One test per family of records, each running its records once (the tests
// run as separate processes) and checking every criterion that applies.

// P(W|W) of the simulation within 0.03 of the record's in every month.
void ExpectPersistence(const Case& c, const Outcome& o) {
  EXPECT_LE(WorstPersistence(o), 0.03) << "P(W|W), " << Table(c.name, o);
}

// The mean over every month of the records of |ln(simulated / true)| of
// the sd and the skew of wet-day amounts.
void ExpectShapes(const std::vector<Case>& cases, double sd_limit, double skew_limit) {
  double sd = 0, skew = 0;
  std::string tables;
  for (const Case& c : cases) {
    const Outcome& o = Measured(c);
    sd += SdError(o.run.simulated, o.truth) / cases.size();
    skew += SkewError(o.run.simulated, o.truth) / cases.size();
    tables += Table(c.name, o);
  }
  EXPECT_LE(sd, sd_limit) << "shape: sd\n" << tables;
  EXPECT_LE(skew, skew_limit) << "shape: skew\n" << tables;
}

// Simulated monthly mean Tmax and Tmin within 0.1 deg C of the record's.
void ExpectTemperatures(const Case& c, const Outcome& o) {
  EXPECT_LE(WorstTemperature(o), 0.1) << "temperatures, " << Table(c.name, o);
}

// Every month alike, amounts far more skewed than the program's own
// distribution: the fit must reach them with usable probabilities. The
// lognormal's skew (9.3) is beyond what thirty years of it show, so only
// the mixed exponential's shape is held to the truth.
TEST(StatsAcceptance, HeavyTailsThirtyYears) {
  for (const Case& c : {kMixedTails, kLognormalTails}) {
    const Outcome& o = Measured(c);
    EXPECT_LE(WorstMiss(o), 0.06) << "wet days and precipitation, " << Table(c.name, o);
    std::string clamped;
    for (int m = 1; m <= 12; ++m) {
      if (o.run.written.pwd(m) >= 0.99 || o.run.written.pww(m) >= 0.995) {
        clamped += std::string(" ") + kMonthLabels[m];
      }
    }
    EXPECT_EQ("", clamped) << c.name << ": months written with P(W|D) >= 0.99 or P(W|W) >= 0.995";
    const std::string& said = o.run.stats_stderr;
    EXPECT_TRUE(said.find("can only come to") == std::string::npos &&
                said.find("unreachable") == std::string::npos)
        << c.name << ": vork-stats names months it cannot reach";
    ExpectPersistence(c, o);
  }
  ExpectShapes({kMixedTails}, 0.15, 0.25);
}

// One bad month must not spread to its neighbours.
TEST(StatsAcceptance, HeavyAprilBetweenOrdinaryMonths) {
  const Outcome& o = Measured(kHeavyApril);
  EXPECT_LE(WorstMiss(o), 0.05) << "wet days and precipitation, " << Table(kHeavyApril.name, o);
  ExpectPersistence(kHeavyApril, o);
  ExpectShapes({kHeavyApril}, 0.15, 0.25);
}

TEST(StatsAcceptance, SeasonalThirtyYears) {
  const Outcome& o = Measured(kSeasonal30);
  ExpectPersistence(kSeasonal30, o);
  ExpectShapes({kSeasonal30}, 0.15, 0.25);
  ExpectTemperatures(kSeasonal30, o);
}

// Seven four-year records of one seasonal climate, and one with a 100 mm
// April day: misses per record and their median, and the shapes of the
// seven against the truth.
TEST(StatsAcceptance, ShortRecords) {
  std::vector<Case> cases = ShortRecords();
  cases.push_back(kExtremeApril);
  std::vector<double> worst;
  std::string summary;
  for (const Case& c : cases) {
    const Outcome& o = Measured(c);
    worst.push_back(WorstMiss(o));
    EXPECT_LE(worst.back(), 0.15) << "wet days and precipitation, " << Table(c.name, o);
    summary += Summary(c.name, o);
  }
  std::sort(worst.begin(), worst.end());
  const double median = (worst[worst.size() / 2 - 1] + worst[worst.size() / 2]) / 2;
  EXPECT_LE(median, 0.08) << "median of the worst months\n" << summary;
  ExpectShapes(ShortRecords(), 0.25, 0.20);
}

// A four-year record with one cold November: the correction must follow
// the record's own means, not a smooth season.
TEST(StatsAcceptance, TemperaturesOfAShortRecord) {
  const Outcome& o = Measured(kColdNovember);
  ExpectTemperatures(kColdNovember, o);
}

}  // namespace
}  // namespace vork::testing_support
