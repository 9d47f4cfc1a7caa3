/*
 * Turns packed raw sample bytes into float channel buffers and back, and finds minimum and maximum
 * values straight from the raw bytes. For decoding, withDecoder picks a small functor from the
 * type code; decode then hands 16-, 24- and 32-bit integers to the block kernels and runs 8-bit
 * and float data through decodeLoop. Encoding is split the same way between the kernels and
 * encodeLoop. The one thing kept between calls is a read-only table set for 8-bit bytes, filled on
 * first use by the G.711 decoders further down.
 */
#include "audiofile/RawSampleCoders.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "core/CXException.h"
#include "platform/audiotoolbox/PackedSampleKernels.h"

namespace {

constexpr bool kHostLittle = std::endian::native == std::endian::little;

// memcpy allows any address, since samples in a packed block need not be aligned. Bytes are
// swapped only if the data's order differs from the host's: 12 34 reads as 0x3412 with little set
// and 0x1234 without, on either kind of host.
inline uint16_t load16(const uint8_t* p, bool little) noexcept {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return little == kHostLittle ? v : __builtin_bswap16(v);
}
inline uint32_t load32(const uint8_t* p, bool little) noexcept {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return little == kHostLittle ? v : __builtin_bswap32(v);
}
inline void store32(uint8_t* p, uint32_t v, bool little) noexcept {
  if (little != kHostLittle) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
// Puts the sample in bits 8 to 31, so its sign falls on the sign bit without a separate extension
// step and it can share the 32-bit scale k2m31. Little-endian 00 00 C0 becomes 0xC0000000, which
// Dec24 turns into -0.5.
inline int32_t load24(const uint8_t* p, bool little) noexcept {
  uint32_t lo = little ? p[0] : p[2], mid = p[1], hi = little ? p[2] : p[0];
  return static_cast<int32_t>((hi << 24) | (mid << 16) | (lo << 8));
}

// Clips v * scale to [lo, hi] and truncates; NaN becomes 0. A sample at a
// time for the 8-bit codings and the peak scanners; the block loops of the
// wider encoders give the same values.
inline int32_t clipToInt(float v, float scale, float lo, float hi) noexcept {
  float x = v * scale;
  // NaN would pass both range tests below unchanged and reach the cast, which is undefined for it,
  // so it is replaced first. With the 16-bit limits 1.0 scales to 32768 and clips to 32767; -0.5
  // gives -16384.
  x = x == x ? x : 0.0f;
  x = x < lo ? lo : x;
  x = x > hi ? hi : x;
  return static_cast<int32_t>(x);
}

// Powers of two, so scaling itself adds no rounding. Samples of 8, 16 and 24 bits fit a float's
// significand and decode exactly; a 32-bit sample may be rounded, and 0x7FFFFFFF comes out as 1.0.
constexpr float k2m7 = 1.0f / 128.0f;
constexpr float k2m15 = 1.0f / 32768.0f;
constexpr float k2m31 = 1.0f / 2147483648.0f;

// The four decodings of an 8-bit byte, built once.
struct EightBitTables {
  float aLaw[256], muLaw[256], offsetBinary[256], twosComplement[256];
  EightBitTables() {
    for (int i = 0; i < 256; ++i) {
      aLaw[i] = ALawToLinear(uint8_t(i)) * k2m15;
      muLaw[i] = MuLawToLinear(uint8_t(i)) * k2m15;
      offsetBinary[i] = float(i - 128) * k2m7;
      twosComplement[i] = float(int8_t(uint8_t(i))) * k2m7;
    }
  }
};
// A function-local static is built on the first call, and threads arriving meanwhile wait for it.
// It lives until the program ends, so the table pointers held by Dec8 stay valid.
const EightBitTables& eightBitTables() {
  static const EightBitTables tables;
  return tables;
}
const float* eightBitTable(int32_t byteOrder, int32_t coding) {
  const EightBitTables& t = eightBitTables();
  switch (coding) {
    case kRaw8BitALaw: return t.aLaw;
    case kRaw8BitMuLaw: return t.muLaw;
    case kRaw8BitOffsetBinary: return t.offsetBinary;
    // A single byte has no order of its own, so for linear data the order code selects the sign
    // convention: order 1 reads 0x80 as 0.0, any other reads it as -1.0.
    default: return byteOrder == kRawByteOrderLittle ? t.offsetBinary : t.twosComplement;
  }
}

inline uint8_t encode8(float v, int32_t byteOrder, int32_t coding) noexcept {
  switch (coding) {
    case kRaw8BitALaw: return LinearToALaw(clipToInt(v, 32768.0f, -32768.0f, 32767.0f));
    case kRaw8BitMuLaw: return LinearToMuLaw(clipToInt(v, 32768.0f, -32768.0f, 32767.0f));
    default: break;
  }
  int32_t s = clipToInt(v, 128.0f, -128.0f, 127.0f);
  // Mirrors the decoder: offset-binary data, and linear data in byte order
  // 1, are unsigned.
  bool isUnsigned = coding == kRaw8BitOffsetBinary || byteOrder == kRawByteOrderLittle;
  // 0.5 scales to 64 and is stored as 192 unsigned or 0x40 signed; 1.0 clips to 127 and becomes
  // 255 or 0x7F.
  return isUnsigned ? uint8_t(s + 128) : uint8_t(int8_t(s));
}

// One sample of a type at p, as the decoders scale it.
struct Dec8 {
  const float* table;
  static constexpr uint32_t width = 1;
  float operator()(const uint8_t* p) const noexcept { return table[*p]; }
};
struct Dec16 {
  bool little;
  static constexpr uint32_t width = 2;
  // The cast to int16_t restores the sign before the conversion: 0xFFFF becomes -1, not 65535.
  float operator()(const uint8_t* p) const noexcept { return float(int16_t(load16(p, little))) * k2m15; }
};
struct Dec24 {
  bool little;
  static constexpr uint32_t width = 3;
  float operator()(const uint8_t* p) const noexcept { return float(load24(p, little)) * k2m31; }
};
struct Dec32 {
  bool little;
  static constexpr uint32_t width = 4;
  float operator()(const uint8_t* p) const noexcept { return float(int32_t(load32(p, little))) * k2m31; }
};
struct DecF32 {
  bool little;
  static constexpr uint32_t width = 4;
  float operator()(const uint8_t* p) const noexcept { return std::bit_cast<float>(load32(p, little)); }
};

// Steps over stride interleaved samples per frame but writes only outs channels, so stride 2 with
// outs 1 takes the left channel of stereo data. Any outs other than 1 is handled as 2. Acc is a
// template argument, so the inner loops carry no run-time test for it.
template <bool Acc, class D>
void decodeLoop(const uint8_t* raw, uint32_t frames, uint32_t stride, uint32_t outs, float* const* out, D d) noexcept {
  const uint32_t frameBytes = stride * D::width;
  if (outs == 1) {
    float* o = out[0];
    for (uint32_t i = 0; i < frames; ++i) {
      float v = d(raw + size_t(i) * frameBytes);
      o[i] = Acc ? o[i] + v : v;
    }
  } else {
    float* l = out[0];
    float* r = out[1];
    for (uint32_t i = 0; i < frames; ++i) {
      // The index is widened before multiplying so that large offsets do not wrap at 32 bits. A
      // stereo 24-bit frame is 6 bytes: frame 5 starts at byte 30 and its right sample at byte 33.
      const uint8_t* p = raw + size_t(i) * frameBytes;
      float a = d(p), b = d(p + D::width);
      l[i] = Acc ? l[i] + a : a;
      r[i] = Acc ? r[i] + b : b;
    }
  }
}

template <class D>
void decode(const void* raw, uint32_t frames, uint32_t stride, uint32_t outs, float* const* out, bool acc,
            D d) noexcept {
  // The integer types in block loops; they scale exactly as D does.
  if constexpr (std::is_same_v<D, Dec16> || std::is_same_v<D, Dec24> || std::is_same_v<D, Dec32>) {
    // The order is passed as a big-endian flag, hence the negation, and a null second output goes
    // with decoding one channel. Only Dec8 and DecF32 run the code after the return.
    UnpackFloatSamples(raw, frames, stride, D::width, !d.little, out[0], outs == 2 ? out[1] : nullptr, acc);
    return;
  }
  const uint8_t* p = static_cast<const uint8_t*>(raw);
  if (acc)
    decodeLoop<true>(p, frames, stride, outs, out, d);
  else
    decodeLoop<false>(p, frames, stride, outs, out, d);
}

// Encoders run over interleaved frames of one or two channels; E writes one
// sample and answers nothing.
template <uint32_t Width, class E>
void encodeLoop(const float* l, const float* r, uint32_t frames, void* raw, E e) noexcept {
  uint8_t* p = static_cast<uint8_t*>(raw);
  // A null r means mono throughout the encoders: samples are then Width bytes apart, while stereo
  // frames take 2 * Width bytes, left sample first.
  if (!r) {
    for (uint32_t i = 0; i < frames; ++i) e(l[i], p + size_t(i) * Width);
  } else {
    for (uint32_t i = 0; i < frames; ++i) {
      uint8_t* f = p + size_t(i) * 2 * Width;
      e(l[i], f);
      e(r[i], f + Width);
    }
  }
}

void encode8(const float* l, const float* r, uint32_t frames, void* raw, int32_t order, int32_t coding) noexcept {
  encodeLoop<1>(l, r, frames, raw, [order, coding](float v, uint8_t* p) { *p = encode8(v, order, coding); });
}
// 16, 24 and 32 bits: x * 2^(bits - 1), clipped, truncated (the block loops
// give what clipToInt gives a sample at a time).
void encodeBlock(const float* l, const float* r, uint32_t frames, void* raw, uint32_t bytes, int32_t order) noexcept {
  PackFloatSamples(l, r, frames, raw, bytes, order != kRawByteOrderLittle, SampleQuantizing::kPowerOfTwo);
}
void encode16(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encodeBlock(l, r, frames, raw, 2, order);
}
void encode24(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encodeBlock(l, r, frames, raw, 3, order);
}
void encode32(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encodeBlock(l, r, frames, raw, 4, order);
}
void encodeF32(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  bool little = order == kRawByteOrderLittle;
  // Stores the bit pattern without clipping, unlike the integer encoders, so values above 1.0
  // survive a write and a later read through DecF32.
  encodeLoop<4>(l, r, frames, raw, [little](float v, uint8_t* p) { store32(p, std::bit_cast<uint32_t>(v), little); });
}

// Calls f with the decoder of the type; false for unknown types.
template <class F>
bool withDecoder(int32_t type, int32_t order, int32_t coding, F f) {
  const bool little = order == kRawByteOrderLittle;
  // Each case passes a different functor type, so f must be generic; its loop is compiled per
  // format and the type code is tested once per block, not per sample. For an unknown type f is
  // never called.
  switch (type) {
    case kRawSampleType8: f(Dec8{eightBitTable(order, coding)}); return true;
    case kRawSampleType16: f(Dec16{little}); return true;
    case kRawSampleType24: f(Dec24{little}); return true;
    case kRawSampleType32: f(Dec32{little}); return true;
    case kRawSampleTypeFloat32: f(DecF32{little}); return true;
    default: return false;
  }
}

// G.711 segment ends.
constexpr int32_t kSegEnd[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};
// Gives the first segment whose end is not below v, or 8 when v is above 0x7FFF, which both
// encoders treat as overflow. 1000 is above 0x1FF but not 0x3FF, so it gets 2.
int segmentOf(int32_t v) noexcept {
  for (int i = 0; i < 8; ++i)
    if (v <= kSegEnd[i]) return i;
  return 8;
}

// The standard's mu-law to A-law and A-law to mu-law tables (positive half).
constexpr uint8_t kMuToA[128] = {
    1,   1,   2,   2,   3,   3,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   10,  11,  12,  13,  14,
    15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  27,  29,  31,  33,  34,  35,  36,  37,  38,  39,  40,
    41,  42,  43,  44,  46,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  82,  83,  84,  85,  86,  87,  88,
    89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
    111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128};
// Indexed like kMuToA, by the code without its sign and inversion bits. These entries are used as
// they stand, whereas those of kMuToA count from 1 and MuLawToALaw subtracts 1.
constexpr uint8_t kAToMu[128] = {
    1,   3,   5,   7,   9,   11,  13,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,
    30,  31,  32,  32,  33,  33,  34,  34,  35,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,
    48,  48,  49,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  64,  65,  66,
    67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

}  // namespace

uint32_t RawSampleWidth(int32_t sampleType) noexcept {
  switch (sampleType) {
    case kRawSampleType8: return 1;
    case kRawSampleType16: return 2;
    case kRawSampleType24: return 3;
    case kRawSampleType32:
    case kRawSampleTypeFloat32: return 4;
    default: return 0;
  }
}

int32_t RawSampleTypeForBits(int32_t bits) noexcept {
  switch (bits) {
    case 8: return kRawSampleType8;
    case 16: return kRawSampleType16;
    case 24: return kRawSampleType24;
    case 32: return kRawSampleType32;
    case -32: return kRawSampleTypeFloat32;
    default: return 0;
  }
}

int16_t ALawToLinear(uint8_t aLaw) noexcept {
  // Undoes the inversion of alternate bits, leaving the sign in bit 7 (set for positive), the
  // segment in bits 4 to 6 and the step in bits 0 to 3.
  int32_t a = aLaw ^ 0x55;
  int32_t t = (a & 0x0F) << 4;
  int32_t seg = (a & 0x70) >> 4;
  // The 8 is half a step, which puts the result mid-interval; from segment 1 on, 0x100 restores
  // the leading bit that the code leaves out. 0xFA has segment 2 and step 15: (240 + 264) << 1 =
  // 1008. No code gives zero: 0xD5 is 8 and 0x55 is -8.
  switch (seg) {
    case 0: t += 8; break;
    case 1: t += 0x108; break;
    default: t += 0x108; t <<= seg - 1;
  }
  return int16_t((a & 0x80) ? t : -t);
}

int16_t MuLawToLinear(uint8_t muLaw) noexcept {
  int32_t u = ~muLaw & 0xFF;
  // The bias 0x84 (132) is shifted along with the step bits and taken off at the end. 0xCE inverts
  // to 0x31, so (8 + 132) << 3 = 1120, less 132, gives 988. Both 0xFF and 0x7F decode to 0.
  int32_t t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return int16_t((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

uint8_t LinearToALaw(int32_t pcm) noexcept {
  int32_t mask;
  if (pcm >= 0) {
    mask = 0xD5;
  } else {
    mask = 0x55;
    pcm = -pcm - 8;
  }
  int seg = segmentOf(pcm);
  if (seg >= 8) return uint8_t(0x7F ^ mask);
  int32_t a = seg << 4;
  // Segments 0 and 1 share a step of 16, so both shift by 4; from segment 2 on the step doubles
  // each time. For 1000, 1000 >> 5 is 31 with low bits 15, and 0x2F ^ 0xD5 gives 0xFA.
  a |= seg < 2 ? (pcm >> 4) & 0x0F : (pcm >> (seg + 3)) & 0x0F;
  return uint8_t(a ^ mask);
}

uint8_t LinearToMuLaw(int32_t pcm) noexcept {
  int32_t mask;
  if (pcm < 0) {
    // The bias lifts the magnitude to at least 132, so its leading one is at bit 7 or above and
    // the position of that bit determines the segment.
    pcm = 0x84 - pcm;
    mask = 0x7F;
  } else {
    pcm += 0x84;
    mask = 0xFF;
  }
  int seg = segmentOf(pcm);
  // Reached for magnitudes from 32636 up, where the bias pushes the sum past 0x7FFF. They share
  // code 0x80, or 0x00 when negative.
  if (seg >= 8) return uint8_t(0x7F ^ mask);
  // For 1000 the biased value 1132 is in segment 3; 1132 >> 6 is 17 with low bits 1, so u is 0x31
  // and the byte 0xCE.
  int32_t u = (seg << 4) | ((pcm >> (seg + 3)) & 0x0F);
  return uint8_t(u ^ mask);
}

uint8_t ALawToMuLaw(uint8_t a) noexcept {
  // The XOR also clears bit 7, which keeps the index within 0 to 127. 0xD5 has index 0 and entry
  // 1, giving 0xFE; both bytes decode to 8.
  return (a & 0x80) ? uint8_t(0xFF ^ kAToMu[a ^ 0xD5]) : uint8_t(0x7F ^ kAToMu[a ^ 0x55]);
}

uint8_t MuLawToALaw(uint8_t u) noexcept {
  return (u & 0x80) ? uint8_t(0xD5 ^ (kMuToA[0xFF ^ u] - 1)) : uint8_t(0x55 ^ (kMuToA[0x7F ^ u] - 1));
}

int32_t Read24Bits(const uint8_t* bytes, int32_t byteOrder) noexcept {
  return load24(bytes, byteOrder == kRawByteOrderLittle);
}

float Read24BitsAsFloat(const uint8_t* bytes, int32_t byteOrder) noexcept {
  return float(Read24Bits(bytes, byteOrder)) * k2m31;
}

// Not a direct inverse of Read24Bits, whose result must be shifted right by 8 before it is written
// back. Little-endian bytes 56 34 12 read as 0x12345600, and writing 0x123456 restores them.
void Write24Bits(int32_t value, uint8_t* bytes, int32_t byteOrder) noexcept {
  uint32_t v = uint32_t(value);
  uint8_t lo = uint8_t(v), mid = uint8_t(v >> 8), hi = uint8_t(v >> 16);
  if (byteOrder == kRawByteOrderLittle) {
    bytes[0] = lo, bytes[1] = mid, bytes[2] = hi;
  } else {
    bytes[0] = hi, bytes[1] = mid, bytes[2] = lo;
  }
}

void Decode8BitMono(const void* raw, uint32_t frames, float* out, int32_t order, bool acc, int32_t coding) noexcept {
  // &out turns the single pointer into the channel array that decode expects. With acc set, out
  // must already hold values, because each is read before it is written.
  decode(raw, frames, 1, 1, &out, acc, Dec8{eightBitTable(order, coding)});
}
void Decode8BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t order, bool acc,
                      int32_t coding) noexcept {
  float* out[2] = {left, right};
  decode(raw, frames, 2, 2, out, acc, Dec8{eightBitTable(order, coding)});
}
void Decode16BitMono(const void* raw, uint32_t frames, float* out, int32_t order, bool acc) noexcept {
  decode(raw, frames, 1, 1, &out, acc, Dec16{order == kRawByteOrderLittle});
}
void Decode16BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t order, bool acc) noexcept {
  float* out[2] = {left, right};
  decode(raw, frames, 2, 2, out, acc, Dec16{order == kRawByteOrderLittle});
}
void Decode24BitMono(const void* raw, uint32_t frames, float* out, int32_t order, bool acc) noexcept {
  decode(raw, frames, 1, 1, &out, acc, Dec24{order == kRawByteOrderLittle});
}
void Decode24BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t order, bool acc) noexcept {
  float* out[2] = {left, right};
  decode(raw, frames, 2, 2, out, acc, Dec24{order == kRawByteOrderLittle});
}
void Decode32BitMono(const void* raw, uint32_t frames, float* out, int32_t order, bool acc) noexcept {
  decode(raw, frames, 1, 1, &out, acc, Dec32{order == kRawByteOrderLittle});
}
void Decode32BitStereo(const void* raw, uint32_t frames, float* left, float* right, int32_t order, bool acc) noexcept {
  float* out[2] = {left, right};
  decode(raw, frames, 2, 2, out, acc, Dec32{order == kRawByteOrderLittle});
}
void DecodeFloat32Mono(const void* raw, uint32_t frames, float* out, int32_t order, bool acc) noexcept {
  decode(raw, frames, 1, 1, &out, acc, DecF32{order == kRawByteOrderLittle});
}
void DecodeFloat32Stereo(const void* raw, uint32_t frames, float* left, float* right, int32_t order,
                         bool acc) noexcept {
  float* out[2] = {left, right};
  decode(raw, frames, 2, 2, out, acc, DecF32{order == kRawByteOrderLittle});
}

void Encode8BitMono(const float* in, uint32_t frames, void* raw, int32_t order, int32_t coding) noexcept {
  encode8(in, nullptr, frames, raw, order, coding);
}
void Encode8BitStereo(const float* l, const float* r, uint32_t frames, void* raw, int32_t order,
                      int32_t coding) noexcept {
  encode8(l, r, frames, raw, order, coding);
}
void Encode16BitMono(const float* in, uint32_t frames, void* raw, int32_t order) noexcept {
  encode16(in, nullptr, frames, raw, order);
}
void Encode16BitStereo(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encode16(l, r, frames, raw, order);
}
void Encode24BitMono(const float* in, uint32_t frames, void* raw, int32_t order) noexcept {
  encode24(in, nullptr, frames, raw, order);
}
void Encode24BitStereo(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encode24(l, r, frames, raw, order);
}
void Encode32BitMono(const float* in, uint32_t frames, void* raw, int32_t order) noexcept {
  encode32(in, nullptr, frames, raw, order);
}
void Encode32BitStereo(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encode32(l, r, frames, raw, order);
}
void EncodeFloat32Mono(const float* in, uint32_t frames, void* raw, int32_t order) noexcept {
  // Here the raw bytes equal the floats in memory, so the block is copied whole; memcpy requires
  // that in and raw do not overlap. Stereo has to be interleaved and cannot take this path.
  if (order == kRawByteOrderLittle && kHostLittle) {
    std::memcpy(raw, in, size_t(frames) * 4);
    return;
  }
  encodeF32(in, nullptr, frames, raw, order);
}
void EncodeFloat32Stereo(const float* l, const float* r, uint32_t frames, void* raw, int32_t order) noexcept {
  encodeF32(l, r, frames, raw, order);
}

OSStatus DecodeInterleavedSamples(const void* raw, uint32_t fileChannels, uint32_t numOfBuffers, uint32_t frames,
                                  float* const* bufferArray, uint32_t frameOffset, int32_t sampleType,
                                  int32_t byteOrder, bool accumulate, int32_t eightBitsCoding) noexcept {
  // Tested before the empty check, so a bad channel count answers kCXErrParam even when there are
  // no frames.
  if (fileChannels < 1 || fileChannels > 2 || numOfBuffers < 1 || numOfBuffers > fileChannels) return kCXErrParam;
  if (frames == 0 || !raw || !bufferArray) return 0;
  // frameOffset moves only the output position, not raw. The second entry is read only when two
  // buffers are asked for, so a one-element bufferArray is enough for one.
  float* out[2] = {bufferArray[0] + frameOffset, numOfBuffers > 1 ? bufferArray[1] + frameOffset : nullptr};
  // The result of withDecoder is dropped, which is why an unknown type still answers 0.
  withDecoder(sampleType, byteOrder, eightBitsCoding,
              [&](auto d) { decode(raw, frames, fileChannels, numOfBuffers, out, accumulate, d); });
  return 0;
}

OSStatus DecodeSamples(const void* raw, uint32_t numOfChannels, uint32_t frames, float* const* bufferArray,
                       uint32_t frameOffset, int32_t sampleType, int32_t byteOrder, bool accumulate,
                       int32_t eightBitsCoding) noexcept {
  return DecodeInterleavedSamples(raw, numOfChannels, numOfChannels, frames, bufferArray, frameOffset, sampleType,
                                  byteOrder, accumulate, eightBitsCoding);
}

OSStatus EncodeSamples(const float* const* bufferArray, uint32_t numOfChannels, uint32_t frames, uint32_t frameOffset,
                       void* raw, int32_t sampleType, int32_t byteOrder, int32_t eightBitsCoding) noexcept {
  if (numOfChannels < 1 || numOfChannels > 2) return kCXErrParam;
  if (frames == 0 || !raw || !bufferArray) return 0;
  const float* l = bufferArray[0] + frameOffset;
  // The null also steers the switch below, where each case picks its mono coder by it.
  const float* r = numOfChannels == 2 ? bufferArray[1] + frameOffset : nullptr;
  switch (sampleType) {
    case kRawSampleType8:
      r ? Encode8BitStereo(l, r, frames, raw, byteOrder, eightBitsCoding)
        : Encode8BitMono(l, frames, raw, byteOrder, eightBitsCoding);
      break;
    case kRawSampleType16:
      r ? Encode16BitStereo(l, r, frames, raw, byteOrder) : Encode16BitMono(l, frames, raw, byteOrder);
      break;
    case kRawSampleType24:
      r ? Encode24BitStereo(l, r, frames, raw, byteOrder) : Encode24BitMono(l, frames, raw, byteOrder);
      break;
    case kRawSampleType32:
      r ? Encode32BitStereo(l, r, frames, raw, byteOrder) : Encode32BitMono(l, frames, raw, byteOrder);
      break;
    case kRawSampleTypeFloat32:
      r ? EncodeFloat32Stereo(l, r, frames, raw, byteOrder) : EncodeFloat32Mono(l, frames, raw, byteOrder);
      break;
    default: break;
  }
  return 0;
}

void ScanPeaksFloat(const void* raw, uint32_t numOfChannels, uint32_t frames, int32_t sampleType, int32_t byteOrder,
                    int32_t eightBitsCoding, float* minMax) noexcept {
  if (frames == 0 || !raw || !minMax || numOfChannels < 1 || numOfChannels > 2) return;
  withDecoder(sampleType, byteOrder, eightBitsCoding, [&](auto d) {
    const uint8_t* p = static_cast<const uint8_t*>(raw);
    const uint32_t w = decltype(d)::width;
    for (uint32_t c = 0; c < numOfChannels; ++c) {
      // Starting from the first sample instead of 0 keeps one-sided blocks right: samples between
      // 0.2 and 0.5 give that pair, not a minimum of 0.
      float lo = d(p + c * w), hi = lo;
      for (uint32_t i = 1; i < frames; ++i) {
        float v = d(p + (size_t(i) * numOfChannels + c) * w);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
      minMax[2 * c] = lo;
      minMax[2 * c + 1] = hi;
    }
  });
}

void ScanPeaks16(const void* raw, uint32_t numOfChannels, uint32_t frames, int32_t sampleType, int32_t byteOrder,
                 int32_t eightBitsCoding, int16_t* minMax) noexcept {
  if (frames == 0 || !raw || !minMax || numOfChannels < 1 || numOfChannels > 2) return;
  const bool little = byteOrder == kRawByteOrderLittle;
  const float* table = eightBitTable(byteOrder, eightBitsCoding);
  auto scan = [&](uint32_t width, auto sample16) {
    const uint8_t* p = static_cast<const uint8_t*>(raw);
    for (uint32_t c = 0; c < numOfChannels; ++c) {
      int32_t lo = sample16(p + c * width), hi = lo;
      for (uint32_t i = 1; i < frames; ++i) {
        int32_t v = sample16(p + (size_t(i) * numOfChannels + c) * width);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
      }
      minMax[2 * c] = int16_t(lo);
      minMax[2 * c + 1] = int16_t(hi);
    }
  };
  switch (sampleType) {
    case kRawSampleType8:
      scan(1, [table](const uint8_t* q) { return clipToInt(table[*q], 32768.0f, -32768.0f, 32767.0f); });
      break;
    case kRawSampleType16: scan(2, [little](const uint8_t* q) { return int32_t(int16_t(load16(q, little))); }); break;
    // The shift keeps the sign and rounds down, so a 24-bit sample of -1 counts as -1, whereas the
    // float scan truncates toward 0.
    case kRawSampleType24: scan(3, [little](const uint8_t* q) { return load24(q, little) >> 16; }); break;
    case kRawSampleType32: scan(4, [little](const uint8_t* q) { return int32_t(load32(q, little)) >> 16; }); break;
    case kRawSampleTypeFloat32:
      scan(4, [little](const uint8_t* q) {
        return clipToInt(std::bit_cast<float>(load32(q, little)), 32768.0f, -32768.0f, 32767.0f);
      });
      break;
    default: break;
  }
}

// (-5, 3) and (-2, 9) merge to (-5, 9). All pairs count as one channel, so the left and right
// pairs that ScanPeaks16 writes side by side would be mixed. Results are written after the last
// read, so minMax may point into pairs.
void MergePeaks16(const int16_t* pairs, uint32_t count, int16_t* minMax) noexcept {
  if (!pairs || !minMax || count == 0) return;
  int16_t lo = pairs[0], hi = pairs[1];
  for (uint32_t i = 1; i < count; ++i) {
    if (pairs[2 * i] < lo) lo = pairs[2 * i];
    if (pairs[2 * i + 1] > hi) hi = pairs[2 * i + 1];
  }
  minMax[0] = lo;
  minMax[1] = hi;
}

void MergePeaksFloat(const float* pairs, uint32_t count, float* minMax) noexcept {
  if (!pairs || !minMax || count == 0) return;
  float lo = pairs[0], hi = pairs[1];
  for (uint32_t i = 1; i < count; ++i) {
    if (pairs[2 * i] < lo) lo = pairs[2 * i];
    if (pairs[2 * i + 1] > hi) hi = pairs[2 * i + 1];
  }
  minMax[0] = lo;
  minMax[1] = hi;
}
