/*
 * Computes dot products and multiply-accumulates over float arrays, mostly four lanes at a time.
 * The wide loops handle n rounded down to a multiple of 4 and leave the remainder alone;
 * VectorDotProduct is the one that adds the leftover products itself. Lane sums are folded in one
 * fixed order, so that the grouped and interleaved variants can stand in for the simple ones. The
 * process-wide kind is only stored and reported here: none of the loops reads it.
 */
#include "dsp/VectorRoutines.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Says only that the target is x86. The AVX2 routine is compiled through its own target attribute,
// and whether the processor can run it is asked at run time.
#define BREV_WIDE_X86 1
#endif

namespace {
// Starts at 0, for which both VectorUnitKindIsOne and HasVectorUnit answer false until
// InitVectorUnitKind has run.
std::atomic<int32_t> gVectorUnitKind{0};

// A GCC and Clang vector type: + and * work lane by lane, and v[i] reads one lane.
typedef float V4 __attribute__((vector_size(16)));

inline V4 Load(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);  // any alignment
  return v;
}
inline void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }
// Float addition is not associative, so this left-to-right order matters. Adding in pairs could
// change the low bits and part from the AVX2 routine, which spells out the same order.
inline float Combine(V4 s) { return ((s[0] + s[1]) + s[2]) + s[3]; }
}  // namespace

// Lane j gathers the products whose index is j modulo 4. With n = 10 the loop runs at k = 0 and 4,
// and elements 8 and 9 are not counted; with n below 4 the answer is 0.
void DotProduct4(const float* a, const float* b, float* out, uint32_t n) {
  V4 s = {0, 0, 0, 0};
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) s += Load(a + k) * Load(b + k);
  *out = n < 4 ? 0.0f : Combine(s);
}

void StereoDotProduct4(const float* coef, const float* x0, const float* x1, float* out0, float* out1, uint32_t n) {
  V4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    // One load of the coefficients serves both channels.
    const V4 c = Load(coef + k);
    s0 += c * Load(x0 + k);
    s1 += c * Load(x1 + k);
  }
  *out0 = n < 4 ? 0.0f : Combine(s0);
  *out1 = n < 4 ? 0.0f : Combine(s1);
}

void StereoDotProduct4x4(const float* const coef[4], const float* const x0[4], const float* const x1[4], float out0[4],
                         float out1[4], uint32_t n) {
  // The a sums belong to x0 and the b sums to x1. Each pair shares the coefficients of its own
  // output, so coef[i] is loaded once per step for both channels.
  V4 a0 = {0, 0, 0, 0}, a1 = a0, a2 = a0, a3 = a0;
  V4 b0 = a0, b1 = a0, b2 = a0, b3 = a0;
  const float *c0 = coef[0], *c1 = coef[1], *c2 = coef[2], *c3 = coef[3];
  const float *p0 = x0[0], *p1 = x0[1], *p2 = x0[2], *p3 = x0[3];
  const float *q0 = x1[0], *q1 = x1[1], *q2 = x1[2], *q3 = x1[3];
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    const V4 k0 = Load(c0 + k), k1 = Load(c1 + k), k2 = Load(c2 + k), k3 = Load(c3 + k);
    a0 += k0 * Load(p0 + k);
    b0 += k0 * Load(q0 + k);
    a1 += k1 * Load(p1 + k);
    b1 += k1 * Load(q1 + k);
    a2 += k2 * Load(p2 + k);
    b2 += k2 * Load(q2 + k);
    a3 += k3 * Load(p3 + k);
    b3 += k3 * Load(q3 + k);
  }
  out0[0] = Combine(a0);
  out0[1] = Combine(a1);
  out0[2] = Combine(a2);
  out0[3] = Combine(a3);
  out1[0] = Combine(b0);
  out1[1] = Combine(b1);
  out1[2] = Combine(b2);
  out1[3] = Combine(b3);
}

