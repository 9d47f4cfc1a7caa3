/*
 * Collects numeric helpers that keep no changing state: pitch ratios, primes, selection, linear
 * solvers, polynomial roots and wavelets. The solvers come in pairs, where a decomposition
 * overwrites its matrix and the matching solve reads that result. Root finding feeds the predictor
 * projection, and the filter setters fill the structure that the wavelet steps read. Most routines
 * write their result over the caller's data.
 */
#include "dsp/NumericRoutines.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// A ratio of 2 gives 12 semitones and 1.5 about 7.02; SemitonesToRatio is the inverse.
double RatioToSemitones(double ratio) { return 12.0 * std::log2(ratio); }
double SemitonesToRatio(double semitones) { return std::exp2(semitones / 12.0); }

void GeneratePrimes(uint32_t* table, uint32_t count) {
  if (!table || count == 0) return;
  // Unfilled entries must be 1, because the divisor search below uses the first of them as its end
  // marker. The finished table starts 1, 2, 3, 5, 7.
  for (uint32_t i = 0; i < count; ++i) table[i] = 1;
  if (count < 2) return;
  table[1] = 2;
  uint32_t filled = 2;
  for (uint32_t i = 3; filled < count; ++i) {
    // The first unfilled entry still holds 1 and always divides.
    uint32_t j = 1;
    while (i % table[j] != 0) ++j;
    // Reaching a 1 means that no stored prime divides i. For 9 the search stops at 3 instead, so 9
    // is skipped.
    if (table[j] == 1) table[filled++] = i;
  }
}

// Expects ascending entries. When none is above x the last one is returned, so the result can be
// at or below x.
uint32_t FindPrimeAbove(const uint32_t* table, uint32_t count, uint32_t x) {
  if (!table || count == 0) return 0;
  for (uint32_t i = 0; i < count; ++i)
    if (table[i] > x) return table[i];
  return table[count - 1];
}

// Quickselect with a zero-based k, clamped to the last element. It returns the k-th smallest value
// and leaves arr reordered. For {5, 1, 4} and k = 1 the answer is 4.
float SelectKth(uint32_t k, uint32_t n, float* arr) {
  if (!arr || n == 0) return 0.0f;
  if (k >= n) k = n - 1;
  int64_t l = 0, ir = int64_t(n) - 1;
  const int64_t kk = k;
  for (;;) {
    if (ir <= l + 1) {
      if (ir == l + 1 && arr[ir] < arr[l]) std::swap(arr[l], arr[ir]);
      return arr[kk];
    }
    // Median of three: the middle element joins the two ends, which guards against lopsided splits
    // on sorted input.
    const int64_t mid = (l + ir) >> 1;
    std::swap(arr[mid], arr[l + 1]);
    if (arr[l] > arr[ir]) std::swap(arr[l], arr[ir]);
    if (arr[l + 1] > arr[ir]) std::swap(arr[l + 1], arr[ir]);
    if (arr[l] > arr[l + 1]) std::swap(arr[l], arr[l + 1]);
    // arr[l+1] <= arr[l] <= arr[ir]: the pivot sits at l, the outer two bound the scans.
    std::swap(arr[l], arr[l + 1]);
    // The scans need no index checks, since arr[l + 1] stops the downward one and arr[ir] the
    // upward one.
    int64_t i = l + 1, j = ir;
    const float a = arr[l];
    for (;;) {
      do ++i;
      while (arr[i] < a);
      do --j;
      while (arr[j] > a);
      if (j < i) break;
      std::swap(arr[i], arr[j]);
    }
    arr[l] = arr[j];
    arr[j] = a;
    // The pivot is now at its final index j, so only the side holding kk is kept. If j equals kk
    // both bounds cross and the next pass returns.
    if (j >= kk) ir = j - 1;
    if (j <= kk) l = i;
  }
}

namespace {
float Dot(const float* a, const float* b, int n) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}
}  // namespace

// Reads the upper triangle and writes the factor below the diagonal, with its diagonal kept apart,
// so the original upper half survives. {{4, 2}, {2, 5}} gives diagonal {2, 2} and m[1][0] = 1.
int CholeskyDecompose(float** m, int n, float* diagonal) {
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      float s = m[i][j];
      for (int k = i - 1; k >= 0; --k) s -= m[i][k] * m[j][k];
      if (i == j) {
        // A pivot at or below zero means the matrix is not positive definite; the factor is then
        // incomplete and must not be solved with.
        if (s <= 0.0f) return -1;
        diagonal[i] = std::sqrt(s);
      } else {
        m[j][i] = s / diagonal[i];
      }
    }
  }
  return 0;
}

