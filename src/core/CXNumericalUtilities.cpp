/*
 * Moves, scales, measures and converts sample buffers, and adds helpers for numbers, time and
 * keys. Integer conversions of one or two channels go to the packed sample kernels; wider ones run
 * through deinterleave and interleave, except the 24-bit forms, which refuse them. CD time is
 * passed on to XUtilities, and modifier keys are read from XKeyboardUtilities. Callers own the
 * buffers and must size them for the counts they pass. The state kept here is two atomics, reached
 * through the last three functions.
 */
#include "core/CXNumericalUtilities.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/CXException.h"
#include "platform/audiotoolbox/PackedSampleKernels.h"
#include "core/VectorClones.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "core/XUtilities.h"

namespace {

// The limits are tested before the cast, since casting a NaN or an out-of-range double to an
// integer is undefined. For int16_t, 40000.0 gives 32767 and -3.9 gives -3.
template <class T>
inline T saturate(double v) {
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (!(v == v)) return 0;
  if (v >= hi) return std::numeric_limits<T>::max();
  if (v <= lo) return std::numeric_limits<T>::min();
  return static_cast<T>(v);  // truncates toward zero
}

constexpr bool kHostBig = std::endian::native == std::endian::big;

// Packed integers of the host's order; the 24-bit form is always least
// significant byte first.
constexpr bool bigOrder(uint32_t bytes) { return bytes != 3 && kHostBig; }

// One or two channels go to UnpackFloatSamples, which isn't given scale, so scale acts only in the
// loop for three or more. There channel c of frame f lies at f * ch + c: with 6 channels, frame 3
// of channel 1 is element 19.
template <class T>
OSStatus deinterleave(const T* s, float* const* a, uint32_t ch, uint32_t frames, float scale) {
  if (ch == 1 || ch == 2) {
    UnpackFloatSamples(s, frames, ch, sizeof(T), bigOrder(sizeof(T)), a[0], ch == 2 ? a[1] : nullptr, false);
    return 0;
  }
  for (uint32_t c = 0; c < ch; ++c) {
    float* d = a[c];
    for (uint32_t f = 0; f < frames; ++f) d[f] = static_cast<float>(s[static_cast<size_t>(f) * ch + c]) * scale;
  }
  return 0;
}

template <class T>
OSStatus interleave(const float* const* a, T* d, uint32_t ch, uint32_t frames, double scale) {
  if (ch == 1 || ch == 2) {
    PackFloatSamples(a[0], ch == 2 ? a[1] : nullptr, frames, d, sizeof(T), bigOrder(sizeof(T)),
                     SampleQuantizing::kSymmetric);
    return 0;
  }
  for (uint32_t c = 0; c < ch; ++c) {
    const float* s = a[c];
    for (uint32_t f = 0; f < frames; ++f)
      d[static_cast<size_t>(f) * ch + c] = saturate<T>(static_cast<double>(s[f]) * scale);
  }
  return 0;
}

// Starting from b[0] rather than 0 lets a buffer of negative values answer its real maximum.
template <class T>
T maxOf(const T* b, int64_t n) {
  if (n <= 0) return 0;
  T m = b[0];
  for (int64_t i = 1; i < n; ++i) m = b[i] > m ? b[i] : m;
  return m;
}

template <class T>
T minOf(const T* b, int64_t n) {
  if (n <= 0) return 0;
  T m = b[0];
  for (int64_t i = 1; i < n; ++i) m = b[i] < m ? b[i] : m;
  return m;
}

std::atomic<int32_t> gGlobalValue{0};
std::atomic<int32_t> gGlobalCount{0};

constexpr uint64_t kShiftKeyMask = 1ull << 17;
constexpr uint64_t kControlKeyMask = 1ull << 18;
constexpr uint64_t kOptionKeyMask = 1ull << 19;
constexpr uint64_t kCommandKeyMask = 1ull << 20;

}  // namespace

// ---- buffers ----

