#pragma once
// Integer PCM to 32-bit float and back, native (little-endian) and
// big-endian. Float to integer saturates: inputs at or beyond full scale give
// the largest or smallest integer instead of wrapping.

#include <cstdint>

void Int8ToFloat(const int8_t* src, float* dst, uint32_t count);
void Int16ToFloat(const int16_t* src, float* dst, uint32_t count);
void Int16BigEndianToFloat(const void* src, float* dst, uint32_t count);
void Int32ToFloat(const int32_t* src, float* dst, uint32_t count);
void Int32BigEndianToFloat(const void* src, float* dst, uint32_t count);

void FloatToInt8(const float* src, int8_t* dst, uint32_t count);
void FloatToInt16(const float* src, int16_t* dst, uint32_t count);
void FloatToInt16BigEndian(const float* src, void* dst, uint32_t count);
void FloatToInt32(const float* src, int32_t* dst, uint32_t count);
void FloatToInt32BigEndian(const float* src, void* dst, uint32_t count);

// output[i] = output[i-1] + input[i]; output[-1] is the float stored just
// before the output array, so a sum continues across blocks.
void RunningSum(const float* input, float* output, uint32_t count);
