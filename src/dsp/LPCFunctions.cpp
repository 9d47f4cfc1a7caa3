/*
 * Fits linear predictors to audio and uses them to rebuild missing samples. LPCEstimate derives
 * coefficients by Burg's method. Both interpolators choose the missing samples that minimise the
 * squared prediction error, so they set up normal equations from the coefficients and the known
 * samples. The scattered case solves them by Cholesky factorisation, the single gap by a Levinson
 * recursion. The one piece of shared state is the noise generator, which is guarded by a mutex.
 */
#include "dsp/LPCFunctions.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/DebugSinks.h"
#include "dsp/LPCNoiseGenerator.h"
#include "dsp/NumericRoutines.h"

namespace {
std::mutex gNoiseMutex;
LPCNoiseGenerator gNoise(1);

// Lets a refusal be written as one return statement that also leaves a trace.
int Fail() {
  DebugPrint("\nLPCEstimate: failed!");
  return -1;
}
}  // namespace

void LPCEstimateSeed(uint32_t seed) {
  std::lock_guard<std::mutex> lock(gNoiseMutex);
  gNoise.Seed(seed);
}

int LPCEstimate(const float* x, uint32_t n, uint32_t minOrder, uint32_t maxOrder, uint32_t* order, float* errorPower,
                float noiseLevel, float* a) {
  if (!x || !order || !errorPower || !a || n < 2 || n > kLPCEstimateMaxBlock || maxOrder > kLPCEstimateMaxOrder)
    return Fail();
  // f and b hold n - 1 values, which is why a block may have 4097 samples.
  float f[4096], b[4096], prev[512];
  float e = 0.0f;
  for (uint32_t k = 0; k < n; ++k) e += x[k] * x[k];
  *errorPower = e / float(n);
  // Pairs each sample with its successor: f is the earlier one, b the later one.
  for (uint32_t k = 0; k + 1 < n; ++k) {
    f[k] = x[k];
    b[k] = x[k + 1];
  }
  if (noiseLevel != 0.0f) {
    // Held for the whole run of draws, so concurrent calls do not interleave and a seed gives
    // repeatable noise. Each used entry of f and b gets exactly one draw, and changing the order
    // would change the results.
    std::lock_guard<std::mutex> lock(gNoiseMutex);
    f[0] += gNoise.Noise(noiseLevel);
    b[n - 2] += gNoise.Noise(noiseLevel);
    for (uint32_t j = 0; j + 3 <= n; ++j) {
      f[j + 1] += gNoise.Noise(noiseLevel);
      b[j] += gNoise.Noise(noiseLevel);
    }
  }
  if (maxOrder == 0) return Fail();
  for (uint32_t i = 0;; ++i) {
    if (i + 1 >= n) return Fail();
    // One pair is lost with each order, so the order has to stay below n.
    const uint32_t L = n - 1 - i;
    float num = 0.0f, den = 0.0f;
    for (uint32_t j = 0; j < L; ++j) {
      num += f[j] * b[j];
      den += f[j] * f[j] + b[j] * b[j];
    }
    // Silence ends up here, so an all-zero block without added noise is reported as a failure.
    if (den == 0.0f) return Fail();
    // Since 2fb never exceeds f² + b², k lies within -1 ... 1 apart from rounding. For x = {1, 2},
    // k = 4 / 5 = 0.8 and the error power drops from 2.5 to 0.9.
    const float k = 2.0f * num / den;
    const float ePrev = *errorPower;
    *errorPower = (1.0f - k * k) * *errorPower;
    const float drop = ePrev - *errorPower;
    a[i] = k;
    // Levinson update of the lower coefficients. It reads them in mirrored order, so it needs the
    // copy in prev.
    for (uint32_t m = 0; m < i; ++m) a[m] = prev[m] - k * prev[i - 1 - m];
    *order = i + 1;
    // The early stop compares an absolute drop in power, not one relative to the signal level.
    if (i + 1 == maxOrder || (i + 1 >= minOrder && drop < 0.000001f)) return 0;
    std::memcpy(prev, a, (i + 1) * sizeof(float));
    // Runs in place because index j is written after its last read and index j + 1 still holds old
    // values.
    for (uint32_t j = 0; j + 1 < L; ++j) {
      f[j] = f[j] - k * b[j];
      b[j] = b[j + 1] - k * f[j + 1];
    }
  }
}

