/*
 * Does sample arithmetic on float buffers (gains, ramps, copies, clipping, cross-fades and channel
 * mixes) and a few scalar conversions for levels, pitches and periods. A buffer array holds one
 * pointer per channel; the array methods loop over the channels, many handing each buffer to a
 * helper such as copyOrAdd, mixTwo or clip. Lengths count samples in one channel, not bytes, and
 * the caller supplies all the buffers. The shortest multi-to-mono mix also reads a gain from the
 * framework manager.
 */
#include "core/XNumericalUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/VectorClones.h"
#include "core/XFrameworkManager.h"

namespace {

// Adding a buffer to itself doubles it, while copying it onto itself is skipped. The copy is a
// memmove, so source and destination may overlap.
inline void copyOrAdd(const float* src, float* dst, uint32_t n, bool accumulate) {
  if (accumulate) {
    for (uint32_t i = 0; i < n; ++i) dst[i] += src[i];
  } else if (src != dst) {
    memmove(dst, src, static_cast<size_t>(n) * sizeof(float));
  }
}

// Whether n floats from p and n floats from q share none.
inline bool apart(const float* p, const float* q, uint32_t n) {
  // Compared as integers, because ordering pointers into different arrays is not defined by the
  // language. Buffers that just touch count as apart: 4 floats at 1000 end at 1016, where the next
  // may begin.
  const auto u = reinterpret_cast<uintptr_t>(p), v = reinterpret_cast<uintptr_t>(q);
  const uintptr_t bytes = uintptr_t(n) * sizeof(float);
  return u >= v + bytes || v >= u + bytes;
}

// o = a * x + b * y. In a long block the first frames take the output to a
// cache-line boundary, so that no vector store of the rest straddles two
// lines; a short block (a real-time period) stays in the first level cache,
// where the head would cost more than it saves. A block whose three streams
// outgrow the first level cache, its output overlapping neither input, goes
// a whole cache line per step, which GCC unrolls to eight lines with their
// loads ahead of the stores: at 8192 frames 1.41-1.47 of memcpy's time in
// the same runs as 1.48-1.78 for the one-vector loop.
// Always inlined: only inside the callers' vector clones is it built for AVX2.
[[gnu::always_inline]] inline void mixTwo(const float* a, const float* b, float* o, uint32_t n, float x, float y) {
  constexpr uintptr_t kLine = 64;
  constexpr uint32_t kAlignedFrom = 512;
  constexpr uint32_t kLineFloats = kLine / sizeof(float);
  constexpr uint32_t kLinesFrom = 4096;
  const uintptr_t past = reinterpret_cast<uintptr_t>(o) % kLine;
  // An output 16 bytes past a line needs (64 - 16) % 64 / 4 = 12 frames; one on a line gives 64 %
  // 64 = 0. The head is at most 15 frames and taken only from 512 up, so the subtraction from n
  // below cannot wrap.
  const uint32_t head = n < kAlignedFrom ? 0 : uint32_t((kLine - past) % kLine / sizeof(float));
  for (uint32_t i = 0; i < head; ++i) o[i] = a[i] * x + b[i] * y;
  a += head;
  b += head;
  o += head;
  n -= head;
  // This test is what makes the __restrict promises below true. The two inputs may overlap each
  // other, since they are only read.
  if (n >= kLinesFrom && apart(o, a, n) && apart(o, b, n)) {
    const float* __restrict ra = a;
    const float* __restrict rb = b;
    float* __restrict ro = o;
    uint32_t i = 0;
    for (; i + kLineFloats <= n; i += kLineFloats) {
#pragma GCC unroll 16
      for (uint32_t j = 0; j < kLineFloats; ++j) ro[i + j] = ra[i + j] * x + rb[i + j] * y;
    }
    // The frames left over after the last whole line, at most 15.
    for (; i < n; ++i) ro[i] = ra[i] * x + rb[i] * y;
    return;
  }
  // Also the path for a long block mixed in place, where the output is one of the inputs.
  for (uint32_t i = 0; i < n; ++i) o[i] = a[i] * x + b[i] * y;
}

// Each bound in its own step, so the compiler uses the vector minimum and
// maximum; NaN passes unchanged as before. A block within the bounds (the
// usual case) is only read, not written back.
inline void clip(float* b, uint32_t n, float lo, float hi) {
  // The flags are gathered with | and no early exit, which keeps the loop free of branches and
  // open to vectorising.
  uint32_t outside = 0;
  for (uint32_t i = 0; i < n; ++i) outside |= uint32_t(b[i] < lo) | uint32_t(b[i] > hi);
  if (!outside) return;
  for (uint32_t i = 0; i < n; ++i) {
    float v = b[i];
    // The order of the operands matters: a comparison with NaN is false, and both lines then
    // choose v.
    v = lo > v ? lo : v;
    b[i] = hi < v ? hi : v;
  }
}

constexpr const char kErrMixMode[] = "wrong mix mode value in mixBufferArray";
constexpr const char kErrMixPair[] = "n->m or m->n multichannels mixes NOT supported in mixBufferArray";
constexpr const char kErrMixAccum[] =
    "multichannel to mono kAudioExportMixModeAuto NOT supported with inAccumulate=YES";

}  // namespace

