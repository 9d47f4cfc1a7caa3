#include "dsp/VectorRoutines.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<int32_t> gVectorUnitKind{0};

typedef float V4 __attribute__((vector_size(16)));

inline V4 Load(const float* p) {
  V4 v;
  std::memcpy(&v, p, sizeof v);  // any alignment
  return v;
}
inline void Store(float* p, V4 v) { std::memcpy(p, &v, sizeof v); }
inline float Combine(V4 s) { return ((s[0] + s[1]) + s[2]) + s[3]; }
}  // namespace

void DotProduct4(const float* a, const float* b, float* out, uint32_t n) {
  V4 s = {0, 0, 0, 0};
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) s += Load(a + k) * Load(b + k);
  *out = n < 4 ? 0.0f : Combine(s);
}

void StereoDotProduct4(const float* coef, const float* x0, const float* x1, float* out0,
                       float* out1, uint32_t n) {
  V4 s0 = {0, 0, 0, 0}, s1 = {0, 0, 0, 0};
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    const V4 c = Load(coef + k);
    s0 += c * Load(x0 + k);
    s1 += c * Load(x1 + k);
  }
  *out0 = n < 4 ? 0.0f : Combine(s0);
  *out1 = n < 4 ? 0.0f : Combine(s1);
}

void ComplexMultiplyAccumulate4(const SplitComplex& x, const SplitComplex& y,
                                const SplitComplex& z, uint32_t n) {
  const uint32_t n4 = n & ~3u;
  for (uint32_t k = 0; k < n4; k += 4) {
    const V4 xr = Load(x.realp + k), xi = Load(x.imagp + k);
    const V4 yr = Load(y.realp + k), yi = Load(y.imagp + k);
    Store(z.realp + k, Load(z.realp + k) + (yr * xr - yi * xi));
    Store(z.imagp + k, Load(z.imagp + k) + (xi * yr + xr * yi));
  }
}

void ScaledAccumulate4(const float* x, float* y, uint32_t n, float a) {
  const uint32_t n4 = n & ~3u;
  const V4 va = {a, a, a, a};
  for (uint32_t k = 0; k < n4; k += 4) Store(y + k, Load(y + k) + Load(x + k) * va);
}

void DotProductScalar(const float* a, const float* b, float* out, uint32_t n) {
  float s = 0.0f;
  for (uint32_t k = 0; k < n; ++k) s += a[k] * b[k];
  *out = s;
}

void DotProductScalarQuads(const float* a, const float* b, float* out, uint32_t n) {
  DotProductScalar(a, b, out, 4 * n);
}

float VectorDotProduct(const float* a, const float* b, uint32_t n) {
  float s;
  DotProduct4(a, b, &s, n);
  for (uint32_t k = n & ~3u; k < n; ++k) s += a[k] * b[k];
  return s;
}

void InitVectorUnitKind() { gVectorUnitKind.store(2); }
int32_t GetVectorUnitKind() { return gVectorUnitKind.load(std::memory_order_relaxed); }
bool VectorUnitKindIsOne() { return GetVectorUnitKind() == 1; }
bool HasVectorUnit() {
  const int32_t k = GetVectorUnitKind();
  return k >= 2 && k <= 4;
}
void SetVectorUnitKindForTesting(int32_t kind) { gVectorUnitKind.store(kind); }
