#pragma once
// A gain envelope: an ordered list of stages, each from its frame offset up
// to the next stage's offset, the last without end. It answers one gain per
// frame or per stripe of frames.
//
// The list is an immutable snapshot replaced as a whole (append, restore),
// so the audio thread evaluates without a lock while the main thread edits;
// edits themselves come from one thread at a time.

#include <cstdint>
#include <vector>

#include "core/XLockable.h"
#include "core/XUndoer.h"
#include "dsp/RealtimeSnapshot.h"
#include "dsp/XEnvelopeDelegate.h"
#include "dsp/XEnvelopeStage.h"
#include "dsp/XEnvelopeStageDelegate.h"

class XEnvelope : public XLockable, public XEnvelopeStageDelegate, public XUndoer {
public:
  static constexpr const char kClassName[] = "XEnvelope";
  using StageList = std::vector<Ref<XEnvelopeStage>>;

  XEnvelope();

  // 'nilP' (reported under "appendEnvelopeStage") for a missing stage. The
  // stage is moved up to the last stage's offset and starts at its end value.
  int32_t appendEnvelopeStage(const Ref<XEnvelopeStage>& stage);
  // Part of the interface; they change nothing.
  int32_t insertEnvelopeStageAt(uint64_t index, const Ref<XEnvelopeStage>& stage);
  int32_t removeEnvelopeStageAt(uint64_t index);

  StageList envelopeStages() const;
  void setEnvelopeStages(StageList stages);
  uint64_t numOfEnvelopeStages() const;

  // The owner must also be a CfObject; it is held weakly.
  void setDelegate(XEnvelopeDelegate* delegate);
  XEnvelopeDelegate* delegate() const;

  Ref<XEnvelopeStage> envelopeStageByIndex(uint64_t index) const;
  Ref<XEnvelopeStage> envelopeStageAt(uint64_t frame) const { return envelopeStageAt(frame, nullptr); }
  Ref<XEnvelopeStage> envelopeStageAt(uint64_t frame, int64_t* index) const;
  int64_t envelopeStageLength(const XEnvelopeStage* stage) const override;

  // 1.0 without stages. Real-time safe.
  float envelopeValue(uint64_t frame) const noexcept;
  // Gains at frame, then at positions spaced by the stripe (truncated to
  // whole frames); answers the number written. Real-time safe.
  uint64_t envelopeValue(uint64_t frame, float* buffer, uint64_t bufferLength, float stripe) const noexcept;
  // Whether every frame of [frame, frame + frames) has the gain 1 exactly
  // (constant stages at 1 only), so that applying it changes nothing.
  // False without stages. Real-time safe.
  bool isUnityOver(uint64_t frame, uint64_t frames) const noexcept;

  void notifyChangeToDelegate(int64_t stageID);
  uint64_t checkMaxFadeLength(int64_t stageID, uint64_t length, bool lockNextStage);

  // The stage restored at a position; the base makes plain linear stages.
  virtual Ref<XEnvelopeStage> allocEnvelopeStageWithUndoState(uint64_t position, const CfDictionary& stageState);

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // A failed restore keeps the old list.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

protected:
  ~XEnvelope() override = default;
  // Throws when the restored list does not fit this envelope ('asrt').
  virtual void validateRestoredStages(const StageList& stages) const { (void)stages; }
  // The restore of this class alone, throwing its code.
  void restoreEnvelopeState(const CfDictionary& state);
  void prepareEnvelopeState(CfDictionary& state, const CfDictionary* userData);

  // The delegate while it lives, kept alive by `keep`.
  XEnvelopeDelegate* liveDelegate(Ref<CfObject>& keep) const;

private:
  static const XEnvelopeStage* covering(const StageList& list, uint64_t frame, int64_t* index) noexcept;
  static int64_t lengthAt(const StageList& list, size_t k) noexcept;

  RealtimeSnapshot<StageList> stages_;
  WeakRef<CfObject> delegate_;
  XEnvelopeDelegate* delegateIface_ = nullptr;
};