OSStatus CXNumericalUtilities::ZeroBufferArray(float* const* array, uint32_t channels, uint32_t length, uint32_t from) {
  if (!array) return kCXErrParam;
  // Also guards the unsigned subtraction below, which would wrap to a huge size. With length 512
  // and from 384, the last 128 samples of each channel are cleared.
  if (from >= length) return 0;
  for (uint32_t c = 0; c < channels; ++c)
    memset(array[c] + from, 0, static_cast<size_t>(length - from) * sizeof(float));
  return 0;
}

BREV_VECTOR_CLONES OSStatus CXNumericalUtilities::CopyBuffer(const float* source, float* destination, uint32_t length,
                                                             bool accumulate) {
  // Tested before accumulate, so adding a buffer to itself leaves it unchanged rather than
  // doubled.
  if (source == destination) return 0;
  if (accumulate) {
    for (uint32_t i = 0; i < length; ++i) destination[i] += source[i];
  } else {
    memmove(destination, source, static_cast<size_t>(length) * sizeof(float));
  }
  return 0;
}

OSStatus CXNumericalUtilities::CopyBufferArray(const float* const* source, float* const* destination, uint16_t channels,
                                               uint32_t length, bool accumulate) {
  if (static_cast<const void*>(source) == destination) return 0;
  for (uint16_t c = 0; c < channels; ++c) CopyBuffer(source[c], destination[c], length, accumulate);
  return 0;
}

BREV_VECTOR_CLONES void CXNumericalUtilities::ApplyGain(float* buffer, uint32_t length, float gain) {
  if (gain == 1.0f) return;
  // More than a shortcut: multiplying by 0 would keep NaN and turn infinities into NaN, while
  // memset leaves zeros.
  if (gain == 0.0f) {
    memset(buffer, 0, static_cast<size_t>(length) * sizeof(float));
    return;
  }
  for (uint32_t i = 0; i < length; ++i) buffer[i] *= gain;
}

void CXNumericalUtilities::ApplyStereoGain(float* left, float* right, uint32_t length, float leftGain,
                                           float rightGain) {
  ApplyGain(left, length, leftGain);
  ApplyGain(right, length, rightGain);
}

void CXNumericalUtilities::ApplyGains(float* const* array, uint32_t channels, uint32_t length, const float* gains) {
  for (uint32_t c = 0; c < channels; ++c) ApplyGain(array[c], length, gains[c]);
}

BREV_VECTOR_CLONES void CXNumericalUtilities::ClipBuffer(float* buffer, uint32_t length, float low, float high) {
  if (!buffer) return;
  // high is tested first, so it wins should low exceed it. A NaN fails both comparisons and stays.
  for (uint32_t i = 0; i < length; ++i) buffer[i] = buffer[i] > high ? high : (buffer[i] < low ? low : buffer[i]);
}

void CXNumericalUtilities::ClipBufferArray(float* const* array, uint32_t channels, uint32_t length, float low,
                                           float high) {
  if (!array) return;
  for (uint32_t c = 0; c < channels; ++c) ClipBuffer(array[c], length, low, high);
}

void CXNumericalUtilities::Reverse(float* buffer, uint32_t length) { std::reverse(buffer, buffer + length); }

BREV_VECTOR_CLONES OSStatus CXNumericalUtilities::InterleavedToBufferArray(const float* interleaved,
                                                                           float* const* array, uint32_t channels,
                                                                           uint32_t frames) {
  if (channels == 1) {
    memcpy(array[0], interleaved, static_cast<size_t>(frames) * sizeof(float));
  } else if (channels == 2) {
    float* l = array[0];
    float* r = array[1];
    for (uint32_t f = 0; f < frames; ++f) {
      l[f] = interleaved[2 * static_cast<size_t>(f)];
      r[f] = interleaved[2 * static_cast<size_t>(f) + 1];
    }
  } else {
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t f = 0; f < frames; ++f) array[c][f] = interleaved[static_cast<size_t>(f) * channels + c];
  }
  return 0;
}

