#pragma once
// Noise of one step of the target bit depth added before a float signal is
// reduced to that depth. Type 1 is first-difference (triangular, rising
// spectrum) noise; every other type is rectangular. Used where a float
// signal is written to a file of fewer bits.

#include <cstdint>

#include "audiofile/DitherRandom.h"
#include "core/CXException.h"
#include "core/CXLockable.h"

class CDither : public CXLockable {
public:
  CDither();
  ~CDither() override = default;

  // The input and output may be the same buffer; prms is unused.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void* prms);

  virtual OSStatus Initialize(int32_t type, int32_t bits);
  virtual OSStatus SetDitherBitLevel(int32_t bits);
  virtual int32_t GetDitherBitLevel() { return bitLevel_; }
  virtual OSStatus SetDitherType(uint32_t type);
  virtual int32_t GetDitherType() { return type_; }

  double GetStep() const { return step_; }

  // The span [first, end) from the first to the last sample that a reduction
  // to the depth would change (off its grid or out of its range); false when
  // every sample is held exactly, and nothing needs dither.
  static bool RequantisedSpan(const float* x, uint32_t frames, int32_t bits, uint32_t* first, uint32_t* end);
  // Dithers x in place over that span only, so audio already on the grid
  // (16-bit sources at unity gain, silence, padding) passes unchanged.
  OSStatus ProcessWhereRequantised(float* x, uint32_t frames);

private:
  double nextRandom();

  int32_t type_ = 1;
  double step_ = 0.0;
  int32_t bitLevel_ = 0;
  double previousRandom_ = 0.0;
  DitherRandom random_;
};
