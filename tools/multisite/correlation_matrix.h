// Correlation matrices of a group of stations: the Cholesky factor the
// multi-site run draws with, and the nearest correlation matrix for a
// pairwise fit that is not positive definite. Shared by vork-multisite and
// the multi-site fit of vork-stats; needs nothing of the program.
#ifndef VORK_TOOLS_MULTISITE_CORRELATION_MATRIX_H_
#define VORK_TOOLS_MULTISITE_CORRELATION_MATRIX_H_

#include <cstddef>
#include <vector>

namespace vork::multisite {

// A symmetric n x n matrix, row-major.
struct Matrix {
  size_t n = 0;
  std::vector<double> a;
  explicit Matrix(size_t size = 0, double fill = 0.0) : n(size), a(size * size, fill) {}
  static Matrix Identity(size_t size);
  double& operator()(size_t i, size_t j) { return a[i * n + j]; }
  double operator()(size_t i, size_t j) const { return a[i * n + j]; }
};

// Lower Cholesky factor L (L L' = c) in *l, column-major packed as the run
// uses it: column j holds rows j..n-1. False when c is not positive definite
// (a pivot at or below `min_pivot`).
bool Cholesky(const Matrix& c, std::vector<float>* l, double min_pivot = 1e-10);

// Eigenvalues (ascending) and, in the columns of *vectors, eigenvectors of a
// symmetric matrix, by cyclic Jacobi rotations.
void SymmetricEigen(const Matrix& c, std::vector<double>* values, Matrix* vectors);

// The smallest eigenvalue.
double MinEigenvalue(const Matrix& c);

// The correlation matrix nearest to c in the Frobenius norm whose smallest
// eigenvalue is at least `floor` (Higham's alternating projections with
// Dykstra's correction). Returns it; *distance is the Frobenius norm of the
// change (over the whole matrix, both triangles).
Matrix NearestCorrelation(const Matrix& c, double floor, double* distance);

}  // namespace vork::multisite

#endif  // VORK_TOOLS_MULTISITE_CORRELATION_MATRIX_H_
