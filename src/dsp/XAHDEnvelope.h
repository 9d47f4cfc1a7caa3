#pragma once
// A gain envelope of four stages: an attack fade up to the envelope gain, a
// hold at it, a decay fade down to the decay end gain and a second hold at
// that gain for ever. Attack and decay each have their own curve type and
// user control point; the decay's point describes the falling curve.
// It asks its owner for no limits and sends no change notices.

#include <cstdint>
#include <memory>

#include "core/CXTableValueUser.h"
#include "dsp/XEnvelope.h"
#include "dsp/XFadeEnvelopeStage.h"
#include "dsp/XGainEnvelopeStage.h"
#include "platform/corefoundation/CfString.h"

class XAHDEnvelope : public XEnvelope {
public:
  static constexpr const char kClassName[] = "XAHDEnvelope";

  explicit XAHDEnvelope(uint64_t offset = 0, uint64_t attack = 0, uint64_t hold = 0, uint64_t decay = 0);

  Ref<XFadeEnvelopeStage> envelopeAttackStage() const;
  Ref<XGainEnvelopeStage> envelopeHoldStage() const;
  Ref<XFadeEnvelopeStage> envelopeDecayStage() const;
  Ref<XGainEnvelopeStage> envelopeHold2Stage() const;

  uint64_t attackFrameOffset() const;
  void setAttackFrameOffset(uint64_t offset);
  void setAttackFrameOffset(uint64_t offset, bool lockHoldStart);
  int64_t envelopeAttackLength() const;
  int64_t envelopeHoldLength() const;
  int64_t envelopeDecayLength() const;
  uint64_t envelopeTotLength() const;
  uint64_t envelopeLength() const;
  uint64_t setEnvelopeAttackLength(uint64_t length, bool lockLength);
  uint64_t setEnvelopeHoldLength(uint64_t length);
  uint64_t setEnvelopeDecayLength(uint64_t length, bool lockLength);
  uint64_t setEnvelopeLength(uint64_t length, bool lockAttackDecay);

  // Writes the envelope gain and answers the hold's length.
  int64_t envelopeGain(float* gainOut) const;
  float envelopeGainValue() const;
  void setEnvelopeGain(float gain);
  float envAttackStartGain() const;
  void setEnvAttackStartGain(float gain);
  float envDecayEndGain() const;
  void setEnvDecayEndGain(float gain);
  float envelopeGainNormalizedValue() const;
  Ref<CfString> envelopeGaindBText() const;
  int32_t setTable(const double* values, uint32_t count);

  int32_t envelopeAttackFadeCurveType() const noexcept { return attackCurveType_; }
  void setEnvelopeAttackFadeCurveType(int32_t type);
  int32_t envelopeDecayFadeCurveType() const noexcept { return decayCurveType_; }
  void setEnvelopeDecayFadeCurveType(int32_t type);
  int64_t envelopeAttackCntrlPoint(float* x, float* y) const;
  int64_t envelopeDecayCntrlPoint(float* x, float* y) const;
  void setEnvelopeAttackCntrlPoint(float x, float y);
  void setEnvelopeDecayCntrlPoint(float x, float y);
  void setEnvelopeAttackCntrlPoint(uint64_t index, float x, float y);
  void setEnvelopeDecayCntrlPoint(uint64_t index, float x, float y);
  void setEnvelopeAttack(uint64_t length, bool lockLength, float x, float y);
  void setEnvelopeDecay(uint64_t length, bool lockLength, float x, float y);

  Ref<XEnvelopeStage> allocEnvelopeStageWithUndoState(uint64_t position, const CfDictionary& stageState) override;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

protected:
  ~XAHDEnvelope() override = default;
  void validateRestoredStages(const StageList& stages) const override;

private:
  uint64_t offsetOf(uint64_t position) const { return envelopeStageByIndex(position)->stageFrameOffset(); }
  void setOffsetOf(uint64_t position, uint64_t offset) { envelopeStageByIndex(position)->setStageFrameOffset(offset); }
  // Moves a stage by a signed distance, never before frame 0.
  void moveBy(uint64_t position, int64_t distance);

  std::unique_ptr<CXTableValueUser> tableValueUser_;
  int32_t attackCurveType_ = 0;
  int32_t decayCurveType_ = 0;
};
