/*
 * Serves one gain at every position: both evaluations ignore their arguments and read the stored
 * start value, so no length or offset is needed.
 */
#include "dsp/XGainEnvelopeStage.h"

XGainEnvelopeStage::XGainEnvelopeStage(float gain, uint64_t stageFrameOffset)
    : XEnvelopeStage(gain, gain, stageFrameOffset, 0) {}

Ref<XGainEnvelopeStage> XGainEnvelopeStage::initWithUndoState(const CfDictionary& state) {
  if (!state.objectForKey(kClassName)) return {};
  Ref<XGainEnvelopeStage> s = makeRef<XGainEnvelopeStage>();
  if (!s->doUndoState(state, nullptr, nullptr)) return {};
  return s;
}

// Both base values are written because envelopeGain reads the start value; setEnvelopeGain arrives
// here too.
void XGainEnvelopeStage::setStageEndValue(double v) noexcept {
  XEnvelopeStage::setStageEndValue(v);
  setStageStartValue(v);
}

float XGainEnvelopeStage::valueAtFrame(uint64_t, int64_t) const noexcept { return envelopeGain(); }

float XGainEnvelopeStage::valueAtStagePosition(uint64_t, int64_t) const noexcept { return envelopeGain(); }