BREV_VECTOR_CLONES OSStatus CXNumericalUtilities::BufferArrayToInterleaved(const float* const* array,
                                                                           float* interleaved, uint32_t channels,
                                                                           uint32_t frames) {
  if (channels == 1) {
    memcpy(interleaved, array[0], static_cast<size_t>(frames) * sizeof(float));
  } else if (channels == 2) {
    const float* l = array[0];
    const float* r = array[1];
    for (uint32_t f = 0; f < frames; ++f) {
      interleaved[2 * static_cast<size_t>(f)] = l[f];
      interleaved[2 * static_cast<size_t>(f) + 1] = r[f];
    }
  } else {
    for (uint32_t c = 0; c < channels; ++c)
      for (uint32_t f = 0; f < frames; ++f) interleaved[static_cast<size_t>(f) * channels + c] = array[c][f];
  }
  return 0;
}

void CXNumericalUtilities::SwapInt16(uint16_t* buffer, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) buffer[i] = static_cast<uint16_t>((buffer[i] >> 8) | (buffer[i] << 8));
}

// Reverses the bytes of each sample in place; for width 3 the middle byte stays. Other widths than
// 2, 3 and 4 leave the buffer untouched.
void CXNumericalUtilities::SwapSamples(void* buffer, uint32_t sampleWidth, uint32_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  if (sampleWidth == 2) {
    for (uint32_t i = 0; i < count; ++i) std::swap(p[2 * i], p[2 * i + 1]);
  } else if (sampleWidth == 3) {
    for (uint32_t i = 0; i < count; ++i) std::swap(p[3 * static_cast<size_t>(i)], p[3 * static_cast<size_t>(i) + 2]);
  } else if (sampleWidth == 4) {
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t* q = p + 4 * static_cast<size_t>(i);
      std::swap(q[0], q[3]);
      std::swap(q[1], q[2]);
    }
  }
}

// ---- conversions ----

void CXNumericalUtilities::Int8ToFloat(const int8_t* s, float* d, uint32_t n) {
  // A single byte has no order, so false is passed without asking bigOrder.
  UnpackFloatSamples(s, n, 1, 1, false, d, nullptr, false);
}
void CXNumericalUtilities::Int16ToFloat(const int16_t* s, float* d, uint32_t n) {
  UnpackFloatSamples(s, n, 1, 2, bigOrder(2), d, nullptr, false);
}
void CXNumericalUtilities::Int24ToFloat(const uint8_t* s, float* d, uint32_t n) {
  UnpackFloatSamples(s, n, 1, 3, bigOrder(3), d, nullptr, false);
}
void CXNumericalUtilities::Int32ToFloat(const int32_t* s, float* d, uint32_t n) {
  UnpackFloatSamples(s, n, 1, 4, bigOrder(4), d, nullptr, false);
}

// In the loop for three or more channels, this factor maps -128 to exactly -1.0 and 127 to
// 0.9921875.
OSStatus CXNumericalUtilities::Int8ToBufferArray(const int8_t* s, float* const* a, uint32_t ch, uint32_t frames) {
  return deinterleave(s, a, ch, frames, 1.0f / 128.0f);
}
OSStatus CXNumericalUtilities::Int16ToBufferArray(const int16_t* s, float* const* a, uint32_t ch, uint32_t frames) {
  return deinterleave(s, a, ch, frames, 1.0f / 32768.0f);
}
OSStatus CXNumericalUtilities::Int32ToBufferArray(const int32_t* s, float* const* a, uint32_t ch, uint32_t frames) {
  return deinterleave(s, a, ch, frames, 1.0f / 2147483648.0f);
}

// There is no three-byte integer type to instantiate deinterleave with, so wider layouts are
// refused before anything is written.
OSStatus CXNumericalUtilities::Int24ToBufferArray(const uint8_t* s, float* const* a, uint32_t ch, uint32_t frames) {
  if (ch != 1 && ch != 2) return kCXErrUnimplemented;
  UnpackFloatSamples(s, frames, ch, 3, bigOrder(3), a[0], ch == 2 ? a[1] : nullptr, false);
  return 0;
}

