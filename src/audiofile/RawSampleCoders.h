#pragma once
// Stateless coders between blocks of headerless (raw) sample bytes and
// non-interleaved 32-bit float channel buffers, their two dispatchers, the
// G.711 byte conversions and block peak scanners. They keep no state,
// allocate nothing and may run on any thread.
//
// Codes used throughout:
//   sample type   1 8-bit, 2 16-bit, 3 24-bit (3 bytes), 4 32-bit integer,
//                 5 32-bit float; any other value converts nothing
//   byte order    1 little-endian; any other value big-endian (the parameter
//                 record counts differently: translate with
//                 XAudioFilePrmsByteOrderToCoderByteOrder)
//   8-bit coding  1 A-law, 2 mu-law, 3 offset binary; any other value
//                 linear: unsigned for byte order 1, signed otherwise
// Buffers passed to the per-type coders are already offset; the dispatchers
// take the frame offset. Callers provide buffers and byte blocks that are
// large enough.

#include <cstdint>

#include "platform/foundation/StatusException.h"

enum : int32_t {
  kRawSampleType8 = 1,
  kRawSampleType16 = 2,
  kRawSampleType24 = 3,
  kRawSampleType32 = 4,
  kRawSampleTypeFloat32 = 5,
};

enum : int32_t {
  kRawByteOrderLittle = 1,
  kRawByteOrderBig = 2,
};

enum : int32_t {
  kRaw8BitLinear = 0,
  kRaw8BitALaw = 1,
  kRaw8BitMuLaw = 2,
  kRaw8BitOffsetBinary = 3,
};

// Bytes of one sample of the type; 0 for unknown types.
uint32_t RawSampleWidth(int32_t sampleType) noexcept;
// The type code for a record's bit depth (negative for float): 8 -> 1,
// 16 -> 2, 24 -> 3, 32 -> 4, -32 -> 5, anything else 0.
int32_t RawSampleTypeForBits(int32_t bitsPerSample) noexcept;

// G.711 in its 16-bit reference form.
int16_t ALawToLinear(uint8_t aLaw) noexcept;
int16_t MuLawToLinear(uint8_t muLaw) noexcept;
uint8_t LinearToALaw(int32_t linear) noexcept;
uint8_t LinearToMuLaw(int32_t linear) noexcept;
uint8_t ALawToMuLaw(uint8_t aLaw) noexcept;
uint8_t MuLawToALaw(uint8_t muLaw) noexcept;

// 24-bit access: the three bytes in the upper 24 bits of a 32-bit value.
int32_t Read24Bits(const uint8_t* bytes, int32_t byteOrder) noexcept;
float Read24BitsAsFloat(const uint8_t* bytes, int32_t byteOrder) noexcept;
// Writes the low 24 bits of the value.
void Write24Bits(int32_t value, uint8_t* bytes, int32_t byteOrder) noexcept;

// Decoders: with accumulate the value is added to the buffer element.
void Decode8BitMono(const void* raw, uint32_t frames, float* out, int32_t byteOrder, bool accumulate,
                    int32_t eightBitsCoding) noexcept;
void Decode8BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t byteOrder, bool accumulate,
                      int32_t eightBitsCoding) noexcept;
void Decode16BitMono(const void* raw, uint32_t frames, float* out, int32_t byteOrder, bool accumulate) noexcept;
void Decode16BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t byteOrder,
                       bool accumulate) noexcept;
void Decode24BitMono(const void* raw, uint32_t frames, float* out, int32_t byteOrder, bool accumulate) noexcept;
void Decode24BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t byteOrder,
                       bool accumulate) noexcept;
void Decode32BitMono(const void* raw, uint32_t frames, float* out, int32_t byteOrder, bool accumulate) noexcept;
void Decode32BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t byteOrder,
                       bool accumulate) noexcept;
void DecodeFloat32Mono(const void* raw, uint32_t frames, float* out, int32_t byteOrder, bool accumulate) noexcept;
void DecodeFloat32Stereo(const void* raw, uint32_t frames, float* left, float* right, int32_t byteOrder,
                         bool accumulate) noexcept;

// Encoders: values beyond full scale are clipped, then truncated toward 0.
void Encode8BitMono(const float* in, uint32_t frames, void* raw, int32_t byteOrder, int32_t eightBitsCoding) noexcept;
void Encode8BitStereo(const float* left, const float* right, uint32_t frames, void* raw, int32_t byteOrder,
                      int32_t eightBitsCoding) noexcept;
void Encode16BitMono(const float* in, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void Encode16BitStereo(const float* left, const float* right, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void Encode24BitMono(const float* in, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void Encode24BitStereo(const float* left, const float* right, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void Encode32BitMono(const float* in, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void Encode32BitStereo(const float* left, const float* right, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void EncodeFloat32Mono(const float* in, uint32_t frames, void* raw, int32_t byteOrder) noexcept;
void EncodeFloat32Stereo(const float* left, const float* right, uint32_t frames, void* raw, int32_t byteOrder) noexcept;

// Dispatchers over type and channel count. Only 1 and 2 channels are coded:
// any other count converts nothing and answers -50. Other types convert
// nothing and answer 0.
OSStatus DecodeSamples(const void* raw, uint32_t numOfChannels, uint32_t frames, float* const* bufferArray,
                       uint32_t frameOffset, int32_t sampleType, int32_t byteOrder, bool accumulate,
                       int32_t eightBitsCoding) noexcept;
OSStatus EncodeSamples(const float* const* bufferArray, uint32_t numOfChannels, uint32_t frames, uint32_t frameOffset,
                       void* raw, int32_t sampleType, int32_t byteOrder, int32_t eightBitsCoding) noexcept;
// Decodes the first numOfBuffers channels of data interleaved with
// fileChannels channels (numOfBuffers <= fileChannels, both 1 or 2).
OSStatus DecodeInterleavedSamples(const void* raw, uint32_t fileChannels, uint32_t numOfBuffers, uint32_t frames,
                                  float* const* bufferArray, uint32_t frameOffset, int32_t sampleType,
                                  int32_t byteOrder, bool accumulate, int32_t eightBitsCoding) noexcept;

// Block peaks, per channel a (minimum, maximum) pair, left pair first. An
// empty block (or an unknown type or channel count) leaves the outputs as
// they were. The 16-bit scanner gives 16-bit samples as they are, wider
// integers by their upper 16 bits, float and 8-bit samples scaled by 32768
// and clipped; the float scanner scales like the decoders.
void ScanPeaks16(const void* raw, uint32_t numOfChannels, uint32_t frames, int32_t sampleType, int32_t byteOrder,
                 int32_t eightBitsCoding, int16_t* minMax) noexcept;
void ScanPeaksFloat(const void* raw, uint32_t numOfChannels, uint32_t frames, int32_t sampleType, int32_t byteOrder,
                    int32_t eightBitsCoding, float* minMax) noexcept;
// Minimum and maximum over count existing (minimum, maximum) pairs.
void MergePeaks16(const int16_t* pairs, uint32_t count, int16_t* minMax) noexcept;
void MergePeaksFloat(const float* pairs, uint32_t count, float* minMax) noexcept;
