#pragma once
// Buffer, sample-conversion, statistics, number, time and key functions of
// the real-time layer. Plain functions answering status codes; the buffer
// functions allocate nothing and take no lock.
//
// Packed integer samples are in the host's byte order; the 24-bit forms are
// three bytes, least significant first, both when reading and writing.
// Float-to-integer conversions truncate toward zero and saturate at the
// limits of the integer type (NaN gives 0).

#include <cstdint>

#include "platform/foundation/StatusException.h"

class CXNumericalUtilities {
public:
  CXNumericalUtilities() = delete;

  // Buffers.
  static OSStatus ZeroBufferArray(float* const* array, uint32_t channels, uint32_t length, uint32_t from);
  static OSStatus CopyBuffer(const float* source, float* destination, uint32_t length, bool accumulate);
  static OSStatus CopyBufferArray(const float* const* source, float* const* destination, uint16_t channels,
                                  uint32_t length, bool accumulate);
  static void ApplyGain(float* buffer, uint32_t length, float gain);
  static void ApplyStereoGain(float* left, float* right, uint32_t length, float leftGain, float rightGain);
  static void ApplyGains(float* const* array, uint32_t channels, uint32_t length, const float* gains);
  static void ClipBuffer(float* buffer, uint32_t length, float low, float high);
  static void ClipBufferArray(float* const* array, uint32_t channels, uint32_t length, float low, float high);
  static void Reverse(float* buffer, uint32_t length);
  static OSStatus InterleavedToBufferArray(const float* interleaved, float* const* array, uint32_t channels,
                                           uint32_t frames);
  static OSStatus BufferArrayToInterleaved(const float* const* array, float* interleaved, uint32_t channels,
                                           uint32_t frames);
  static void SwapInt16(uint16_t* buffer, uint32_t count);
  static void SwapSamples(void* buffer, uint32_t sampleWidth, uint32_t count);

  // Packed integers to floats: x * 2^-(bits - 1).
  static void Int8ToFloat(const int8_t* source, float* destination, uint32_t count);
  static void Int16ToFloat(const int16_t* source, float* destination, uint32_t count);
  static void Int24ToFloat(const uint8_t* source, float* destination, uint32_t count);
  static void Int32ToFloat(const int32_t* source, float* destination, uint32_t count);
  static OSStatus Int8ToBufferArray(const int8_t* source, float* const* array, uint32_t channels, uint32_t frames);
  static OSStatus Int16ToBufferArray(const int16_t* source, float* const* array, uint32_t channels, uint32_t frames);
  // 1 or 2 channels; others answer 2394.
  static OSStatus Int24ToBufferArray(const uint8_t* source, float* const* array, uint32_t channels, uint32_t frames);
  static OSStatus Int32ToBufferArray(const int32_t* source, float* const* array, uint32_t channels, uint32_t frames);

  // Floats to packed integers: x * (2^(bits - 1) - 1), truncated.
  static void FloatToInt8(const float* source, int8_t* destination, uint32_t count);
  static void FloatToInt16(const float* source, int16_t* destination, uint32_t count);
  static void FloatToInt24(const float* source, uint8_t* destination, uint32_t count);
  static void FloatToInt32(const float* source, int32_t* destination, uint32_t count);
  static OSStatus BufferArrayToInt8(const float* const* array, int8_t* destination, uint32_t channels, uint32_t frames);
  static OSStatus BufferArrayToInt16(const float* const* array, int16_t* destination, uint32_t channels,
                                     uint32_t frames);
  // 1 or 2 channels; others answer 2394.
  static OSStatus BufferArrayToInt24(const float* const* array, uint8_t* destination, uint32_t channels,
                                     uint32_t frames);
  static OSStatus BufferArrayToInt32(const float* const* array, int32_t* destination, uint32_t channels,
                                     uint32_t frames);

  static void ShiftInt64Samples(int64_t* buffer, int32_t shift, uint32_t sampleWidth, bool swap, int64_t count);

  // Statistics; an empty or negative count gives 0.
  static double Mean(const float* buffer, int64_t count);
  static double MeanSquare(const float* buffer, int64_t count);
  static float MaxFloat(const float* buffer, int64_t count);
  static float MinFloat(const float* buffer, int64_t count);
  static int16_t MaxInt16(const int16_t* buffer, int64_t count);
  static int16_t MinInt16(const int16_t* buffer, int64_t count);
  static int8_t MaxInt8(const int8_t* buffer, int64_t count);
  static int8_t MinInt8(const int8_t* buffer, int64_t count);
  static int64_t MaxInt64(const int64_t* buffer, int64_t count);
  static int64_t MinInt64(const int64_t* buffer, int64_t count);
  static float PeakMagnitude(const float* buffer, int64_t count);
  static int64_t LongestRunAbove(const float* buffer, int64_t count, float threshold);
  static int64_t LongestRunOutside(const float* buffer, int64_t count, bool inclusive, float high, float low);
  static bool FirstSignChange(const float* buffer, int64_t count, int64_t* index);
  // The index, or 0 when there is none.
  static int64_t FirstSignChange(const float* buffer, int64_t count);

  // Numbers.
  static int32_t GCD(int32_t a, int32_t b);
  static uint32_t Bits2Bytes(uint32_t bits);
  static int64_t NearestLong(float x);
  static int64_t NearestLong(double x);
  static double Hz2NSec(double hz);
  static double NSec2Hz(double nsec);
  static double BesselI0(float x);
  static uint32_t PackWords(uint32_t high, uint32_t low);

  // Time and CD time.
  static OSStatus FramesToMinSecMSec(uint64_t frames, double sampleRate, uint32_t* minutes, uint32_t* seconds,
                                     uint32_t* msecs);
  static OSStatus FramesToCDTime(uint64_t frames, uint32_t sampleRate, uint32_t* minutes, uint32_t* seconds,
                                 uint32_t* cdFrames);
  static OSStatus MSecToCDTime(uint64_t msecs, uint32_t* minutes, uint32_t* seconds, uint32_t* cdFrames);
  static uint32_t CDTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames);

  // Where a position lands after the range start...end became newLength frames.
  static int64_t GetNewPosition(int64_t position, int64_t newLength, int64_t rangeStart, int64_t rangeEnd, bool scale,
                                bool afterInsert);

  // Keys and characters. Modifier flags as XKeyboardUtilities gives them.
  static bool IsModifierKeyDown(uint64_t mask);
  static bool IsCommandKeyDown();
  static bool IsOptionKeyDown();
  static bool IsControlKeyDown();
  static bool IsShiftKeyDown();
  static bool IsBackspaceKey(uint16_t c);
  static bool IsArrowKey(uint16_t c);
  static bool IsEditingKey(uint16_t c);
  static bool IsNavigationKey(uint16_t c);
  static bool IsTerminatingKey(uint16_t c);
  static bool IsControlChar(uint16_t c);
  static bool IsPrintableChar(uint16_t c);
  static bool IsDigitChar(uint16_t c);
  static bool IsSignChar(uint16_t c);
  static bool IsPointChar(uint16_t c);
  static bool IsLetterChar(uint16_t c);
  static bool IsReturnKey(uint16_t c);

  // Process-wide small values.
  static void SetGlobalValue(int32_t value);
  static int32_t GetGlobalValue();
  // Answers the counter, then increments it.
  static int32_t NextGlobalCount();
};
