// A least-squares solver within bounds: Levenberg-Marquardt on a problem
// that keeps its own parameters inside their bounds and whose Jacobian is
// sparse in a way it describes. It knows nothing of weather; the
// calibration's rainfall objective (calibration_objective.h) is its one
// user.
#ifndef VORK_TOOLS_STATS_BOUNDED_LEAST_SQUARES_H_
#define VORK_TOOLS_STATS_BOUNDED_LEAST_SQUARES_H_

#include <cstdint>
#include <vector>

namespace vork::stats {

// What the solver minimises: the cost of x, a sum of squares of residuals,
// over the x that Project leaves unchanged.
class BoundedProblem {
 public:
  virtual ~BoundedProblem() = default;
  virtual int32_t ParameterCount() const = 0;
  virtual int32_t ResidualCount() const = 0;
  // Moves x (ParameterCount() values) inside the bounds.
  virtual void Project(double* x) const = 0;
  // Writes the ResidualCount() residuals at x into r and returns their sum of
  // squares. x is inside the bounds.
  virtual double Cost(const double* x, double* r) const = 0;
  // The forward-difference step of parameter j.
  virtual double Step(int32_t j) const = 0;
  // Groups of parameters whose residuals are apart (no residual reached by
  // two of a group), so that one evaluation gives the Jacobian columns of a
  // whole group; every parameter in exactly one group. A group is
  // perturbed in its order, each parameter projected after its step.
  virtual std::vector<std::vector<int32_t>> Groups() const = 0;
  // The residuals parameter j reaches; its Jacobian column is 0 elsewhere.
  virtual std::vector<int32_t> Reach(int32_t j) const = 0;
};

// Levenberg-Marquardt from *x (projected first): forward differences,
// stepping inwards where a step would leave the bounds; the damped normal
// equations solved by Gaussian elimination with partial pivoting; a step
// projected and taken only when it lowers the cost. Stops after 60
// iterations, at a cost of 1E-10 or below, or when 12 dampings in a row
// find no lower cost. *x ends inside the bounds at a cost no higher than
// that of the projected start. Where the least cost lies beyond a bound,
// the parameter ends at the bound and the others near, not at, their best
// given it: the projected steps shrink under the growing damping (the
// calibration polishes its written rows after). Deterministic: the same
// problem and start give the same x, bit for bit.
void MinimizeWithinBounds(const BoundedProblem& problem, double* x);

}  // namespace vork::stats

#endif  // VORK_TOOLS_STATS_BOUNDED_LEAST_SQUARES_H_