void CXNumericalUtilities::FloatToInt8(const float* s, int8_t* d, uint32_t n) {
  PackFloatSamples(s, nullptr, n, d, 1, false, SampleQuantizing::kSymmetric);
}
void CXNumericalUtilities::FloatToInt16(const float* s, int16_t* d, uint32_t n) {
  PackFloatSamples(s, nullptr, n, d, 2, bigOrder(2), SampleQuantizing::kSymmetric);
}
void CXNumericalUtilities::FloatToInt24(const float* s, uint8_t* d, uint32_t n) {
  PackFloatSamples(s, nullptr, n, d, 3, bigOrder(3), SampleQuantizing::kSymmetric);
}
void CXNumericalUtilities::FloatToInt32(const float* s, int32_t* d, uint32_t n) {
  PackFloatSamples(s, nullptr, n, d, 4, bigOrder(4), SampleQuantizing::kSymmetric);
}

// In the loop for three or more channels, 1.0 and -1.0 give 127 and -127. The factor is one less
// than the divisor used when reading, so an int16_t 16384, read as 0.5, comes back as 16383.
OSStatus CXNumericalUtilities::BufferArrayToInt8(const float* const* a, int8_t* d, uint32_t ch, uint32_t frames) {
  return interleave(a, d, ch, frames, 127.0);
}
OSStatus CXNumericalUtilities::BufferArrayToInt16(const float* const* a, int16_t* d, uint32_t ch, uint32_t frames) {
  return interleave(a, d, ch, frames, 32767.0);
}
OSStatus CXNumericalUtilities::BufferArrayToInt32(const float* const* a, int32_t* d, uint32_t ch, uint32_t frames) {
  return interleave(a, d, ch, frames, 2147483647.0);
}

OSStatus CXNumericalUtilities::BufferArrayToInt24(const float* const* a, uint8_t* d, uint32_t ch, uint32_t frames) {
  if (ch != 1 && ch != 2) return kCXErrUnimplemented;
  PackFloatSamples(a[0], ch == 2 ? a[1] : nullptr, frames, d, 3, bigOrder(3), SampleQuantizing::kSymmetric);
  return 0;
}

void CXNumericalUtilities::ShiftInt64Samples(int64_t* buffer, int32_t shift, uint32_t sampleWidth, bool swap,
                                             int64_t count) {
  if (count <= 0 || !buffer) return;
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  if (swap) SwapSamples(bytes, 4, static_cast<uint32_t>(count));
  if (sampleWidth < 2 || sampleWidth > 4) return;
  // Left shifts go through unsigned, so bits leaving the top are simply dropped. Shifting by 64 or
  // more is undefined, so a large left shift gives 0 and a large right shift stops at 63, leaving
  // 0 or -1 by sign.
  auto shifted = [shift](int64_t v) -> int64_t {
    if (shift >= 0) return shift >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(v) << shift);
    // Widened before negating, because the negative of INT32_MIN doesn't fit in int32_t.
    const int32_t r = -static_cast<int64_t>(shift) >= 64 ? 63 : -shift;
    return v >> r;
  };
  // Widths 2 and 3 pack in place: sample i is read at byte 8 * i and written at 2 * i or 3 * i.
  // Running upward keeps writes from reaching samples not yet read.
  for (int64_t i = 0; i < count; ++i) {
    int64_t v;
    memcpy(&v, bytes + 8 * i, sizeof v);
    v = shifted(v);
    if (sampleWidth == 2) {
      const int16_t w = static_cast<int16_t>(v);
      memcpy(bytes + 2 * i, &w, sizeof w);
    } else if (sampleWidth == 3) {
      const uint64_t u = static_cast<uint64_t>(v);
      bytes[3 * i] = static_cast<uint8_t>(u & 0xFF);
      bytes[3 * i + 1] = static_cast<uint8_t>((u >> 8) & 0xFF);
      bytes[3 * i + 2] = static_cast<uint8_t>((u >> 16) & 0xFF);
    } else {
      memcpy(bytes + 8 * i, &v, sizeof v);
    }
  }
}