// A NaN fails both comparisons and is answered unchanged.
double XNumericalUtilities::clipValue(double value, float min, float max) {
  if (value > max) return max;
  if (value < min) return min;
  return value;
}

// The running sum is single precision; only the result is widened to double. An empty buffer sums
// to 0.
double XNumericalUtilities::sum(const float* buffer, uint32_t length) {
  float s = 0.0f;
  for (uint32_t i = 0; i < length; ++i) s += buffer[i];
  return s;
}

BREV_VECTOR_CLONES void XNumericalUtilities::applyGainToMonoBuffer(float* buffer, uint32_t length, float gain) {
  if (gain == 1.0f) return;
  // Clearing is more than a shortcut: multiplying by 0 would leave NaN where the buffer holds NaN
  // or infinity.
  if (gain == 0.0f) {
    memset(buffer, 0, static_cast<size_t>(length) * sizeof(float));
    return;
  }
  for (uint32_t i = 0; i < length; ++i) buffer[i] *= gain;
}

void XNumericalUtilities::applyGainToStereoBuffer(float* bufferL, float* bufferR, uint32_t length, float gainL,
                                                  float gainR) {
  applyGainToMonoBuffer(bufferL, length, gainL);
  applyGainToMonoBuffer(bufferR, length, gainR);
}

// Takes one gain per channel, so gains must hold at least numOfChannels values.
void XNumericalUtilities::applyGain(float* const* bufferArray, uint32_t numOfChannels, uint32_t length,
                                    const float* gains) {
  for (uint32_t c = 0; c < numOfChannels; ++c) applyGainToMonoBuffer(bufferArray[c], length, gains[c]);
}

// Multiplies sample by sample with a gain curve of the same length as the input, such as one
// written by ramp.
BREV_VECTOR_CLONES void XNumericalUtilities::applyGainBufferToBuffer(const float* input, float* output, uint32_t length,
                                                                     const float* gain) {
  for (uint32_t i = 0; i < length; ++i) output[i] = input[i] * gain[i];
}

BREV_VECTOR_CLONES void XNumericalUtilities::applyLinearGainToBuffer(const float* input, float* output, uint32_t length,
                                                                     float inGain, float outGain) {
  if (length == 0) return;
  // Divided by the length and not by length - 1, so the last sample stays one step short of
  // outGain and a following block can begin there without repeating a value. From 0 to 1 over 4
  // samples the gains are 0, 0.25, 0.5 and 0.75.
  const float step = (outGain - inGain) / static_cast<float>(length);
  for (uint32_t i = 0; i < length; ++i) output[i] = input[i] * (inGain + static_cast<float>(i) * step);
}

void XNumericalUtilities::reverse(float* buffer, uint32_t length) { std::reverse(buffer, buffer + length); }

BREV_VECTOR_CLONES void XNumericalUtilities::invert(float* buffer, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) buffer[i] = -buffer[i];
}

void XNumericalUtilities::fill(float* buffer, uint32_t length, float value) {
  std::fill(buffer, buffer + length, value);
}

// Spaced like applyLinearGainToBuffer: outValue itself is not written. Each value comes from its
// index and not from a running sum, so rounding errors do not pile up.
BREV_VECTOR_CLONES void XNumericalUtilities::ramp(float* buffer, uint32_t length, float inValue, float outValue) {
  if (length == 0) return;
  const float step = (outValue - inValue) / static_cast<float>(length);
  for (uint32_t i = 0; i < length; ++i) buffer[i] = inValue + static_cast<float>(i) * step;
}

