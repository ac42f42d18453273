/*
 * Minimises a sum of squared residuals over parameters that must stay within bounds.
 * MinimizeWithinBounds takes slopes from Jacobian, then tries steps under changing damping: each
 * is solved by SolveLinear, projected, and kept if the cost falls. x, r and cost change together
 * and describe the same point, which Jacobian needs because it takes differences against r.
 */
#include "bounded_least_squares.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vork::stats {
namespace {

constexpr int32_t kIterations = 60;
constexpr double kSmallCost = 1e-10;
constexpr int32_t kDampings = 12;
// The damping falls to 0.3 of itself after a success, from 1e-3 to 3e-4, but not below 1e-7; each
// failed try multiplies it by 10.
constexpr double kFirstDamping = 1e-3, kLeastDamping = 1e-7;

// A dense n x n matrix, row after row.
struct Matrix {
  explicit Matrix(int32_t n) : n(n), v(static_cast<size_t>(n) * n, 0.0) {}
  double& operator()(int32_t i, int32_t j) { return v[static_cast<size_t>(i) * n + j]; }
  double operator()(int32_t i, int32_t j) const { return v[static_cast<size_t>(i) * n + j]; }
  void SwapRows(int32_t a, int32_t b) {
    std::swap_ranges(&(*this)(a, 0), &(*this)(a, 0) + n, &(*this)(b, 0));
  }
  int32_t n;
  std::vector<double> v;
};

// Gaussian elimination with partial pivoting; false on a singular matrix
// or a solution that is not finite.
bool SolveLinear(Matrix* M, std::vector<double>* b, std::vector<double>* x) {
  // Works in place: *M and *b are overwritten, so the caller builds both anew for each try. *x
  // must already hold n values.
  Matrix& A = *M;
  const int32_t n = A.n;
  for (int32_t c = 0; c < n; ++c) {
    int32_t piv = c;
    for (int32_t i = c + 1; i < n; ++i) {
      if (std::fabs(A(i, c)) > std::fabs(A(piv, c))) piv = i;
    }
    // Written as a negation so that a NaN pivot is refused along with a vanishing one.
    if (!(std::fabs(A(piv, c)) > 1e-300)) return false;
    A.SwapRows(c, piv);
    std::swap((*b)[c], (*b)[piv]);
    for (int32_t i = c + 1; i < n; ++i) {
      const double f = A(i, c) / A(c, c);
      for (int32_t j = c; j < n; ++j) A(i, j) -= f * A(c, j);
      (*b)[i] -= f * (*b)[c];
    }
  }
  // From the last row up, since each row needs the x values to its right.
  for (int32_t c = n - 1; c >= 0; --c) {
    double s = (*b)[c];
    for (int32_t j = c + 1; j < n; ++j) s -= A(c, j) * (*x)[j];
    (*x)[c] = s / A(c, c);
  }
  for (double v : *x) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// J(i, j) = d r_i / d x_j by forward differences, a group of columns per
// evaluation. r holds the residuals at x.
void Jacobian(const BoundedProblem& p, const std::vector<double>& x, const std::vector<double>& r,
              const std::vector<std::vector<int32_t>>& groups, std::vector<double>* J) {
  const int32_t n = p.ParameterCount();
  std::fill(J->begin(), J->end(), 0.0);
  std::vector<double> rp(r.size()), h(n);
  for (const std::vector<int32_t>& group : groups) {
    std::vector<double> xp = x;
    for (int32_t j : group) {
      double& v = xp[j];
      const double step = p.Step(j);
      // Step inwards at an upper bound.
      const double before = v;
      v += step;
      p.Project(xp.data());
      // At an upper bound of 1 with a step of 0.01, 1.01 is projected back to 1, so the value goes
      // to 0.99 and h is -0.01. From 0.995 the projection stops at 1, and h is the 0.005 really
      // moved.
      if (xp[j] == before) v = before - step;
      h[j] = xp[j] - before;
    }
    p.Project(xp.data());
    p.Cost(xp.data(), rp.data());
    for (int32_t j : group) {
      if (h[j] == 0) continue;
      // Only the rows j reaches are filled: changes in other rows may come from other parameters
      // of the group.
      for (int32_t row : p.Reach(j)) {
        (*J)[static_cast<size_t>(row) * n + j] = (rp[row] - r[row]) / h[j];
      }
    }
  }
}

}  // namespace

void MinimizeWithinBounds(const BoundedProblem& p, double* x_io) {
  const int32_t n = p.ParameterCount(), nr = p.ResidualCount();
  const std::vector<std::vector<int32_t>> groups = p.Groups();
  p.Project(x_io);
  std::vector<double> x(x_io, x_io + n), r(nr), J(static_cast<size_t>(nr) * n);
  double cost = p.Cost(x.data(), r.data());
  double lambda = kFirstDamping;
  auto Jk = [&](int32_t k, int32_t i) { return J[static_cast<size_t>(k) * n + i]; };
  // A NaN cost also fails this test, and the projected start is returned.
  for (int32_t iter = 0; iter < kIterations && cost > kSmallCost; ++iter) {
    Jacobian(p, x, r, groups, &J);
    // Normal equations.
    Matrix A(n);
    std::vector<double> g(n);
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        double s = 0;
        for (int32_t k = 0; k < nr; ++k) s += Jk(k, i) * Jk(k, j);
        A(i, j) = s;
      }
      double s = 0;
      for (int32_t k = 0; k < nr; ++k) s += Jk(k, i) * r[k];
      g[i] = s;
    }
    bool improved = false;
    for (int32_t tries = 0; tries < kDampings && !improved; ++tries) {
      Matrix M = A;
      std::vector<double> b(n), step(n);
      for (int32_t i = 0; i < n; ++i) {
        // The 1e-9 matters for a parameter that moves no residual: its diagonal entry is 0, and
        // scaling alone would leave the matrix singular. Its gradient is 0 too, so it stays put.
        M(i, i) += lambda * (A(i, i) + 1e-9);
        b[i] = -g[i];
      }
      if (!SolveLinear(&M, &b, &step)) {
        lambda *= 10;
        continue;
      }
      std::vector<double> xn = x;
      for (int32_t i = 0; i < n; ++i) xn[i] += step[i];
      p.Project(xn.data());
      std::vector<double> rn(nr);
      const double cn = p.Cost(xn.data(), rn.data());
      // A NaN cost compares false, so such a step is rejected and the damping grows.
      if (cn < cost) {
        x = xn;
        r = rn;
        cost = cn;
        lambda = std::max(lambda * 0.3, kLeastDamping);
        improved = true;
      } else {
        lambda *= 10;
      }
    }
    // x has not moved, so another round would only compute the same Jacobian again.
    if (!improved) break;
  }
  std::copy(x.begin(), x.end(), x_io);
}

}  // namespace vork::stats
