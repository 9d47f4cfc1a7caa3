#include "dsp/CMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ReportError.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr double kRelease = 0.8;
constexpr double kFloor = 0.00001;
constexpr double kRMSErrorLevel = 2.0;

int64_t WindowStart(uint32_t writePos, int64_t w, uint32_t length) {
  int64_t s = (int64_t(writePos) - 1 - w) % int64_t(length);
  return s < 0 ? s + length : s;
}

// The window as at most two contiguous spans of the ring, so the scans below
// run over plain arrays (which the compiler vectorises).
struct Spans {
  const float* first;
  int64_t firstLength;
  const float* second;
  int64_t secondLength;
};

Spans WindowSpans(const float* ring, int64_t start, int64_t w, int64_t length) {
  const int64_t first = std::min(w, length - start);
  return {ring + start, first, ring, w - first};
}

// The sum of the squares (each squared as a float) in four double lanes:
// exact enough that a running sum moved on by adding and subtracting the same
// squares stays within rounding of it.
double SumOfSquares(const float* x, int64_t n) {
  constexpr int kLanes = 4;
  double lane[kLanes] = {};
  int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int k = 0; k < kLanes; ++k) lane[k] += double(x[i + k] * x[i + k]);
  double sum = (lane[0] + lane[1]) + (lane[2] + lane[3]);
  for (; i < n; ++i) sum += double(x[i] * x[i]);
  return sum;
}

// The largest magnitude of a span, in eight lanes, raising m.
void ScanPeakLanes(const float* x, int64_t n, float& m) {
  constexpr int kLanes = 8;
  float lane[kLanes] = {};
  int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int k = 0; k < kLanes; ++k) lane[k] = std::max(lane[k], std::fabs(x[i + k]));
  for (int k = 0; k < kLanes; ++k) m = std::max(m, lane[k]);
  for (; i < n; ++i) m = std::max(m, std::fabs(x[i]));
}

// The largest magnitude of a span, and the longest run of magnitudes at or
// above t, continuing the run carried in from the span before.
void ScanPeak(const float* x, int64_t n, double t, double& peak, uint32_t& run, uint32_t& longest) {
  float m = 0.0f;
  ScanPeakLanes(x, n, m);
  if (double(m) > peak) peak = double(m);
  if (double(m) < t) {
    // Nothing reaches the threshold: no run goes on through this span.
    if (n > 0) run = 0;
    return;
  }
  for (int64_t i = 0; i < n; ++i) {
    run = double(std::fabs(x[i])) >= t ? run + 1 : 0;
    if (run > longest) longest = run;
  }
}
}  // namespace

OSStatus CMeter::Initialize(float sampleRate, uint32_t) {
  try {
    CXLocker lock(*this);
    hasRing_.store(false, std::memory_order_release);
    publishedLength_.store(0, std::memory_order_release);
    ring_.reset();
    ringLength_ = 0;
    const double len = std::floor(double(sampleRate) * 1000.0 / 1000.0);
    ThrowIf(!(len < 2147483648.0), kCXErrParam);
    const uint32_t n = len > 0 ? uint32_t(len) : 0;
    // Zeroed here, so its pages are in before the audio thread writes it.
    ring_.reset(new float[std::max<uint32_t>(n, 1)]());
    ringLength_ = n;
    publishedLength_.store(n, std::memory_order_release);
    hasRing_.store(true, std::memory_order_release);
    writePos_ = 0;
    fed_ = 0;
    rmsSum_.valid = false;
    clean_ = true;
    forgetSinceQuery();
    sampleRate_.store(sampleRate, std::memory_order_relaxed);
    return 0;
  } catch (const CXException& e) {
    ReportError("CMeter::Initialize", e.GetCode());
    return e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("CMeter::Initialize", kCXErrMemFull);
    return kCXErrMemFull;
  }
}

void CMeter::zeroRingUnlessClean() {
  if (!clean_ && ring_)
    for (uint32_t i = 0; i < ringLength_; ++i) ring_[i] = 0.0f;
  clean_ = true;
  writePos_ = 0;
  fed_ = 0;
  rmsSum_.valid = false;
}

void CMeter::forgetSinceQuery() {
  maxSinceQuery_.store(0.0f, std::memory_order_relaxed);
  fullScaleRunSinceQuery_.store(0, std::memory_order_relaxed);
}

OSStatus CMeter::ClearHistory() {
  CXLocker lock(*this);
  zeroRingUnlessClean();
  peakValue_.store(0.0);
  rmsValue_.store(0.0);
  newPeakData_.store(false);
  newRMSData_.store(false);
  forgetSinceQuery();
  return 0;
}

