/*
 * Convolves each channel with one block of impulse response by multiplying spectra. Initialization
 * must succeed first, then SetFilterBlock stores the filter spectrum, and ProcessBlock transforms
 * a window of two blocks, multiplies and keeps the second half of the result. Without buffers or a
 * valid FFT both calls return without doing anything. The time buffer is scratch for both, so they
 * must not run at the same time.
 */
#include "dsp/CFrequencyModule.h"

#include <cstring>

#include "core/ReportError.h"
#include "dsp/CDSP.h"

CFrequencyModule::CFrequencyModule(uint16_t channels, uint32_t blockSize, float gain)
    : CConvolverModule(channels, blockSize, 1, gain) {}

CFrequencyModule::~CFrequencyModule() { ReleaseBuffers(); }

OSStatus CFrequencyModule::Initialization() {
  try {
    ReleaseBuffers();
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 768 & 767 is
    // 512 and is refused.
    ThrowIf(channels_ == 0 || blockSize_ < 4 || (blockSize_ & (blockSize_ - 1)) != 0, kCXErrParam);
    const size_t b = size_t(spectrumLength_);
    ch_.reset(new (std::nothrow) Channel[channels_]);
    ThrowIfNil(ch_.get());
    for (uint32_t c = 0; c < channels_; ++c) {
      Channel& k = ch_[c];
      k.filterRe = MakeAlignedFloats(b);
      k.filterIm = MakeAlignedFloats(b);
      k.outRe = MakeAlignedFloats(b);
      k.outIm = MakeAlignedFloats(b);
      ThrowIfNil(k.filterRe.get());
      ThrowIfNil(k.filterIm.get());
      ThrowIfNil(k.outRe.get());
      ThrowIfNil(k.outIm.get());
    }
    workRe_ = MakeAlignedFloats(b);
    workIm_ = MakeAlignedFloats(b);
    time_ = MakeAlignedFloats(size_t(fftSize_));
    ThrowIfNil(workRe_.get());
    ThrowIfNil(workIm_.get());
    ThrowIfNil(time_.get());
    ThrowIf(!fft_.Create(uint32_t(log2FFTSize_)), kCXErrNilP);
    ComputeScale();
    return 0;
  } catch (const CXException& e) {
    ReportError("CFrequencyModule::Initialization FAILED!!", e.GetCode());
    // Frees whatever was allocated before the failure, so a half-built module looks the same as
    // one never initialised.
    ReleaseBuffers();
    return e.GetCode();
  } catch (...) {
    ReportError("CFrequencyModule::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

void CFrequencyModule::SetFilterBlock(uint32_t, const float* const* buffers, uint32_t offset) {
  if (!ch_ || !fft_.IsValid()) return;
  const size_t b = size_t(blockSize_);
  for (uint32_t c = 0; c < channels_; ++c) {
    float* t = time_.get();
    std::memcpy(t, buffers[c] + offset, b * sizeof(float));
    // The zero half leaves room for the tail of the convolution; without it the wrapped tail would
    // spoil the half that ProcessBlock keeps.
    std::memset(t + b, 0, b * sizeof(float));
    fft_.Forward(t, ch_[c].filterRe.get(), ch_[c].filterIm.get());
  }
}

void CFrequencyModule::ProcessBlock(const float* const* in, float* const* out, uint32_t inOffset, uint32_t outOffset,
                                    bool accumulate) {
  if (!ch_ || !fft_.IsValid()) return;
  const int32_t n = spectrumLength_;
  float* xr = workRe_.get();
  float* xi = workIm_.get();
  float* t = time_.get();
  for (uint32_t c = 0; c < channels_; ++c) {
    Channel& k = ch_[c];
    // Reads two blocks from inOffset, the older block first. The overlap lives in the caller's
    // window, not in this object.
    fft_.Forward(in[c] + inOffset, xr, xi);
    const float* hr = k.filterRe.get();
    const float* hi = k.filterIm.get();
    float* yr = k.outRe.get();
    float* yi = k.outIm.get();
    for (int32_t i = 0; i < n; ++i) {
      yr[i] = xr[i] * hr[i] - xi[i] * hi[i];
      yi[i] = xr[i] * hi[i] + xi[i] * hr[i];
    }
    // DC and Nyquist are two real values.
    yr[0] = xr[0] * hr[0];
    // The Nyquist value is packed into the imaginary slot of bin 0, so the general complex product
    // written there by the loop has to be replaced.
    yi[0] = xi[0] * hi[0];
    fft_.Inverse(yr, yi, t);
    float* o = out[c] + outOffset;
    // The first half contains wrapped-around samples and is dropped. With a block of 4, result 4
    // needs inputs 1 to 4, all inside the window, whereas result 0 would also draw on inputs 5 to
    // 7.
    const float* second = t + blockSize_;
    if (accumulate)
      for (int32_t i = 0; i < blockSize_; ++i) o[i] += second[i] * scale_;
    else
      for (int32_t i = 0; i < blockSize_; ++i) o[i] = second[i] * scale_;
  }
}

void CFrequencyModule::ClearHistory() {
  try {
    ThrowIfNil(ch_.get());
    for (uint32_t c = 0; c < channels_; ++c) {
      ThrowIfNil(ch_[c].outRe.get());
      ThrowIfNil(ch_[c].outIm.get());
      // Only the product spectra are cleared; the filter spectra stay, so processing can go on
      // without loading the response again.
      std::memset(ch_[c].outRe.get(), 0, size_t(spectrumLength_) * sizeof(float));
      std::memset(ch_[c].outIm.get(), 0, size_t(spectrumLength_) * sizeof(float));
    }
  } catch (const CXException& e) {
    ReportError("CFrequencyModule::ClearHistory FAILED!!", e.GetCode());
  }
}

void CFrequencyModule::ReleaseBuffers() {
  ch_.reset();
  workRe_.reset();
  workIm_.reset();
  time_.reset();
  fft_.Destroy();
}