// ---- statistics ----

double CXNumericalUtilities::Mean(const float* b, int64_t n) {
  if (n <= 0) return 0.0;
  double s = 0.0;
  for (int64_t i = 0; i < n; ++i) s += b[i];
  return s / static_cast<double>(n);
}

double CXNumericalUtilities::MeanSquare(const float* b, int64_t n) {
  if (n <= 0) return 0.0;
  double s = 0.0;
  // Widening one operand makes the square itself a double, so it can't overflow float.
  for (int64_t i = 0; i < n; ++i) s += static_cast<double>(b[i]) * b[i];
  return s / static_cast<double>(n);
}

float CXNumericalUtilities::MaxFloat(const float* b, int64_t n) { return maxOf(b, n); }
float CXNumericalUtilities::MinFloat(const float* b, int64_t n) { return minOf(b, n); }
int16_t CXNumericalUtilities::MaxInt16(const int16_t* b, int64_t n) { return maxOf(b, n); }
int16_t CXNumericalUtilities::MinInt16(const int16_t* b, int64_t n) { return minOf(b, n); }
int8_t CXNumericalUtilities::MaxInt8(const int8_t* b, int64_t n) { return maxOf(b, n); }
int8_t CXNumericalUtilities::MinInt8(const int8_t* b, int64_t n) { return minOf(b, n); }
int64_t CXNumericalUtilities::MaxInt64(const int64_t* b, int64_t n) { return maxOf(b, n); }
int64_t CXNumericalUtilities::MinInt64(const int64_t* b, int64_t n) { return minOf(b, n); }

float CXNumericalUtilities::PeakMagnitude(const float* b, int64_t n) {
  float m = 0.0f;
  // A NaN compares false and is skipped; an empty buffer gives 0.
  for (int64_t i = 0; i < n; ++i) m = std::fabs(b[i]) > m ? std::fabs(b[i]) : m;
  return m;
}

