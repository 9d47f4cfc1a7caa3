/*
 * Changes the sample rate of a stream by L/M. The set-up designs a Kaiser-windowed sinc, cuts it
 * into strips by output phase, and notes for each phase how many input frames to move on by. Run
 * then walks the phases: it advances the buffer by need_, queues a window with its strip, and
 * leaves the dot products to ComputePending, which takes up to eight outputs together. Process and
 * Give both go through Run, and need_ and phase_ carry the position from one call to the next.
 */
#include "dsp/CSampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/VectorRoutines.h"

namespace {
const float* const kNoInput[1] = {nullptr};
constexpr OSStatus kOutputFullInputStored = -10890;

// Kaiser's beta for a stop-band attenuation of A dB.
float SampleRateConverterKaiserBeta(float A) {
  // 60 dB gives 0.1102 * 51.3, about 5.65. At 21 dB or less beta is 0, which makes the window flat
  // at 1.
  if (A >= 50.0f) return 0.1102f * (A - 8.7f);
  if (A > 21.0f) return 0.5842f * std::exp(0.4f * std::log(A - 21.0f)) + 0.07886f * (A - 21.0f);
  return 0.0f;
}
}  // namespace

float CSampleRateConverter::BesselI0(float y) {
  const float half = y / 2.0f;
  float term = 1.0f;
  float sum = 1.0f;
  for (int k = 1; k < 1000; ++k) {
    // term is (y/2)^k / k!, and its squares are the terms of the series for I0. For y = 2 they run
    // 1, 1, 0.25, 0.028 and sum to about 2.28.
    term *= half / float(k);
    const float sq = term * term;
    sum += sq;
    if (!(sq > 0.000001f)) break;
  }
  return sum;
}

float CSampleRateConverter::KaiserWindowValue(float x, float N, float beta, float i0Beta) {
  float arg = 0.0f;
  // The argument falls from beta in the middle to 0 at x = N or -N. Beyond that the root would be
  // of a negative number, so callers keep x within N.
  if (x != N && x != -N) {
    const float r = x / N;
    arg = beta * std::sqrt(1.0f - r * r);
  }
  return BesselI0(arg) / i0Beta;
}

uint64_t CSampleRateConverter::KaiserSincHalfLength(uint32_t L, uint32_t rate, float A, float W) {
  if (L == 0 || rate == 0 || !(W > 0.0f) || !(A > 0.0f)) return 0;
  const float halfLR = 0.5f * float(L) * float(rate);
  // With L = 160, rate 44100, A = 100 and W = 2000, n is about 11308.5, so N is 11308 and the
  // kernel has 22617 taps.
  const double n = (double(A) - 7.95) / (14.36 * double(W) / double(halfLR)) + 1.0;
  // Too weak an attenuation gives no kernel.
  if (!(n >= 1.0) || !(n < double(UINT32_MAX / 2))) return 0;
  return uint64_t(n);
}

uint32_t CSampleRateConverter::KaiserSincKernelLength(uint32_t L, uint32_t rate, float A, float W) {
  const uint64_t N = KaiserSincHalfLength(L, rate, A, W);
  // A small common divisor of the two rates gives a kernel too large to hold.
  if (N == 0 || N > (kMaxKernelLength - 1) / 2) return 0;
  return uint32_t(2 * N + 1);
}

OSStatus CSampleRateConverter::DesignKaiserSincKernel(uint32_t L, uint32_t M, uint32_t rate, float A, float W,
                                                      std::unique_ptr<float[]>& kernel, uint32_t& length) {
  kernel.reset();
  length = 0;
  if (M == 0) return kCXErrParam;
  const uint32_t K = KaiserSincKernelLength(L, rate, A, W);
  if (K == 0) return kCXErrParam;
  const int32_t N = int32_t(K / 2);
  const float lr = float(L) * float(rate);
  const float halfLR = 0.5f * lr;

  const float beta = SampleRateConverterKaiserBeta(A);
  const float pi = float(3.141592653589793);
  // The cutoff is half the lower of the two rates. For 44100 Hz with L = 160 and M = 147 it is
  // 22050 Hz, and omega is pi / 160 per tap.
  const float omega = 2.0f * pi * (halfLR / float(std::max(L, M))) / lr;
  const float i0Beta = BesselI0(beta);

  std::unique_ptr<float[]> h(new (std::nothrow) float[K]);
  if (!h) return kCXErrNilP;
  const float fN = float(N);
  for (int32_t i = 0; i <= N; ++i) {
    const float x = float(i - N);
    const float wx = omega * x;
    const float s = wx == 0.0f ? 1.0f : std::sin(wx) / wx;
    const float w = KaiserWindowValue(x, fN, beta, i0Beta);
    h[i] = h[2 * N - i] = s * w;
  }
  float sum = 0.0f;
  for (uint32_t i = 0; i < K; ++i) sum += h[i];
  // Only about one in L taps meets each output, so a total of L leaves each strip summing to about
  // 1 and a constant input at its level.
  const float q = sum / float(L);
  for (uint32_t i = 0; i < K; ++i) h[i] /= q;
  kernel = std::move(h);
  length = K;
  return 0;
}

