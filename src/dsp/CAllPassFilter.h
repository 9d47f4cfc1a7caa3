#pragma once
// Delay-line all-pass of the reverbs: unit gain at every frequency, smeared phase.

#include "dsp/CAllPassBase.h"

class CAllPassFilter : public CAllPassBase {
public:
  CAllPassFilter() : CAllPassBase("Error: [CAllPassFilter::Initialize] FAILED", "CAllPassFilter::Process") {}
  ~CAllPassFilter() override = default;
};
