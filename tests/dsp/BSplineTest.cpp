/*
 * Checks the spline class in two stages: the basis weights at a parameter, then curve points as
 * sums of control values times those weights. Evaluate1D and Evaluate2D use the parameters last
 * stored by SetParameters, so that call comes first, while the EvaluateAt forms take the parameter
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CXException.h"
#include "dsp/CBSpline.h"

TEST(BSpline, BernsteinBasis) {
  CBSpline cubic(3);
  auto b = cubic.BasisAt(0.5);
  EXPECT_EQ(std::vector<double>(b.get(), b.get() + 4), (std::vector<double>{0.125, 0.375, 0.375, 0.125}));
  // Against C(n, j) t^j (1 - t)^(n - j) for degree 5.
  CBSpline quintic(5);
  const double binom[6] = {1, 5, 10, 10, 5, 1};
  for (double t : {0.0, 0.1, 0.33, 0.9, 1.0}) {
    auto q = quintic.BasisAt(t);
    for (int j = 0; j <= 5; ++j)
      EXPECT_NEAR(q[j], binom[j] * std::pow(t, j) * std::pow(1 - t, 5 - j), 1e-15) << t << " " << j;
  }
  CBSpline flat(0);
  auto f = flat.BasisAt(0.7);
  EXPECT_EQ(f[0], 1.0);
  EXPECT_THROW(CBSpline(-1), CXException);
}

TEST(BSpline, EvaluatesCurvesAtItsParameters) {
  CBSpline cubic(3);
  const double t[3] = {0.0, 0.5, 1.0};
  ASSERT_EQ(cubic.SetParameters(t, 3), 3);
  const double xc[4] = {0, 1, 2, 3}, yc[4] = {0, 1, 1, 0};
  double xo[3], yo[3];
  ASSERT_EQ(cubic.Evaluate2D(xc, yc, xo, yo), 3);
  EXPECT_EQ(xo[0], 0.0);
  // With weights 0.125, 0.375, 0.375, 0.125 at t = 0.5, x is 0.375 + 0.75 + 0.375 = 1.5. These
  // binary fractions are exact, so plain equality works.
  EXPECT_EQ(xo[1], 1.5);
  EXPECT_EQ(xo[2], 3.0);
  EXPECT_EQ(yo[1], 0.75);
  double one[3];
  ASSERT_EQ(cubic.Evaluate1D(yc, one), 3);
  EXPECT_EQ(one[1], 0.75);
  double x = 0, y = 0;
  cubic.EvaluateAt2D(3, xc, yc, &x, &y, 0.5);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 0.75);
  EXPECT_EQ(cubic.EvaluateAtMapped(3, yc, 300.0, 100.0, 300.0), yc[3]);
  // 200 lies halfway between 100 and 300, so it maps to t = 0.5.
  EXPECT_EQ(cubic.EvaluateAtMapped(3, xc, 200.0, 100.0, 300.0), 1.5);

  double untouched[1] = {42};
  ASSERT_EQ(cubic.SetParameters(t, 0), 0);
  // An empty parameter set is valid: the result is a count of 0 and the output keeps its old
  // value.
  EXPECT_EQ(cubic.Evaluate1D(yc, untouched), 0);
  EXPECT_EQ(untouched[0], 42.0);

  CBSpline flat(0);
  ASSERT_EQ(flat.SetParameters(t, 3), 3);
  const double c0[1] = {0.3};
  double out[3];
  flat.Evaluate1D(c0, out);
  for (double v : out) EXPECT_EQ(v, 0.3);
}
