#include "platform/audiotoolbox/PackedSampleKernels.h"

#include <atomic>
#include <cstring>
#include <immintrin.h>

// The loops use GCC's generic vectors of 32 bytes: one register on AVX2
// units, two on the baseline.

namespace {

typedef float VF __attribute__((vector_size(32)));
typedef int32_t VI __attribute__((vector_size(32)));
typedef uint32_t VU __attribute__((vector_size(32)));
typedef int16_t VH __attribute__((vector_size(32)));
typedef uint16_t VUH __attribute__((vector_size(32)));
typedef uint8_t VB __attribute__((vector_size(32)));
typedef int16_t VH8 __attribute__((vector_size(16)));
typedef uint16_t VUH8 __attribute__((vector_size(16)));
typedef double VD __attribute__((vector_size(32)));
typedef int64_t VL __attribute__((vector_size(32)));
constexpr uint32_t kLanes = 8;

#define BREV_INLINE inline __attribute__((always_inline))

// GCC's shuffle with a mask vector; clang (the fuzz build) has only the form
// with constant indices, so there it is an element loop of the same meaning.
#if defined(__clang__)
template <class V, class M>
BREV_INLINE V shuffleOf(V a, M m) {
  constexpr int n = sizeof(V) / sizeof(a[0]);
  V r;
  for (int i = 0; i < n; ++i) r[i] = a[m[i] & (n - 1)];
  return r;
}
template <class V, class M>
BREV_INLINE V shuffleOf(V a, V b, M m) {
  constexpr int n = sizeof(V) / sizeof(a[0]);
  V r;
  for (int i = 0; i < n; ++i) {
    const int k = m[i] & (2 * n - 1);
    r[i] = k < n ? a[k] : b[k - n];
  }
  return r;
}
#define BREV_SHUFFLE(...) shuffleOf(__VA_ARGS__)
#else
#define BREV_SHUFFLE(...) __builtin_shuffle(__VA_ARGS__)
#endif

template <class V>
BREV_INLINE V load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
BREV_INLINE void store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
BREV_INLINE VF splat(float x) { return VF{x, x, x, x, x, x, x, x}; }

// Limits of vectors free of NaN: the generic form (a compare and a blend
// each) for the baseline, one instruction each for AVX2 units.
struct BaselineOps {
  BREV_INLINE static VF clamp(VF v, float lo, float hi) {
    v = v < splat(lo) ? splat(lo) : v;
    return v > splat(hi) ? splat(hi) : v;
  }
  BREV_INLINE static VF min(VF v, float hi) { return v > splat(hi) ? splat(hi) : v; }
};
// The builtins (not the intrinsics, whose target would keep them from the
// generic callers) expand only inside the AVX2 functions. clang checks a
// builtin's target where it is written: there (the fuzz build) the generic
// form serves both, with the same results.
#if defined(__clang__)
using Avx2Ops = BaselineOps;
#else
struct Avx2Ops {
  BREV_INLINE static VF clamp(VF v, float lo, float hi) {
    return __builtin_ia32_minps256(__builtin_ia32_maxps256(v, splat(lo)), splat(hi));
  }
  BREV_INLINE static VF min(VF v, float hi) { return __builtin_ia32_minps256(v, splat(hi)); }
};
#endif

// trunc(x * (2^B - 1)) limited to [-2^B, 2^B - 1], B < 31; NaN gives 0.
// The product must round toward zero (see TowardZero): such a rounding
// never passes the integer the truncation gives, every integer up to 2^24
// is a float, so the truncation of the rounded product is that of the exact
// one.
template <int B, class Ops>
BREV_INLINE VI quantizeNarrowSymmetric(VF x) {
  static_assert(B < 31);
  VF y = x * splat(float((1u << B) - 1));
  y = (VF)((VI)y & (y == y));
  return __builtin_convertvector(Ops::clamp(y, -float(1u << B), float((1u << B) - 1)), VI);
}

// trunc(x * (2^31 - 1)) without a wider type: x * 2^31 is exact, and with
// n = trunc(x * 2^31), f = x * 2^31 - n (exact too) the product x * 2^31 - x
// truncates to n, or to one step nearer 0 where |f| < |x|. Worked on |x|
// clamped below 1, the sign put back last; x <= the low limit (the largest
// float t with t * (2^31 - 1) <= -2^31) takes the one step to the integer
// minimum. NaN gives 0.
template <class Ops>
BREV_INLINE VI quantizeSymmetric31(VF x) {
  const VI bits = (VI)x;
  const VU sign = (VU)(bits >> 31);
  VF m = (VF)(bits & 0x7FFFFFFF);
  m = (VF)((VI)m & (m == m));
  // 2^31 has no int32: the top of the range is set by a select.
  const VI full = m >= splat(1.0f);
  m = Ops::min(m, 0x1.fffffep-1f);
  const VF a = m * splat(2147483648.0f);
  const VI n = __builtin_convertvector(a, VI);
  const VF f = a - __builtin_convertvector(n, VF);
  VI r = n + (f < m);
  r = (r & ~full) | (full & 0x7FFFFFFF);
  VU u = ((VU)r ^ sign) - sign;
  u += (VU)(x <= splat(-0x1.000002p+0f));
  return (VI)u;
}

// trunc(x * 2^B) limited to [-2^B, 2^B - 1]; every step is exact in float.
template <int B, class Ops>
BREV_INLINE VI quantizePowerOfTwo(VF x) {
  VF y = x * splat(float(1ull << B));
  y = (VF)((VI)y & (y == y));
  constexpr float lo = -float(1ull << B);
  constexpr float hi = B == 31 ? 0x1.fffffep+30f : float((1ull << B) - 1);
  const VI full = y >= splat(float(1ull << B));
  VI r = __builtin_convertvector(Ops::clamp(y, lo, hi), VI);
  if constexpr (B == 31) r = (r & ~full) | (full & 0x7FFFFFFF);
  return r;
}

// x * 2^B limited to [-2^B, 2^B - 1], rounded to the nearest by adding and
// taking away 1.5 * 2^23 (exact while 2^B < 2^22); NaN gives 0.
template <int B, class Ops>
BREV_INLINE VI quantizeNearestPowerOfTwo(VF x) {
  static_assert(B < 22);
  constexpr float kRound = 12582912.0f;
  VF y = x * splat(float(1u << B));
  y = (VF)((VI)y & (y == y));
  y = (Ops::clamp(y, -float(1u << B), float((1u << B) - 1)) + splat(kRound)) - splat(kRound);
  return __builtin_convertvector(y, VI);
}

template <int B, SampleQuantizing Q, class Ops>
BREV_INLINE VI quantize(VF x) {
  if constexpr (Q == SampleQuantizing::kSymmetric && B == 31)
    return quantizeSymmetric31<Ops>(x);
  else if constexpr (Q == SampleQuantizing::kSymmetric)
    return quantizeNarrowSymmetric<B, Ops>(x);
  else if constexpr (Q == SampleQuantizing::kPowerOfTwo)
    return quantizePowerOfTwo<B, Ops>(x);
  else if constexpr (Q == SampleQuantizing::kNearestPowerOfTwo)
    return quantizeNearestPowerOfTwo<(B < 16 ? B : 15), Ops>(x);
  else
    return quantizePowerOfTwo<31, Ops>(x) >> (31 - B);
}
template <int B, SampleQuantizing Q, class Ops>
BREV_INLINE VI quantize(const float* p) {
  return quantize<B, Q, Ops>(load<VF>(p));
}

BREV_INLINE VU swapHalves(VU w) { return ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu); }