// Solves forwards with the factor, then backwards with its transpose. b and x may be the same
// array, because b[i] is read before x[i] is written.
void CholeskySolve(float** m, int n, const float* diagonal, const float* b, float* x) {
  for (int i = 0; i < n; ++i) {
    float s = b[i];
    for (int k = i - 1; k >= 0; --k) s -= m[i][k] * x[k];
    x[i] = s / diagonal[i];
  }
  for (int i = n - 1; i >= 0; --i) {
    float s = x[i];
    for (int k = i + 1; k < n; ++k) s -= m[k][i] * x[k];
    x[i] = s / diagonal[i];
  }
}

// Same layout as CholeskyDecompose, with the inner sum taken as a dot product of two rows. The
// summation order differs, so the last bits may too.
int CholeskyDecomposeVector(float** m, int n, float* diagonal) {
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {
      const float s = m[i][j] - Dot(m[i], m[j], i);
      if (i == j) {
        if (s <= 0.0f) return -1;
        diagonal[i] = std::sqrt(s);
      } else {
        m[j][i] = s / diagonal[i];
      }
    }
  }
  return 0;
}

void CholeskySolveVector(float** m, int n, const float* diagonal, const float* b, float* x) {
  for (int i = 0; i < n; ++i) x[i] = (b[i] - Dot(m[i], x, i)) / diagonal[i];
  for (int i = n - 1; i >= 0; --i) {
    float s = x[i];
    for (int k = i + 1; k < n; ++k) s -= m[k][i] * x[k];
    x[i] = s / diagonal[i];
  }
}

// Householder factorisation. The reflection vectors replace the lower part of a including its
// diagonal, R stays above it, and the diagonal of R goes to d. A singular matrix is reported with
// -1, but the remaining columns are still processed.
int QRDecompose(float** a, int n, float* c, float* d) {
  int sing = 0;
  for (int k = 0; k < n - 1; ++k) {
    float scale = 0.0f;
    for (int i = k; i < n; ++i) scale = std::max(scale, std::fabs(a[i][k]));
    if (scale == 0.0f) {
      sing = -1;
      c[k] = d[k] = 0.0f;
      continue;
    }
    // Dividing by the largest entry keeps the squares below from overflowing or vanishing.
    for (int i = k; i < n; ++i) a[i][k] /= scale;
    float sum = 0.0f;
    for (int i = k; i < n; ++i) sum += a[i][k] * a[i][k];
    // Taking the sign of the pivot avoids cancellation in the next addition. A column (3, 4) is
    // scaled to (0.75, 1), giving sigma 1.25, c = 2.5 and d = -5, the column's length with its
    // sign turned.
    const float sigma = std::copysign(std::sqrt(sum), a[k][k]);
    a[k][k] += sigma;
    c[k] = sigma * a[k][k];
    d[k] = -scale * sigma;
    for (int j = k + 1; j < n; ++j) {
      float s = 0.0f;
      for (int i = k; i < n; ++i) s += a[i][k] * a[i][j];
      const float tau = s / c[k];
      for (int i = k; i < n; ++i) a[i][j] -= tau * a[i][k];
    }
  }
  d[n - 1] = a[n - 1][n - 1];
  if (d[n - 1] == 0.0f) sing = -1;
  return sing;
}

// Applies the stored reflections to b, then substitutes backwards through R, leaving the solution
// in b. It divides by d, so it needs a decomposition that returned 0.
void QRSolve(float** a, int n, const float* c, const float* d, float* b) {
  for (int j = 0; j < n - 1; ++j) {
    if (c[j] == 0.0f) continue;
    float s = 0.0f;
    for (int i = j; i < n; ++i) s += a[i][j] * b[i];
    const float tau = s / c[j];
    for (int i = j; i < n; ++i) b[i] -= tau * a[i][j];
  }
  b[n - 1] /= d[n - 1];
  for (int i = n - 2; i >= 0; --i) {
    float s = 0.0f;
    for (int j = i + 1; j < n; ++j) s += a[i][j] * b[j];
    b[i] = (b[i] - s) / d[i];
  }
}

// Factors out the larger part so that its square is never formed and cannot overflow: (3, 4) gives
// 4 * sqrt(1 + 0.75²) = 5.
float ComplexMagnitude(FComplex z) {
  const float x = std::fabs(z.re), y = std::fabs(z.im);
  if (x == 0.0f) return y;
  if (y == 0.0f) return x;
  if (x > y) {
    const float t = y / x;
    return x * std::sqrt(1.0f + t * t);
  }
  const float t = x / y;
  return y * std::sqrt(1.0f + t * t);
}

namespace {
using cf = std::complex<float>;
inline cf C(FComplex z) { return {z.re, z.im}; }
inline FComplex F(cf z) { return {z.real(), z.imag()}; }
inline float Abs(cf z) { return ComplexMagnitude(F(z)); }
}  // namespace

