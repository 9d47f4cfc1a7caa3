#pragma once
// Noise of one step of the target bit depth added before a float signal is
// reduced to that depth. Type 1 is first-difference (triangular, rising
// spectrum) noise; every other type is rectangular.

#include <cstdint>

#include "dsp/CAlgorithmInPlace.h"
#include "dsp/DitherRandom.h"

class CDither : public CAlgorithmInPlace {
public:
  CDither();
  ~CDither() override = default;

  using CAlgorithmInPlace::Process;
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate,
                   void* prms) override;

  virtual OSStatus Initialize(int32_t type, int32_t bits);
  virtual OSStatus SetDitherBitLevel(int32_t bits);
  virtual int32_t GetDitherBitLevel() { return bitLevel_; }
  virtual OSStatus SetDitherType(uint32_t type);
  virtual int32_t GetDitherType() { return type_; }

  double GetStep() const { return step_; }

private:
  double nextRandom();

  int32_t type_ = 1;
  double step_ = 0.0;
  int32_t bitLevel_ = 0;
  double previousRandom_ = 0.0;
  DitherRandom random_;
};
