#pragma once
// Linear-prediction work without a context: a Burg estimate, least-squares
// interpolation of scattered missing samples, and of one contiguous gap
// through a Toeplitz solver. Working arrays are on the stack; inputs past
// their limits are refused with -1. Prediction of x[i] = sum a[k] x[i-1-k].

#include <cstdint>

constexpr uint32_t kLPCEstimateMaxBlock = 4097;
constexpr uint32_t kLPCEstimateMaxOrder = 512;
constexpr uint32_t kLSARMaxBlock = 4096;
constexpr uint32_t kLSARMaxMissing = 3072;
constexpr uint32_t kLSARGapMaxLength = 3072;
constexpr uint32_t kLSARGapMaxSpan = 3584;  // gap + order

int LPCEstimate(const float* x, uint32_t n, uint32_t minOrder, uint32_t maxOrder, uint32_t* order, float* errorPower,
                float noiseLevel, float* coefficients);
// matrix: m rows of m floats supplied by the caller.
int LSARInterpolate(float* x, uint32_t N, const uint32_t* missing, uint32_t m, uint32_t p, const float* a,
                    float** matrix, bool checkRange);
// The gap is x[p ... p+m-1]; x holds p known samples on each side.
int LSARInterpolateGap(float* x, uint32_t m, uint32_t p, const float* a);
// Reseeds the generator of LPCEstimate's noise.
void LPCEstimateSeed(uint32_t seed);
