#pragma once
// A gain envelope of two stages: a fade from gain in to gain out over the
// fade length from the frame offset, then a constant stage at gain out for
// ever. Gains show in dB or on a normalised slider scale; the fade's shape
// is one user control point in one of two curve types (0 a curve bent
// towards the point, 1 an S-curve set by the point's height).

#include <cstdint>
#include <memory>

#include "core/CXTableValueUser.h"
#include "dsp/XEnvelope.h"
#include "dsp/XFadeEnvelopeStage.h"
#include "dsp/XGainEnvelopeStage.h"
#include "platform/corefoundation/CfString.h"

class XOneStageEnvelope : public XEnvelope {
public:
  static constexpr const char kClassName[] = "XOneStageEnvelope";

  explicit XOneStageEnvelope(uint64_t offset = 0, uint64_t length = 0, double gainIn = 1.0, double gainOut = 1.0);

  Ref<XFadeEnvelopeStage> envelopeFadeStage() const;
  Ref<XGainEnvelopeStage> envelopeHoldStage() const;

  uint64_t frameOffset() const;
  void setFrameOffset(uint64_t offset);
  void setFrameOffset(uint64_t offset, bool lockEnvelopeEnd);
  int64_t envelopeFadeLength() const;
  uint64_t envelopeLength() const { return uint64_t(envelopeFadeLength()); }
  void setEnvelopeLength(uint64_t length);
  uint64_t envelopeTotLength() const;

  float envelopeGainInValue() const;
  void setEnvelopeGainInValue(float gain);
  float envelopeGainOutValue() const;
  void setEnvelopeGainOutValue(float gain);
  float envelopeGainInNormalizedValue() const { return normalizedGain(tableValueUser_.get(), envelopeGainInValue()); }
  float envelopeGainOutNormalizedValue() const { return normalizedGain(tableValueUser_.get(), envelopeGainOutValue()); }
  Ref<CfString> envelopeGainIndBText() const { return gaindBText(envelopeGainInValue()); }
  Ref<CfString> envelopeGainOutdBText() const { return gaindBText(envelopeGainOutValue()); }
  int32_t setTable(const double* values, uint32_t count);

  int32_t envelopeFadeCurveType() const noexcept { return envelopeFadeCurveType_; }
  void setEnvelopeFadeCurveType(int32_t type);
  int64_t envelopeCntrlPoint(float* x, float* y) const;
  void setEnvelopeCntrlPoint(float x, float y);
  void setEnvelopeCntrlPoint(uint64_t index, float x, float y);

  Ref<XEnvelopeStage> allocEnvelopeStageWithUndoState(uint64_t position, const CfDictionary& stageState) override;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

  // Shared with the attack-hold-decay envelope. Without a table the gain
  // itself; a gain at or below 0 gives 0; otherwise the dB value's position
  // in the table.
  static float normalizedGain(const CXTableValueUser* table, float gain);
  // "%+02.2f" of the dB value, or "-INF".
  static Ref<CfString> gaindBText(float gain);
  // The two Bezier points of a user point for a curve type; false for a type
  // without mapping.
  static bool curvePoints(int32_t type, float x, float y, float p[4]);
  // The 8 dB values of the default gain scale.
  static const double kDefaultGainScale[8];

protected:
  ~XOneStageEnvelope() override = default;
  void validateRestoredStages(const StageList& stages) const override;
  // Replaces the gain scale; reports failures under `where`.
  static int32_t setGainTable(std::unique_ptr<CXTableValueUser>& table, const double* values, uint32_t count,
                              const char* where);

private:
  std::unique_ptr<CXTableValueUser> tableValueUser_;
  int32_t envelopeFadeCurveType_ = 0;
};
