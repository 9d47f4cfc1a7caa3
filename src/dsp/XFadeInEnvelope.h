#pragma once
// A one-stage fade from 0.0 up to 1.0.

#include "dsp/XOneStageEnvelope.h"

class XFadeInEnvelope : public XOneStageEnvelope {
public:
  explicit XFadeInEnvelope(uint64_t offset = 0, uint64_t length = 0) : XOneStageEnvelope(offset, length, 0.0, 1.0) {}

protected:
  ~XFadeInEnvelope() override = default;
};
