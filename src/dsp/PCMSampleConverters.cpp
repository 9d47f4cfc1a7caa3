/*
 * Converts blocks of samples between float and 8-, 16- or 32-bit integers, handing each block to
 * UnpackFloatSamples or PackFloatSamples with a width in bytes and a byte-order flag. The
 * BigEndian forms pass true whatever the host is, and the others pass the host's own order.
 * RunningSum stands apart as a plain loop that carries its total in the output array.
 */
#include "dsp/PCMSampleConverters.h"

#include <bit>

#include "platform/audiotoolbox/PackedSampleKernels.h"

// The block loops of core: integers scale by 2^-(bits - 1) exactly as the
// per-sample forms did, and floats go to the 32-bit full-scale value
// (x * 2^31, saturated, NaN 0) whose upper bits give the narrower types.
namespace {
constexpr bool kNativeBig = std::endian::native == std::endian::big;
}  // namespace

void Int8ToFloat(const int8_t* src, float* dst, uint32_t count) {
  UnpackFloatSamples(src, count, 1, 1, false, dst, nullptr, false);
}

void Int16ToFloat(const int16_t* src, float* dst, uint32_t count) {
  UnpackFloatSamples(src, count, 1, 2, kNativeBig, dst, nullptr, false);
}

void Int16BigEndianToFloat(const void* src, float* dst, uint32_t count) {
  UnpackFloatSamples(src, count, 1, 2, true, dst, nullptr, false);
}

void Int32ToFloat(const int32_t* src, float* dst, uint32_t count) {
  UnpackFloatSamples(src, count, 1, 4, kNativeBig, dst, nullptr, false);
}

void Int32BigEndianToFloat(const void* src, float* dst, uint32_t count) {
  UnpackFloatSamples(src, count, 1, 4, true, dst, nullptr, false);
}

// The value is scaled to 32 bits first and then cut down: 0.5 becomes 2^30, whose top 8 bits are
// 64 and whose top 16 are 16384.
void FloatToInt8(const float* src, int8_t* dst, uint32_t count) {
  PackFloatSamples(src, nullptr, count, dst, 1, false, SampleQuantizing::kUpperBitsOf32);
}

void FloatToInt16(const float* src, int16_t* dst, uint32_t count) {
  PackFloatSamples(src, nullptr, count, dst, 2, kNativeBig, SampleQuantizing::kUpperBitsOf32);
}

void FloatToInt16BigEndian(const float* src, void* dst, uint32_t count) {
  PackFloatSamples(src, nullptr, count, dst, 2, true, SampleQuantizing::kUpperBitsOf32);
}

void FloatToInt32(const float* src, int32_t* dst, uint32_t count) {
  PackFloatSamples(src, nullptr, count, dst, 4, kNativeBig, SampleQuantizing::kUpperBitsOf32);
}

void FloatToInt32BigEndian(const float* src, void* dst, uint32_t count) {
  PackFloatSamples(src, nullptr, count, dst, 4, true, SampleQuantizing::kUpperBitsOf32);
}

// The early return keeps an empty block from reading output[-1]. Each input[i] is read before
// output[i] is written, so input and output may be the same array. With 1 stored before the
// output, inputs 2 and 3 give 3 and 6.
void RunningSum(const float* input, float* output, uint32_t count) {
  if (count == 0) return;
  float sum = output[-1];
  for (uint32_t i = 0; i < count; ++i) {
    sum += input[i];
    output[i] = sum;
  }
}
