#pragma once
// The all-pass of the all-pass reverb and the stereo widener; the same
// component as CAllPassFilter under its own name.

#include "dsp/CAllPassBase.h"

class CAllPassDelay : public CAllPassBase {
public:
  CAllPassDelay() : CAllPassBase("Error: [CAllPassDelay::Initialize] FAILED", "CAllPassDelay::Process") {}
  ~CAllPassDelay() override = default;
};
