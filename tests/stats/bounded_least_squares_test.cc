// The solver on small problems whose answers are known: a minimum inside
// the bounds, and one beyond a bound (where the difference steps must turn
// inwards), of a linear problem and of a curved valley.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "stats/bounded_least_squares.h"

namespace vork::stats {
namespace {

// Two parameters in a box; every parameter reaches every residual, so each
// is a group of its own.
class BoxProblem : public BoundedProblem {
 public:
  using Fn = std::function<void(const double* x, double* r)>;
  BoxProblem(Fn f, std::vector<double> lo, std::vector<double> hi)
      : f_(std::move(f)), lo_(std::move(lo)), hi_(std::move(hi)) {}
  int32_t ParameterCount() const override { return 2; }
  int32_t ResidualCount() const override { return 2; }
  void Project(double* x) const override {
    for (int32_t j = 0; j < 2; ++j) x[j] = std::clamp(x[j], lo_[j], hi_[j]);
  }
  double Cost(const double* x, double* r) const override {
    f_(x, r);
    return r[0] * r[0] + r[1] * r[1];
  }
  double Step(int32_t) const override { return 1e-6; }
  std::vector<std::vector<int32_t>> Groups() const override { return {{0}, {1}}; }
  std::vector<int32_t> Reach(int32_t) const override { return {0, 1}; }

 private:
  Fn f_;
  std::vector<double> lo_, hi_;
};

void Linear(const double* x, double* r) {
  r[0] = 2.0 * x[0] - 3.0;
  r[1] = x[1] + 0.5 * x[0] - 4.0;
}
void Valley(const double* x, double* r) {
  r[0] = 10.0 * (x[1] - x[0] * x[0]);
  r[1] = 1.0 - x[0];
}

TEST(BoundedLeastSquares, ReachesTheLeastCostWithinTheBounds) {
  const struct {
    const char* name;
    BoxProblem::Fn f;
    std::vector<double> lo, hi, start, want;
  } kCases[] = {
      {"inside", Linear, {-10, -10}, {10, 10}, {0, 0}, {1.5, 3.25}},
      {"curved valley", Valley, {-5, -5}, {5, 5}, {-1.2, 1.0}, {1.0, 1.0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoxProblem p(c.f, c.lo, c.hi);
    double x[2] = {c.start[0], c.start[1]};
    MinimizeWithinBounds(p, x);
    EXPECT_NEAR(c.want[0], x[0], 1e-4);  // a cost of 1E-10 is near enough
    EXPECT_NEAR(c.want[1], x[1], 1e-4);
  }
}

// Where the least cost lies beyond a bound the parameter ends at the bound
// and the cost falls from the start's (projected first where it lies
// outside); the others come near their best given the bound, not onto it.
TEST(BoundedLeastSquares, HoldsABoundItRunsInto) {
  const struct {
    const char* name;
    BoxProblem::Fn f;
    std::vector<double> hi, start;
    int32_t bound;     // the parameter at its upper bound
    double other;      // the best of the other parameter given the bound
  } kCases[] = {
      {"linear", Linear, {10, 2}, {0, 0}, 1, 13 / 8.25},
      {"linear, start outside", Linear, {10, 2}, {50, 50}, 1, 13 / 8.25},
      {"valley", Valley, {0.5, 5}, {-1.2, 1.0}, 0, 0.25},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const BoxProblem p(c.f, {-10, -10}, c.hi);
    double x[2] = {c.start[0], c.start[1]}, start[2] = {c.start[0], c.start[1]}, r[2];
    p.Project(start);
    const double start_cost = p.Cost(start, r);
    MinimizeWithinBounds(p, x);
    EXPECT_EQ(c.hi[c.bound], x[c.bound]);
    EXPECT_NEAR(c.other, x[1 - c.bound], 0.1);
    EXPECT_LT(p.Cost(x, r), start_cost);
  }
}

}  // namespace
}  // namespace vork::stats
