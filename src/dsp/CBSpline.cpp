/*
 * Turns control points into curve points by weighting them with Bernstein polynomials.
 * SetParameters tabulates one row of degree_ + 1 weights per curve parameter, and Evaluate1D and
 * Evaluate2D then only form dot products with those rows. The EvaluateAt methods bypass the table:
 * they take their own degree n and compute the weights for a single t on each call.
 */
#include "dsp/CBSpline.h"

#include "core/CXException.h"

CBSpline::CBSpline(int32_t degree) : degree_(degree) { ThrowIf(degree < 0, kCXErrParam); }

CBSpline::~CBSpline() { freeTables(); }

void CBSpline::freeTables() {
  if (basis_)
    for (int32_t i = 0; i < count_; ++i) delete[] basis_[i];
  delete[] basis_;
  delete[] parameters_;
  basis_ = nullptr;
  parameters_ = nullptr;
  count_ = 0;
}

// Raises the degree in place, one step per pass. For n = 2 and t = 0.25 it starts from {0.75,
// 0.25} and ends at {0.5625, 0.375, 0.0625}, which sums to 1. The array b needs room for n + 1
// values.
void CBSpline::Basis(int32_t n, double t, double* b) {
  b[0] = 1.0;
  if (n == 0) return;
  b[0] = 1.0 - t;
  b[1] = t;
  for (int32_t i = 2; i <= n; ++i) {
    b[i] = b[i - 1] * t;
    // Runs downwards because b[j] needs b[j - 1] from the previous degree, which an upward loop
    // would have overwritten.
    for (int32_t j = i - 1; j >= 1; --j) b[j] = b[j - 1] * t + b[j] * (1.0 - t);
    b[0] = b[0] * (1.0 - t);
  }
}

std::unique_ptr<double[]> CBSpline::BasisAt(double t) const {
  std::unique_ptr<double[]> b(new double[size_t(degree_) + 1]);
  Basis(degree_, t, b.get());
  return b;
}

int32_t CBSpline::SetParameters(const double* parameters, int32_t count) {
  freeTables();
  if (!parameters || count <= 0) return 0;
  parameters_ = new double[size_t(count)];
  // Rows start as null and count_ is set before they are filled, so if a later allocation throws,
  // freeTables can still delete the whole table.
  basis_ = new double*[size_t(count)]();
  count_ = count;
  for (int32_t i = 0; i < count; ++i) {
    parameters_[i] = parameters[i];
    basis_[i] = new double[size_t(degree_) + 1];
    Basis(degree_, parameters[i], basis_[i]);
  }
  return count_;
}

// Reads degree_ + 1 control points and writes count_ results; with no parameters set it writes
// nothing and returns 0.
int32_t CBSpline::Evaluate2D(const double* xCtrl, const double* yCtrl, double* xOut, double* yOut) const {
  for (int32_t i = 0; i < count_; ++i) {
    double x = 0.0, y = 0.0;
    for (int32_t j = 0; j <= degree_; ++j) {
      x += xCtrl[j] * basis_[i][j];
      y += yCtrl[j] * basis_[i][j];
    }
    xOut[i] = x;
    yOut[i] = y;
  }
  return count_;
}

int32_t CBSpline::Evaluate1D(const double* ctrl, double* out) const {
  for (int32_t i = 0; i < count_; ++i) {
    double v = 0.0;
    for (int32_t j = 0; j <= degree_; ++j) v += ctrl[j] * basis_[i][j];
    out[i] = v;
  }
  return count_;
}

void CBSpline::EvaluateAt2D(int32_t n, const double* xCtrl, const double* yCtrl, double* xOut, double* yOut,
                            double t) const {
  if (n < 0) return;
  std::unique_ptr<double[]> b(new double[size_t(n) + 1]);
  Basis(n, t, b.get());
  double x = 0.0, y = 0.0;
  for (int32_t j = 0; j <= n; ++j) {
    x += xCtrl[j] * b[j];
    y += yCtrl[j] * b[j];
  }
  *xOut = x;
  *yOut = y;
}

double CBSpline::EvaluateAtMapped(int32_t n, const double* ctrl, double value, double start, double end) const {
  if (n < 0) return 0.0;
  // Maps start to 0 and end to 1 without clamping: value 15 between 10 and 20 gives t = 0.5, and a
  // value outside the range extrapolates the curve.
  const double t = (value - start) / (end - start);
  std::unique_ptr<double[]> b(new double[size_t(n) + 1]);
  Basis(n, t, b.get());
  double v = 0.0;
  for (int32_t j = 0; j <= n; ++j) v += ctrl[j] * b[j];
  return v;
}
