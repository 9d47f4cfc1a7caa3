/*
 * Checks small numeric routines against answers known beforehand: hand-worked values, a sorted
 * copy, or a system built from a chosen solution. The matrix routines take an array of row
 * pointers and work in two steps, where a decompose call fills the matrix and side arrays that the
 * matching solve call then reads. Several routines change their arguments in place, so the tests
 * hand them fresh copies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "dsp/NumericRoutines.h"

namespace {

// Row-pointer view of a row-major n x n matrix.
struct Matrix {
  // v must hold n * n values. The row pointers point into data, so use a Matrix where it was
  // built: the rows of a copy would still point into the source's data.
  explicit Matrix(std::vector<float> v, int n) : data(std::move(v)), rows(size_t(n)) {
    for (int i = 0; i < n; ++i) rows[size_t(i)] = data.data() + size_t(i) * size_t(n);
  }
  float** get() { return rows.data(); }
  std::vector<float> data;
  std::vector<float*> rows;
};

}  // namespace

TEST(NumericRoutines, SemitonesAndPrimes) {
  EXPECT_EQ(SemitonesToRatio(12.0), 2.0);
  EXPECT_EQ(RatioToSemitones(0.5), -12.0);
  EXPECT_NEAR(SemitonesToRatio(RatioToSemitones(1.2345)), 1.2345, 1e-12);

  uint32_t t[6];
  GeneratePrimes(t, 6);
  EXPECT_EQ(std::vector<uint32_t>(t, t + 6), (std::vector<uint32_t>{1, 2, 3, 5, 7, 11}));
  // The result is strictly greater than the given value, so 7 gives 11. Past the end of the table
  // the last entry is the answer, as for 20.
  EXPECT_EQ(FindPrimeAbove(t, 6, 7), 11u);
  EXPECT_EQ(FindPrimeAbove(t, 6, 20), 11u);
  EXPECT_EQ(FindPrimeAbove(t, 6, 0), 1u);
  uint32_t one[1] = {99};
  GeneratePrimes(one, 1);
  EXPECT_EQ(one[0], 1u);

  std::vector<uint32_t> big(1000);
  GeneratePrimes(big.data(), 1000);
  EXPECT_EQ(big[999], 7907u);  // the 998th prime
  for (size_t i = 2; i < big.size(); ++i)
    for (uint32_t d = 2; d * d <= big[i]; ++d) ASSERT_NE(big[i] % d, 0u) << big[i];
}

TEST(NumericRoutines, SelectKthMatchesSorting) {
  float v[5] = {5, 1, 4, 2, 3};
  EXPECT_EQ(SelectKth(2, 5, v), 3.0f);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  for (uint32_t n : {1u, 2u, 3u, 10u, 101u, 1000u}) {
    std::vector<float> values(n);
    for (float& x : values) x = dist(gen);
    if (n > 5) values[3] = values[4] = values[5];  // duplicates
    std::vector<float> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t k : {0u, n / 3, n / 2, n - 1}) {
      // SelectKth takes the array as non-const and may reorder it, so each k starts from the
      // unsorted values. k counts from 0.
      std::vector<float> work = values;
      EXPECT_EQ(SelectKth(k, n, work.data()), sorted[k]) << n << " " << k;
    }
  }
}

TEST(NumericRoutines, CholeskySolvesBothWays) {
  // A = L L^T with a known L; b = A x for a known x.
  const int n = 4;
  const float L[4][4] = {{2, 0, 0, 0}, {1, 3, 0, 0}, {-1, 0.5f, 1.5f, 0}, {0.25f, -1, 2, 1}};
  std::vector<float> a(16, 0.0f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) a[size_t(i * n + j)] += L[i][k] * L[j][k];
  const float x[4] = {1, -2, 0.5f, 3};
  float b[4] = {};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i] += a[size_t(i * n + j)] * x[j];

  for (bool vector : {false, true}) {
    // A new copy for each variant, since the factor is written into the matrix; its diagonal is
    // returned apart, in diag.
    Matrix m(a, n);
    float diag[4], sol[4];
    ASSERT_EQ(vector ? CholeskyDecomposeVector(m.get(), n, diag) : CholeskyDecompose(m.get(), n, diag), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(diag[i], L[i][i], 1e-5);
    EXPECT_NEAR(m.get()[3][1], L[3][1], 1e-5);
    if (vector)
      CholeskySolveVector(m.get(), n, diag, b, sol);
    else
      CholeskySolve(m.get(), n, diag, b, sol);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(sol[i], x[i], 1e-4) << i;
  }
  // The second pivot is 0, so the matrix is not positive definite and there is no factor to solve
  // with.
  Matrix zero({1, 0, 0, 0}, 2);
  float d[2];
  EXPECT_EQ(CholeskyDecompose(zero.get(), 2, d), -1);
  Matrix zero2({1, 0, 0, 0}, 2);
  EXPECT_EQ(CholeskyDecomposeVector(zero2.get(), 2, d), -1);
}

TEST(NumericRoutines, QRSolvesAndDetectsSingular) {
  const int n = 3;
  const std::vector<float> a = {2, -1, 0, 1, 3, 2, 0, 4, -1};
  const float x[3] = {0.5f, -1.5f, 2};
  float b[3] = {};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) b[i] += a[size_t(i * n + j)] * x[j];
  Matrix m(a, n);
  float c[3], d[3];
  ASSERT_EQ(QRDecompose(m.get(), n, c, d), 0);
  // The solution replaces the right-hand side in b.
  QRSolve(m.get(), n, c, d, b);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], x[i], 1e-5) << i;
  // The second row is zero, so the last pivot vanishes; in the matrix after it the first column is
  // zero, and the failure comes at the first step.
  Matrix s({1, 2, 0, 0}, 2);
  EXPECT_EQ(QRDecompose(s.get(), 2, c, d), -1);
  Matrix col({0, 1, 0, 1}, 2);
  EXPECT_EQ(QRDecompose(col.get(), 2, c, d), -1);
}

TEST(NumericRoutines, ComplexMagnitudeAndLaguerre) {
  EXPECT_EQ(ComplexMagnitude({-3, 0}), 3.0f);
  EXPECT_EQ(ComplexMagnitude({0, -2}), 2.0f);
  EXPECT_FLOAT_EQ(ComplexMagnitude({3, 4}), 5.0f);
  // Squaring 3e30 would give 9e60, far beyond the float range of about 3.4e38.
  EXPECT_FLOAT_EQ(ComplexMagnitude({3e30f, 4e30f}), 5e30f);  // no overflow

  // (z - 2)(z + 1) = z^2 - z - 2, ascending.
  const FComplex p[3] = {{-2, 0}, {-1, 0}, {1, 0}};
  // root is the starting point on the way in and the root found on the way out. The degree is 2,
  // so the polynomial has three coefficients.
  FComplex root{1.5f, 0};
  int its = 0;
  ASSERT_EQ(LaguerreRoot(p, 2, &root, &its), 0);
  EXPECT_NEAR(root.re, 2.0f, 1e-5);
  EXPECT_GT(its, 0);
  // z^2 + 1 from a real start finds +-i.
  const FComplex q[3] = {{1, 0}, {0, 0}, {1, 0}};
  root = {0.3f, 0.0f};
  ASSERT_EQ(LaguerreRoot(q, 2, &root, &its), 0);
  // Either of the two roots is a right answer, so the sign is left open.
  EXPECT_NEAR(std::fabs(root.im), 1.0f, 1e-5);
  EXPECT_NEAR(root.re, 0.0f, 1e-5);
}

TEST(NumericRoutines, PredictorRootsMoveOntoTheUnitCircle) {
  // Real roots 0.5 and 0.8: z^2 - 1.3 z + 0.4 becomes (z - 1)^2.
  float a[2] = {1.3f, -0.4f};
  // The array holds a0, a1 of z^2 - a0 z - a1, hence the signs 1.3 and -0.4. (z - 1)^2 = z^2 - 2 z
  // + 1 therefore reads back as 2 and -1.
  ASSERT_EQ(ProjectPredictorRootsOnUnitCircle(a, 2), 0);
  EXPECT_NEAR(a[0], 2.0f, 1e-4);
  EXPECT_NEAR(a[1], -1.0f, 1e-4);
  // A complex pair 0.9 e^(+-i 0.7) and a real root -0.5: radii become 1, angles stay.
  const std::complex<double> r1 = std::polar(0.9, 0.7), r2 = std::conj(r1), r3 = -0.5;
  // (z - r1)(z - r2)(z - r3) = z^3 - s1 z^2 + s2 z - s3.
  const double s1 = (r1 + r2 + r3).real(), s2 = (r1 * r2 + r1 * r3 + r2 * r3).real(), s3 = (r1 * r2 * r3).real();
  // By the same sign rule z^3 - s1 z^2 + s2 z - s3 is stored as s1, -s2, s3.
  float b[3] = {float(s1), float(-s2), float(s3)};
  ASSERT_EQ(ProjectPredictorRootsOnUnitCircle(b, 3), 0);
  const std::complex<double> u1 = std::polar(1.0, 0.7), u2 = std::conj(u1), u3 = -1.0;
  EXPECT_NEAR(b[0], (u1 + u2 + u3).real(), 1e-4);
  EXPECT_NEAR(b[1], -(u1 * u2 + u1 * u3 + u2 * u3).real(), 1e-4);
  EXPECT_NEAR(b[2], (u1 * u2 * u3).real(), 1e-4);
}

TEST(NumericRoutines, DaubechiesFiltersAreOrthonormalAndInvert) {
  WaveletFilter d4, d20;
  DaubechiesD4Filters(&d4);
  DaubechiesD20Filters(&d20);
  EXPECT_EQ(d4.ncof, 4);
  EXPECT_EQ(d4.ioff, -2);
  EXPECT_EQ(d20.ncof, 20);
  EXPECT_EQ(d20.joff, -10);
  for (const WaveletFilter* f : {&d4, &d20}) {
    double sum = 0, sq = 0, highSum = 0;
    for (int k = 0; k < f->ncof; ++k) {
      sum += f->cc[k];
      sq += double(f->cc[k]) * f->cc[k];
      highSum += f->cr[k];
      // The high-pass filter is the low-pass one reversed with every second sign flipped: for four
      // taps cr[0] = cc[3] and cr[1] = -cc[2].
      EXPECT_EQ(f->cr[k], (k % 2 ? -1.0f : 1.0f) * f->cc[f->ncof - 1 - k]);
    }
    EXPECT_NEAR(sum, std::sqrt(2.0), 1e-6) << f->ncof;
    EXPECT_NEAR(sq, 1.0, 1e-6) << f->ncof;
    EXPECT_NEAR(highSum, 0.0, 1e-6) << f->ncof;
    // Orthogonal to its even shifts.
    for (int s = 2; s < f->ncof; s += 2) {
      double dot = 0;
      for (int k = 0; k + s < f->ncof; ++k) dot += double(f->cc[k]) * f->cc[k + s];
      EXPECT_NEAR(dot, 0.0, 1e-6) << f->ncof << " shift " << s;
    }

    std::vector<float> data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = float(std::sin(0.3 * double(i)) + 0.1 * double(i % 7));
    std::vector<float> w = data;
    WaveletTransform(w.data(), 64, f, 1);
    double energyIn = 0, energyOut = 0;
    for (size_t i = 0; i < 64; ++i) {
      energyIn += double(data[i]) * data[i];
      energyOut += double(w[i]) * w[i];
    }
    // An orthonormal transform keeps the sum of squares, which is also why the inverse below can
    // restore the data.
    EXPECT_NEAR(energyOut, energyIn, 1e-3 * energyIn);
    WaveletTransform(w.data(), 64, f, -1);
    for (size_t i = 0; i < 64; ++i) EXPECT_NEAR(w[i], data[i], 1e-4) << f->ncof << " " << i;
  }
  // A constant has no detail at the finest level with D4.
  std::vector<float> c(8, 1.0f);
  WaveletStep(c.data(), 8, &d4, 1);
  // One step puts the smooth values in the first half and the detail in the second. On ones a
  // smooth value is the sum of the taps, sqrt(2); the last pair gets it too because the filter
  // wraps round to the start.
  for (size_t i = 4; i < 8; ++i) EXPECT_NEAR(c[i], 0.0f, 1e-6);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(c[i], std::sqrt(2.0f), 1e-6);
  float two[2] = {3, 4};
  // Two samples are too few for a step, so they come back unchanged.
  WaveletTransform(two, 2, &d4, 1);
  EXPECT_EQ(two[0], 3.0f);
  EXPECT_EQ(two[1], 4.0f);
}
