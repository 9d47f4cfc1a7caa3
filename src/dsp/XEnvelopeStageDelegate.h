#pragma once
// What a stage asks of the envelope that holds it.

#include <cstdint>

class XEnvelopeStage;

class XEnvelopeStageDelegate {
public:
  virtual ~XEnvelopeStageDelegate() = default;
  // The stage's length as its neighbours give it; -1 without end, 0 for a
  // stage the delegate does not hold.
  virtual int64_t envelopeStageLength(const XEnvelopeStage* stage) const = 0;
};
