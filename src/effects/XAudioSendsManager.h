#pragma once
// The insert-effect chain of a source or bus: a processor with a fixed
// number of effect controls, fed by its owner. With the chain on it gives the
// owner's frames run through its controls; the controls themselves (effect
// controls) are added by the effects engine.

#include <cstdint>
#include <vector>

#include "engine/XAudioIOProcessor.h"
#include "midi/XMIDIInPort.h"

class XUndoRedoClientDelegate;

class XAudioSendsManager : public XAudioIOProcessor {
public:
  static constexpr const char kClassName[] = "XAudioSendsManager";

  XAudioSendsManager(uint32_t numOfChannels, uint32_t numOfAudioEffectControls);
  static Ref<XAudioSendsManager> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // Held weakly; the object that registers undo states for the chain.
  void setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate);

  // Makes the feeder the source of the first slot, each slot the source of
  // the next and the last the chain's own source; clears the history.
  void connectAudioEffectControlsChain(XAudioGenerator* feeder);

  bool allowRealTimeFXs() const noexcept { return allowRealTimeFXs_; }
  void setAllowRealTimeFXs(bool v) noexcept { allowRealTimeFXs_ = v; }

  bool willProcessAudioBuffers() const override;
  void setSampleRate(double rate) override;

  uint32_t numOfInsertEffects() const override { return static_cast<uint32_t>(slots_.size()); }
  // The slots that hold an effect: the owner's fill asks the chain only
  // when there is one.
  uint32_t numOfEffects() const;
  CfRef audioEffectControl(uint32_t index) const override;
  // Puts the given controls, in their order, before index `to`.
  void moveAudioEffectControls(const std::vector<CfRef>& controls, uint32_t to);
  // Puts the given controls into the controls from index `from` on.
  void copyAudioEffectControlsFromArray(const std::vector<CfRef>& controls, uint32_t from);
  void restoreAllPlugInEditorWindowsState() override {}
  void hideAllPlugInEditorWindows(bool) override {}
  bool canRenderOffLine() const override { return true; }
  void resetAllEffects();

  // The chain's give: the feeder's frames for the position (async: 0 while
  // the chain's lock is busy); 0 when off or unfed.
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {"XAudioIOProcessor", "XAudioGenerator", "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioSendsManager(DecodeTag tag) : XAudioIOProcessor(tag) {}
  ~XAudioSendsManager() override = default;

private:
  std::vector<CfRef> slots_;
  WeakRef<CfObject> undoDelegate_;
  bool allowRealTimeFXs_ = true;
};