// Each 128-bit half's four 32-bit samples as 12 bytes, then 4 spare bytes.
template <bool Big>
BREV_INLINE VB pack24(VI v) {
  constexpr VB little = {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 0,  0,  0,  0,
                         16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30, 16, 16, 16, 16};
  constexpr VB big = {2,  1,  0,  6,  5,  4,  10, 9,  8,  14, 13, 12, 0,  0,  0,  0,
                      18, 17, 16, 22, 21, 20, 26, 25, 24, 30, 29, 28, 16, 16, 16, 16};
  return BREV_SHUFFLE((VB)v, Big ? big : little);
}
// Writes 12 bytes of a half and its 4 spare bytes.
BREV_INLINE void store12(uint8_t* p, const VB& b, int half) {
  std::memcpy(p, reinterpret_cast<const uint8_t*>(&b) + 16 * half, 16);
}

// Eight 32-bit samples as 24 bytes, one 128-bit half after the other; each
// store overwrites the spare bytes of the one before.
template <bool Big>
BREV_INLINE void store24(uint8_t* p, VI v) {
  const VB b = pack24<Big>(v);
  store12(p, b, 0);
  store12(p + 12, b, 1);
}

// One step of Frames frames; writes at most Spare bytes beyond them.
template <uint32_t Bytes, bool Big, bool Stereo, SampleQuantizing Q, class Ops>
struct Packer {
  static constexpr int B = int(8 * Bytes) - 1;
  static constexpr uint32_t Frames = Bytes == 2 && !Stereo ? 16 : kLanes;
  static constexpr uint32_t Spare = Bytes == 3 ? 4 : 0;