// Moves the samples towards the end and clears the gap: 1 2 3 4 shifted by 1 becomes 0 1 2 3, and
// the last sample is lost. The early return keeps length - shiftOf from wrapping.
void XNumericalUtilities::shiftForward(float* buffer, uint32_t length, uint32_t shiftOf) {
  if (shiftOf >= length) return;
  memmove(buffer + shiftOf, buffer, static_cast<size_t>(length - shiftOf) * sizeof(float));
  memset(buffer, 0, static_cast<size_t>(shiftOf) * sizeof(float));
}

bool XNumericalUtilities::findZeroCrossing(const float* buffer, uint32_t length, uint32_t* zeroCrossing) {
  if (length == 0) {
    if (zeroCrossing) *zeroCrossing = 0;
    return false;
  }
  if (buffer[0] == 0.0f) {
    if (zeroCrossing) *zeroCrossing = 0;
    return true;
  }
  uint32_t found = 0;
  for (uint32_t i = 1; i < length; ++i) {
    // Looks at the sign bit alone, so a later 0 after positive samples is no crossing, while a
    // positive 0 after a negative sample is.
    if (std::signbit(buffer[i]) != std::signbit(buffer[i - 1])) {
      found = i;
      break;
    }
  }
  if (zeroCrossing) *zeroCrossing = found;
  return found != 0;
}

// An empty buffer answers minus infinity, and NaN samples are passed over because their comparison
// is false.
float XNumericalUtilities::bufferMax(const float* buffer, uint32_t length) {
  float m = -INFINITY;
  for (uint32_t i = 0; i < length; ++i) m = buffer[i] > m ? buffer[i] : m;
  return m;
}

// The mirror of bufferMax: plus infinity for an empty buffer, NaN passed over.
float XNumericalUtilities::bufferMin(const float* buffer, uint32_t length) {
  float m = INFINITY;
  for (uint32_t i = 0; i < length; ++i) m = buffer[i] < m ? buffer[i] : m;
  return m;
}

// Either result may be null when it is not wanted, which also saves its pass over the buffer.
void XNumericalUtilities::bufferMinMax(const float* buffer, uint32_t length, float* min, float* max) {
  if (min) *min = bufferMin(buffer, length);
  if (max) *max = bufferMax(buffer, length);
}

// If either value is NaN the comparison is false and value2 is answered; minFloat does the same.
float XNumericalUtilities::maxFloat(float value1, float value2) { return value1 > value2 ? value1 : value2; }

float XNumericalUtilities::minFloat(float value1, float value2) { return value1 < value2 ? value1 : value2; }

// Picks every stride-th sample, for instance one channel out of an interleaved buffer: stride 2
// reads samples 0, 2, 4. The source must reach to (bufferLength - 1) * stride. The index is
// widened first so that the product does not wrap at 32 bits.
uint32_t XNumericalUtilities::copyBuffer(const float* source, uint32_t bufferLength, float* destination,
                                         uint32_t stride) {
  for (uint32_t i = 0; i < bufferLength; ++i) destination[i] = source[static_cast<size_t>(i) * stride];
  return bufferLength;
}

BREV_VECTOR_CLONES void XNumericalUtilities::copyBuffer(const float* source, float* destination, uint32_t bufferLength,
                                                        bool accumulate) {
  // A buffer copied onto itself is left alone even with accumulate, so it is not doubled here.
  if (!source || !destination || source == destination) return;
  copyOrAdd(source, destination, bufferLength, accumulate);
}

void XNumericalUtilities::zeroBufferArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length) {
  zeroBufferArray(bufferArray, numOfChannels, length, 0);
}

// Clears from offset up to length, so length is the end and not the count: 512 with offset 128
// clears 384 samples. The early return also keeps that difference from wrapping.
void XNumericalUtilities::zeroBufferArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length,
                                          uint32_t offset) {
  if (!bufferArray || offset >= length) return;
  for (uint32_t c = 0; c < numOfChannels; ++c)
    memset(bufferArray[c] + offset, 0, static_cast<size_t>(length - offset) * sizeof(float));
}

void XNumericalUtilities::emptyBuffers(float* const* bufferArray, uint32_t numOfChannels, uint32_t length,
                                       uint32_t offset) {
  zeroBufferArray(bufferArray, numOfChannels, length, offset);
}

