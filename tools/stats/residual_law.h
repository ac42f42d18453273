// The joint law of the program's maximum and minimum temperature residuals,
// as its own deviates make it. Each standard normal deviate of the residual
// process shares one uniform with the next, so the pair's marginals are
// normal but their joint law is not: a day's Tmax - Tmin has a lighter lower
// tail than a normal model of the same covariance says. The law is taken
// from one long run of the residual process with a fixed seed and tabulated
// in the two dimensions a threshold on Tmax - Tmin depends on.
#ifndef VORK_TOOLS_STATS_RESIDUAL_LAW_H_
#define VORK_TOOLS_STATS_RESIDUAL_LAW_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vork::stats {

class ResidualLaw {
 public:
  // Days of the run the tables come from, after a settling spell.
  static constexpr int32_t kDays = 1 << 19;

  // The shared run, made on first use (about 30 ms); the tables of an
  // angle are made from it when first needed (about 2 ms each).
  static const ResidualLaw& Get();

  // What putting a minimum above the maximum at Tmax - 0.2 |Tmax| adds to
  // the mean minimum, for a day whose maximum has mean `mx` and deviation
  // `sx` and whose minimum has `mn` and `sn`: E[D - 0.2 |Tmax|; D < 0] with
  // D = Tmax - Tmin.
  double SwapShift(double mx, double mn, double sx, double sn) const;

  // The same swap's effect on the minimum's first two moments: what it adds
  // to E[Tmin] (SwapShift) and to E[Tmin^2].
  struct Swap {
    double mean = 0, square = 0;
  };
  Swap SwapMoments(double mx, double mn, double sx, double sn) const;

  // Stationary variances of the residuals of the maximum, the minimum and
  // the third series (radiation), in units of the day's deviation.
  double VarMax() const { return cxx_; }
  double VarMin() const { return cnn_; }
  double VarThird() const { return c33_; }

 private:
  ResidualLaw();

  // Directions of (sx, -sn): the angle atan2(sn, sx) in kAngles steps over
  // [0, pi/2]; thresholds t = (mx - mn) / sd(D) in steps of kStep from kLow.
  static constexpr int32_t kAngles = 16;
  static constexpr int32_t kThresholds = 241;
  static constexpr double kLow = -6.0, kStep = 0.05, kPerStep = 20.0;

  // Over the days with Z <= -t, where Z is the residual part of D
  // standardised: their share of the run, and the sums of Z, X, X^2, N and
  // N^2 per run day (X and N: the maximum's and the minimum's residuals).
  struct Tail {
    double p = 0, z = 0, x = 0, xx = 0, n = 0, nn = 0;
  };
  const Tail& At(int32_t angle, int32_t threshold) const {
    return tails_[static_cast<std::size_t>(angle * kThresholds + threshold)];
  }

  // Makes angle a's tails from the run unless they are made.
  void Column(int32_t a) const;

  double cxx_ = 0, cnn_ = 0, cxn_ = 0, c33_ = 0;  // stationary var X, var N, cov(X, N)
  std::vector<float> xs_, ns_;  // the run's residuals X and N, day by day
  mutable std::vector<Tail> tails_;  // (kAngles + 1) x kThresholds
  // Per angle, one past the last threshold index whose tail holds a day;
  // -1 while the angle's column is not made.
  mutable std::vector<int32_t> end_;
};

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_RESIDUAL_LAW_H_