  BREV_INLINE static void step(const float* l, const float* r, uint8_t* p) {
    if constexpr (Bytes == 2 && Stereo) {
      const VU a = (VU)quantize<B, Q, Ops>(l), b = (VU)quantize<B, Q, Ops>(r);
      VU w = (a & 0xFFFFu) | (b << 16);
      if (Big) w = swapHalves(w);
      store(p, w);
    } else if constexpr (Bytes == 2) {
      const VI a = quantize<B, Q, Ops>(l), b = quantize<B, Q, Ops>(l + kLanes);
      constexpr VH even = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
      VUH h = (VUH)BREV_SHUFFLE((VH)a, (VH)b, even);
      if (Big) h = (h << 8) | (h >> 8);
      store(p, h);
    } else if constexpr (Bytes == 3 && Stereo) {
      // Interleaved within the halves: frames 0, 1 | 4, 5 and 2, 3 | 6, 7.
      const VF x = load<VF>(l), y = load<VF>(r);
      constexpr VI lo = {0, 8, 1, 9, 4, 12, 5, 13}, hi = {2, 10, 3, 11, 6, 14, 7, 15};
      const VB a = pack24<Big>(quantize<B, Q, Ops>(BREV_SHUFFLE(x, y, lo)));
      const VB b = pack24<Big>(quantize<B, Q, Ops>(BREV_SHUFFLE(x, y, hi)));
      store12(p, a, 0);
      store12(p + 12, b, 0);
      store12(p + 24, a, 1);
      store12(p + 36, b, 1);
    } else if constexpr (Bytes == 3) {
      store24<Big>(p, quantize<B, Q, Ops>(l));
    } else if constexpr (Bytes == 4) {
      const VI a = quantize<B, Q, Ops>(l);
      if constexpr (Stereo) {
        const VI b = quantize<B, Q, Ops>(r);
        constexpr VI lo = {0, 8, 1, 9, 2, 10, 3, 11}, hi = {4, 12, 5, 13, 6, 14, 7, 15};
        VU s0 = (VU)BREV_SHUFFLE(a, b, lo), s1 = (VU)BREV_SHUFFLE(a, b, hi);
        if (Big) {
          s0 = (s0 >> 24) | ((s0 >> 8) & 0xFF00u) | ((s0 << 8) & 0xFF0000u) | (s0 << 24);
          s1 = (s1 >> 24) | ((s1 >> 8) & 0xFF00u) | ((s1 << 8) & 0xFF0000u) | (s1 << 24);
        }
        store(p, s0);
        store(p + 32, s1);
      } else {
        VU s = (VU)a;
        if (Big) s = (s >> 24) | ((s >> 8) & 0xFF00u) | ((s << 8) & 0xFF0000u) | (s << 24);
        store(p, s);
      }
    } else {
      const VI a = quantize<B, Q, Ops>(l);
      if constexpr (Stereo) {
        const VI b = quantize<B, Q, Ops>(r);
        for (uint32_t i = 0; i < kLanes; ++i) {
          p[2 * i] = uint8_t(a[i]);
          p[2 * i + 1] = uint8_t(b[i]);
        }
      } else {
        for (uint32_t i = 0; i < kLanes; ++i) p[i] = uint8_t(a[i]);
      }
    }
  }
};

