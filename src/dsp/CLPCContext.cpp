/*
 * Fits a linear predictor to a block of audio, measures how badly each sample is predicted, and
 * replaces chosen samples by values that fit the predictor. Initialization allocates everything, a
 * Burg estimate fills the coefficients, and the residual and interpolation methods then rely on
 * them. Only an estimate that returns 0 has rebuilt the coefficient copies, so the other methods
 * need that result first. The work arrays are shared: interpolation overwrites the residuals and
 * the Burg errors, so one object serves one caller at a time.
 */
#include "dsp/CLPCContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ReportError.h"
#include "dsp/CDSP.h"
#include "dsp/LPCNoiseGenerator.h"
#include "dsp/NumericRoutines.h"
#include "dsp/VectorRoutines.h"

namespace {
constexpr float kMinErrorDrop = 0.000001f;

// Returns zeroed memory or throws, so Initialization needs no check after each call.
template <typename T>
std::unique_ptr<T[]> Alloc(size_t n) {
  std::unique_ptr<T[]> p(new (std::nothrow) T[n]());
  ThrowIfNil(p.get());
  return p;
}
AlignedFloats AllocAligned(size_t n) {
  AlignedFloats p = MakeAlignedFloats(n);
  ThrowIfNil(p.get());
  return p;
}
}  // namespace

CLPCContext::~CLPCContext() { ReleaseBuffers(); }

void CLPCContext::ReleaseBuffers() {
  a_.reset();
  residual_.reset();
  for (auto& c : copies_) c.reset();
  for (auto& c : reversed_) c.reset();
  matrix_.reset();
  rows_.reset();
  f_.reset();
  b_.reset();
  prev_.reset();
  noise_.reset();
  rhs_.reset();
  lagCache_.reset();
  lagValid_.reset();
  order_ = maxOrder_ = blockLength_ = analysedLength_ = 0;
  // Only a borrowed pointer to the last analysed block; the caller owns those samples.
  analysed_ = nullptr;
  errorPower_ = errorDrop_ = residualMax_ = residualMean_ = noiseLevel_ = 0.0f;
}

