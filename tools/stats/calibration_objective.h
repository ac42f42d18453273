// What the calibration (calibration.h) aims at: the targets of every row,
// made from the observed statistics, and the objective of the rainfall
// rows that the bounded least-squares solver (bounded_least_squares.h)
// minimises. The rainfall rows are one fit over the whole year, since every
// day blends two months: per month the log mean per wet draw, P(W|D) and
// P(W|W), within the bounds the program keeps, against the month's wet
// days, precipitation and persistence.
#ifndef VORK_TOOLS_STATS_CALIBRATION_OBJECTIVE_H_
#define VORK_TOOLS_STATS_CALIBRATION_OBJECTIVE_H_

#include <array>
#include <cstdint>
#include <vector>

#include "bounded_least_squares.h"
#include "calibration.h"
#include "monthly_stats.h"
#include "rain_model.h"
#include "shape_fit.h"

namespace vork::stats {

// Limits of the written probabilities: kept by the program (above 0, P(W|W)
// above P(W|D), below 1) in their three written decimals.
constexpr double kMinWetDry = 0.001, kMaxWetDry = 0.997, kMaxWetWet = 0.999;
constexpr double kMinGap = 0.002;

// fit->target and the scales of the misses, from the observed statistics:
// wet days and rain on the program's calendar, persistence and the shapes
// of the wet-day amounts pooled with the neighbouring months (and the
// year, where a month has few wet days), the temperature, radiation and
// humidity means as observed.
void MakeTargets(const MonthlyStats& st, Fit* fit);

// Per month (m = 1..12 at 3 (m - 1)): log mean per wet draw, P(W|D), P(W|W).
constexpr int32_t kRainParameters = 36;
using RainVector = std::array<double, kRainParameters>;

// The rainfall rows' residuals, per month at 3 (m - 1): wet days and
// precipitation relative to their scales, and persistence weighed by the
// wet days the record saw. A month's values reach only its own and the two
// neighbouring months' residuals.
class RainObjective : public BoundedProblem {
 public:
  // st: the observed statistics; fit: their targets and scales (MakeTargets),
  // which must outlive the objective.
  RainObjective(const MonthlyStats& st, const Fit& fit);

  // Refits the month's shape for the aims cv and skew of its kept amounts.
  void Reshape(int32_t m, double cv, double skew);
  // Each month on its own, as if its values held for all its days.
  RainVector Start() const;
  // The rows of x, unrounded.
  RainRows Rows(const RainVector& x) const { return Rows(x.data()); }
  // The residuals of rows (kRainParameters of them) and their sum of
  // squares; *sim is the expected climate they come from.
  double Residuals(const RainRows& rows, double* r, RainClimate* sim) const;
  // The least-cost x within the bounds, from x.
  RainVector Solve(RainVector x) const;

  int32_t ParameterCount() const override { return kRainParameters; }
  int32_t ResidualCount() const override { return kRainParameters; }
  void Project(double* x) const override;
  double Cost(const double* x, double* r) const override;
  double Step(int32_t j) const override { return j % 3 == 0 ? 1e-3 : 1e-4; }
  // Every third month's values of one kind: their neighbourhoods are apart.
  std::vector<std::vector<int32_t>> Groups() const override;
  std::vector<int32_t> Reach(int32_t j) const override;

 private:
  RainRows Rows(const double* x) const;

  const Targets& t_;
  const Fit& fit_;
  AmountShape shape_[13];
  double pww_weight_[13] = {};
  bool dry_[13] = {};
  RainSetUp setup_;
};

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_CALIBRATION_OBJECTIVE_H_
