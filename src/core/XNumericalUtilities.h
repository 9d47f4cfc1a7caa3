/*
 * Declares stateless sample and unit-conversion functions that work on raw pointers with explicit
 * channel counts and lengths. No size travels with a pointer, so the caller must guarantee that
 * each channel holds the samples asked for. Sources are passed as pointers to const, while a
 * buffer passed as plain float is there to be written. Several operations share one name, and the
 * argument types and order decide which of them runs.
 */
#pragma once
// Gain, clip, zero, copy, mix and level conversions on float buffers and
// buffer arrays (one non-interleaved buffer per channel). Class operations
// without state; nothing here allocates or locks, so the real-time thread may
// call every one of them on buffers it owns.

#include <cstdint>

// The one-input mixBufferArray overloads with six arguments differ only in the last one. A double
// or float there selects the cross-fade and a bool selects the channel-count mix, while an integer
// such as 1 is ambiguous and doesn't compile.
class XNumericalUtilities {
public:
  XNumericalUtilities() = delete;

  // Single buffers.
  static double clipValue(double value, float min, float max);
  // The total comes back as a double although the samples are floats; storing it in a float gives
  // up that precision.
  static double sum(const float* buffer, uint32_t length);
  static void applyGainToMonoBuffer(float* buffer, uint32_t length, float gain);
  static void applyGainToStereoBuffer(float* bufferL, float* bufferR, uint32_t length, float gainL, float gainR);
  static void applyGain(float* const* bufferArray, uint32_t numOfChannels, uint32_t length, const float* gains);
  // Here gain is a pointer to floats, not the single factor that applyGainToMonoBuffer takes.
  static void applyGainBufferToBuffer(const float* input, float* output, uint32_t length, const float* gain);
  static void applyLinearGainToBuffer(const float* input, float* output, uint32_t length, float inGain, float outGain);
  static void reverse(float* buffer, uint32_t length);
  static void invert(float* buffer, uint32_t length);
  static void fill(float* buffer, uint32_t length, float value);
  static void ramp(float* buffer, uint32_t length, float inValue, float outValue);
  static void shiftForward(float* buffer, uint32_t length, uint32_t shiftOf);
  // The result travels by two routes because index 0 is itself a valid position: the bool tells
  // whether a crossing was found, the pointer receives where.
  static bool findZeroCrossing(const float* buffer, uint32_t length, uint32_t* zeroCrossing);
  static float bufferMax(const float* buffer, uint32_t length);
  static float bufferMin(const float* buffer, uint32_t length);
  static void bufferMinMax(const float* buffer, uint32_t length, float* min, float* max);
  static float maxFloat(float value1, float value2);
  static float minFloat(float value1, float value2);
  // Every stride-th source sample into consecutive destination samples.
  static uint32_t copyBuffer(const float* source, uint32_t bufferLength, float* destination, uint32_t stride);
  // Length comes third here but second in the stride overload. A stride passed last in this order
  // converts to bool, so 2 would become true and mean accumulate.
  static void copyBuffer(const float* source, float* destination, uint32_t bufferLength, bool accumulate);

  // Buffer arrays.
  static void zeroBufferArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length);
  // Length and offset are neighbours of the same type, so swapped values compile unnoticed.
  static void zeroBufferArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length, uint32_t offset);
  static void emptyBuffers(float* const* bufferArray, uint32_t numOfChannels, uint32_t length, uint32_t offset);
  static void clipSignalArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length);
  static void clipSignalArray(float* const* bufferArray, uint32_t numOfChannels, uint32_t length, float min, float max);
  static void copyBufferArray(const float* const* source, float* const* destination, uint32_t numOfChannels,
                              uint32_t length, bool accumulate);
  // The offset follows accumulate. In a five-argument call an offset of 128 would land in the
  // bool, turn into true and select the overload above.
  static void copyBufferArray(const float* const* source, float* const* destination, uint32_t numOfChannels,
                              uint32_t length, bool accumulate, uint32_t offset);
  // Two sources by balance (0: second only, 1: first only).
  static void mixBufferArray(const float* const* buffer1, const float* const* buffer2, float* const* output,
                             uint32_t numOfChannelsIn, uint32_t numOfChannelsOut, uint32_t length, double balance);
  // Separate levels allow what one balance can't express, such as both sources at full level.
  static void mixBufferArray(const float* const* buffer1, const float* const* buffer2, float* const* output,
                             uint32_t numOfChannelsIn, uint32_t numOfChannelsOut, uint32_t length, float level1,
                             float level2);
  // Cross-fades the input into the output.
  static void mixBufferArray(const float* const* input, float* const* output, uint32_t numOfChannelsIn,
                             uint32_t numOfChannelsOut, uint32_t length, double balance);
  // Channel-count mix with mode 0 and the fold-down gain of the settings.
  static void mixBufferArray(const float* const* input, float* const* output, uint32_t numOfChannelsIn,
                             uint32_t numOfChannelsOut, uint32_t length, bool accumulate);
  // Channel-count mix; mode 4 + k selects channel k.
  static void mixBufferArray(const float* const* input, float* const* output, uint32_t numOfChannelsIn,
                             uint32_t numOfChannelsOut, uint32_t length, bool accumulate, int32_t mixMode,
                             float multiToMonoChGain);
  static void applyMonoMode(float* const* bufferArray, uint32_t numOfChannels, uint32_t length, float gain);
  // The flat output needs room for numOfChannels * length samples: 2 channels of 512 take 1024
  // floats.
  static void bufferArrayToNotInterleavedBuffer(const float* const* bufferArray, uint32_t numOfChannels,
                                                uint32_t length, float* outBuffer);

  // Numbers.
  static uint64_t bits2Bytes(uint64_t bits);
  // Arguments of other types are converted to float first, which holds whole numbers exactly only
  // up to 16777216.
  static float abs(float value);
  static int64_t nearestMultiple(int64_t value, int64_t of);
  static int64_t GCD(int64_t a, int64_t b);
  static double hz2nsec(double hz);
  static double nsec2Hz(double nsec);
  static double ratioToSemitones(double ratio);
  static double semitonesToRatio(double semitones);
  // Amplitude and power decibels differ by a factor of two, so the pairs can't be interchanged: a
  // ratio of 2 is about 6.02 dB as amplitude but 3.01 dB as power.
  static double ampTodB(double amp);
  static double dBToAmp(double dB);
  static double gainSliderDBToAmp(double dB);
  static double powTodB(double pow);
  static double dBToPow(double dB);
};
