#pragma once
// Bezier curves of a fixed degree: the Bernstein basis is computed once per
// curve parameter, then any control points turn into curve points.

#include <cstdint>
#include <memory>

class CBSpline {
public:
  // A negative degree is refused with -50 (CXException).
  explicit CBSpline(int32_t degree);
  virtual ~CBSpline();
  CBSpline(const CBSpline&) = delete;
  CBSpline& operator=(const CBSpline&) = delete;

  int32_t SetParameters(const double* parameters, int32_t count);
  int32_t Evaluate2D(const double* xCtrl, const double* yCtrl, double* xOut, double* yOut) const;
  int32_t Evaluate1D(const double* ctrl, double* out) const;
  void EvaluateAt2D(int32_t n, const double* xCtrl, const double* yCtrl, double* xOut, double* yOut, double t) const;
  double EvaluateAtMapped(int32_t n, const double* ctrl, double value, double start, double end) const;
  // n + 1 values, C(n, j) t^j (1 - t)^(n - j).
  std::unique_ptr<double[]> BasisAt(double t) const;

  int32_t Degree() const { return degree_; }
  int32_t ParameterCount() const { return count_; }
  const double* BasisRow(int32_t i) const { return basis_[i]; }

private:
  static void Basis(int32_t n, double t, double* b);
  void freeTables();

  int32_t degree_;
  int32_t count_ = 0;
  double* parameters_ = nullptr;
  double** basis_ = nullptr;
};