template <uint32_t Bytes, bool Big, bool Stereo, SampleQuantizing Q, class Ops>
BREV_INLINE void packLoop(const float* l, const float* r, uint32_t frames, uint8_t* out) {
  using P = Packer<Bytes, Big, Stereo, Q, Ops>;
  constexpr uint32_t frameBytes = Bytes * (Stereo ? 2 : 1);
  uint32_t i = 0;
  // Whole steps while their spare bytes still land inside the output.
  const uint32_t spareFrames = (P::Spare + frameBytes - 1) / frameBytes;
  if (frames >= P::Frames + spareFrames) {
    const uint32_t end = frames - spareFrames;
    for (; i + P::Frames <= end; i += P::Frames) P::step(l + i, Stereo ? r + i : nullptr, out + size_t(i) * frameBytes);
  }
  // The rest through padded steps: the same arithmetic, then the bytes.
  while (i < frames) {
    float tl[P::Frames] = {}, tr[P::Frames] = {};
    uint8_t tb[P::Frames * frameBytes + P::Spare];
    const uint32_t n = frames - i < P::Frames ? frames - i : P::Frames;
    std::memcpy(tl, l + i, n * sizeof(float));
    if (Stereo) std::memcpy(tr, r + i, n * sizeof(float));
    P::step(tl, tr, tb);
    std::memcpy(out + size_t(i) * frameBytes, tb, size_t(n) * frameBytes);
    i += n;
  }
}

// Float arithmetic rounds toward zero while it lives; the exception flags
// raised meanwhile stay raised.
class TowardZero {
public:
  TowardZero() noexcept : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | kRoundingBits); }
  ~TowardZero() { _mm_setcsr((_mm_getcsr() & ~kRoundingBits) | (saved_ & kRoundingBits)); }
  TowardZero(const TowardZero&) = delete;
  TowardZero& operator=(const TowardZero&) = delete;

private:
  static constexpr uint32_t kRoundingBits = 0x6000;  // both set: toward zero
  const uint32_t saved_;
};

template <uint32_t Bytes, SampleQuantizing Q, class Ops>
BREV_INLINE void packShapes(const float* l, const float* r, uint32_t frames, uint8_t* out, bool big) {
  if (big) {
    if (r)
      packLoop<Bytes, true, true, Q, Ops>(l, r, frames, out);
    else
      packLoop<Bytes, true, false, Q, Ops>(l, r, frames, out);
  } else {
    if (r)
      packLoop<Bytes, false, true, Q, Ops>(l, r, frames, out);
    else
      packLoop<Bytes, false, false, Q, Ops>(l, r, frames, out);
  }
}

template <uint32_t Bytes, SampleQuantizing Q, class Ops>
BREV_INLINE void packAll(const float* l, const float* r, uint32_t frames, uint8_t* out, bool big) {
  // The narrow symmetric scales take their products rounded toward zero.
  if constexpr (Q == SampleQuantizing::kSymmetric && Bytes < 4) {
    const TowardZero rounding;
    packShapes<Bytes, Q, Ops>(l, r, frames, out, big);
  } else {
    packShapes<Bytes, Q, Ops>(l, r, frames, out, big);
  }
}

template <SampleQuantizing Q, class Ops>
BREV_INLINE void packBytes(const float* l, const float* r, uint32_t frames, uint8_t* out, uint32_t bytes, bool big) {
  switch (bytes) {
    case 1: packAll<1, Q, Ops>(l, r, frames, out, big); break;
    case 2: packAll<2, Q, Ops>(l, r, frames, out, big); break;
    case 3: packAll<3, Q, Ops>(l, r, frames, out, big); break;
    case 4: packAll<4, Q, Ops>(l, r, frames, out, big); break;
    default: break;
  }
}