// Laguerre's method on coefficients a[0] ... a[m] in ascending order. root supplies the starting
// guess and receives the result, even when the limit of 80 iterations ends in -1.
int LaguerreRoot(const FComplex* a, int m, FComplex* root, int* iterations) {
  constexpr int kMR = 8, kMT = 10, kMaxIt = kMT * kMR;
  constexpr float kEps = 1.0e-7f;
  static const float frac[kMR + 1] = {0.0f, 0.5f, 0.25f, 0.75f, 0.13f, 0.38f, 0.62f, 0.88f, 1.0f};
  cf x = C(*root);
  for (int iter = 1; iter <= kMaxIt; ++iter) {
    if (iterations) *iterations = iter;
    cf b = C(a[m]), d(0.0f, 0.0f), f(0.0f, 0.0f);
    float err = Abs(b);
    const float abx = Abs(x);
    for (int j = m - 1; j >= 0; --j) {
      // Horner's scheme for the value b, the first derivative d and half the second derivative f.
      // The updates run from f to b because each needs the previous value of the next.
      f = x * f + d;
      d = x * d + b;
      b = x * b + C(a[j]);
      err = Abs(b) + abx * err;
    }
    err *= kEps;
    // err estimates the rounding error of the evaluation; a value below it cannot be told from
    // zero.
    if (Abs(b) <= err) {
      *root = F(x);
      return 0;
    }
    const cf g = d / b;
    const cf g2 = g * g;
    const cf h = g2 - 2.0f * f / b;
    const cf sq = std::sqrt(float(m - 1) * (float(m) * h - g2));
    cf gp = g + sq, gm = g - sq;
    const float abp = Abs(gp), abm = Abs(gm);
    // The larger denominator gives the smaller step, towards the nearer root. If both are zero, a
    // step of length 1 + |x| at a changing angle leaves the spot.
    if (abp < abm) gp = gm;
    const cf dx = std::max(abp, abm) > 0.0f ? cf(float(m), 0.0f) / gp : std::polar(1.0f + abx, float(iter));
    const cf x1 = x - dx;
    if (x == x1) {
      *root = F(x);
      return 0;
    }
    // Every tenth step is shortened by a fraction from the table, to break out of a cycle.
    if (iter % kMT)
      x = x1;
    else
      x = x - frac[iter / kMT] * dx;
  }
  *root = F(x);
  return -1;
}

// Moves the predictor's roots radially onto the unit circle, so that its free response neither
// decays nor grows apart from rounding. For a = {0, -0.25} the roots ±0.5i become ±i and a becomes
// {0, -1}. Since a is written last, a failed root search leaves it unchanged.
int ProjectPredictorRootsOnUnitCircle(float* a, int p) {
  if (!a || p <= 0) return p == 0 ? 0 : -1;
  // Ascending coefficients of z^p - a[0] z^(p-1) - ... - a[p-1].
  std::vector<FComplex> poly(size_t(p) + 1), work(size_t(p) + 1);
  for (int k = 0; k < p; ++k) poly[size_t(p - 1 - k)] = {-a[k], 0.0f};
  poly[size_t(p)] = {1.0f, 0.0f};
  work = poly;
  std::vector<FComplex> roots(size_t(p) + 1);
  int its = 0;
  for (int j = p; j >= 1; --j) {
    FComplex x{0.0f, 0.0f};
    if (LaguerreRoot(work.data(), j, &x, &its) != 0) return -1;
    roots[size_t(j)] = x;
    // Divides the found root out of work, so the next search meets a polynomial of one degree
    // less.
    cf b = C(work[size_t(j)]);
    for (int jj = j - 1; jj >= 0; --jj) {
      const cf c = C(work[size_t(jj)]);
      work[size_t(jj)] = F(b);
      b = C(x) * b + c;
    }
  }
  for (int j = 1; j <= p; ++j) {
    // Deflation piles up rounding errors, so each root is refined against the full polynomial.
    if (LaguerreRoot(poly.data(), p, &roots[size_t(j)], &its) != 0) return -1;
    if (std::fabs(roots[size_t(j)].im) <= 2.0f * 2.0e-6f * std::fabs(roots[size_t(j)].re)) roots[size_t(j)].im = 0.0f;
  }
  std::sort(roots.begin() + 1, roots.end(), [](const FComplex& x, const FComplex& y) { return x.re < y.re; });
  // Expand the product of (z - r) over the roots moved onto the circle.
  std::vector<cf> prod(size_t(p) + 1, cf(0.0f, 0.0f));
  prod[0] = cf(1.0f, 0.0f);  // prod[i] = coefficient of z^i
  int deg = 0;
  for (int j = 1; j <= p; ++j) {
    const float mag = ComplexMagnitude(roots[size_t(j)]);
    // A root at zero has no direction and stays where it is.
    const cf r = mag > 0.0f ? C(roots[size_t(j)]) / mag : cf(0.0f, 0.0f);
    ++deg;
    // Multiplies by (z - r) in place; going downwards keeps prod[i - 1] at its old value until it
    // has been used.
    for (int i = deg; i >= 1; --i) prod[size_t(i)] = prod[size_t(i - 1)] - r * prod[size_t(i)];
    prod[0] = -r * prod[0];
  }
  // Conjugate pairs cancel the imaginary parts up to rounding, so only the real part is kept.
  for (int k = 0; k < p; ++k) a[k] = -prod[size_t(p - 1 - k)].real();
  return 0;
}

