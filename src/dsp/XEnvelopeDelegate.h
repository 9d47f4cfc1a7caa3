#pragma once
// What an envelope asks of its owner. The owner must also be a CfObject: the
// envelope holds it weakly.

#include <cstdint>

class XEnvelope;

class XEnvelopeDelegate {
public:
  virtual ~XEnvelopeDelegate() = default;
  // The largest total length the envelope may reach.
  virtual uint64_t envelopeTotLengthMaxValue(XEnvelope& envelope) = 0;
  // The fade length the owner allows; an owner without limits keeps it.
  virtual uint64_t envelopeWantsToSetFadeLength(XEnvelope& envelope, int64_t stageID, uint64_t fadeLength,
                                                bool lockNextStage) {
    (void)envelope, (void)stageID, (void)lockNextStage;
    return fadeLength;
  }
  // Stage 0 is the first stage; -1 a change of stage boundaries or of more
  // than one stage.
  virtual void envelopeChanged(XEnvelope& envelope, int64_t stageID) { (void)envelope, (void)stageID; }
};
