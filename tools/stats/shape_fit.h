// The shape of a month's generated amounts. The program draws a wet day's
// amount from a skewed normal of mean M, deviation SD and skew SK, scaled by
// its correction factor, and drops it below 1 mm. With SD = c x M and SK = s
// the draws form a scale family: the kept amounts have the same share,
// deviation-to-mean ratio and skew whatever M, but for the 1 mm cut. So the
// shape is fitted once per month, (c, s) such that the amounts the program
// keeps have the observed mean, coefficient of variation and skew, and the
// month's mean is left to the fit of the precipitation totals.
#ifndef VORK_TOOLS_STATS_SHAPE_FIT_H_
#define VORK_TOOLS_STATS_SHAPE_FIT_H_

namespace vork::stats {

// Limits that keep the shape within what the rainfall model describes
// well: at least three draws in four kept, a correction factor of at most
// 20, and a kept share that changes less than in proportion to the mean,
// so that the monthly rain grows with the mean and has one root.
constexpr double kMinKeptShare = 0.75;
constexpr double kMaxCorrection = 20.0;
constexpr double kMaxKeptElasticity = 0.8;

struct AmountShape {
  double c = 1.0, s = 2.0;  // SD = c x mean, SK = s
  // At the observed kept mean: the kept share, the correction factor (its
  // expected value, without the sampling noise of the program's trials),
  // the coefficient of variation and skew of the kept amounts, and the mean
  // per wet draw M, mm.
  double kept = 0, pcf = 0, cv = 0, skew = 0, mean = 0;
};

// The amounts of the scale family (c, s) whose kept part averages
// kept_mean mm (more than 1).
AmountShape ShapeAt(double c, double s, double kept_mean);

// The (c, s) within the limits above whose kept amounts come nearest to a
// mean of kept_mean mm with coefficient of variation cv and skew `skew`.
AmountShape FitShape(double kept_mean, double cv, double skew);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_SHAPE_FIT_H_