CSampleRateConverter* CSampleRateConverter::MakeConverter(uint16_t channels, uint32_t L, uint32_t M, uint32_t inputRate,
                                                          CSampleGiver* source, float attenuation, float width) {
  std::unique_ptr<CSampleRateConverter> converter;
  try {
    ThrowIf(channels == 0 || L == 0 || M == 0 || inputRate == 0 || attenuation == 0.0f || width == 0.0f, kCXErrAsrt);
    converter.reset(new (std::nothrow) CSampleRateConverter());
    ThrowIfNil(converter.get());
    OSStatus st = 0;
    // A length of 0 with a half-length above 0 means the kernel exists but is too long to hold, so
    // its strips are interpolated. When both are 0 the design below fails with kCXErrParam.
    if (KaiserSincKernelLength(L, inputRate, attenuation, width) == 0 &&
        KaiserSincHalfLength(L, inputRate, attenuation, width) != 0) {
      st = converter->InitializationInterpolated(channels, L, M, inputRate, attenuation, width, source);
    } else {
      std::unique_ptr<float[]> kernel;
      uint32_t length = 0;
      st = DesignKaiserSincKernel(L, M, inputRate, attenuation, width, kernel, length);
      ThrowIf(st != 0, st);
      st = converter->Initialization(channels, L, M, kernel.get(), length, source);
    }
    ThrowIf(st != 0, st);
    return converter.release();
  } catch (const CXException& e) {
    ReportError("CSampleRateConverter::MakeConverter FAILED!!", e.GetCode());
  } catch (...) {
    ReportError("CSampleRateConverter::MakeConverter FAILED!!", kCXErrMemFull);
  }
  return nullptr;
}

CSampleRateConverter::~CSampleRateConverter() { ReleaseBuffers(); }

// Puts the object back to its unset state. With buffer_ null, Process and Give refuse to run, and
// with phases_ 0 GetLatency answers 0 instead of dividing.
void CSampleRateConverter::ReleaseBuffers() {
  buffer_.reset();
  coefficients_.reset();
  phaseTable_.reset();
  cumulative_.reset();
  pendingWindow_.reset();
  pending_ = 0;
  wide_ = false;
  groupCoefficients_.reset();
  interpolated_ = false;
  interpPhases_ = 0;
  interpAt_.reset();
  interpFraction_.reset();
  interpStrips_.reset();
  channels_ = 0;
  kernelLength_ = phases_ = stripLength_ = startNeed_ = 0;
  need_ = phase_ = 0;
  leftover_ = 0;
}

