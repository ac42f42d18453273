// Synthetic daily weather records with a known truth, written as the CSV
// vork-stats reads. Wet and dry days follow a first-order Markov chain per
// month (wet = at least 1 mm), wet-day amounts one of four distributions
// of at least 1 mm, temperatures a seasonal sinusoid with offsets and
// daily noise. Everything is drawn from one explicitly seeded generator,
// so a climate and a seed always give the same record.
#ifndef VORK_TESTS_SUPPORT_SYNTHETIC_RECORD_H_
#define VORK_TESTS_SUPPORT_SYNTHETIC_RECORD_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vork::testing_support {

// The distribution of a wet day's amount. `mean` and `cv` (sd / mean) are
// those of the amount itself, 1 mm included; the part above 1 mm is
//   kExponential       exponential (cv follows from the mean: (mean-1)/mean)
//   kMixedExponential  two exponentials, chosen so the amount also has `skew`
//   kLognormal         lognormal (skew follows from mean and cv)
//   kGamma             gamma (skew follows from mean and cv)
enum class AmountKind { kExponential, kMixedExponential, kLognormal, kGamma };

struct Amounts {
  AmountKind kind = AmountKind::kGamma;
  double mean = 8.0;  // mm, above 1
  double cv = 1.0;
  double skew = 0.0;  // kMixedExponential only
};

struct MonthClimate {
  double wet_fraction = 0.3;  // stationary share of wet days
  double pww = 0.5;           // P(W|W), at least wet_fraction
  Amounts amounts;
  double tmax_offset = 0.0, tmin_offset = 0.0;  // deg C on top of the sinusoid
};

// A deg C shift of one month of one recorded year (year 0 is the first).
struct YearMonthOffset {
  int year_index, month;
  double tmax, tmin;
};

// One day whose precipitation is set to `amount`, whatever was drawn.
struct ExtremeDay {
  int year_index, month, day;
  double amount;
};

struct SyntheticClimate {
  std::array<MonthClimate, 12> months;  // January first
  // Daily mean Tmax (Tmin) is mean - amplitude cos(2 pi (doy - 20) / 365.25)
  // plus the offsets: coldest about 20 January, warmest about 21 July.
  double tmax_mean = 15.0, tmin_mean = 5.0, amplitude = 10.0;
  double noise_sd = 3.0;  // deg C, independent from day to day
  std::vector<YearMonthOffset> year_offsets;
  std::vector<ExtremeDay> extremes;
};

struct RecordedDay {
  int year, month, day;
  double prcp, tmax, tmin;
};

// `years` whole calendar years from 1 January `first_year`, leap years
// included. Amounts are kept under 900 mm (vork-stats' plausible range),
// Tmin at least 0.1 deg C under Tmax; the truth ignores both limits, which
// move a month's means by far less than any test resolves.
std::vector<RecordedDay> Generate(const SyntheticClimate& c, int first_year, int years,
                                  uint64_t seed);

// The record as CSV lines: header `date,precipitation,temp_max,temp_min`,
// values with two decimals.
std::vector<std::string> CsvLines(const std::vector<RecordedDay>& days);

// What the generating process gives on average, per month (index 1-12):
// exact expectations of the record's statistics over the same calendar,
// extreme days not counted.
struct Truth {
  double wet[13] = {}, prcp[13] = {};   // per month: wet days, mm
  double pww[13] = {};                  // P(W|W)
  double sd[13] = {}, skew[13] = {};    // of wet-day amounts
  double tmax[13] = {}, tmin[13] = {};  // deg C
};
Truth TruthOf(const SyntheticClimate& c, int first_year, int years);

// Mean, standard deviation and skew of a distribution of amounts.
struct Shape {
  double mean, sd, skew;
};
Shape ShapeOf(const Amounts& a);

// One amount drawn with the generator's own method, for checking it.
class AmountSampler {
 public:
  explicit AmountSampler(uint64_t seed) : state_(seed) {}
  double Draw(const Amounts& a);
  double Uniform();  // in (0, 1)
  double Normal();

 private:
  double Gamma(double shape);
  uint64_t state_;
};

}  // namespace vork::testing_support

#endif  // VORK_TESTS_SUPPORT_SYNTHETIC_RECORD_H_
