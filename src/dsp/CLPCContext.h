#pragma once
// Autoregressive model of one channel's block: Burg estimate with the order
// chosen by the drop of the prediction-error power, per-sample squared
// prediction errors (clicks stand out), and least-squares interpolation of
// damaged samples by a Cholesky solve.

#include <cstdint>
#include <memory>

#include "core/CXException.h"
#include "dsp/AlignedFloats.h"

class CLPCContext {
public:
  CLPCContext() = default;
  virtual ~CLPCContext();
  CLPCContext(const CLPCContext&) = delete;
  CLPCContext& operator=(const CLPCContext&) = delete;

  // Both counts non-zero multiples of 4; 2395 otherwise.
  virtual OSStatus Initialization(uint32_t maxOrder, uint32_t blockLength, float noiseLevel);
  virtual void ReleaseBuffers();
  virtual void PrepareCoefficientCopies();

  // 0 when a model was found, -1 otherwise.
  int BurgEstimate(const float* x, uint32_t n, uint32_t minOrder);
  int BurgEstimateVector(const float* x, uint32_t n, uint32_t minOrder);

  // These read up to `order` samples before x (Minimum also after the end).
  void ResidualPowerVector(const float* x, uint32_t n);
  void ResidualPowerForward(const float* x, uint32_t n);
  void ResidualPowerMinimum(const float* x, uint32_t n);
  void ResidualPowerBlock();
  void ResidualPowerBlockVector();

  // Replaces x at the ascending indices; -1 when the matrix is not positive
  // definite or the indices do not fit (x is then unchanged). The first index
  // must lie at least `order` samples into the block.
  int InterpolateSamples(float* x, uint32_t N, const uint32_t* missing, uint32_t m);

  const float* GetCoefficients() const { return a_.get(); }
  uint32_t GetOrder() const { return order_; }
  float GetErrorPower() const { return errorPower_; }
  float GetErrorDrop() const { return errorDrop_; }
  const float* GetResidual() const { return residual_.get(); }
  float GetResidualMaximum() const { return residualMax_; }
  float GetResidualMean() const { return residualMean_; }
  const float* GetCoefficientCopy(int k) const { return copies_[k & 3].get(); }
  const float* GetReversedCopy(int k) const { return reversed_[k & 3].get(); }
  const float* GetNoise() const { return noise_.get(); }
  // The interpolation matrix of the last call (row i).
  const float* GetMatrixRow(uint32_t i) const { return i < blockLength_ ? matrix_[i].get() : nullptr; }

private:
  float Lag(uint32_t d, uint32_t t);
  void BlockResidual(bool vector);

  std::unique_ptr<float[]> a_;
  uint32_t order_ = 0;
  float errorPower_ = 0.0f;
  AlignedFloats residual_;
  float residualMax_ = 0.0f;
  float residualMean_ = 0.0f;
  float errorDrop_ = 0.0f;
  AlignedFloats copies_[4];
  AlignedFloats reversed_[4];
  std::unique_ptr<AlignedFloats[]> matrix_;
  std::unique_ptr<float*[]> rows_;
  uint32_t maxOrder_ = 0;
  uint32_t blockLength_ = 0;
  float noiseLevel_ = 0.0f;
  const float* analysed_ = nullptr;
  uint32_t analysedLength_ = 0;
  std::unique_ptr<float[]> f_;
  std::unique_ptr<float[]> b_;
  std::unique_ptr<float[]> prev_;
  std::unique_ptr<float[]> noise_;
  std::unique_ptr<float[]> rhs_;
  std::unique_ptr<float[]> lagCache_;
  std::unique_ptr<uint8_t[]> lagValid_;
};
