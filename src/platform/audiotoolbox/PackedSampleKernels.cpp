#include "platform/audiotoolbox/PackedSampleKernels.h"

#include <atomic>
#include <cstring>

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

// The largest float t with t * (2^b - 1) <= -2^b, for b = 7, 15, 23, 31.
constexpr float kSymmetricLow[4] = {-0x1.02040ap+0f, -0x1.000202p+0f, -0x1.000004p+0f, -0x1.000002p+0f};

// trunc(x * (2^B - 1)) without a wider type: x * 2^B is exact, and with
// n = trunc(x * 2^B), f = x * 2^B - n (exact too) the product x * 2^B - x
// truncates to n, or to one step nearer 0 where |f| < |x|. Worked on |x|
// clamped to 1 (2^B - 1 itself), the sign put back last; x <= the low limit
// takes the one step to the integer minimum.
template <int B>
BREV_INLINE VI quantizeSymmetric(VF x) {
  const VI bits = (VI)x;
  const VU sign = (VU)(bits >> 31);
  VF m = (VF)(bits & 0x7FFFFFFF);
  // NaN: made 0 for 32 bits. Narrower results keep the NaN to the
  // conversion, whose "indefinite" answer 0x80000000 has all its lower 24
  // bits 0 on x86 (and ARM answers 0).
  if constexpr (B == 31) m = (VF)((VI)m & (m == m));
  // 2^31 has no int32: the top of the 32-bit range is set by a select.
  constexpr float top = B == 31 ? 0x1.fffffep-1f : 1.0f;
  const VI full = m >= splat(1.0f);
  m = splat(top) < m ? splat(top) : m;
  const VF a = m * splat(float(1ull << B));
  const VI n = __builtin_convertvector(a, VI);
  const VF f = a - __builtin_convertvector(n, VF);
  VI r = n + (f < m);
  if constexpr (B == 31) r = (r & ~full) | (full & 0x7FFFFFFF);
  VU u = ((VU)r ^ sign) - sign;
  u += (VU)(x <= splat(kSymmetricLow[B / 8]));
  return (VI)u;
}

// trunc(x * 2^B) limited to [-2^B, 2^B - 1]; every step is exact in float.
template <int B>
BREV_INLINE VI quantizePowerOfTwo(VF x) {
  VF y = x * splat(float(1ull << B));
  y = (VF)((VI)y & (y == y));
  constexpr float lo = -float(1ull << B);
  constexpr float hi = B == 31 ? 0x1.fffffep+30f : float((1ull << B) - 1);
  const VI full = y >= splat(float(1ull << B));
  y = y < splat(lo) ? splat(lo) : y;
  y = y > splat(hi) ? splat(hi) : y;
  VI r = __builtin_convertvector(y, VI);
  if constexpr (B == 31) r = (r & ~full) | (full & 0x7FFFFFFF);
  return r;
}

template <int B, SampleQuantizing Q>
BREV_INLINE VI quantize(const float* p) {
  const VF x = load<VF>(p);
  if constexpr (Q == SampleQuantizing::kSymmetric) return quantizeSymmetric<B>(x);
  else if constexpr (Q == SampleQuantizing::kPowerOfTwo) return quantizePowerOfTwo<B>(x);
  else return quantizePowerOfTwo<31>(x) >> (31 - B);
}

BREV_INLINE VU swapHalves(VU w) { return ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu); }

// Eight 32-bit samples as 24 bytes, one 128-bit half after the other.
template <bool Big>
BREV_INLINE void store24(uint8_t* p, VI v) {
  constexpr VB little = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0,
                         16, 17, 18, 20, 21, 22, 24, 25, 26, 28, 29, 30, 16, 16, 16, 16};
  constexpr VB big = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 0, 0, 0, 0,
                      18, 17, 16, 22, 21, 20, 26, 25, 24, 30, 29, 28, 16, 16, 16, 16};
  const VB b = BREV_SHUFFLE((VB)v, Big ? big : little);
  // The second half's store overwrites the first's four spare bytes.
  std::memcpy(p, &b, 16);
  std::memcpy(p + 12, reinterpret_cast<const uint8_t*>(&b) + 16, 16);
}

// One step of Frames frames; writes at most Spare bytes beyond them.
template <uint32_t Bytes, bool Big, bool Stereo, SampleQuantizing Q>
struct Packer {
  static constexpr int B = int(8 * Bytes) - 1;
  static constexpr uint32_t Frames = Bytes == 2 && !Stereo ? 16 : kLanes;
  static constexpr uint32_t Spare = Bytes == 3 ? 4 : 0;

