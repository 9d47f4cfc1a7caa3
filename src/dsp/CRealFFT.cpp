/*
 * Runs real transforms through two FFTW plans made over buffers the object owns. Create must have
 * succeeded before Forward or Inverse is called. Both are const yet work in real_ and complex_, so
 * one object serves one call at a time, while separate objects can run side by side.
 */
#include "dsp/CRealFFT.h"

#include <fftw3.h>

#include <cstring>
#include <mutex>

namespace {
// FFTW's planner is not thread-safe; executing plans is.
std::mutex& PlannerMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

CRealFFT::~CRealFFT() { Destroy(); }

bool CRealFFT::Create(uint32_t log2Size) {
  // Destroy takes the planner mutex itself, so it has to run before the lock below. Running it
  // first also means a refused size leaves the object empty.
  Destroy();
  if (log2Size < 1 || log2Size > 26) return false;
  const uint32_t n = 1u << log2Size;
  const uint32_t half = n / 2;
  real_ = MakeAlignedFloats(n);
  if (!real_) return false;
  std::lock_guard<std::mutex> lock(PlannerMutex());
  complex_ = static_cast<float*>(fftwf_malloc(sizeof(fftwf_complex) * (half + 1)));
  if (!complex_) {
    real_.reset();
    return false;
  }
  auto* c = reinterpret_cast<fftwf_complex*>(complex_);
  // FFTW_ESTIMATE does not touch the arrays; FFTW_DESTROY_INPUT is the c2r default.
  fftwf_plan f = fftwf_plan_dft_r2c_1d(int(n), real_.get(), c, FFTW_ESTIMATE);
  fftwf_plan i = fftwf_plan_dft_c2r_1d(int(n), c, real_.get(), FFTW_ESTIMATE);
  // The mutex is already held here, so the plans are dropped directly and not through Destroy.
  if (!f || !i) {
    if (f) fftwf_destroy_plan(f);
    if (i) fftwf_destroy_plan(i);
    fftwf_free(complex_);
    complex_ = nullptr;
    real_.reset();
    return false;
  }
  forward_ = f;
  inverse_ = i;
  size_ = n;
  return true;
}

void CRealFFT::Destroy() {
  if (forward_ || inverse_ || complex_) {
    std::lock_guard<std::mutex> lock(PlannerMutex());
    if (forward_) fftwf_destroy_plan(static_cast<fftwf_plan>(forward_));
    if (inverse_) fftwf_destroy_plan(static_cast<fftwf_plan>(inverse_));
    if (complex_) fftwf_free(complex_);
  }
  forward_ = inverse_ = nullptr;
  complex_ = nullptr;
  real_.reset();
  size_ = 0;
}

void CRealFFT::Forward(const float* time, float* re, float* im) const {
  const uint32_t half = size_ / 2;
  std::memcpy(real_.get(), time, sizeof(float) * size_);
  auto* c = reinterpret_cast<fftwf_complex*>(complex_);
  fftwf_execute_dft_r2c(static_cast<fftwf_plan>(forward_), real_.get(), c);
  // The bins at 0 and half have no imaginary part, so im[0] is free for the second. With n = 4 and
  // all ones, c[0][0] is 4 and re[0] is 8.
  re[0] = 2.0f * c[0][0];
  im[0] = 2.0f * c[half][0];
  for (uint32_t k = 1; k < half; ++k) {
    re[k] = 2.0f * c[k][0];
    im[k] = 2.0f * c[k][1];
  }
}

void CRealFFT::Inverse(const float* re, const float* im, float* time) const {
  const uint32_t half = size_ / 2;
  auto* c = reinterpret_cast<fftwf_complex*>(complex_);
  c[0][0] = re[0];
  c[0][1] = 0.0f;
  c[half][0] = im[0];
  c[half][1] = 0.0f;
  for (uint32_t k = 1; k < half; ++k) {
    c[k][0] = re[k];
    c[k][1] = im[k];
  }
  fftwf_execute_dft_c2r(static_cast<fftwf_plan>(inverse_), c, real_.get());
  std::memcpy(time, real_.get(), sizeof(float) * size_);
}