BREV_VECTOR_CLONES void XNumericalUtilities::clipSignalArray(float* const* bufferArray, uint32_t numOfChannels,
                                                             uint32_t length) {
  clipSignalArray(bufferArray, numOfChannels, length, -1.0f, 1.0f);
}

// Works in place on each channel; the shorter form uses the bounds -1 and 1.
BREV_VECTOR_CLONES void XNumericalUtilities::clipSignalArray(float* const* bufferArray, uint32_t numOfChannels,
                                                             uint32_t length, float min, float max) {
  if (!bufferArray) return;
  for (uint32_t c = 0; c < numOfChannels; ++c) clip(bufferArray[c], length, min, max);
}

BREV_VECTOR_CLONES void XNumericalUtilities::copyBufferArray(const float* const* source, float* const* destination,
                                                             uint32_t numOfChannels, uint32_t length, bool accumulate) {
  copyBufferArray(source, destination, numOfChannels, length, accumulate, 0);
}

// The offset applies to the source alone: with 256, source frame 256 lands in destination frame 0.
// Each source channel must therefore hold offset + length samples.
BREV_VECTOR_CLONES void XNumericalUtilities::copyBufferArray(const float* const* source, float* const* destination,
                                                             uint32_t numOfChannels, uint32_t length, bool accumulate,
                                                             uint32_t offset) {
  if (!source || !destination || static_cast<const void*>(source) == destination) return;
  for (uint32_t c = 0; c < numOfChannels; ++c) copyOrAdd(source[c] + offset, destination[c], length, accumulate);
}

// The balance is the share of buffer1: 0.25 gives a quarter of buffer1 and three quarters of
// buffer2. A balance outside 0 to 1 leaves the output untouched. Channels beyond the smaller count
// are not written.
BREV_VECTOR_CLONES void XNumericalUtilities::mixBufferArray(const float* const* buffer1, const float* const* buffer2,
                                                            float* const* output, uint32_t numOfChannelsIn,
                                                            uint32_t numOfChannelsOut, uint32_t length,
                                                            double balance) {
  if (balance < 0.0 || balance > 1.0) return;
  const uint32_t n = std::min(numOfChannelsIn, numOfChannelsOut);
  const float b1 = static_cast<float>(balance);
  const float b2 = static_cast<float>(1.0 - balance);
  for (uint32_t c = 0; c < n; ++c) {
    // At either end one input is copied exactly, so the other cannot leak NaN or infinity into the
    // output through a product with 0.
    if (b1 == 1.0f) {
      copyOrAdd(buffer1[c], output[c], length, false);
    } else if (b1 == 0.0f) {
      copyOrAdd(buffer2[c], output[c], length, false);
    } else {
      mixTwo(buffer1[c], buffer2[c], output[c], length, b1, b2);
    }
  }
}

// Free levels in place of a balance: they need not add up to 1, and the result is not clipped.
BREV_VECTOR_CLONES void XNumericalUtilities::mixBufferArray(const float* const* buffer1, const float* const* buffer2,
                                                            float* const* output, uint32_t numOfChannelsIn,
                                                            uint32_t numOfChannelsOut, uint32_t length, float level1,
                                                            float level2) {
  const uint32_t n = std::min(numOfChannelsIn, numOfChannelsOut);
  for (uint32_t c = 0; c < n; ++c) mixTwo(buffer1[c], buffer2[c], output[c], length, level1, level2);
}

// Cross-fades the input into what the output already holds: at 0.25 an input of 1 over an output
// of 0.2 gives 0.25 + 0.15 = 0.4. Unlike the form with two inputs, a balance out of range is
// brought to the nearest end. The next overload differs only in its last parameter, so 1.0 fades
// and true accumulates.
BREV_VECTOR_CLONES void XNumericalUtilities::mixBufferArray(const float* const* input, float* const* output,
                                                            uint32_t numOfChannelsIn, uint32_t numOfChannelsOut,
                                                            uint32_t length, double balance) {
  const double clipped = balance < 0.0 ? 0.0 : (balance > 1.0 ? 1.0 : balance);
  if (clipped == 0.0) return;
  const float b = static_cast<float>(clipped);
  const float rest = static_cast<float>(1.0 - clipped);
  const uint32_t n = std::min(numOfChannelsIn, numOfChannelsOut);
  for (uint32_t c = 0; c < n; ++c) {
    const float* in = input[c];
    float* o = output[c];
    for (uint32_t i = 0; i < length; ++i) o[i] = in[i] * b + o[i] * rest;
  }
}

