/*
 * Convolves each channel with a long impulse response cut into equal blocks, using one forward and
 * one inverse FFT per channel and call. ProcessBlock multiplies the input spectrum by every filter
 * block and adds the products to a ring of partial sums, each slot standing for one output block
 * now or later. The slot that has become complete is transformed back. Initialization comes first,
 * then SetFilterBlock for the blocks of the response. One ring index serves all channels.
 */
#include "dsp/CFrequencyMultiBlockModule.h"

#include <cstring>

#include "core/ReportError.h"
#include "dsp/CDSP.h"
#include "dsp/VectorRoutines.h"

CFrequencyMultiBlockModule::CFrequencyMultiBlockModule(uint16_t channels, uint32_t blockSize, uint32_t numOfBlocks,
                                                       float gain)
    : CConvolverModule(channels, blockSize, numOfBlocks, gain) {}

CFrequencyMultiBlockModule::~CFrequencyMultiBlockModule() { ReleaseBuffers(); }

OSStatus CFrequencyMultiBlockModule::Initialization() {
  try {
    ReleaseBuffers();
    ThrowIf(channels_ == 0 || numOfBlocks_ <= 0 || blockSize_ < 4 || (blockSize_ & (blockSize_ - 1)) != 0, kCXErrParam);
    const size_t b = size_t(spectrumLength_);
    ch_.reset(new (std::nothrow) Channel[channels_]);
    ThrowIfNil(ch_.get());
    for (uint32_t c = 0; c < channels_; ++c) {
      Channel& k = ch_[c];
      k.filters.reset(new (std::nothrow) Spectrum[size_t(numOfBlocks_)]);
      k.sums.reset(new (std::nothrow) Spectrum[size_t(numOfBlocks_)]);
      ThrowIfNil(k.filters.get());
      ThrowIfNil(k.sums.get());
      for (int32_t j = 0; j < numOfBlocks_; ++j) {
        for (Spectrum* s : {&k.filters[j], &k.sums[j]}) {
          s->re = MakeAlignedFloats(b);
          s->im = MakeAlignedFloats(b);
          ThrowIfNil(s->re.get());
          ThrowIfNil(s->im.get());
        }
      }
    }
    workRe_ = MakeAlignedFloats(b);
    workIm_ = MakeAlignedFloats(b);
    time_ = MakeAlignedFloats(size_t(fftSize_));
    ThrowIfNil(workRe_.get());
    ThrowIfNil(workIm_.get());
    ThrowIfNil(time_.get());
    ThrowIf(!fft_.Create(uint32_t(log2FFTSize_)), kCXErrNilP);
    ComputeScale();
    // Starts at the last slot because ProcessBlock advances before use, so the first call works on
    // slot 0.
    ring_ = numOfBlocks_ - 1;
    return 0;
  } catch (const CXException& e) {
    ReportError("CFrequencyMultiBlockModule::Initialization FAILED!!", e.GetCode());
    ReleaseBuffers();
    return e.GetCode();
  } catch (...) {
    ReportError("CFrequencyMultiBlockModule::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

void CFrequencyMultiBlockModule::SetFilterBlock(uint32_t k, const float* const* buffers, uint32_t offset) {
  // A block index past the response is ignored without a report.
  if (!ch_ || !fft_.IsValid() || k >= uint32_t(numOfBlocks_)) return;
  const size_t b = size_t(blockSize_);
  float* t = time_.get();
  for (uint32_t c = 0; c < channels_; ++c) {
    std::memcpy(t, buffers[c] + offset, b * sizeof(float));
    // Padding the block with as many zeros keeps the wrapped tail out of the half that is output.
    std::memset(t + b, 0, b * sizeof(float));
    fft_.Forward(t, ch_[c].filters[k].re.get(), ch_[c].filters[k].im.get());
  }
}

void CFrequencyMultiBlockModule::ProcessBlock(const float* const* in, float* const* out, uint32_t inOffset,
                                              uint32_t outOffset, bool accumulate) {
  if (!ch_ || !fft_.IsValid()) return;
  const int32_t nb = numOfBlocks_;
  const int32_t len = spectrumLength_;
  // Advanced once per call and outside the channel loop, so that all channels stay on the same
  // slot.
  ring_ = ring_ + 1 == nb ? 0 : ring_ + 1;
  float* xr = workRe_.get();
  float* xi = workIm_.get();
  float* t = time_.get();
  const SplitComplex x{xr, xi};
  for (uint32_t c = 0; c < channels_; ++c) {
    Channel& k = ch_[c];
    fft_.Forward(in[c] + inOffset, xr, xi);
    {
      // This slot was output on the previous call, so the product for the last filter block
      // overwrites it instead of being added; that assignment is what clears the ring. With three
      // blocks and ring_ at 0, the last block goes to slot 2, block 1 is added to slot 1 and block
      // 0 to slot 0. With a single block the slot is filled and output in the same call.
      Spectrum& z = k.sums[(ring_ + nb - 1) % nb];
      const Spectrum& h = k.filters[nb - 1];
      float* zr = z.re.get();
      float* zi = z.im.get();
      const float* hr = h.re.get();
      const float* hi = h.im.get();
      for (int32_t i = 0; i < len; ++i) {
        zr[i] = xr[i] * hr[i] - xi[i] * hi[i];
        zi[i] = xr[i] * hi[i] + xi[i] * hr[i];
      }
      // Bin 0 holds two separate real values, DC and Nyquist, so it is multiplied part by part.
      zr[0] = xr[0] * hr[0];
      zi[0] = xi[0] * hi[0];
    }
    for (int32_t j = nb - 2; j >= 0; --j) {
      Spectrum& z = k.sums[(ring_ + j) % nb];
      const Spectrum& h = k.filters[j];
      // The vector routine treats bin 0 as a complex number. Its old sums are saved here and the
      // two real products added to them afterwards, which discards what the routine wrote there.
      const float re0 = z.re[0], im0 = z.im[0];
      ComplexMultiplyAccumulate4(x, SplitComplex{h.re.get(), h.im.get()}, SplitComplex{z.re.get(), z.im.get()},
                                 uint32_t(len));
      z.re[0] = re0 + xr[0] * h.re[0];
      z.im[0] = im0 + xi[0] * h.im[0];
    }
    // Block 0 was added just now and the later blocks on earlier calls, so this sum is complete.
    // Its contents are not needed again, since the next call overwrites the slot.
    Spectrum& done = k.sums[ring_];
    fft_.Inverse(done.re.get(), done.im.get(), t);
    float* o = out[c] + outOffset;
    // The first half of the result is wrapped around and is dropped.
    const float* second = t + blockSize_;
    if (accumulate)
      ScaledAccumulate4(second, o, uint32_t(blockSize_), scale_);
    else
      for (int32_t i = 0; i < blockSize_; ++i) o[i] = second[i] * scale_;
  }
}

void CFrequencyMultiBlockModule::ClearHistory() {
  try {
    ThrowIfNil(ch_.get());
    for (uint32_t c = 0; c < channels_; ++c) {
      ThrowIfNil(ch_[c].sums.get());
      for (int32_t j = 0; j < numOfBlocks_; ++j) {
        Spectrum& s = ch_[c].sums[j];
        ThrowIfNil(s.re.get());
        ThrowIfNil(s.im.get());
        // Clearing the sums drops the pending tail but keeps the filters. ring_ may stay where it
        // is, because all slots are now equal.
        std::memset(s.re.get(), 0, size_t(spectrumLength_) * sizeof(float));
        std::memset(s.im.get(), 0, size_t(spectrumLength_) * sizeof(float));
      }
    }
  } catch (const CXException& e) {
    ReportError("CFrequencyMultiBlockModule::ClearHistory FAILED!!", e.GetCode());
  }
}

void CFrequencyMultiBlockModule::ReleaseBuffers() {
  ch_.reset();
  workRe_.reset();
  workIm_.reset();
  time_.reset();
  fft_.Destroy();
  ring_ = 0;
}
