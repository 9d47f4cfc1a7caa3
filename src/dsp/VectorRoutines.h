#pragma once
// Short 4-wide loops over float arrays and the process-wide vector-unit kind
// that chooses between them and the plain library loops.

#include <cstdint>

void DotProduct4(const float* a, const float* b, float* out, uint32_t n);
void StereoDotProduct4(const float* coef, const float* x0, const float* x1, float* out0, float* out1, uint32_t n);
// Several dot products at once, each summed exactly as DotProduct4 sums it (n a
// multiple of 4, at least 4): the independent sums keep the adders busy.
// Four outputs of two channels sharing their coefficients:
void StereoDotProduct4x4(const float* const coef[4], const float* const x0[4], const float* const x1[4], float out0[4],
                         float out1[4], uint32_t n);
// Eight of one channel:
void DotProduct4x8(const float* const coef[8], const float* const x[8], float out[8], uint32_t n);
// Eight outputs of two channels from interleaved windows, groups of eight
// floats [left 4 | right 4] (n taps take n / 4 groups): one 8-wide product
// serves both channels. The coefficients of the eight interleaved in turn four
// at a time: taps k ... k + 3 of output i (k a multiple of 4) at coef[8k + 4i].
// Only where HasWideStereoDotProduct() says so.
void StereoInterleavedDotProduct4x8(const float* coef, const float* const x[8], float out0[8], float out1[8],
                                    uint32_t n);
bool HasWideStereoDotProduct();
// One output from an interleaved window and a plain strip of coefficients, 4
// wide: the results of StereoDotProduct4.
void StereoInterleavedDotProduct4(const float* coef, const float* x, float* out0, float* out1, uint32_t n);
// Split complex arrays: Z += X * Y.
struct SplitComplex {
  float* realp;
  float* imagp;
};
void ComplexMultiplyAccumulate4(const SplitComplex& x, const SplitComplex& y, const SplitComplex& z, uint32_t n);
void ScaledAccumulate4(const float* x, float* y, uint32_t n, float a);
void DotProductScalar(const float* a, const float* b, float* out, uint32_t n);
// The scalar dot product over 4n elements.
void DotProductScalarQuads(const float* a, const float* b, float* out, uint32_t n);

// The general dot product that stands in for the platform's vector library:
// any n, any alignment.
float VectorDotProduct(const float* a, const float* b, uint32_t n);

void InitVectorUnitKind();
int32_t GetVectorUnitKind();
bool VectorUnitKindIsOne();
bool HasVectorUnit();
// For tests: sets the kind directly.
void SetVectorUnitKindForTesting(int32_t kind);