OSStatus CSampleRateConverter::Initialization(uint16_t channels, uint32_t L, uint32_t M, const float* kernel,
                                              uint32_t K, CSampleGiver* source) {
  return InitializationGuarded([&] {
    ThrowIf(channels == 0 || L == 0 || M == 0 || !kernel || K == 0, kCXErrParam);
    ThrowIf(K > kMaxKernelLength || L > kMaxKernelLength || M > kMaxKernelLength, kCXErrParam);
    // Rounding down to a multiple of four and adding four leaves room for at least K/L + 1 taps:
    // 22617 taps over 160 phases give 141, then 144. The grouping below copies four taps at a time
    // and relies on this.
    const uint32_t S = ((K / L) & ~3u) + 4;
    const uint32_t C = (K - 1) / 2;
    coefficients_ = MakeAlignedFloats(size_t(L) * S);
    ThrowIfNil(coefficients_.get());
    SetUpPhases(channels, L, M, C, S, source);
    kernelLength_ = K;
    // Strips are stored in the order the outputs use them, so this walk of r must match the one in
    // SetUpPhases. With C = 11308, L = 160 and M = 147, r goes 108, 95, 82.
    uint32_t r = C % L;
    for (uint32_t p = 0; p < L; ++p) {
      float* strip = coefficients_.get() + size_t(p) * S;
      for (uint32_t j = 0; j < S; ++j) {
        const uint64_t idx = uint64_t(r) + uint64_t(j) * L;
        // Taps go in backwards, so that a plain dot product with a window in time order is a
        // convolution. Places past the end of the kernel are zero.
        strip[S - 1 - j] = idx < K ? kernel[idx] : 0.0f;
      }
      r = (r + M) % L;
    }
    if (wide_ && L >= kBatch) {
      const uint32_t groups = L / kBatch;
      groupCoefficients_ = MakeAlignedFloats(size_t(groups) * kBatch * S);
      ThrowIfNil(groupCoefficients_.get());
      // Taps k to k + 3 of slot i land at 8k + 4i, so slot 3 has its taps 4 to 7 at 44. The L % 8
      // phases left over have no group and are computed singly.
      for (uint32_t g = 0; g < groups; ++g) {
        float* d = groupCoefficients_.get() + size_t(g) * kBatch * S;
        for (uint32_t k = 0; k < S; k += 4)
          for (uint32_t i = 0; i < kBatch; ++i)
            std::memcpy(d + size_t(k) * kBatch + 4 * i, phaseTable_[g * kBatch + i].strip + k, 4 * sizeof(float));
      }
    }
    // With fewer than eight phases no group is ever whole.
    wide_ = wide_ && groupCoefficients_;
    ClearHistory();
    DebugPrint("\nKernel length:\t%u", unsigned(K));
    DebugPrint("\nStrips:\t%u", unsigned(L));
    DebugPrint("\nStrip samples:\t%u", unsigned(S));
    DebugPrint("\nChannels:\t%u", unsigned(channels));
  });
}

