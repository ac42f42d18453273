#include "support/synthetic_record.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/calendar.h"

namespace vork::testing_support {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Amounts stay under vork-stats' plausible limit of 900 mm.
constexpr double kLargestAmount = 899.0;

// P(W|D) of a chain with stationary wet share f and persistence P(W|W).
double Pwd(const MonthClimate& mc) {
  const double f = mc.wet_fraction;
  if (f <= 0 || f >= 1 || mc.pww < f || mc.pww >= 1) {
    throw std::invalid_argument("synthetic climate: need 0 < wet fraction <= P(W|W) < 1");
  }
  return f * (1 - mc.pww) / (1 - f);
}

// The mixture w Exp(a) + (1-w) Exp(b) whose first three moments are those
// of x: the moments over k! are those of a two-point distribution of the
// scale, whose points are the roots of its second orthogonal polynomial.
struct Mixture {
  double w, a, b;
};
Mixture MixtureFor(double mean, double sd, double skew) {
  const double m1 = mean, m2 = sd * sd + mean * mean;
  const double m3 = skew * sd * sd * sd + 3 * mean * sd * sd + mean * mean * mean;
  const double q1 = m1, q2 = m2 / 2, q3 = m3 / 6;
  const double c1 = (q3 - q1 * q2) / (q2 - q1 * q1);
  const double c0 = q2 - c1 * q1;
  const double root = std::sqrt(c1 * c1 + 4 * c0);
  const Mixture mix{0, (c1 + root) / 2, (c1 - root) / 2};
  if (!(c0 < 0) || !(mix.b > 0)) {
    throw std::invalid_argument("synthetic climate: no mixed exponential has this cv and skew");
  }
  return {(q1 - mix.b) / (mix.a - mix.b), mix.a, mix.b};
}

void CheckAmounts(const Amounts& a) {
  if (!(a.mean > 1) || !(a.cv > 0)) {
    throw std::invalid_argument("synthetic climate: need mean > 1 mm and cv > 0");
  }
}

}  // namespace

Shape ShapeOf(const Amounts& a) {
  CheckAmounts(a);
  const double above = a.mean - 1, sd = a.cv * a.mean;
  switch (a.kind) {
    case AmountKind::kExponential:
      return {a.mean, above, 2.0};
    case AmountKind::kMixedExponential:
      MixtureFor(above, sd, a.skew);  // throws when there is none
      return {a.mean, sd, a.skew};
    case AmountKind::kLognormal: {
      const double r = sd / above;
      return {a.mean, sd, (r * r + 3) * r};
    }
    case AmountKind::kGamma:
      return {a.mean, sd, 2 * sd / above};
  }
  return {};
}

// splitmix64: a well-known generator with no bad seeds.
double AmountSampler::Uniform() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return (static_cast<double>(z >> 11) + 0.5) * 0x1.0p-53;
}

double AmountSampler::Normal() {
  const double r = std::sqrt(-2 * std::log(Uniform()));
  return r * std::cos(2 * kPi * Uniform());
}

// Marsaglia and Tsang; a shape under 1 through Gamma(shape + 1) U^(1/shape).
double AmountSampler::Gamma(double shape) {
  if (shape < 1) return Gamma(shape + 1) * std::pow(Uniform(), 1 / shape);
  const double d = shape - 1.0 / 3, c = 1 / std::sqrt(9 * d);
  while (true) {
    double x, v;
    do {
      x = Normal();
      v = 1 + c * x;
    } while (v <= 0);
    v = v * v * v;
    const double u = Uniform();
    if (std::log(u) < 0.5 * x * x + d - d * v + d * std::log(v)) return d * v;
  }
}

double AmountSampler::Draw(const Amounts& a) {
  CheckAmounts(a);
  const double above = a.mean - 1, sd = a.cv * a.mean;
  double x = 0;
  switch (a.kind) {
    case AmountKind::kExponential:
      x = -above * std::log(Uniform());
      break;
    case AmountKind::kMixedExponential: {
      const Mixture mix = MixtureFor(above, sd, a.skew);
      const double scale = Uniform() < mix.w ? mix.a : mix.b;
      x = -scale * std::log(Uniform());
      break;
    }
    case AmountKind::kLognormal: {
      const double s2 = std::log(1 + (sd / above) * (sd / above));
      x = std::exp(std::log(above) - s2 / 2 + std::sqrt(s2) * Normal());
      break;
    }
    case AmountKind::kGamma: {
      const double shape = (above / sd) * (above / sd);
      x = Gamma(shape) * sd * sd / above;
      break;
    }
  }
  return std::fmin(1 + x, kLargestAmount);
}