OSStatus CMeter::ResetLevels() {
  CXLocker lock(*this);
  zeroRingUnlessClean();
  forgetSinceQuery();
  newPeakData_.store(true);
  newRMSData_.store(true);
  return 0;
}

OSStatus CMeter::SetPeakWindow(uint32_t ms) {
  try {
    ThrowIf(ms > uint32_t(kMaxWindow), kCXErrParam);
    const OSStatus s = ClearHistory();
    ThrowIf(s != 0, s);
    peakWindow_ = int32_t(ms);
    return 0;
  } catch (const CXException& e) {
    ReportError("CMeter::Initialize", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CMeter::SetRMSWindow(uint32_t ms) {
  try {
    ThrowIf(ms > uint32_t(kMaxWindow), kCXErrParam);
    const OSStatus s = ClearHistory();
    ThrowIf(s != 0, s);
    rmsWindow_ = int32_t(ms);
    return 0;
  } catch (const CXException& e) {
    ReportError("CMeter::Initialize", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CMeter::SetSampleRate(float hz) {
  if (!(hz > 0.0f)) return kCXErrParam;
  sampleRate_.store(hz, std::memory_order_relaxed);
  return 0;
}

OSStatus CMeter::Process(const float* samples, uint32_t frames) {
  try {
    // A query holding the lock costs this block its place in the ring, never
    // a wait. Without the lock only the published length and the atomics are used.
    CDSPTryLocker lock(*this);
    const uint32_t length = publishedLength_.load(std::memory_order_acquire);
    ThrowIf(!hasRing_.load(std::memory_order_acquire), kCXErrNilP);
    ThrowIf(!samples || frames > length, kCXErrParam);

    // What the queries must not miss. The runs at full scale are counted
    // only in a block that reaches it.
    float blockMax = 0.0f;
    ScanPeakLanes(samples, frames, blockMax);
    uint32_t run = fullScaleRun_, longest = 0;
    if (blockMax >= 1.0f) {
      for (uint32_t i = 0; i < frames; ++i) {
        run = std::fabs(samples[i]) >= 1.0f ? run + 1 : 0;
        if (run > longest) longest = run;
      }
    } else if (frames > 0) {
      run = 0;
    }
    fullScaleRun_ = run;
    float m = maxSinceQuery_.load(std::memory_order_relaxed);
    while (blockMax > m && !maxSinceQuery_.compare_exchange_weak(m, blockMax)) {}
    uint32_t l = fullScaleRunSinceQuery_.load(std::memory_order_relaxed);
    while (longest > l && !fullScaleRunSinceQuery_.compare_exchange_weak(l, longest)) {}

    if (lock.held()) {
      uint32_t p = writePos_;
      const uint32_t first = std::min(frames, ringLength_ - p);
      std::memcpy(ring_.get() + p, samples, sizeof(float) * first);
      std::memcpy(ring_.get(), samples + first, sizeof(float) * (frames - first));
      p += frames;
      if (p >= ringLength_) p -= ringLength_;
      writePos_ = p;
      fed_ += frames;
      clean_ = false;
    }
    // Release stores: a full fence here would wait for the ring's stores
    // on every block. The queries read the ring under the lock.
    newPeakData_.store(true, std::memory_order_release);
    newRMSData_.store(true, std::memory_order_release);
    return 0;
  } catch (const CXException& e) {
    ReportError("CMeter::Process", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CMeter::Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) {
  const OSStatus status = Process(in, frames);
  if (in && out) {
    if (accumulate) {
      for (uint32_t i = 0; i < frames; ++i) out[i] += in[i];
    } else if (in != out) {
      for (uint32_t i = 0; i < frames; ++i) out[i] = in[i];
    }
  }
  return status;
}

double CMeter::rmsWindowSum(int64_t w) {
  // The window ends before the newest sample: it covers the fed samples
  // [fed_ - 1 - w, fed_ - 1), at ring positions [start, end).
  const uint32_t length = ringLength_;
  const uint32_t end = writePos_ == 0 ? length - 1 : writePos_ - 1;
  const int64_t start = WindowStart(writePos_, w, length);
  const int64_t endFed = int64_t(fed_) - 1;
  const float* ring = ring_.get();
  RMSWindowSum& r = rmsSum_;
  const uint64_t moved = fed_ - r.fed;
  // What left the window since the last query must still be in the ring.
  if (r.valid && r.window == w && moved + uint64_t(w) + 1 <= length && r.moves < kRMSMovesBetweenSums) {
    uint32_t in = uint32_t((end + length - moved) % length);
    uint32_t out = uint32_t((uint64_t(start) + length - moved) % length);
    double sum = r.sum;
    for (uint64_t k = 0; k < moved; ++k) {
      const float entering = ring[in] * ring[in];
      const float leaving = ring[out] * ring[out];
      sum += double(entering) - double(leaving);
      if (entering != 0.0f) r.lastNonZero = endFed - int64_t(moved) + int64_t(k);
      if (++in == length) in = 0;
      if (++out == length) out = 0;
    }
    // Only zeros left in the window: exactly silent, whatever rounding kept.
    r.sum = r.lastNonZero < endFed - w ? 0.0 : std::max(sum, 0.0);
    ++r.moves;
  } else {
    const Spans spans = WindowSpans(ring, start, w, length);
    r.sum = SumOfSquares(spans.first, spans.firstLength) + SumOfSquares(spans.second, spans.secondLength);
    r.lastNonZero = endFed - w - 1;
    for (int64_t j = 1; j <= w; ++j) {
      const float x = ring[(int64_t(end) - j + length) % length];
      if (x * x != 0.0f) {
        r.lastNonZero = endFed - j;
        break;
      }
    }
    r.window = w;
    r.moves = 0;
    r.valid = true;
  }
  r.fed = fed_;
  return r.sum;
}

double CMeter::GetRMSValue() {
  if (!newRMSData_.load() && rmsValue_.load() == 0.0) return 0.0;
  CXLocker lock(*this);
  try {
    ThrowIf(!ring_, kCXErrNilP);
    if (ringLength_ == 0) return 0.0;
    const double wd = std::floor(double(sampleRate_.load(std::memory_order_relaxed)) * double(rmsWindow_) / 1000.0);
    ThrowIf(wd <= 0.0 || wd > double(ringLength_), kCXErrIErr);
    const double sum = rmsWindowSum(int64_t(wd));
    const double mean = sum / wd;
    const double rms = mean > 0.0 ? std::sqrt(mean) : 0.0;
    const double stored = rmsValue_.load();
    double v = rms;
    if (stored > rms) {
      v = stored * kRelease;
      if (v <= kFloor) v = 0.0;
    }
    if (v > kRMSErrorLevel) {
      SystemLogf("[CMeter::GetRMSValue()] rmsValue  = %lf", v);
      v = 0.0;
    }
    rmsValue_.store(v);
    newRMSData_.store(false);
    return v;
  } catch (const CXException& e) {
    ReportError("CMeter::GetRMSValue", e.GetCode());
    rmsValue_.store(0.0);
    return 0.0;
  }
}

double CMeter::GetPeakValue(double threshold, uint32_t* consecutivePeaks) {
  if (!newPeakData_.load() && peakValue_.load() == 0.0) return 0.0;
  CXLocker lock(*this);
  try {
    ThrowIf(!ring_, kCXErrNilP);
    const double wd = std::floor(double(sampleRate_.load(std::memory_order_relaxed)) * double(peakWindow_) / 1000.0);
    ThrowIf(wd <= 0.0 || wd > double(ringLength_), kCXErrIErr);
    const int64_t w = int64_t(wd);
    const double t = std::fabs(threshold);
    const Spans spans = WindowSpans(ring_.get(), WindowStart(writePos_, w, ringLength_), w, ringLength_);
    double peak = 0.0;
    uint32_t run = 0, longest = 0;
    ScanPeak(spans.first, spans.firstLength, t, peak, run, longest);
    ScanPeak(spans.second, spans.secondLength, t, peak, run, longest);
    // Samples fed since the last query that have left the window still count.
    const double seen = double(maxSinceQuery_.exchange(0.0f));
    const uint32_t fullRun = fullScaleRunSinceQuery_.exchange(0);
    if (seen > peak) peak = seen;
    if (t <= 1.0 && fullRun > longest) longest = fullRun;

    const double stored = peakValue_.load();
    double v = peak;
    if (stored > peak) {
      v = stored * kRelease;
      if (v <= kFloor) v = 0.0;
    }
    if (consecutivePeaks) *consecutivePeaks = longest;
    peakValue_.store(v);
    newPeakData_.store(false);
    return v;
  } catch (const CXException& e) {
    ReportError("CMeter::GetPeakValue", e.GetCode());
    peakValue_.store(0.0);
    return 0.0;
  }
}