template <class Body>
OSStatus CSampleRateConverter::InitializationGuarded(Body body) {
  try {
    ReleaseBuffers();
    body();
    return 0;
  } catch (const CXException& e) {
    ReportError("CSampleRateConverter::Initialization FAILED!!", e.GetCode());
    ReleaseBuffers();
    return e.GetCode();
  } catch (...) {
    ReportError("CSampleRateConverter::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

void CSampleRateConverter::SetUpPhases(uint16_t channels, uint32_t L, uint32_t M, uint64_t C, uint32_t S,
                                       CSampleGiver* source) {
  const uint32_t capacity = 2 * S >= 1025 ? 2 * S : 1024;
  // Every advance must fit the room the buffer loads into.
  ThrowIf((C % L + M) / L + 1 > capacity - S || (L - 1 + M) / L > capacity - S, kCXErrParam);
  buffer_.reset(new (std::nothrow) CBlockCircularBuffer());
  ThrowIfNil(buffer_.get());
  const OSStatus st = buffer_->Initialization(channels, S, source);
  ThrowIf(st != 0, st);
  phaseTable_.reset(new (std::nothrow) PhaseEntry[L]);
  cumulative_.reset(new (std::nothrow) uint32_t[size_t(L) + 1]);
  pendingWindow_.reset(new (std::nothrow) const float*[size_t(channels) * kBatch]);
  ThrowIfNil(phaseTable_.get());
  ThrowIfNil(cumulative_.get());
  ThrowIfNil(pendingWindow_.get());

  channels_ = channels;
  // The grouped coefficients hold whole strips only.
  wide_ = !interpolated_ && channels == 2 && HasWideStereoDotProduct() && buffer_->GetStereoWindow();
  phases_ = L;
  stripLength_ = S;
  // Frames to load before output 0, chosen to put the middle of the kernel on input 0. With C =
  // 11308 and L = 160 it is 71: the newest frame is input 70, and kernel index 108 + 70 * 160 =
  // 11308 meets input 0.
  startNeed_ = uint32_t(C / L + 1);
  uint32_t r = uint32_t(C % L);
  cumulative_[0] = 0;
  for (uint32_t p = 0; p < L; ++p) {
    // advance is the whole input frames between this output and the next, and r keeps the
    // remainder. tailLimit is the whole frames from the strip's first tap to the middle of the
    // kernel: 70 for r = 108.
    PhaseEntry& e = phaseTable_[p];
    e.strip = interpolated_ ? nullptr : coefficients_.get() + size_t(p) * S;
    e.advance = (r + M) / L;
    // Kernels shorter than 2L taps: such a phase gets no tail.
    e.tailLimit = C >= r ? uint32_t((C - r) / L) : 0;
    // After L outputs r is back at its start and the sum is exactly M, so the position does not
    // drift however long the stream.
    cumulative_[p + 1] = cumulative_[p] + e.advance;
    if (interpolated_) {
      // The phase lies r / L of an input frame along, measured here in table steps. As r < L, the
      // index stays below interpPhases_, so the strip after it exists too. With L = 32663 and 2048
      // steps, r = 20 gives index 1 and fraction 0.254.
      const uint64_t at = uint64_t(r) * interpPhases_;
      interpAt_[p] = uint32_t(at / L);
      interpFraction_[p] = float(double(at % L) / double(L));
    }
    r = (r + M) % L;
  }
}

OSStatus CSampleRateConverter::InitializationInterpolated(uint16_t channels, uint32_t L, uint32_t M, uint32_t rate,
                                                          float A, float W, CSampleGiver* source) {
  return InitializationGuarded([&] {
    ThrowIf(channels == 0 || L == 0 || M == 0 || L > kMaxKernelLength || M > kMaxKernelLength, kCXErrParam);
    const uint64_t N = KaiserSincHalfLength(L, rate, A, W);
    ThrowIf(N == 0, kCXErrParam);
    const uint64_t K = 2 * N + 1;
    const uint32_t S = uint32_t(((K / L) & ~uint64_t(3)) + 4);
    // Long strips belong to kernels narrow in input frames, which fewer
    // steps follow as closely; the table stays within kMaxKernelLength.
    const uint32_t P = std::clamp(kMaxKernelLength / S, 256u, kInterpolatedPhases);
    // The strips of P + 1 phases an input frame apart, the last one the
    // first one frame later: tap j of the strip at a lies at j + a / P
    // input frames from the start of the kernel, whose middle is N / L.
    const double half = double(N) / double(L);
    const float beta = SampleRateConverterKaiserBeta(A);
    const float i0Beta = BesselI0(beta);
    const double cutoff = 3.141592653589793 * std::min(1.0, double(L) / double(M));
    // One value more than S * P, because the last tap of strip P reads g[S * P].
    std::unique_ptr<float[]> g(new (std::nothrow) float[size_t(S) * P + 1]);
    ThrowIfNil(g.get());
    double sum = 0.0;
    for (size_t m = 0; m <= size_t(S) * P; ++m) {
      const double t = double(m) / double(P) - half;
      float v = 0.0f;
      if (std::fabs(t) <= half) {
        const double wx = cutoff * t;
        const double sinc = wx == 0.0 ? 1.0 : std::sin(wx) / wx;
        // Rounding to float keeps the order of t and half, so the window is never asked for a
        // point beyond its end.
        v = float(sinc) * KaiserWindowValue(float(t), float(half), beta, i0Beta);
      }
      g[m] = v;
      // The last value belongs only to the extra strip P, so it stays out of the sum over the P
      // phases.
      if (m < size_t(S) * P) sum += v;
    }
    // Each phase sums to 1, as the whole kernel sums to L.
    const float q = float(sum / double(P));
    ThrowIf(!(q > 0.0f), kCXErrParam);
    coefficients_ = MakeAlignedFloats(size_t(P + 1) * S);
    interpStrips_ = MakeAlignedFloats(size_t(kBatch) * S);
    interpAt_.reset(new (std::nothrow) uint32_t[L]);
    interpFraction_.reset(new (std::nothrow) float[L]);
    ThrowIfNil(coefficients_.get());
    ThrowIfNil(interpStrips_.get());
    ThrowIfNil(interpAt_.get());
    ThrowIfNil(interpFraction_.get());
    for (uint32_t a = 0; a <= P; ++a) {
      float* strip = coefficients_.get() + size_t(a) * S;
      for (uint32_t j = 0; j < S; ++j) strip[S - 1 - j] = g[size_t(j) * P + a] / q;
    }
    // SetUpPhases reads both fields to fill interpAt_ and interpFraction_, so they are set, and
    // the arrays allocated, before the call.
    interpolated_ = true;
    interpPhases_ = P;
    SetUpPhases(channels, L, M, N, S, source);
    kernelLength_ = uint32_t(K);
    ClearHistory();
    DebugPrint("\nInterpolated kernel length:\t%llu", static_cast<unsigned long long>(K));
  });
}

OSStatus CSampleRateConverter::ClearHistory() {
  phase_ = 0;
  leftover_ = 0;
  // The first output again waits for the frames that centre the kernel on input 0.
  need_ = int32_t(startNeed_);
  // The history must be zeros again, not what the last stream left.
  if (buffer_) buffer_->ClearContents();
  return 0;
}

uint32_t CSampleRateConverter::GetLatency() { return phases_ ? ((kernelLength_ - 1) / 2) / phases_ : 0; }

void CSampleRateConverter::SetEndOfInput() {
  if (buffer_) buffer_->SetEndOfSource();
}

void CSampleRateConverter::ComputePending(float* const* out, bool accumulate) {
  const uint32_t S = stripLength_;
  const uint32_t n = pending_;
  pending_ = 0;
  float y[2][kBatch];
  auto put = [&](uint16_t c, uint32_t i, float v) {
    float& o = out[c][pendingIndex_[i]];
    if (accumulate)
      o += v;
    else
      o = v;
  };
  uint32_t done = 0;
  const uint32_t group = pendingPhase_ / kBatch;
  if (wide_ && n > 1 && group < phases_ / kBatch) {
    // Pending outputs never cross a group: output i takes slot first + i, and
    // a part of a group fills the other slots with a window it discards.
    const uint32_t first = pendingPhase_ % kBatch;
    // With pendingPhase_ 10 and three outputs pending, group 1 is used and slots 2, 3 and 4 hold
    // the results. The other slots still need a readable window, hence the first one repeated.
    const float* windows[kBatch];
    for (uint32_t j = 0; j < kBatch; ++j)
      windows[j] = j >= first && j < first + n ? pendingStereo_[j - first] : pendingStereo_[0];
    StereoInterleavedDotProduct4x8(groupCoefficients_.get() + size_t(group) * kBatch * S, windows, y[0], y[1], S);
    for (uint32_t i = 0; i < n; ++i) {
      put(0, i, y[0][first + i]);
      put(1, i, y[1][first + i]);
    }
    done = n;
  } else if (channels_ == 2 && !wide_) {
    const float* const* w0 = pendingWindow_.get();
    const float* const* w1 = w0 + kBatch;
    for (; done + 4 <= n; done += 4) {
      StereoDotProduct4x4(pendingStrip_ + done, w0 + done, w1 + done, y[0], y[1], S);
      for (uint32_t i = 0; i < 4; ++i) {
        put(0, done + i, y[0][i]);
        put(1, done + i, y[1][i]);
      }
    }
  } else if (n == kBatch) {
    for (uint16_t c = 0; c < channels_; ++c) {
      DotProduct4x8(pendingStrip_, pendingWindow_.get() + size_t(c) * kBatch, y[0], S);
      for (uint32_t i = 0; i < kBatch; ++i) put(c, i, y[0][i]);
    }
    done = kBatch;
  }
  // The same sums one at a time.
  if (wide_) {
    for (uint32_t i = done; i < n; ++i) {
      StereoInterleavedDotProduct4(pendingStrip_[i], pendingStereo_[i], y[0], y[1], S);
      put(0, i, y[0][0]);
      put(1, i, y[1][0]);
    }
    return;
  }
  for (uint32_t i = done; i < n; ++i)
    for (uint16_t c = 0; c < channels_; ++c)
      put(c, i, VectorDotProduct(pendingStrip_[i], pendingWindow_[size_t(c) * kBatch + i], S));
}

OSStatus CSampleRateConverter::Run(const float* const* in, uint32_t inFrames, float* const* out, uint32_t outFrames,
                                   uint32_t offset, bool accumulate, uint32_t& produced, uint32_t& consumed) {
  OSStatus status = 0;
  pending_ = 0;
  for (uint32_t i = 0; i < outFrames; ++i) {
    const PhaseEntry& e = phaseTable_[phase_];
    // Loading new input may move the windows of the pending outputs.
    const uint32_t loaded = buffer_->GetFillPosition() - buffer_->GetReadPosition();
    // need_ above loaded means the Advance below will have to load. The second test flushes at
    // each multiple of eight, phase 0 included, so that a batch stays within one group.
    if (pending_ > 0 && (uint32_t(need_) > loaded || (wide_ && phase_ % int32_t(kBatch) == 0)))
      ComputePending(out, accumulate);
    if (buffer_->AdvanceWithin(uint32_t(need_))) {
      status = 0;
      need_ = 0;
    } else {
      uint32_t advanced = 0;
      status = buffer_->Advance(uint32_t(need_), advanced, e.tailLimit, in, inFrames, consumed);
      need_ -= int32_t(advanced);
    }
    // The window of output i is not complete. phase_ and the rest of need_ stay as they are, so
    // the next call carries on with this same output.
    if (need_ > 0) {
      ComputePending(out, accumulate);
      produced = i;
      return status;
    }
    if (pending_ == 0) pendingPhase_ = uint32_t(phase_);
    if (interpolated_) {
      const uint32_t S = stripLength_;
      float* strip = interpStrips_.get() + size_t(pending_) * S;
      const float* lo = coefficients_.get() + size_t(interpAt_[phase_]) * S;
      const float* hi = lo + S;
      const float f = interpFraction_[phase_];
      // A linear step from one tabulated strip towards the next. Each result has its own slot,
      // because earlier pending outputs still point at theirs.
      for (uint32_t k = 0; k < S; ++k) strip[k] = lo[k] + f * (hi[k] - lo[k]);
      pendingStrip_[pending_] = strip;
    } else {
      pendingStrip_[pending_] = e.strip;
    }
    pendingIndex_[pending_] = offset + i;
    if (wide_)
      pendingStereo_[pending_] = buffer_->GetStereoWindow();
    else
      for (uint16_t c = 0; c < channels_; ++c) pendingWindow_[size_t(c) * kBatch + pending_] = buffer_->GetWindow(c);
    if (++pending_ == kBatch) ComputePending(out, accumulate);
    // The advance is only noted here and made at the start of the next output, so the last output
    // of a call draws no input for the one after it.
    need_ = int32_t(e.advance);
    phase_ = phase_ + 1 == int32_t(phases_) ? 0 : phase_ + 1;
  }
  // The queue holds window pointers and indexes into this call's out, so it is emptied before
  // returning.
  ComputePending(out, accumulate);
  produced = outFrames;
  return status;
}

OSStatus CSampleRateConverter::Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                                       uint32_t outFrames, uint32_t& framesProduced, bool accumulate, void*) {
  if (!buffer_ || channels != channels_) {
    DebugPrint("\nCSampleRateConverter::Illegal parameter!!");
    return kCXErrParam;
  }
  if (!in) {
    if (inFrames > 0) return kCXErrParam;
    in = kNoInput;
  }
  if (outFrames > 0 && !out) return kCXErrParam;
  uint32_t consumed = 0;
  uint32_t produced = 0;
  OSStatus status = Run(in, inFrames, out, outFrames, 0, accumulate, produced, consumed);
  framesProduced = produced;
  if (produced < outFrames) {
    leftover_ = 0;
    return status;
  }
  leftover_ = inFrames - consumed;
  // The output is full but input remains: the rest is offered to the buffer without asking for an
  // advance, and leftover_ counts what was not taken.
  if (status == 0 && consumed != inFrames) {
    uint32_t advanced = 0;
    status = buffer_->Fetch(0, advanced, in, inFrames, consumed);
    leftover_ = inFrames - consumed;
    return status != 0 ? status : kOutputFullInputStored;
  }
  return status;
}

OSStatus CSampleRateConverter::Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                       uint32_t& framesProduced, bool accumulate, void* prms) {
  return ProcessOneChannel(in, inFrames, out, outFrames, framesProduced, accumulate, prms);
}

OSStatus CSampleRateConverter::Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                                    uint32_t offset) {
  framesGot = 0;
  if (!buffer_ || channels != channels_) return kCXErrParam;
  if (frames == 0) return 0;
  if (!buffers) return kCXErrParam;
  uint32_t consumed = 0;
  return Run(nullptr, 0, buffers, frames, offset, false, framesGot, consumed);
}

uint32_t CSampleRateConverter::NumOfRequiredFrames(uint32_t n) {
  if (n == 0 || !buffer_) return 0;
  const int64_t avail = int64_t(buffer_->GetAvailableFrames());
  int64_t result = int64_t(need_) - avail;
  if (n > 1) {
    // q is the phase of the last output, counted without wrapping. From a fresh start with L =
    // 160, M = 147 and no frames available, n = 161 gives q = 160: one full cycle of 147 frames on
    // top of the first need of 71, so 218.
    const uint64_t q = (uint64_t(n) + uint64_t(phase_) - 1);
    result += int64_t(q / phases_) * int64_t(cumulative_[phases_]) + int64_t(cumulative_[q % phases_]) -
              int64_t(cumulative_[phase_]);
  }
  if (result < 0) return 0;
  return result > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(result);
}