void DotProduct4x8(const float* const coef[8], const float* const x[8], float out[8], uint32_t n) {
  // Each output has its own accumulator, so no addition waits on another output's sum.
  V4 s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  const float *c0 = coef[0], *c1 = coef[1], *c2 = coef[2], *c3 = coef[3];
  const float *c4 = coef[4], *c5 = coef[5], *c6 = coef[6], *c7 = coef[7];
  const float *p0 = x[0], *p1 = x[1], *p2 = x[2], *p3 = x[3];
  const float *p4 = x[4], *p5 = x[5], *p6 = x[6], *p7 = x[7];
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    s0 += Load(c0 + k) * Load(p0 + k);
    s1 += Load(c1 + k) * Load(p1 + k);
    s2 += Load(c2 + k) * Load(p2 + k);
    s3 += Load(c3 + k) * Load(p3 + k);
    s4 += Load(c4 + k) * Load(p4 + k);
    s5 += Load(c5 + k) * Load(p5 + k);
    s6 += Load(c6 + k) * Load(p6 + k);
    s7 += Load(c7 + k) * Load(p7 + k);
  }
  out[0] = Combine(s0);
  out[1] = Combine(s1);
  out[2] = Combine(s2);
  out[3] = Combine(s3);
  out[4] = Combine(s4);
  out[5] = Combine(s5);
  out[6] = Combine(s6);
  out[7] = Combine(s7);
}

void StereoInterleavedDotProduct4(const float* coef, const float* x, float* out0, float* out1, uint32_t n) {
  V4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    const V4 c = Load(coef + k);
    // The window holds eight floats for every four taps, so it advances twice as fast as the
    // coefficients. At k = 4 the first channel reads x[8] to x[11] and the second x[12] to x[15].
    // The size_t cast keeps the doubled index from wrapping at 32 bits.
    s0 += c * Load(x + 2 * size_t(k));
    s1 += c * Load(x + 2 * size_t(k) + 4);
  }
  *out0 = n < 4 ? 0.0f : Combine(s0);
  *out1 = n < 4 ? 0.0f : Combine(s1);
}

#if BREV_WIDE_X86
// Each half of an accumulator is one channel's four lanes, added in the same
// order as the 4-wide loops add them, so the results are those of
// StereoDotProduct4 exactly.
__attribute__((target("avx2"))) void StereoInterleavedDotProduct4x8(const float* coef, const float* const x[8],
                                                                    float out0[8], float out1[8], uint32_t n) {
  __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
  const float *p0 = x[0], *p1 = x[1], *p2 = x[2], *p3 = x[3];
  const float *p4 = x[4], *p5 = x[5], *p6 = x[6], *p7 = x[7];
  const uint32_t n4 = n & ~3u;
// The broadcast copies four coefficients into both halves, so one product covers four taps of each
// channel. Multiply and add stay separate because a fused form rounds once instead of twice and
// could change the result. The macro uses c and k from the loop around it.
#define BREV_STEP(s, i, p)                                                                            \
  s = _mm256_add_ps(s, _mm256_mul_ps(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(c + 4 * i)), \
                                     _mm256_loadu_ps(p + 2 * size_t(k))))
  for (uint32_t k = 0; k < n4; k += 4) {
    // Four taps of eight outputs take 32 floats, which is 8 for each unit of k. At k = 4 the taps
    // of output 3 start at coef[32 + 12].
    const float* c = coef + 8 * size_t(k);
    BREV_STEP(s0, 0, p0);
    BREV_STEP(s1, 1, p1);
    BREV_STEP(s2, 2, p2);
    BREV_STEP(s3, 3, p3);
    BREV_STEP(s4, 4, p4);
    BREV_STEP(s5, 5, p5);
    BREV_STEP(s6, 6, p6);
    BREV_STEP(s7, 7, p7);
  }
#undef BREV_STEP
  const __m256 s[8] = {s0, s1, s2, s3, s4, s5, s6, s7};
  for (int i = 0; i < 8; ++i) {
    float v[8];
    _mm256_storeu_ps(v, s[i]);
    // The low half is the first channel and the high half the second, each folded in the order of
    // Combine.
    out0[i] = ((v[0] + v[1]) + v[2]) + v[3];
    out1[i] = ((v[4] + v[5]) + v[6]) + v[7];
  }
}

