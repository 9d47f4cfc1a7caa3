#pragma once
// A constant stage: one gain, held as the start value, for every position.

#include "dsp/XEnvelopeStage.h"

class XGainEnvelopeStage : public XEnvelopeStage {
public:
  XGainEnvelopeStage() : XGainEnvelopeStage(1.0f, 0) {}
  XGainEnvelopeStage(float gain, uint64_t stageFrameOffset);

  // Null when the state holds no stage entry or the entry is damaged.
  static Ref<XGainEnvelopeStage> initWithUndoState(const CfDictionary& state);

  // The end value is the start value.
  void setStageEndValue(double v) noexcept override;
  double stageEndValue() const noexcept override { return stageStartValue(); }
  float envelopeGain() const noexcept { return float(stageStartValue()); }
  void setEnvelopeGain(float gain) noexcept { setStageEndValue(gain); }

  // The gain everywhere, without inversion.
  float valueAtFrame(uint64_t frame, int64_t length) const noexcept override;
  float valueAtStagePosition(uint64_t position, int64_t length) const noexcept override;
  bool hasConstantValue() const noexcept override { return true; }

protected:
  ~XGainEnvelopeStage() override = default;
};
