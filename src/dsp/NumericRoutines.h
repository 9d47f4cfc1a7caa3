#pragma once
// Plain numeric functions shared by the DSP classes and offline processing:
// semitone ratios, primes, quickselect, Cholesky and QR, predictor roots and
// Daubechies wavelets. Matrices are arrays of row pointers.

#include <cstdint>

double RatioToSemitones(double ratio);
double SemitonesToRatio(double semitones);

// table[0] = 1, table[1] = 2, then the following primes; count entries in all.
void GeneratePrimes(uint32_t* table, uint32_t count);
// The first entry greater than x, or the last entry when none is.
uint32_t FindPrimeAbove(const uint32_t* table, uint32_t count, uint32_t x);

// The value of rank k (0 = smallest) among n >= 1 values; reorders them.
float SelectKth(uint32_t k, uint32_t n, float* values);

// Lower-triangular factor into the lower triangle (reads the upper); -1 when
// the matrix is not positive definite.
int CholeskyDecompose(float** m, int n, float* diagonal);
void CholeskySolve(float** m, int n, const float* diagonal, const float* b, float* x);
int CholeskyDecomposeVector(float** m, int n, float* diagonal);
void CholeskySolveVector(float** m, int n, const float* diagonal, const float* b, float* x);

// Householder QR; -1 when the matrix is singular.
int QRDecompose(float** m, int n, float* c, float* d);
// Solves in place: b holds the right-hand side and receives the solution.
void QRSolve(float** m, int n, const float* c, const float* d, float* b);

struct FComplex {
  float re;
  float im;
};

float ComplexMagnitude(FComplex z);
// One root of the polynomial a[0] + a[1] z + ... + a[m] z^m by Laguerre's method.
int LaguerreRoot(const FComplex* a, int m, FComplex* root, int* iterations);
// Moves the roots of z^p - a[0] z^(p-1) - ... - a[p-1] onto the unit circle.
int ProjectPredictorRootsOnUnitCircle(float* a, int p);

struct WaveletFilter {
  int32_t ncof = 0;
  int32_t ioff = 0;
  int32_t joff = 0;
  const float* cc = nullptr;  // low-pass
  const float* cr = nullptr;  // high-pass
};

void DaubechiesD4Filters(WaveletFilter* filter);
void DaubechiesD20Filters(WaveletFilter* filter);
// Forward for direction >= 0, else inverse; n a power of two.
void WaveletTransform(float* data, uint32_t n, const WaveletFilter* filter, int direction);
void WaveletStep(float* data, uint32_t n, const WaveletFilter* filter, int direction);