  BREV_INLINE static void step(const float* l, const float* r, uint8_t* p) {
    if constexpr (Bytes == 2 && Stereo) {
      const VU a = (VU)quantize<B, Q>(l), b = (VU)quantize<B, Q>(r);
      VU w = (a & 0xFFFFu) | (b << 16);
      if (Big) w = swapHalves(w);
      store(p, w);
    } else if constexpr (Bytes == 2) {
      const VI a = quantize<B, Q>(l), b = quantize<B, Q>(l + kLanes);
      constexpr VH even = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
      VUH h = (VUH)BREV_SHUFFLE((VH)a, (VH)b, even);
      if (Big) h = (h << 8) | (h >> 8);
      store(p, h);
    } else if constexpr (Bytes == 3 && Stereo) {
      const VI a = quantize<B, Q>(l), b = quantize<B, Q>(r);
      constexpr VI lo = {0, 8, 1, 9, 2, 10, 3, 11}, hi = {4, 12, 5, 13, 6, 14, 7, 15};
      store24<Big>(p, BREV_SHUFFLE(a, b, lo));
      store24<Big>(p + 24, BREV_SHUFFLE(a, b, hi));
    } else if constexpr (Bytes == 3) {
      store24<Big>(p, quantize<B, Q>(l));
    } else if constexpr (Bytes == 4) {
      const VI a = quantize<B, Q>(l);
      if constexpr (Stereo) {
        const VI b = quantize<B, Q>(r);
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
      const VI a = quantize<B, Q>(l);
      if constexpr (Stereo) {
        const VI b = quantize<B, Q>(r);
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

template <uint32_t Bytes, bool Big, bool Stereo, SampleQuantizing Q>
BREV_INLINE void packLoop(const float* l, const float* r, uint32_t frames, uint8_t* out) {
  using P = Packer<Bytes, Big, Stereo, Q>;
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

template <uint32_t Bytes, SampleQuantizing Q>
BREV_INLINE void packAll(const float* l, const float* r, uint32_t frames, uint8_t* out, bool big) {
  if (big) {
    if (r) packLoop<Bytes, true, true, Q>(l, r, frames, out);
    else packLoop<Bytes, true, false, Q>(l, r, frames, out);
  } else {
    if (r) packLoop<Bytes, false, true, Q>(l, r, frames, out);
    else packLoop<Bytes, false, false, Q>(l, r, frames, out);
  }
}

template <SampleQuantizing Q>
BREV_INLINE void packBytes(const float* l, const float* r, uint32_t frames, uint8_t* out, uint32_t bytes, bool big) {
  switch (bytes) {
    case 1: packAll<1, Q>(l, r, frames, out, big); break;
    case 2: packAll<2, Q>(l, r, frames, out, big); break;
    case 3: packAll<3, Q>(l, r, frames, out, big); break;
    case 4: packAll<4, Q>(l, r, frames, out, big); break;
    default: break;
  }
}

BREV_INLINE void packBody(const float* l, const float* r, uint32_t frames, void* out, uint32_t bytes, bool big,
                          SampleQuantizing q) {
  uint8_t* o = static_cast<uint8_t*>(out);
  switch (q) {
    case SampleQuantizing::kSymmetric: packBytes<SampleQuantizing::kSymmetric>(l, r, frames, o, bytes, big); break;
    case SampleQuantizing::kPowerOfTwo: packBytes<SampleQuantizing::kPowerOfTwo>(l, r, frames, o, bytes, big); break;
    case SampleQuantizing::kUpperBitsOf32:
      packBytes<SampleQuantizing::kUpperBitsOf32>(l, r, frames, o, bytes, big);
      break;
  }
}

// ---- unpacking ----

BREV_INLINE void put(float* d, VF v, bool acc) {
  if (acc) v += load<VF>(d);
  store(d, v);
}
BREV_INLINE void put4(float* d, VF v, bool acc, bool high) {
  float q[4];
  std::memcpy(q, reinterpret_cast<const float*>(&v) + (high ? 4 : 0), sizeof q);
  if (acc)
    for (int k = 0; k < 4; ++k) q[k] += d[k];
  std::memcpy(d, q, sizeof q);
}

// Eight samples of 3 bytes at p, each in the upper 24 bits of a lane. One
// load from p - 4 puts samples 0-3 in the lower half (from byte 4) and 4-7
// in the upper half (from byte 0): it reads 4 bytes either side of the 24.
// pairs orders each half's (a0, b0, a1, b1) as (a0, a1, b0, b1).
template <bool Big>
BREV_INLINE VI load24(const uint8_t* p, bool pairs) {
  const VB b = load<VB>(p - 4);
  // Lane bytes: (spare, low, middle, high); the spare byte goes in the shift.
  constexpr VB seqL = {4, 4, 5, 6, 7, 7, 8, 9, 10, 10, 11, 12, 13, 13, 14, 15,
                       16, 16, 17, 18, 19, 19, 20, 21, 22, 22, 23, 24, 25, 25, 26, 27};
  constexpr VB seqB = {4, 6, 5, 4, 7, 9, 8, 7, 10, 12, 11, 10, 13, 15, 14, 13,
                       16, 18, 17, 16, 19, 21, 20, 19, 22, 24, 23, 22, 25, 27, 26, 25};
  constexpr VB pairL = {4, 4, 5, 6, 10, 10, 11, 12, 7, 7, 8, 9, 13, 13, 14, 15,
                        16, 16, 17, 18, 22, 22, 23, 24, 19, 19, 20, 21, 25, 25, 26, 27};
  constexpr VB pairB = {4, 6, 5, 4, 10, 12, 11, 10, 7, 9, 8, 7, 13, 15, 14, 13,
                        16, 18, 17, 16, 22, 24, 23, 22, 19, 21, 20, 19, 25, 27, 26, 25};
  const VB s = pairs ? BREV_SHUFFLE(b, Big ? pairB : pairL) : BREV_SHUFFLE(b, Big ? seqB : seqL);
  return (VI)s >> 8;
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
        // Two loads of four frames: halves (l0 l1 r0 r1), (l2 l3 r2 r3).
        constexpr VI lr = {0, 1, 4, 5, 2, 3, 6, 7};
        for (uint32_t k = 0; k < 2; ++k) {
          const VF v = __builtin_convertvector(BREV_SHUFFLE(load24<Big>(p + 24 * k, true), lr), VF) * s;
          put4(l + 4 * k, v, acc, false);
          if (Both) put4(r + 4 * k, v, acc, true);
        }
      } else {
        put(l, __builtin_convertvector(load24<Big>(p, false), VF) * s, acc);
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
    for (; i + U::Frames <= end; i += U::Frames) U::step(in + size_t(i) * frameBytes, l + i, Both ? r + i : nullptr, acc);
  }
  while (i < frames)
    i += unpackPadded<U, frameBytes, Both>(in + size_t(i) * frameBytes, frames - i, l + i, Both ? r + i : nullptr, acc);
}

template <uint32_t Bytes, bool Big>
BREV_INLINE void unpackShape(const uint8_t* in, uint32_t frames, uint32_t stride, float* l, float* r, bool acc) {
  if (stride == 1) unpackLoop<Bytes, Big, 1, false>(in, frames, l, nullptr, acc);
  else if (r) unpackLoop<Bytes, Big, 2, true>(in, frames, l, r, acc);
  else unpackLoop<Bytes, Big, 2, false>(in, frames, l, nullptr, acc);
}

template <uint32_t Bytes>
BREV_INLINE void unpackOrder(const uint8_t* in, uint32_t frames, uint32_t stride, bool big, float* l, float* r,
                             bool acc) {
  if (big) unpackShape<Bytes, true>(in, frames, stride, l, r, acc);
  else unpackShape<Bytes, false>(in, frames, stride, l, r, acc);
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
  packBody(l, r, frames, out, bytes, big, q);
}
__attribute__((target("avx2"))) void packAvx2(const float* l, const float* r, uint32_t frames, void* out,
                                               uint32_t bytes, bool big, SampleQuantizing q) {
  packBody(l, r, frames, out, bytes, big, q);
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

void PackFloatSamples(const float* left, const float* right, uint32_t frames, void* out, uint32_t bytes,
                      bool bigEndian, SampleQuantizing quantizing) noexcept {
  if (frames == 0) return;
  if (useAvx2()) packAvx2(left, right, frames, out, bytes, bigEndian, quantizing);
  else packBaseline(left, right, frames, out, bytes, bigEndian, quantizing);
}

void UnpackFloatSamples(const void* in, uint32_t frames, uint32_t stride, uint32_t bytes, bool bigEndian,
                        float* left, float* right, bool accumulate) noexcept {
  if (frames == 0 || (stride != 1 && stride != 2)) return;
  if (useAvx2()) unpackAvx2(in, frames, stride, bytes, bigEndian, left, right, accumulate);
  else unpackBaseline(in, frames, stride, bytes, bigEndian, left, right, accumulate);
}

void UseBaselineSampleKernelsForTesting(bool baseline) noexcept { gBaselineForTesting.store(baseline); }