// Counts samples whose magnitude reaches the threshold, on either side of zero. With threshold
// 0.5, the values 0.6, -0.7, 0.1, 0.5 answer 2.
int64_t CXNumericalUtilities::LongestRunAbove(const float* b, int64_t n, float threshold) {
  const float t = std::fabs(threshold);
  int64_t best = 0, run = 0;
  for (int64_t i = 0; i < n; ++i) {
    run = std::fabs(b[i]) >= t ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

int64_t CXNumericalUtilities::LongestRunOutside(const float* b, int64_t n, bool inclusive, float high, float low) {
  int64_t best = 0, run = 0;
  for (int64_t i = 0; i < n; ++i) {
    const bool out = inclusive ? (b[i] >= high || b[i] <= low) : (b[i] > high || b[i] < low);
    run = out ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// Looks for the first sample on the other side of zero from b[0]. Zero counts as not negative, so
// -1, 0 changes at index 1 while 1, 0 doesn't. Without a change the index becomes n; a null index
// is accepted.
bool CXNumericalUtilities::FirstSignChange(const float* b, int64_t n, int64_t* index) {
  if (n <= 0) {
    if (index) *index = 0;
    return false;
  }
  const bool negative = b[0] < 0.0f;
  for (int64_t i = 1; i < n; ++i) {
    if ((b[i] < 0.0f) != negative) {
      if (index) *index = i;
      return true;
    }
  }
  if (index) *index = n;
  return false;
}

int64_t CXNumericalUtilities::FirstSignChange(const float* b, int64_t n) {
  int64_t i = 0;
  // The search starts at index 1, so a found change can't be confused with the 0 for none.
  return FirstSignChange(b, n, &i) ? i : 0;
}

// ---- numbers ----

int32_t CXNumericalUtilities::GCD(int32_t a, int32_t b) {
  // Euclid's algorithm: 48 and 18 become 18 and 12, then 12 and 6, then 6 and 0, answering 6. When
  // b is 0 at the start, the answer is a.
  while (b != 0) {
    const int32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// Adding 7 rounds up to whole bytes: 12 bits give 19 / 8 = 2.
uint32_t CXNumericalUtilities::Bits2Bytes(uint32_t bits) { return (bits + 7) / 8; }

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t CXNumericalUtilities::NearestLong(float x) { return std::llround(x); }
int64_t CXNumericalUtilities::NearestLong(double x) { return std::llround(x); }

// 1000 Hz gives 1000000 ns. Zero answers the finite value 2^64 instead of dividing; NSec2Hz shares
// this, as the reciprocal works both ways.
double CXNumericalUtilities::Hz2NSec(double hz) { return hz == 0.0 ? 18446744073709551616.0 : 1000000000.0 / hz; }

double CXNumericalUtilities::NSec2Hz(double nsec) { return Hz2NSec(nsec); }

double CXNumericalUtilities::BesselI0(float x) {
  const double h = static_cast<double>(x) / 2.0;
  const double h2 = h * h;
  double sum = 1.0 + h2;
  if (h2 > 1e-6) {
    double t = h;  // h^k / k!, here k = 1
    for (int k = 2; k < 1000; ++k) {
      t = t * h / k;
      const double term = t * t;
      sum += term;
      // The negated test also ends the loop on a NaN term, which a plain <= would let run on.
      if (!(term > 1e-6)) break;
    }
  }
  return sum;
}

uint32_t CXNumericalUtilities::PackWords(uint32_t high, uint32_t low) { return high * 65536u + low; }

// ---- time ----

OSStatus CXNumericalUtilities::FramesToMinSecMSec(uint64_t frames, double sampleRate, uint32_t* minutes,
                                                  uint32_t* seconds, uint32_t* msecs) {
  if (!minutes || !seconds || !msecs) return kCXErrNilP;
  if (sampleRate == 0.0) return kCXErrAsrt;
  // Cut to whole milliseconds once and then split, so the three parts agree: 66150 frames at 44100
  // are 1500 ms, giving 1 second and 500 ms. Minutes are taken modulo 60.
  const uint64_t ms = static_cast<uint64_t>(static_cast<double>(frames) * 1000.0 / sampleRate);
  *msecs = static_cast<uint32_t>(ms % 1000);
  *seconds = static_cast<uint32_t>((ms / 1000) % 60);
  *minutes = static_cast<uint32_t>((ms / 60000) % 60);
  return 0;
}

OSStatus CXNumericalUtilities::FramesToCDTime(uint64_t frames, uint32_t sampleRate, uint32_t* minutes,
                                              uint32_t* seconds, uint32_t* cdFrames) {
  if (!minutes || !seconds || !cdFrames) return kCXErrNilP;
  XUtilities::framesToCDTime(frames, sampleRate, *minutes, *seconds, *cdFrames);
  return 0;
}

OSStatus CXNumericalUtilities::MSecToCDTime(uint64_t msecs, uint32_t* minutes, uint32_t* seconds, uint32_t* cdFrames) {
  if (!minutes || !seconds || !cdFrames) return kCXErrNilP;
  XUtilities::msecToCDTime(msecs, *minutes, *seconds, *cdFrames);
  return 0;
}

uint32_t CXNumericalUtilities::CDTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames) {
  return XUtilities::cdTimeToFrames(minutes, seconds, cdFrames);
}

// Positions before the range stay, those after it shift by the change in length, and those inside
// depend on scale. When the range 100...200 becomes 50 frames, 300 moves to 250 and, with scale,
// 150 moves to 125.
int64_t CXNumericalUtilities::GetNewPosition(int64_t p, int64_t n, int64_t s, int64_t e, bool scale, bool afterInsert) {
  if (e < s) {
    ReportError(" ERROR into CXNumericalUtilities::GetNewPosition", kCXErrParam);
    return p;
  }
  if (p < s) return p;
  // A position on the start stays there, except when the range is empty, a pure insertion:
  // afterInsert then puts it behind the n new frames.
  if (p == s) return (s == e && afterInsert) ? s + n : s;
  // The range is being removed: positions inside it collapse onto s, later ones move left by its
  // length.
  if (n == 0) return p > e ? p - (e - s) : s;
  if (s == e || p > e) {
    const int64_t r = p + n - (e - s);
    return r < 0 ? 0 : r;
  }
  // Multiplying before dividing keeps the proportion; the other order would truncate (p - s) / (e
  // - s) to 0 for positions inside the range.
  if (scale) return std::min(s + (p - s) * n / (e - s), s + n);
  return p;
}

// ---- keys ----

bool CXNumericalUtilities::IsModifierKeyDown(uint64_t mask) {
  // One matching bit is enough, so a combined mask doesn't require all its keys to be down.
  return (XKeyboardUtilities::keyboardModifiers() & mask) != 0;
}
bool CXNumericalUtilities::IsCommandKeyDown() { return IsModifierKeyDown(kCommandKeyMask); }
bool CXNumericalUtilities::IsOptionKeyDown() { return IsModifierKeyDown(kOptionKeyMask); }
bool CXNumericalUtilities::IsControlKeyDown() { return IsModifierKeyDown(kControlKeyMask); }
bool CXNumericalUtilities::IsShiftKeyDown() { return IsModifierKeyDown(kShiftKeyMask); }

bool CXNumericalUtilities::IsBackspaceKey(uint16_t c) { return (c & 0xFF) == 8; }
bool CXNumericalUtilities::IsArrowKey(uint16_t c) {
  const int lo = c & 0xFF;
  return lo >= 28 && lo <= 31;
}
bool CXNumericalUtilities::IsEditingKey(uint16_t c) {
  const int lo = c & 0xFF;
  // Character 27 comes from more than one key, so the high byte decides: 0x47 counts as editing
  // here, while IsTerminatingKey accepts 0x35.
  if (lo == 27) return (c >> 8) == 0x47;
  return lo == 1 || lo == 4 || lo == 8 || lo == 11 || lo == 12 || lo == 127;
}
bool CXNumericalUtilities::IsNavigationKey(uint16_t c) {
  const int lo = c & 0xFF;
  return lo == 1 || lo == 4 || lo == 11 || lo == 12 || (lo >= 28 && lo <= 31);
}
bool CXNumericalUtilities::IsTerminatingKey(uint16_t c) {
  const int lo = c & 0xFF;
  if (lo == 27) return (c >> 8) == 0x35;
  return lo == 3 || lo == 9 || lo == 13;
}
// From here on the whole 16-bit value is compared, not just the low byte as in the key tests
// above. Values from 128 up therefore count as printable.
bool CXNumericalUtilities::IsControlChar(uint16_t c) { return c < 32 || c == 127; }
bool CXNumericalUtilities::IsPrintableChar(uint16_t c) { return !IsControlChar(c); }
bool CXNumericalUtilities::IsDigitChar(uint16_t c) { return c >= '0' && c <= '9'; }
bool CXNumericalUtilities::IsSignChar(uint16_t c) { return c == '+' || c == '-'; }
bool CXNumericalUtilities::IsPointChar(uint16_t c) { return c == '.'; }
bool CXNumericalUtilities::IsLetterChar(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool CXNumericalUtilities::IsReturnKey(uint16_t c) { return c == 13; }

void CXNumericalUtilities::SetGlobalValue(int32_t value) { gGlobalValue.store(value); }
int32_t CXNumericalUtilities::GetGlobalValue() { return gGlobalValue.load(); }
// The read and the increment are one atomic step, so two threads calling at once get different
// numbers.
int32_t CXNumericalUtilities::NextGlobalCount() { return gGlobalCount.fetch_add(1); }