namespace {
const float kD4[4] = {0.4829629131445341f, 0.8365163037378079f, 0.2241438680420134f, -0.1294095225512604f};
const float kD20[20] = {
    0.02667005790055555358661744877f,  0.18817680007769148902089297368f,  0.52720118893172558648174482796f,
    0.68845903945360356574187178255f,  0.28117234366057746074872699845f,  -0.24984642432731537941610189792f,
    -0.19594627437737704350429925432f, 0.12736934033579326008267723320f,  0.09305736460357235116035228984f,
    -0.07139414716639708714533609308f, -0.02945753682187581285828323760f, 0.03321267405934100173976365318f,
    0.00360655356695616965542329142f,  -0.01073317548333057504431811411f, 0.00139535174705290116578931845f,
    0.00199240529518505611715874224f,  -0.00068585669495971162656137098f, -0.00011646685512928545095148097f,
    0.00009358867032006959133405013f,  -0.00001326420289452124481243668f};

template <int N>
struct HighPass {
  float v[N];
  explicit HighPass(const float (&low)[N]) {
    // The high-pass is the low-pass reversed with alternating signs: for N = 4, v[0] = low[3] and
    // v[1] = -low[2].
    for (int k = 0; k < N; ++k) v[k] = (k % 2 ? -1.0f : 1.0f) * low[N - 1 - k];
  }
};
}  // namespace

void DaubechiesD4Filters(WaveletFilter* filter) {
  // Static because the caller's structure only points at it and has to stay valid after the
  // return.
  static const HighPass<4> high(kD4);
  filter->ncof = 4;
  filter->ioff = filter->joff = -2;
  filter->cc = kD4;
  filter->cr = high.v;
}

void DaubechiesD20Filters(WaveletFilter* filter) {
  static const HighPass<20> high(kD20);
  filter->ncof = 20;
  filter->ioff = filter->joff = -10;
  filter->cc = kD20;
  filter->cr = high.v;
}

// One level of the periodic transform. Forwards, smooth values go to the first half and details to
// the second; a negative direction applies the transpose, which undoes this for orthogonal
// filters. n must be a power of two, since indices wrap through a mask.
void WaveletStep(float* a, uint32_t n, const WaveletFilter* wf, int direction) {
  if (!a || !wf || n < 4) return;
  // Steps run on the offline threads; the scratch buffer is the caller's cost.
  std::vector<float> w(n, 0.0f);
  // A multiple of n that keeps indices positive despite the negative offsets. With n = 8 and four
  // coefficients, i = 3 starts at 38 & 7 = 6 and reads 6, 7, 0, 1.
  const int64_t nmod = int64_t(wf->ncof) * n;
  const int64_t n1 = int64_t(n) - 1;
  const uint32_t nh = n >> 1;
  for (uint32_t i = 0; i < nh; ++i) {
    const int64_t ni = 2 * int64_t(i) + nmod + wf->ioff + 2;
    const int64_t nj = 2 * int64_t(i) + nmod + wf->joff + 2;
    if (direction >= 0) {
      for (int32_t k = 0; k < wf->ncof; ++k) {
        w[i] += wf->cc[k] * a[(ni + k) & n1];
        w[i + nh] += wf->cr[k] * a[(nj + k) & n1];
      }
    } else {
      const float ai = a[i], ai1 = a[i + nh];
      for (int32_t k = 0; k < wf->ncof; ++k) {
        w[size_t((ni + k) & n1)] += wf->cc[k] * ai;
        w[size_t((nj + k) & n1)] += wf->cr[k] * ai1;
      }
    }
  }
  std::copy(w.begin(), w.end(), a);
}

void WaveletTransform(float* a, uint32_t n, const WaveletFilter* wf, int direction) {
  if (!a || !wf || n < 4) return;
  if (direction >= 0) {
    // Each level works on the smooth half left by the one before: 16, 8, then 4. The inverse has
    // to climb back in the opposite order.
    for (uint32_t nn = n; nn >= 4; nn >>= 1) WaveletStep(a, nn, wf, direction);
  } else {
    for (uint32_t nn = 4; nn <= n; nn <<= 1) WaveletStep(a, nn, wf, direction);
  }
}
