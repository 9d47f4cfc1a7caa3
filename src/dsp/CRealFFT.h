#pragma once
// Real FFT of size 2B over FFTW in the packed split-complex form the
// convolver modules compute in: B real and B imaginary values, element 0
// holding DC (real) and Nyquist (imaginary). The forward transform is scaled
// by 2 and the inverse is unnormalised, so a forward-inverse pair gains
// 2 * 2B; the modules' output scale 0.25 / (2B) undoes the two forward
// transforms and the inverse of one convolution. This is the one place where
// FFTW's layout and scaling are converted.

#include <cstdint>

#include "dsp/AlignedFloats.h"

class CRealFFT {
public:
  CRealFFT() = default;
  ~CRealFFT();
  CRealFFT(const CRealFFT&) = delete;
  CRealFFT& operator=(const CRealFFT&) = delete;

  // Plans for 2^log2Size real points; false when it cannot. Not for the
  // real-time path: the planner runs under one process-wide mutex.
  bool Create(uint32_t log2Size);
  void Destroy();
  bool IsValid() const { return forward_ != nullptr; }
  uint32_t Size() const { return size_; }

  // time: 2B samples; re, im: B values each. May run on the real-time path.
  void Forward(const float* time, float* re, float* im) const;
  // re, im: B values each; time: 2B samples.
  void Inverse(const float* re, const float* im, float* time) const;

private:
  uint32_t size_ = 0;
  void* forward_ = nullptr;  // fftwf_plan
  void* inverse_ = nullptr;
  AlignedFloats real_;        // 2B work samples
  float* complex_ = nullptr;  // B + 1 interleaved complex values (fftwf_malloc)
};