template <class Ops>
BREV_INLINE void packBody(const float* l, const float* r, uint32_t frames, void* out, uint32_t bytes, bool big,
                          SampleQuantizing q) {
  uint8_t* o = static_cast<uint8_t*>(out);
  switch (q) {
    case SampleQuantizing::kSymmetric: packBytes<SampleQuantizing::kSymmetric, Ops>(l, r, frames, o, bytes, big); break;
    case SampleQuantizing::kPowerOfTwo:
      packBytes<SampleQuantizing::kPowerOfTwo, Ops>(l, r, frames, o, bytes, big);
      break;
    case SampleQuantizing::kUpperBitsOf32:
      packBytes<SampleQuantizing::kUpperBitsOf32, Ops>(l, r, frames, o, bytes, big);
      break;
    case SampleQuantizing::kNearestPowerOfTwo:
      if (bytes <= 2) packBytes<SampleQuantizing::kNearestPowerOfTwo, Ops>(l, r, frames, o, bytes, big);
      break;
  }
}

// ---- unpacking ----

BREV_INLINE void put(float* d, VF v, bool acc) {
  if (acc) v += load<VF>(d);
  store(d, v);
}

// Eight samples of 3 bytes at p, each in the upper 24 bits of a lane. One
// load from p - 4 puts samples 0-3 in the lower half (from byte 4) and 4-7
// in the upper half (from byte 0): it reads 4 bytes either side of the 24.
template <bool Big>
BREV_INLINE VI load24(const uint8_t* p) {
  const VB b = load<VB>(p - 4);
  // Lane bytes: (spare, low, middle, high); the spare byte goes in the shift.
  constexpr VB little = {4,  4,  5,  6,  7,  7,  8,  9,  10, 10, 11, 12, 13, 13, 14, 15,
                         16, 16, 17, 18, 19, 19, 20, 21, 22, 22, 23, 24, 25, 25, 26, 27};
  constexpr VB big = {4,  6,  5,  4,  7,  9,  8,  7,  10, 12, 11, 10, 13, 15, 14, 13,
                      16, 18, 17, 16, 19, 21, 20, 19, 22, 24, 23, 22, 25, 27, 26, 25};
  return (VI)BREV_SHUFFLE(b, Big ? big : little) >> 8;
}

template <uint32_t Bytes, bool Big, uint32_t Stride, bool Both>
struct Unpacker {
  // Frames a step and the bytes it may read before and after them.
  static constexpr uint32_t Frames = kLanes;
  static constexpr uint32_t Spare = Bytes == 3 ? 4 : 0;

