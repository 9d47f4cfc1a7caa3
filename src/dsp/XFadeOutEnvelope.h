#pragma once
// A one-stage fade from 1.0 down to 0.0.

#include "dsp/XOneStageEnvelope.h"

class XFadeOutEnvelope : public XOneStageEnvelope {
public:
  explicit XFadeOutEnvelope(uint64_t offset = 0, uint64_t length = 0) : XOneStageEnvelope(offset, length, 1.0, 0.0) {}

protected:
  ~XFadeOutEnvelope() override = default;
};