BREV_VECTOR_CLONES void XNumericalUtilities::mixBufferArray(const float* const* input, float* const* output,
                                                            uint32_t numOfChannelsIn, uint32_t numOfChannelsOut,
                                                            uint32_t length, bool accumulate) {
  // Without a default manager the gain stays 0, which the full form takes as a request for 1 /
  // channels.
  float gain = 0.0f;
  if (Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager())
    gain = m->multiToMonoAudioBufferChGain();
  mixBufferArray(input, output, numOfChannelsIn, numOfChannelsOut, length, accumulate, 0, gain);
}

// Mode 0 picks the mix from the channel counts, 1 sums many channels to mono, and 2 spreads mono
// to all outputs. From 4 up a single channel is meant, counted from 0: mode 5 is channel 1. A mode
// that does not fit the counts is reported and writes nothing, while a negative mode or a channel
// that does not exist does nothing silently.
BREV_VECTOR_CLONES void XNumericalUtilities::mixBufferArray(const float* const* input, float* const* output,
                                                            uint32_t numOfChannelsIn, uint32_t numOfChannelsOut,
                                                            uint32_t length, bool accumulate, int32_t mixMode,
                                                            float multiToMonoChGain) {
  if (mixMode < 0) return;
  const uint32_t k = mixMode >= 4 ? static_cast<uint32_t>(mixMode - 4) : 0;
  if (numOfChannelsIn == numOfChannelsOut) {
    if (mixMode == 0) {
      for (uint32_t c = 0; c < numOfChannelsOut; ++c) copyOrAdd(input[c], output[c], length, accumulate);
    } else if (mixMode < 4) {
      ReportError(kErrMixMode, kCXErrParam);
    } else if (k < numOfChannelsOut) {
      // Channel k goes to the same channel of the output; the others keep what they held.
      copyOrAdd(input[k], output[k], length, accumulate);
    }
  } else if (numOfChannelsIn == 1 && numOfChannelsOut >= 2) {
    if (mixMode == 0 || mixMode == 2) {
      for (uint32_t c = 0; c < numOfChannelsOut; ++c) copyOrAdd(input[0], output[c], length, accumulate);
    } else if (mixMode < 4) {
      ReportError(kErrMixMode, kCXErrParam);
    } else if (k < numOfChannelsOut) {
      // Here k names the output channel, since there is only one input.
      copyOrAdd(input[0], output[k], length, accumulate);
    }
  } else if (numOfChannelsIn >= 2 && numOfChannelsOut == 1) {
    if (mixMode == 0 || mixMode == 1) {
      if (accumulate) {
        ReportError(kErrMixAccum, kCXErrParam);
        return;
      }
      const uint32_t n = numOfChannelsIn;
      // A gain of 0 or less asks for the average: two channels get 0.5, four get 0.25.
      const float g = multiToMonoChGain > 0.0f ? multiToMonoChGain : 1.0f / static_cast<float>(n);
      float* o = output[0];
      // Stereo has its own loop without the inner one over the channels.
      if (n == 2) {
        const float* a = input[0];
        const float* b = input[1];
        for (uint32_t i = 0; i < length; ++i) o[i] = (a[i] + b[i]) * g;
      } else {
        for (uint32_t i = 0; i < length; ++i) {
          float s = input[0][i];
          for (uint32_t c = 1; c < n; ++c) s += input[c][i];
          o[i] = s * g;
        }
      }
    } else if (mixMode < 4) {
      ReportError(kErrMixMode, kCXErrParam);
    } else if (k < numOfChannelsIn) {
      // Here k names the input channel, and accumulate is allowed because nothing is summed across
      // channels.
      copyOrAdd(input[k], output[0], length, accumulate);
    }
  } else {
    // Reached when the counts differ and neither is 1, such as 2 into 4, or when one of them is 0.
    ReportError(kErrMixPair, kCXErrParam);
  }
}