// The processor is asked once and the answer kept in a static, whose initialisation C++ makes
// thread-safe. Calling the AVX2 routine where this is false can stop the program on an illegal
// instruction.
bool HasWideStereoDotProduct() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#else
// No 8-wide unit here: the same sums 4 wide.
void StereoInterleavedDotProduct4x8(const float* coef, const float* const x[8], float out0[8], float out1[8],
                                    uint32_t n) {
  // Reads the same coefficient layout as the AVX2 form, one output at a time, so tables prepared
  // for either work with both.
  for (int i = 0; i < 8; ++i) {
    V4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
    for (uint32_t k = 0; k < (n & ~3u); k += 4) {
      const V4 c = Load(coef + 8 * size_t(k) + 4 * i);
      s0 += c * Load(x[i] + 2 * size_t(k));
      s1 += c * Load(x[i] + 2 * size_t(k) + 4);
    }
    out0[i] = Combine(s0);
    out1[i] = Combine(s1);
  }
}

bool HasWideStereoDotProduct() { return false; }
#endif

// The bracketed terms are the real and imaginary parts of the product: 1 + 2i times 3 + 4i adds -5
// and 10. X and Y are loaded before the first store of a step, so Z may use the same arrays as
// either. Elements past the last full four are left unchanged.
void ComplexMultiplyAccumulate4(const SplitComplex& x, const SplitComplex& y, const SplitComplex& z, uint32_t n) {
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    const V4 xr = Load(x.realp + k), xi = Load(x.imagp + k);
    const V4 yr = Load(y.realp + k), yi = Load(y.imagp + k);
    Store(z.realp + k, Load(z.realp + k) + (yr * xr - yi * xi));
    Store(z.imagp + k, Load(z.imagp + k) + (xi * yr + xr * yi));
  }
}

// Adds a times x to y. With n = 6 only y[0] to y[3] change.
void ScaledAccumulate4(const float* x, float* y, uint32_t n, float a) {
  const uint32_t n4 = n & ~3u;
  const V4 va = {a, a, a, a};
  for (uint32_t k = 0; k < n4; k += 4) Store(y + k, Load(y + k) + Load(x + k) * va);
}

// Adds in index order and covers all n elements. Its rounding can differ from the 4-wide sums,
// which add the same products in another order.
void DotProductScalar(const float* a, const float* b, float* out, uint32_t n) {
  float s = 0.0f;
  for (uint32_t k = 0; k < n; ++k) s += a[k] * b[k];
  *out = s;
}

// Here n counts groups of four, so 3 covers 12 elements. The product is 32-bit, so n has to stay
// below 2^30.
void DotProductScalarQuads(const float* a, const float* b, float* out, uint32_t n) {
  DotProductScalar(a, b, out, 4 * n);
}

float VectorDotProduct(const float* a, const float* b, uint32_t n) {
  float s;
  DotProduct4(a, b, &s, n);
  // Picks up what DotProduct4 left out: elements 8 and 9 for n = 10. Below 4 that call has set s
  // to 0 and this loop does the whole sum.
  for (uint32_t k = n & ~3u; k < n; ++k) s += a[k] * b[k];
  return s;
}

void InitVectorUnitKind() { gVectorUnitKind.store(2); }
// Relaxed order is enough because the kind is a lone number that does not announce any other data.
int32_t GetVectorUnitKind() { return gVectorUnitKind.load(std::memory_order_relaxed); }
bool VectorUnitKindIsOne() { return GetVectorUnitKind() == 1; }
// Kinds 2 to 4 count, so the 2 set by InitVectorUnitKind does; kind 1 does not and has its own
// query.
bool HasVectorUnit() {
  const int32_t k = GetVectorUnitKind();
  return k >= 2 && k <= 4;
}
void SetVectorUnitKindForTesting(int32_t kind) { gVectorUnitKind.store(kind); }
