#include "dsp/PCMSampleConverters.h"

#include <cmath>
#include <cstring>

namespace {
inline int32_t FullScale32(float x) {
  const double v = double(x) * 2147483648.0;
  if (!(v == v)) return 0;  // NaN
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);  // truncates toward zero
}
inline uint16_t Swap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }
}  // namespace

void Int8ToFloat(const int8_t* src, float* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = float(src[i]) * 0.0078125f;
}

void Int16ToFloat(const int16_t* src, float* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = float(src[i]) * 3.0517578125e-05f;
}

void Int16BigEndianToFloat(const void* src, float* dst, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t v;
    std::memcpy(&v, p + 2 * size_t(i), 2);
    dst[i] = float(int16_t(Swap16(v))) * 3.0517578125e-05f;
  }
}

void Int32ToFloat(const int32_t* src, float* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = float(double(src[i]) * 4.656612873077392578125e-10);
}

void Int32BigEndianToFloat(const void* src, float* dst, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(src);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * size_t(i), 4);
    dst[i] = float(double(int32_t(Swap32(v))) * 4.656612873077392578125e-10);
  }
}

void FloatToInt8(const float* src, int8_t* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = int8_t(FullScale32(src[i]) >> 24);
}

void FloatToInt16(const float* src, int16_t* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = int16_t(FullScale32(src[i]) >> 16);
}

void FloatToInt16BigEndian(const float* src, void* dst, uint32_t count) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t v = Swap16(uint16_t(int16_t(FullScale32(src[i]) >> 16)));
    std::memcpy(p + 2 * size_t(i), &v, 2);
  }
}

void FloatToInt32(const float* src, int32_t* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) dst[i] = FullScale32(src[i]);
}

void FloatToInt32BigEndian(const float* src, void* dst, uint32_t count) {
  uint8_t* p = static_cast<uint8_t*>(dst);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t v = Swap32(uint32_t(FullScale32(src[i])));
    std::memcpy(p + 4 * size_t(i), &v, 4);
  }
}

void RunningSum(const float* input, float* output, uint32_t count) {
  if (count == 0) return;
  float sum = output[-1];
  for (uint32_t i = 0; i < count; ++i) {
    sum += input[i];
    output[i] = sum;
  }
}