// Puts the same mono sum in every channel: 0.5 and 0.3 become 0.8 * 0.5 = 0.4 in both. Channel 0
// serves as the sum, so the copies may only be made once all channels are added and scaled. The
// channels must be separate buffers, as memcpy requires.
BREV_VECTOR_CLONES void XNumericalUtilities::applyMonoMode(float* const* bufferArray, uint32_t numOfChannels,
                                                           uint32_t length, float gain) {
  if (numOfChannels < 2) return;
  const float g = gain > 0.0f ? gain : 1.0f / static_cast<float>(numOfChannels);
  float* first = bufferArray[0];
  for (uint32_t c = 1; c < numOfChannels; ++c) {
    const float* b = bufferArray[c];
    for (uint32_t i = 0; i < length; ++i) first[i] += b[i];
  }
  for (uint32_t i = 0; i < length; ++i) first[i] *= g;
  for (uint32_t c = 1; c < numOfChannels; ++c)
    memcpy(bufferArray[c], first, static_cast<size_t>(length) * sizeof(float));
}

// Writes frame by frame, sample f of channel c at f * numOfChannels + c, so stereo comes out as L0
// R0 L1 R1. outBuffer must hold numOfChannels * length samples.
void XNumericalUtilities::bufferArrayToNotInterleavedBuffer(const float* const* bufferArray, uint32_t numOfChannels,
                                                            uint32_t length, float* outBuffer) {
  for (uint32_t c = 0; c < numOfChannels; ++c) {
    const float* in = bufferArray[c];
    for (uint32_t f = 0; f < length; ++f) outBuffer[static_cast<size_t>(f) * numOfChannels + c] = in[f];
  }
}

// Rounds up to whole bytes: 16 bits give 2, 17 give 3.
uint64_t XNumericalUtilities::bits2Bytes(uint64_t bits) { return (bits + 7) / 8; }

float XNumericalUtilities::abs(float value) { return std::fabs(value); }

int64_t XNumericalUtilities::nearestMultiple(int64_t value, int64_t of) {
  // Rounds down, not to the closer side: 1000 with 512 gives 1000 - 488 = 512. A divisor of 0
  // answers 0 and never reaches the remainder.
  if (of != 0 && of < value) return value - value % of;
  return 0;
}

// Euclid's method: 48 and 18 go to 18 and 12, then 12 and 6, then 6 and 0, which answers 6. If b
// is 0 the answer is a, and negative operands can give a negative result.
int64_t XNumericalUtilities::GCD(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// A frequency of 0 answers a huge but finite period, not infinity; 1000 Hz gives 1000000 ns.
double XNumericalUtilities::hz2nsec(double hz) { return hz == 0.0 ? 18446744073709551616.0 : 1000000000.0 / hz; }

// The conversion is its own inverse, a division into 1e9 both ways, so 0 ns gets the same finite
// answer as 0 Hz.
double XNumericalUtilities::nsec2Hz(double nsec) { return hz2nsec(nsec); }

// A ratio of 2 is 12 semitones and 0.5 is -12. The ratio must be above 0, as the logarithm has no
// finite value elsewhere.
double XNumericalUtilities::ratioToSemitones(double ratio) { return 12.0 * std::log2(ratio); }

double XNumericalUtilities::semitonesToRatio(double semitones) { return std::pow(2.0, semitones / 12.0); }

// The sign is dropped, so -0.5 and 0.5 both give about -6.02. The -128 stands in for the logarithm
// of 0 and is no lower limit: an amplitude of 1e-10 gives -200.
double XNumericalUtilities::ampTodB(double amp) {
  const double a = std::fabs(amp);
  return a > 0.0 ? 20.0 * std::log10(a) : -128.0;
}

double XNumericalUtilities::dBToAmp(double dB) {
  // The exponent passes through single precision, so a trip through ampTodB and back need not give
  // exactly the same value. The -128 of silence comes back as about 4e-7, not 0.
  return std::pow(10.0, static_cast<double>(static_cast<float>(dB / 20.0)));
}

// At -96 dB and below the answer is a true 0, which dBToAmp alone never gives for such levels.
double XNumericalUtilities::gainSliderDBToAmp(double dB) { return dB > -96.0 ? dBToAmp(dB) : 0.0; }

// Power takes the factor 10 where amplitude takes 20: 0.5 is about -3.01 dB here. Zero and
// negative powers answer -128.
double XNumericalUtilities::powTodB(double pow) { return pow > 0.0 ? 10.0 * std::log10(pow) : -128.0; }

double XNumericalUtilities::dBToPow(double dB) { return std::pow(10.0, dB / 10.0); }