OSStatus CLPCContext::Initialization(uint32_t maxOrder, uint32_t blockLength, float noiseLevel) {
  try {
    ReleaseBuffers();
    // Failures here also end in the catch below, so the caller receives kDSPErrInitFailed and not
    // the parameter code.
    ThrowIf(maxOrder == 0 || blockLength == 0 || maxOrder % 4 != 0 || blockLength % 4 != 0, kCXErrParam);
    // The matrix is blockLength squared floats.
    ThrowIf(blockLength > 16384 || maxOrder > 65536, kCXErrParam);
    const size_t p = maxOrder, n = blockLength;
    a_ = Alloc<float>(p);
    // Large enough for a block with maxOrder samples on either side, the limit to which the
    // residual methods clip n.
    residual_ = AllocAligned(n + 2 * p);
    for (auto& c : copies_) c = AllocAligned(p + 4);
    for (auto& c : reversed_) c = AllocAligned(p + 4);
    matrix_.reset(new (std::nothrow) AlignedFloats[n]);
    ThrowIfNil(matrix_.get());
    rows_ = Alloc<float*>(n);
    for (size_t i = 0; i < n; ++i) {
      matrix_[i] = AllocAligned(n);
      rows_[i] = matrix_[i].get();
    }
    f_ = Alloc<float>(n);
    b_ = Alloc<float>(n);
    prev_ = Alloc<float>(p);
    noise_ = Alloc<float>(n);
    rhs_ = Alloc<float>(n);
    lagCache_ = Alloc<float>(p + 1);
    lagValid_ = Alloc<uint8_t>(p + 1);
    maxOrder_ = maxOrder;
    blockLength_ = blockLength;
    noiseLevel_ = noiseLevel;
    LPCNoiseGenerator gen(0);
    // The noise is made once and reused, so analysing the same block twice gives the same
    // coefficients.
    for (size_t k = 0; k < n; ++k) noise_[k] = gen.Noise(noiseLevel);
    return 0;
  } catch (...) {
    ReportError("CLPCContext::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

// Copy k holds the coefficients behind k zeros, once in order and once reversed; with order 4 and
// k = 2 that is 0, 0, a0, a1, a2, a3. It must run after any change of a_ or order_, and it also
// drops the cached lags, which depend on both.
void CLPCContext::PrepareCoefficientCopies() {
  if (!a_) return;
  const uint32_t p = order_;
  for (uint32_t k = 0; k < 4; ++k) {
    float* c = copies_[k].get();
    float* r = reversed_[k].get();
    std::memset(c, 0, (maxOrder_ + 4) * sizeof(float));
    std::memset(r, 0, (maxOrder_ + 4) * sizeof(float));
    for (uint32_t i = 0; i < p; ++i) {
      c[k + i] = a_[i];
      r[k + i] = a_[p - 1 - i];
    }
  }
  for (uint32_t i = 0; i <= maxOrder_; ++i) lagValid_[i] = 0;
}

// Raises the order one step at a time from the forward and backward errors f and b. The step that
// reaches the stop condition is kept, so order_ includes it. A block of n samples supports at most
// n - 1 steps; going further, or errors that are all zero, returns -1.
int CLPCContext::BurgEstimate(const float* x, uint32_t n, uint32_t minOrder) {
  if (!a_ || !x || n == 0 || n > blockLength_) return -1;
  analysed_ = x;
  analysedLength_ = n;
  float* f = f_.get();
  float* b = b_.get();
  float* a = a_.get();
  float* prev = prev_.get();
  for (uint32_t k = 0; k < n; ++k) f[k] = noiseLevel_ == 0.0f ? x[k] : x[k] + noise_[k];
  for (uint32_t k = 0; k + 1 < n; ++k) b[k] = f[k + 1];
  float e = 0.0f;
  for (uint32_t k = 0; k < n; ++k) e += f[k] * f[k];
  e /= float(n);
  errorPower_ = e;
  if (maxOrder_ == 0) return -1;
  for (uint32_t i = 0;; ++i) {
    if (i + 1 >= n) return -1;
    const uint32_t L = n - 1 - i;
    float num = 0.0f, den = 0.0f;
    for (uint32_t j = 0; j < L; ++j) {
      num += f[j] * b[j];
      den += f[j] * f[j] + b[j] * b[j];
    }
    if (den == 0.0f) return -1;
    // As 2fb never exceeds f*f + b*b in size, k stays within -1 to 1 apart from rounding and the
    // error power does not grow. With the single pair f = 1, b = 0.5, k is 1 / 1.25 = 0.8 and the
    // power falls to 0.36 of its value.
    const float k = 2.0f * num / den;
    const float ePrev = errorPower_;
    errorPower_ = (1.0f - k * k) * errorPower_;
    errorDrop_ = ePrev - errorPower_;
    order_ = i + 1;
    a[i] = k;
    // Reads from prev because the update combines coefficients from both ends, and working in
    // place would use values already changed.
    for (uint32_t m = 0; m < i; ++m) a[m] = prev[m] - k * prev[i - 1 - m];
    if (order_ == maxOrder_ || (order_ >= minOrder && double(errorDrop_) < 0.000001)) {
      PrepareCoefficientCopies();
      return 0;
    }
    std::memcpy(prev, a, (i + 1) * sizeof(float));
    // Must run upwards: b[j] needs f[j + 1] and b[j + 1] from before this step. One pair is lost
    // per order.
    for (uint32_t j = 0; j + 1 < L; ++j) {
      const float fj = f[j];
      f[j] = fj - k * b[j];
      b[j] = b[j + 1] - k * f[j + 1];
    }
  }
}

// Differs from BurgEstimate in its stop: a step that gains too little is dropped, not kept. With
// minOrder 4 the fifth step is computed first and, if its gain is too small, order 4 remains. With
// minOrder 0 the order can end at 0.
int CLPCContext::BurgEstimateVector(const float* x, uint32_t n, uint32_t minOrder) {
  if (!a_ || !x || n == 0 || n > blockLength_) return -1;
  analysed_ = x;
  analysedLength_ = n;
  float* f = f_.get();
  float* b = b_.get();
  float* a = a_.get();
  float* prev = prev_.get();
  for (uint32_t k = 0; k < n; ++k) f[k] = x[k] + noise_[k];
  for (uint32_t k = 0; k + 1 < n; ++k) b[k] = f[k + 1];
  float e = 0.0f;
  for (uint32_t k = 0; k < n; ++k) e += f[k] * f[k];
  errorPower_ = e / float(n);
  order_ = 0;
  if (maxOrder_ == 0) return -1;
  for (uint32_t i = 0;; ++i) {
    if (i + 1 >= n) return -1;
    const uint32_t L = n - 1 - i;
    float num = 0.0f, den = 0.0f;
    for (uint32_t j = 0; j < L; ++j) {
      num += f[j] * b[j];
      den += f[j] * f[j] + b[j] * b[j];
    }
    if (den == 0.0f) return -1;
    const float k = 2.0f * num / den;
    const float ePrev = errorPower_;
    errorPower_ = (1.0f - k * k) * errorPower_;
    errorDrop_ = ePrev - errorPower_;
    if (i >= minOrder && errorDrop_ < kMinErrorDrop) {
      order_ = i;  // a still holds the previous step's coefficients
      PrepareCoefficientCopies();
      return 0;
    }
    a[i] = k;
    for (uint32_t m = 0; m < i; ++m) a[m] = prev[m] - k * prev[i - 1 - m];
    order_ = i + 1;
    if (order_ == maxOrder_) {
      PrepareCoefficientCopies();
      return 0;
    }
    std::memcpy(prev, a, (i + 1) * sizeof(float));
    for (uint32_t j = 0; j + 1 < L; ++j) {
      f[j] = f[j] - k * b[j];
      b[j] = b[j + 1] - k * f[j + 1];
    }
  }
}

// Squares the forward prediction error of n samples. x needs readable samples before it, order_
// rounded up to a multiple of four, because the products start at offsets divisible by four.
void CLPCContext::ResidualPowerVector(const float* x, uint32_t n) {
  residualMax_ = residualMean_ = 0.0f;
  if (!a_ || !x) return;
  n = std::min(n, blockLength_ + 2 * maxOrder_);
  const int32_t p = int32_t(order_);
  float sum = 0.0f;
  float* res = residual_.get();
  for (uint32_t i = 0; i < n; ++i) {
    // Number of samples to step back to reach such an offset. For i = 6 and order 5, i - p is 1,
    // so j is 1: the product starts at x[0], where the copy has a zero, and a4 to a0 meet x[1] to
    // x[5].
    const int32_t j = ((int32_t(i) - p) % 4 + 4) % 4;
    const float e = x[i] - VectorDotProduct(reversed_[j].get(), x + int32_t(i) - p - j, uint32_t(p + j));
    const float e2 = e * e;
    res[i] = e2;
    residualMax_ = std::max(residualMax_, e2);
    sum += e2;
  }
  // Divides by the length of the last analysed block if there is one, not by n.
  residualMean_ = sum / float(analysedLength_ ? analysedLength_ : std::max(n, 1u));
}

void CLPCContext::ResidualPowerForward(const float* x, uint32_t n) {
  residualMax_ = residualMean_ = 0.0f;
  if (!a_ || !x) return;
  n = std::min(n, blockLength_ + 2 * maxOrder_);
  float sum = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    float pred = 0.0f;
    for (uint32_t k = 0; k < order_; ++k) pred += a_[k] * x[int32_t(i) - 1 - int32_t(k)];
    const float e = x[i] - pred;
    residual_[i] = e * e;
    residualMax_ = std::max(residualMax_, e * e);
    sum += e * e;
  }
  residualMean_ = sum / float(analysedLength_ ? analysedLength_ : std::max(n, 1u));
}

// Predicts from both sides and keeps the smaller error, so a sample counts as badly predicted only
// if both directions miss it. x needs order_ readable samples before it and after its last sample.
void CLPCContext::ResidualPowerMinimum(const float* x, uint32_t n) {
  residualMax_ = residualMean_ = 0.0f;
  if (!a_ || !x) return;
  n = std::min(n, blockLength_ + 2 * maxOrder_);
  float sum = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    float fw = 0.0f, bw = 0.0f;
    for (uint32_t k = 0; k < order_; ++k) {
      fw += a_[k] * x[int32_t(i) - 1 - int32_t(k)];
      bw += a_[k] * x[i + 1 + k];
    }
    const float ef = x[i] - fw, eb = x[i] - bw;
    const float e2 = std::min(ef * ef, eb * eb);
    residual_[i] = e2;
    residualMax_ = std::max(residualMax_, e2);
    sum += e2;
  }
  residualMean_ = sum / float(analysedLength_ ? analysedLength_ : std::max(n, 1u));
}

// Works on the block of the last estimate, which the caller must have kept alive. The first half
// is predicted from later samples and the second from earlier ones, so nothing outside the block
// is read. In blocks shorter than twice the order, samples near the middle use fewer coefficients.
void CLPCContext::BlockResidual(bool vector) {
  residualMax_ = residualMean_ = 0.0f;
  const float* x = analysed_;
  const uint32_t n = analysedLength_;
  if (!a_ || !x || n < 2) return;
  const uint32_t p = order_;
  float sum = 0.0f;
  for (uint32_t i = 0; i < n; ++i) {
    float pred = 0.0f;
    if (i < n / 2) {
      // Backward, from the samples after i inside the block.
      const uint32_t len = std::min(p, n - 1 - i);
      if (vector)
        pred = VectorDotProduct(copies_[0].get(), x + i + 1, len);
      else
        for (uint32_t k = 0; k < len; ++k) pred += a_[k] * x[i + 1 + k];
    } else {
      const uint32_t len = std::min(p, i);
      // Skipping p - len entries leaves out the coefficients of the most distant samples, which
      // would lie before the block.
      if (vector)
        pred = VectorDotProduct(reversed_[0].get() + (p - len), x + i - len, len);
      else
        for (uint32_t k = 0; k < len; ++k) pred += a_[k] * x[i - 1 - k];
    }
    const float e = x[i] - pred;
    residual_[i] = e * e;
    residualMax_ = std::max(residualMax_, e * e);
    sum += e * e;
  }
  residualMean_ = sum / float(n);
}

void CLPCContext::ResidualPowerBlock() { BlockResidual(false); }
void CLPCContext::ResidualPowerBlockVector() { BlockResidual(true); }

// Sums the products of the error filter 1, -a0, -a1 ... with itself shifted by d, where d must be
// below the order. t is the number of samples after the earlier position. If t is below the order,
// the sum is cut at the end of the signal and computed afresh; otherwise it depends on d alone and
// is cached. For a = 0.5, 0.25, lag 0 gives 1 + 0.25 + 0.0625 = 1.3125 and lag 1 gives -0.5 +
// 0.125 = -0.375.
float CLPCContext::Lag(uint32_t d, uint32_t t) {
  const uint32_t p = order_;
  const float* a = a_.get();
  const float c0cd = d == 0 ? 1.0f : -a[d - 1];
  if (t < p) {
    float s = 0.0f;
    for (uint32_t i = 0; i + d < p && i + d < t; ++i) s += a[i] * a[i + d];
    return c0cd + s;
  }
  if (!lagValid_[d]) {
    lagCache_[d] = c0cd + VectorDotProduct(copies_[0].get(), copies_[0].get() + d, p - d);
    lagValid_[d] = 1;
  }
  return lagCache_[d];
}

// Replaces the samples at the positions u by those that minimise the squared prediction error,
// found from a symmetric system of m equations. Positions must rise strictly, lie below N and
// leave order_ samples before the first. With order 1, a0 = 1 and neighbours 2 and 4, the equation
// is 2y = 6, so the sample becomes 3.
int CLPCContext::InterpolateSamples(float* x, uint32_t N, const uint32_t* u, uint32_t m) {
  if (!a_ || !x || !u) return -1;
  if (m == 0) return 0;
  const uint32_t p = order_;
  if (m > blockLength_ || N > blockLength_ + 2 * maxOrder_ || u[0] < p) return -1;
  for (uint32_t k = 0; k < m; ++k)
    if (u[k] >= N || (k > 0 && u[k] <= u[k - 1])) return -1;
  float** M = rows_.get();
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t j = i; j < m; ++j) {
      const uint32_t d = u[j] - u[i];
      const uint32_t t = N - 1 - u[i];
      float v;
      // Positions further apart than the order share no error term. At exactly the order only the
      // last coefficient is left, and for order 0 the matrix is the identity.
      if (d > p)
        v = 0.0f;
      else if (d == p)
        v = p == 0 ? 1.0f : -a_[p - 1];
      else
        v = Lag(d, t);
      M[i][j] = M[j][i] = v;
    }
  float* diag = f_.get();
  if (CholeskyDecompose(M, int(m), diag) != 0) {
    std::fputs("!", stdout);
    std::fflush(stdout);
    return -1;
  }
  // Comes after the decomposition, so that a failure there leaves x unchanged. The zeros make the
  // errors below depend on the known samples alone.
  for (uint32_t k = 0; k < m; ++k) x[u[k]] = 0.0f;
  float* e = residual_.get();
  uint32_t done = 0;
  for (uint32_t k = 0; k < m; ++k) {
    const uint32_t end = std::min(u[k] + p + 1, N);
    // A position affects its own error and the next p. done keeps overlapping ranges from being
    // computed twice: with order 4 and positions 10 and 12, the first covers 10 to 14 and the
    // second only 15 and 16.
    for (uint32_t n = std::max(u[k], done); n < end; ++n)
      e[n] = x[n] - VectorDotProduct(reversed_[0].get(), x + n - p, p);
    done = std::max(done, end);
  }
  float* r = rhs_.get();
  for (uint32_t k = 0; k < m; ++k) {
    const uint32_t idx = u[k];
    const uint32_t t = N - 1 - idx;
    // The right side is the negated match of these errors with the error filter, cut off at the
    // end of the signal just as in the matrix.
    float s = -e[idx];
    for (uint32_t j = 0; j < std::min(p, t); ++j) s += a_[j] * e[idx + 1 + j];
    r[k] = s;
  }
  float* y = b_.get();
  CholeskySolve(M, int(m), diag, r, y);
  for (uint32_t k = 0; k < m; ++k) x[u[k]] = y[k];
  return 0;
}