int LSARInterpolate(float* x, uint32_t N, const uint32_t* u, uint32_t m, uint32_t p, const float* a, float** M,
                    bool checkRange) {
  if (m == 0) return 0;
  if (!x || !u || !M || (p > 0 && !a) || N > kLSARMaxBlock || m > kLSARMaxMissing) return -1;
  // Positions must rise strictly; a duplicate would give two equal rows and a singular matrix.
  for (uint32_t k = 0; k < m; ++k)
    if (u[k] >= N || (k > 0 && u[k] <= u[k - 1])) return -1;
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t j = i; j < m; ++j) {
      // Unknowns more than p apart share no prediction error, so their entry stays 0. With p = 1
      // and a = {0.9}, the diagonal is 1.81 and neighbours get -0.9. The limit leaves out errors
      // beyond the block's end, which brings the diagonal for the last sample down to 1.
      const uint32_t d = u[j] - u[i];
      const uint32_t lo = u[i];
      double v = 0.0;
      if (d <= p) {
        v = d == 0 ? 1.0 : -double(a[d - 1]);
        const uint32_t lim = std::min(N - 1 - lo, p);
        for (uint32_t s = 0; s + d < lim; ++s) v += double(a[s]) * double(a[s + d]);
      }
      M[i][j] = M[j][i] = float(v);
    }
  float diag[3072], r[3072], y[3072], e[4096];
  if (CholeskyDecomposeVector(M, int(m), diag) != 0) {
    DebugPrint("\nLSARInterpolate: matrix not definite positive!");
    return -1;
  }
  // With the unknowns at zero, e holds just the part of the error due to known samples, from which
  // the right-hand side is built.
  for (uint32_t k = 0; k < m; ++k) x[u[k]] = 0.0f;
  for (uint32_t i = 0; i < N; ++i) {
    double s = 0.0;
    for (uint32_t k = 0; k < std::min(p, i); ++k) s += double(a[k]) * double(x[i - 1 - k]);
    e[i] = float(double(x[i]) - s);
  }
  for (uint32_t k = 0; k < m; ++k) {
    double s = -double(e[u[k]]);
    const uint32_t lim = std::min(N - 1 - u[k], p);
    for (uint32_t j = 0; j < lim; ++j) s += double(e[u[k] + 1 + j]) * double(a[j]);
    r[k] = float(s);
  }
  CholeskySolveVector(M, int(m), diag, r, y);
  // A refusal at this point leaves the missing samples at zero; the factorisation failure above
  // leaves x untouched.
  if (checkRange)
    for (uint32_t k = 0; k < m; ++k)
      if (y[k] < -1.0f || y[k] > 1.0f) {
        DebugPrint("\nLSARInterpolate: values out of range!");
        return -1;
      }
  for (uint32_t k = 0; k < m; ++k) x[u[k]] = y[k];
  return 0;
}

int LSARInterpolateGap(float* x, uint32_t m, uint32_t p, const float* a) {
  if (!x || (p > 0 && !a) || m == 0 || m > kLSARGapMaxLength || m + p > kLSARGapMaxSpan) return -1;
  // Toeplitz vector: t[m-1+i] = t[m-1-i] = R(i).
  float t[6146];
  for (uint32_t i = 0; i < m; ++i) {
    // With p known samples on both sides no sum is cut short, so entries depend on the distance
    // alone and one vector replaces the matrix. For p = 1, a = {0.9} and m = 3, t is {0, -0.9,
    // 1.81, -0.9, 0}.
    double v = i == 0 ? 1.0 : (i > p ? 0.0 : -double(a[i - 1]));
    if (i < p)
      for (uint32_t k = 0; k < p - i; ++k) v += double(a[k]) * double(a[k + i]);
    t[m - 1 + i] = t[m - 1 - i] = float(v);
  }
  for (uint32_t i = 0; i < m; ++i) x[p + i] = 0.0f;
  float e[3584];
  for (uint32_t i = 0; i < m + p; ++i) {
    double s = 0.0;
    for (uint32_t k = 0; k < p; ++k) s += double(x[p + i - 1 - k]) * double(a[k]);
    e[i] = float(double(x[i + p]) - s);
  }
  float r[3072];
  for (uint32_t i = 0; i < m; ++i) {
    double s = -double(e[i]);
    for (uint32_t j = 0; j < p; ++j) s += double(e[i + j + 1]) * double(a[j]);
    r[i] = float(s);
  }
  // Levinson recursion for a general Toeplitz system, solution straight into
  // the gap. With 1-based indices R(i - j) = t[m-1 + i - j] =: T(m + i - j).
  float* sol = x + p;
  float g[3073], h[3073];
  auto T = [&](int32_t idx) { return t[idx - 1]; };  // idx 1 ... 2m - 1
  auto X = [&](int32_t j) -> float& { return sol[j - 1]; };
  auto Y = [&](int32_t j) { return r[j - 1]; };
  const int32_t n = int32_t(m);
  if (T(n) == 0.0f) return -1;
  X(1) = Y(1) / T(n);
  if (n == 1) return 0;
  g[1] = T(n - 1) / T(n);
  h[1] = T(n + 1) / T(n);
  // Each pass extends the solution from k to k + 1 unknowns. g and h are the helper vectors that
  // correct the earlier unknowns when one is added.
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t k1 = k + 1;
    float sxn = -Y(k1), sd = -T(n);
    for (int32_t j = 1; j <= k; ++j) {
      sxn += T(n + k1 - j) * X(j);
      sd += T(n + k1 - j) * g[k - j + 1];
    }
    if (sd == 0.0f) return -1;
    X(k1) = sxn / sd;
    for (int32_t j = 1; j <= k; ++j) X(j) -= X(k1) * g[k - j + 1];
    // Leaves before g and h are extended, as nothing would use them any more.
    if (k1 == n) return 0;
    float sgn = -T(n - k1), shn = -T(n + k1), sgd = -T(n);
    for (int32_t j = 1; j <= k; ++j) {
      sgn += T(n + j - k1) * g[j];
      shn += T(n + k1 - j) * h[j];
      sgd += T(n + j - k1) * h[k - j + 1];
    }
    if (sgd == 0.0f) return -1;
    g[k1] = sgn / sgd;
    h[k1] = shn / sd;
    int32_t kk = k;
    const int32_t half = (k + 1) >> 1;
    const float pp = g[k1], qq = h[k1];
    // Works inwards from both ends, because g[j] needs the old h[kk] and the reverse. For odd k
    // the middle element meets itself and gets the same value twice.
    for (int32_t j = 1; j <= half; ++j) {
      const float pt1 = g[j], pt2 = g[kk], qt1 = h[j], qt2 = h[kk];
      g[j] = pt1 - pp * qt2;
      g[kk] = pt2 - pp * qt1;
      h[j] = qt1 - qq * pt2;
      h[kk--] = qt2 - qq * pt1;
    }
  }
  return 0;
}
