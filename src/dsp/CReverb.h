#pragma once
// Common base of the reverbs: the two controls every reverb offers the
// effect layer. A reverb that lacks one answers 2394.

#include "dsp/CAlgorithmInPlace.h"

class CReverb : public CAlgorithmInPlace {
public:
  ~CReverb() override = default;

  virtual OSStatus SetDecay(float) { return kCXErrUnimplemented; }
  virtual OSStatus SetHFDamping(float) { return kCXErrUnimplemented; }
};