  BREV_INLINE static void step(const uint8_t* p, float* l, float* r, bool acc) {
    if constexpr (Bytes == 2) {
      constexpr float s = 1.0f / 32768.0f;
      if constexpr (Stride == 2) {
        VU w = load<VU>(p);
        if (Big) w = swapHalves(w);
        put(l, __builtin_convertvector((VI)(w << 16) >> 16, VF) * s, acc);
        if (Both) put(r, __builtin_convertvector((VI)w >> 16, VF) * s, acc);
      } else {
        VUH8 h = load<VUH8>(p);
        if (Big) h = (h << 8) | (h >> 8);
        put(l, __builtin_convertvector(__builtin_convertvector((VH8)h, VI), VF) * s, acc);
      }
    } else if constexpr (Bytes == 3) {
      constexpr float s = 1.0f / 8388608.0f;
      if constexpr (Stride == 2) {
        // Two loads of four frames, (l0 r0 l1 r1 | l2 r2 l3 r3) and
        // (l4 r4 l5 r5 | l6 r6 l7 r7); the picks within the halves give
        // (l0 l1 l4 l5 | l2 l3 l6 l7), put in order by pairs.
        const VF a = __builtin_convertvector(load24<Big>(p), VF) * s;
        const VF b = __builtin_convertvector(load24<Big>(p + 24), VF) * s;
        constexpr VI even = {0, 2, 8, 10, 4, 6, 12, 14}, odd = {1, 3, 9, 11, 5, 7, 13, 15};
        constexpr VL pairs = {0, 2, 1, 3};
        put(l, (VF)BREV_SHUFFLE((VD)BREV_SHUFFLE(a, b, even), pairs), acc);
        if (Both) put(r, (VF)BREV_SHUFFLE((VD)BREV_SHUFFLE(a, b, odd), pairs), acc);
      } else {
        put(l, __builtin_convertvector(load24<Big>(p), VF) * s, acc);
      }
    } else if constexpr (Bytes == 4) {
      constexpr float s = 1.0f / 2147483648.0f;
      VU w0 = load<VU>(p), w1 = Stride == 2 ? load<VU>(p + 32) : w0;
      if (Big) {
        w0 = (w0 >> 24) | ((w0 >> 8) & 0xFF00u) | ((w0 << 8) & 0xFF0000u) | (w0 << 24);
        w1 = (w1 >> 24) | ((w1 >> 8) & 0xFF00u) | ((w1 << 8) & 0xFF0000u) | (w1 << 24);
      }
      if constexpr (Stride == 2) {
        constexpr VI ev = {0, 2, 4, 6, 8, 10, 12, 14}, od = {1, 3, 5, 7, 9, 11, 13, 15};
        put(l, __builtin_convertvector(BREV_SHUFFLE((VI)w0, (VI)w1, ev), VF) * s, acc);
        if (Both) put(r, __builtin_convertvector(BREV_SHUFFLE((VI)w0, (VI)w1, od), VF) * s, acc);
      } else {
        put(l, __builtin_convertvector((VI)w0, VF) * s, acc);
      }
    } else {
      constexpr float s = 1.0f / 128.0f;
      VF a, b;
      for (uint32_t i = 0; i < kLanes; ++i) {
        a[i] = float(int8_t(p[Stride * i]));
        b[i] = Stride == 2 ? float(int8_t(p[Stride * i + 1])) : 0.0f;
      }
      put(l, a * s, acc);
      if (Both) put(r, b * s, acc);
    }
  }
};

// Up to one step of frames through a padded copy: the same arithmetic.
template <class U, uint32_t FrameBytes, bool Both>
BREV_INLINE uint32_t unpackPadded(const uint8_t* in, uint32_t n, float* l, float* r, bool acc) {
  if (n > U::Frames) n = U::Frames;
  uint8_t tb[U::Spare + U::Frames * FrameBytes + U::Spare] = {};
  float tl[U::Frames] = {}, tr[U::Frames] = {};
  std::memcpy(tb + U::Spare, in, size_t(n) * FrameBytes);
  std::memcpy(tl, l, n * sizeof(float));
  if (Both) std::memcpy(tr, r, n * sizeof(float));
  U::step(tb + U::Spare, tl, tr, acc);
  std::memcpy(l, tl, n * sizeof(float));
  if (Both) std::memcpy(r, tr, n * sizeof(float));
  return n;
}

template <uint32_t Bytes, bool Big, uint32_t Stride, bool Both>
BREV_INLINE void unpackLoop(const uint8_t* in, uint32_t frames, float* l, float* r, bool acc) {
  using U = Unpacker<Bytes, Big, Stride, Both>;
  constexpr uint32_t frameBytes = Bytes * Stride;
  constexpr uint32_t spareFrames = (U::Spare + frameBytes - 1) / frameBytes;
  uint32_t i = 0;
  // The first frames padded, where a step would read before the input.
  const uint32_t head = frames < spareFrames ? frames : spareFrames;
  while (i < head)
    i += unpackPadded<U, frameBytes, Both>(in + size_t(i) * frameBytes, head - i, l + i, Both ? r + i : nullptr, acc);
  if (frames >= spareFrames) {
    const uint32_t end = frames - spareFrames;
    for (; i + U::Frames <= end; i += U::Frames)
      U::step(in + size_t(i) * frameBytes, l + i, Both ? r + i : nullptr, acc);
  }
  while (i < frames)
    i += unpackPadded<U, frameBytes, Both>(in + size_t(i) * frameBytes, frames - i, l + i, Both ? r + i : nullptr, acc);
}

