/*
 * Turns a symmetric matrix into a correlation matrix that can be factored, and factors it.
 * NearestCorrelation alternates between raising the eigenvalues, which SymmetricEigen finds, and
 * restoring the unit diagonal, then tries the result with Cholesky. Symmetry of the input is taken
 * for granted and not checked. The functions share no state and leave their input matrix as it
 * was.
 */
#include "multisite/correlation_matrix.h"

#include <algorithm>
#include <cmath>

namespace vork::multisite {

Matrix Matrix::Identity(size_t size) {
  Matrix m(size);
  for (size_t i = 0; i < size; ++i) m(i, i) = 1.0;
  return m;
}

namespace {

// x . y over the first n, in four running sums (the loop then pipelines).
double Dot(const double* x, const double* y, size_t n) {
  double s[4] = {0, 0, 0, 0};
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    for (int q = 0; q < 4; ++q) s[q] += x[k + q] * y[k + q];
  }
  for (; k < n; ++k) s[0] += x[k] * y[k];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace

// The factor comes out packed by columns, lower triangle only: a 2 x 2 matrix with 0.6 beside the
// unit diagonal gives 1, 0.6, 0.8, the last from sqrt(1 - 0.36). On failure `l` is left untouched.
bool Cholesky(const Matrix& c, std::vector<float>* l, double min_pivot) {
  const size_t n = c.n;
  Matrix d(n);
  for (size_t j = 0; j < n; ++j) {
    const double* dj = &d.a[j * n];
    const double s = c(j, j) - Dot(dj, dj, j);
    // Written as a negation so that a NaN pivot fails too.
    if (!(s > min_pivot)) return false;
    const double p = std::sqrt(s);
    d(j, j) = p;
    for (size_t i = j + 1; i < n; ++i) d(i, j) = (c(i, j) - Dot(&d.a[i * n], dj, j)) / p;
  }
  l->clear();
  l->reserve(n * (n + 1) / 2);
  for (size_t j = 0; j < n; ++j) {
    for (size_t i = j; i < n; ++i) l->push_back(static_cast<float>(d(i, j)));
  }
  return true;
}

// Cyclic Jacobi: each rotation zeroes one off-diagonal pair, and v gathers the rotations. The
// values come out in rising order, with the vector of values[k] in column k.
void SymmetricEigen(const Matrix& c, std::vector<double>* values, Matrix* vectors) {
  const size_t n = c.n;
  Matrix a = c;
  Matrix v = Matrix::Identity(n);
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, diag = 0.0;
    for (size_t i = 0; i < n; ++i) {
      diag += a(i, i) * a(i, i);
      for (size_t j = i + 1; j < n; ++j) off += a(i, j) * a(i, j);
    }
    if (off <= 1e-30 * std::max(diag, 1e-300)) break;
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = p + 1; q < n; ++q) {
        const double apq = a(p, q);
        if (std::fabs(apq) < 1e-300) continue;
        const double theta = (a(q, q) - a(p, p)) / (2.0 * apq);
        // The smaller root keeps the rotation within 45 degrees. With a unit diagonal and 0.6
        // beside it, theta is 0, t is 1 and the diagonal becomes 0.4 and 1.6.
        const double t = (theta >= 0 ? 1.0 : -1.0) /
                         (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
        for (size_t k = 0; k < n; ++k) {
          const double akp = a(k, p), akq = a(k, q);
          a(k, p) = cs * akp - sn * akq;
          a(k, q) = sn * akp + cs * akq;
        }
        // Rotates the rows of what the column loop just wrote; both are needed to keep the matrix
        // symmetric and its eigenvalues unchanged.
        for (size_t k = 0; k < n; ++k) {
          const double apk = a(p, k), aqk = a(q, k);
          a(p, k) = cs * apk - sn * aqk;
          a(q, k) = sn * apk + cs * aqk;
        }
        for (size_t k = 0; k < n; ++k) {
          const double vkp = v(k, p), vkq = v(k, q);
          v(k, p) = cs * vkp - sn * vkq;
          v(k, q) = sn * vkp + cs * vkq;
        }
      }
    }
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return a(x, x) < a(y, y); });
  values->assign(n, 0.0);
  *vectors = Matrix(n);
  for (size_t k = 0; k < n; ++k) {
    (*values)[k] = a(order[k], order[k]);
    for (size_t i = 0; i < n; ++i) (*vectors)(i, k) = v(i, order[k]);
  }
}

double MinEigenvalue(const Matrix& c) {
  if (c.n == 0) return 1.0;
  std::vector<double> values;
  Matrix vectors;
  SymmetricEigen(c, &values, &vectors);
  return values.front();
}

namespace {

// The nearest symmetric matrix whose eigenvalues are all at least `floor`.
Matrix ProjectEigenvalues(const Matrix& x, double floor) {
  std::vector<double> values;
  Matrix v;
  SymmetricEigen(x, &values, &v);
  const size_t n = x.n;
  Matrix out(n);
  for (size_t k = 0; k < n; ++k) {
    const double lambda = std::max(values[k], floor);
    for (size_t i = 0; i < n; ++i) {
      const double vi = v(i, k) * lambda;
      for (size_t j = 0; j < n; ++j) out(i, j) += vi * v(j, k);
    }
  }
  return out;
}

}  // namespace

Matrix NearestCorrelation(const Matrix& c, double floor, double* distance) {
  const size_t n = c.n;
  Matrix y = c, dykstra(n);
  for (int iter = 0; iter < 500; ++iter) {
    Matrix r = y;
    // Dykstra's correction: the last eigenvalue step's change is taken back before the next one.
    // Plain alternation would also reach a matrix meeting both conditions, but not in general the
    // nearest.
    for (size_t i = 0; i < n * n; ++i) r.a[i] -= dykstra.a[i];
    Matrix x = ProjectEigenvalues(r, floor);
    for (size_t i = 0; i < n * n; ++i) dykstra.a[i] = x.a[i] - r.a[i];
    Matrix next = x;
    for (size_t i = 0; i < n; ++i) {
      next(i, i) = 1.0;
      for (size_t j = i + 1; j < n; ++j) next(i, j) = next(j, i) = 0.5 * (x(i, j) + x(j, i));
    }
    double change = 0.0;
    for (size_t i = 0; i < n * n; ++i) change = std::max(change, std::fabs(next.a[i] - y.a[i]));
    y = next;
    // The costly eigenvalue test runs only once the matrix has settled.
    if (change < 1e-9 && MinEigenvalue(y) >= floor * 0.5) break;
  }
  // The unit diagonal may leave the smallest eigenvalue a hair under the
  // floor: shrink towards the identity until the factor exists.
  std::vector<float> l;
  // A step turns an eigenvalue e into 0.999 e + 0.001 and keeps the unit diagonal, so small ones
  // rise; at most 60 steps are taken.
  for (int k = 0; k < 60 && !Cholesky(y, &l, floor * 0.1); ++k) {
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) {
        if (i != j) y(i, j) *= 0.999;
      }
    }
  }
  // Measured after the shrinking, over both triangles, so it covers every change made to `c`.
  double d = 0.0;
  for (size_t i = 0; i < n * n; ++i) d += (y.a[i] - c.a[i]) * (y.a[i] - c.a[i]);
  *distance = std::sqrt(d);
  return y;
}

}  // namespace vork::multisite