// The temperature offsets of month m in year `year_index` of the record.
static void Offsets(const SyntheticClimate& c, int year_index, int m, double* dmax, double* dmin) {
  *dmax = c.months[m - 1].tmax_offset;
  *dmin = c.months[m - 1].tmin_offset;
  for (const YearMonthOffset& o : c.year_offsets) {
    if (o.year_index == year_index && o.month == m) *dmax += o.tmax, *dmin += o.tmin;
  }
}

std::vector<RecordedDay> Generate(const SyntheticClimate& c, int first_year, int years,
                                  uint64_t seed) {
  // Rain and temperatures from separate streams: a change to the
  // temperatures leaves the rain of a record as it was.
  AmountSampler rain(seed), temp(seed ^ 0x5DEECE66Dull);
  std::vector<RecordedDay> days;
  bool wet = rain.Uniform() < c.months[0].wet_fraction;
  for (int y = first_year; y < first_year + years; ++y) {
    int doy = 0;
    for (int m = 1; m <= 12; ++m) {
      const MonthClimate& mc = c.months[m - 1];
      double dmax, dmin;
      Offsets(c, y - first_year, m, &dmax, &dmin);
      const double pwd = Pwd(mc);
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        ++doy;
        // The first day draws its state from the stationary share instead.
        if (!days.empty()) wet = rain.Uniform() < (wet ? mc.pww : pwd);
        double prcp = wet ? rain.Draw(mc.amounts) : 0.0;
        for (const ExtremeDay& e : c.extremes) {
          if (e.year_index == y - first_year && e.month == m && e.day == d) prcp = e.amount;
        }
        const double season = -c.amplitude * std::cos(2 * kPi * (doy - 20) / 365.25);
        // Tmax and Tmin noise correlated (0.6), as on real days; Tmin kept
        // under Tmax, since vork-stats drops a day that has it above.
        const double z1 = temp.Normal(), z2 = temp.Normal();
        const double tmax = c.tmax_mean + season + dmax + c.noise_sd * z1;
        const double tmin = c.tmin_mean + season + dmin + c.noise_sd * (0.6 * z1 + 0.8 * z2);
        days.push_back({y, m, d, prcp, tmax, std::fmin(tmin, tmax - 0.1)});
      }
    }
  }
  return days;
}

std::vector<std::string> CsvLines(const std::vector<RecordedDay>& days) {
  std::vector<std::string> lines = {"date,precipitation,temp_max,temp_min"};
  lines.reserve(days.size() + 1);
  char buf[80];
  for (const RecordedDay& x : days) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%.2f,%.2f,%.2f", x.year, x.month, x.day, x.prcp,
                  x.tmax, x.tmin);
    lines.push_back(buf);
  }
  return lines;
}

Truth TruthOf(const SyntheticClimate& c, int first_year, int years) {
  Truth t;
  double days[13] = {};
  double p = c.months[0].wet_fraction;  // chance that the day is wet
  bool first = true;
  for (int y = first_year; y < first_year + years; ++y) {
    int doy = 0;
    for (int m = 1; m <= 12; ++m) {
      const MonthClimate& mc = c.months[m - 1];
      double dmax, dmin;
      Offsets(c, y - first_year, m, &dmax, &dmin);
      const double pwd = Pwd(mc), mean = ShapeOf(mc.amounts).mean;
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        ++doy;
        if (!first) p = p * mc.pww + (1 - p) * pwd;
        first = false;
        const double season = -c.amplitude * std::cos(2 * kPi * (doy - 20) / 365.25);
        days[m] += 1;
        t.wet[m] += p / years;
        t.prcp[m] += p * mean / years;
        t.tmax[m] += c.tmax_mean + season + dmax;
        t.tmin[m] += c.tmin_mean + season + dmin;
      }
    }
  }
  for (int m = 1; m <= 12; ++m) {
    const Shape s = ShapeOf(c.months[m - 1].amounts);
    t.pww[m] = c.months[m - 1].pww;
    t.sd[m] = s.sd;
    t.skew[m] = s.skew;
    t.tmax[m] /= days[m];
    t.tmin[m] /= days[m];
  }
  return t;
}

}  // namespace vork::testing_support