template <uint32_t Bytes, bool Big>
BREV_INLINE void unpackShape(const uint8_t* in, uint32_t frames, uint32_t stride, float* l, float* r, bool acc) {
  if (stride == 1)
    unpackLoop<Bytes, Big, 1, false>(in, frames, l, nullptr, acc);
  else if (r)
    unpackLoop<Bytes, Big, 2, true>(in, frames, l, r, acc);
  else
    unpackLoop<Bytes, Big, 2, false>(in, frames, l, nullptr, acc);
}

template <uint32_t Bytes>
BREV_INLINE void unpackOrder(const uint8_t* in, uint32_t frames, uint32_t stride, bool big, float* l, float* r,
                             bool acc) {
  if (big)
    unpackShape<Bytes, true>(in, frames, stride, l, r, acc);
  else
    unpackShape<Bytes, false>(in, frames, stride, l, r, acc);
}

BREV_INLINE void unpackBody(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes, bool big, float* l,
                            float* r, bool acc) {
  const uint8_t* p = static_cast<const uint8_t*>(in);
  switch (bytes) {
    case 1: unpackOrder<1>(p, frames, stride, big, l, r, acc); break;
    case 2: unpackOrder<2>(p, frames, stride, big, l, r, acc); break;
    case 3: unpackOrder<3>(p, frames, stride, big, l, r, acc); break;
    case 4: unpackOrder<4>(p, frames, stride, big, l, r, acc); break;
    default: break;
  }
}

// The same bodies compiled twice. No FMA: the AVX2 version must round like
// the baseline one (and -ffp-contract=off holds for both).
void packBaseline(const float* l, const float* r, uint32_t frames, void* out, uint32_t bytes, bool big,
                  SampleQuantizing q) {
  packBody<BaselineOps>(l, r, frames, out, bytes, big, q);
}
__attribute__((target("avx2"))) void packAvx2(const float* l, const float* r, uint32_t frames, void* out,
                                              uint32_t bytes, bool big, SampleQuantizing q) {
  packBody<Avx2Ops>(l, r, frames, out, bytes, big, q);
}
void unpackBaseline(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes, bool big, float* l, float* r,
                    bool acc) {
  unpackBody(in, frames, stride, bytes, big, l, r, acc);
}
__attribute__((target("avx2"))) void unpackAvx2(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes,
                                                bool big, float* l, float* r, bool acc) {
  unpackBody(in, frames, stride, bytes, big, l, r, acc);
}

const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
std::atomic<bool> gBaselineForTesting{false};

bool useAvx2() { return kHasAvx2 && !gBaselineForTesting.load(std::memory_order_relaxed); }

}  // namespace

void PackFloatSamples(const float* left, const float* right, uint32_t frames, void* out, uint32_t bytes, bool bigEndian,
                      SampleQuantizing quantizing) noexcept {
  if (frames == 0) return;
  if (useAvx2())
    packAvx2(left, right, frames, out, bytes, bigEndian, quantizing);
  else
    packBaseline(left, right, frames, out, bytes, bigEndian, quantizing);
}

void UnpackFloatSamples(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes, bool bigEndian, float* left,
                        float* right, bool accumulate) noexcept {
  if (frames == 0 || (stride != 1 && stride != 2)) return;
  if (useAvx2())
    unpackAvx2(in, frames, stride, bytes, bigEndian, left, right, accumulate);
  else
    unpackBaseline(in, frames, stride, bytes, bigEndian, left, right, accumulate);
}

void UseBaselineSampleKernelsForTesting(bool baseline) noexcept { gBaselineForTesting.store(baseline); }
