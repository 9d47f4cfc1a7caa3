#pragma once
// The insert chain of a source, a bus or an effect: an ordered list of
// effect slots pulled as one stage. The first slot pulls the feeder (the
// owner, or for a self-fed chain the block the chain was handed), each
// further slot the one before it; the chain gives what its last slot gives.
// Chain presets and the chain clipboard are in XAudioSendsManagerPresets.cpp.
//
// Threads: structure changes, settings and undo on the main thread, under
// the chain's lock; slots are made and disposed outside it. The pull runs on
// the audio thread (lock only tried: nothing given while it is busy) or on an
// offline render thread (waits for it).

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/XAudioSourceChain.h"

class CfURL;
class XAudioBufferUser;
class XAudioEffectControl;
class XAudioSendsManagerClipboard;
class XSetGainMsg;

inline constexpr const char kXAudioSendsRebuildEffectControls[] = "kXAudioSendsRebuildEffectControls";
// Not a chain preset.
inline constexpr OSStatus kXAudioSendsNotAPreset = FourCharCode("aFnv");

class XAudioSendsManager : public XAudioSourceChain {
public:
  static constexpr const char kClassName[] = "XAudioSendsManager";
  static constexpr uint32_t kInputStoreFrames = 8192;
  // More slots than this in an archive, an undo state or a preset is damage.
  static constexpr int32_t kMaxSlots = 256;

  XAudioSendsManager(uint32_t numOfChannels, uint32_t numOfAudioEffectControls);
  static Ref<XAudioSendsManager> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();
  // Makes these the chains every sound source makes and restores.
  static void installAsSourceChain();
  void dispose() override;

  // Structure.
  void setNumOfAudioEffectControls(uint32_t n);
  void appendAudioEffectControl();
  void removeAudioEffectControl(uint32_t index);
  void removeAllAudioEffectControls();
  void moveAudioEffectControls(const std::vector<uint32_t>& indexes, uint32_t to);
  void copyAudioEffectControlsFromArray(const std::vector<Ref<XAudioEffectControl>>& slotList, uint32_t from);
  void reorderInsertEffects(const std::vector<uint32_t>& indexes, uint32_t to) override;
  void copyInsertEffectsFromArray(const std::vector<Ref<XAudioEffectControl>>& slotList, uint32_t from);
  void copyInsertEffects(const std::vector<CfRef>& controls, uint32_t from) override;
  // Sets up the undo point "Remove Insert Fx", then removes the slot; its
  // undo and redo bring the slot count back with the slots' states.
  void removeInsertEffect(uint32_t index);
  void resetAllEffects() override;
  void resetEffect(uint32_t index);
  // Wires the chain behind the feeder (held weakly) and clears the history.
  void connectAudioEffectControlsChain(CfObject* feeder) override;
  void connectAudioEffectControlsChain() { connectAudioEffectControlsChain(this); }

  // Queries.
  uint32_t numOfEffects() const noexcept { return numOfSlots_.load(std::memory_order_acquire); }
  uint32_t numOfInsertEffects() const override { return numOfEffects(); }
  CfRef audioEffectControl(uint32_t index) const override;
  Ref<XAudioEffectControl> slot(uint32_t index) const;
  uint32_t IOLatency() const override;
  bool willProcessAudioBuffers() const override;
  bool canRenderOffLine() const override;

  // Settings handed to every slot.
  bool allowRealTimeFXs() const noexcept { return allowRealTimeFXs_; }
  void setAllowRealTimeFXs(bool allow) override;
  void setMustCompensateLatency(bool v) override;
  void setSampleRate(double rate) override;
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  void followDocsListOf(const XAudioGenerator& owner) override;
  XUndoRedoClientDelegate* undoRedoClientDelegate() const;
  void setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate) override;
  bool canAddRemoveEffxSlot() const noexcept { return canAddRemoveEffxSlot_; }
  void setCanAddRemoveEffxSlot(bool v) noexcept { canAddRemoveEffxSlot_ = v; }
  bool dryChannelOn() const noexcept { return dryChannelOn_; }
  void setDryChannelOn(bool v) noexcept { dryChannelOn_ = v; }
  void resetVMeterLevels() override;
  OSStatus cleanProcessorHistory() override;
  void cleanAllEffectsAudioBuffers();
  void hideAllPlugInEditorWindows(bool saveState) override;
  void restoreAllPlugInEditorWindowsState() override;
  void projectRestored() override;

  // Pull.
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;

  // Mixer-component queries: index 0 the chain, n the n-th slot.
  OSStatus mixerComponentChGain(int64_t index, XSetGainMsg* msg, int32_t channelCode) const;
  OSStatus mixerComponentChInputGain(int64_t index, XSetGainMsg* msg, int32_t channelCode) const;
  int32_t mixerComponentVMeterMon(int64_t index) const;

  // Chain presets and the clipboard (XAudioSendsManagerPresets.cpp).
  void loadPreset();
  void savePreset();
  OSStatus loadPreset(const CfURL* url);
  void loadPresetPart2(const CfDictionary& root);
  void loadPresetPart3(const CfDictionary& root);
  OSStatus savePreset(const CfURL* url);
  void copyPreset();
  void pastePreset();
  void copyPresetToClipboard(XAudioSendsManagerClipboard& clipboard);
  void pastePresetFromClipboard(XAudioSendsManagerClipboard& clipboard);
  static Ref<CfURL> lastChainPresetFolder();
  // Decodes a chain preset's bytes to its root dictionary: plain values only,
  // within the size and depth limits; null otherwise.
  static Ref<CfDictionary> decodeChainPreset(const std::vector<uint8_t>& bytes);

  // Undo and archive.
  void setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData);
  using XAudioIOProcessor::doUndoState;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {"XAudioIOProcessor", "XAudioGenerator", "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioSendsManager(DecodeTag tag);
  ~XAudioSendsManager() override;

private:
  void commonInit();
  Ref<XAudioEffectControl> makeSlot(int64_t index);
  void observeSlot(XAudioEffectControl& slot);
  void stopObservingSlot(XAudioEffectControl& slot);
  // Under the lock.
  void wire(CfObject* feeder);
  void publishCount() { numOfSlots_.store(static_cast<uint32_t>(slots_.size()), std::memory_order_release); }
  std::vector<Ref<XAudioEffectControl>> snapshot() const;
  // Adds empty slots at the end or removes slots from the end.
  void resizeSlotList(uint32_t n);
  void rebuildMessage();
  void showChainAlert(std::string_view message, OSStatus code, std::string_view explanation = {});

  std::vector<Ref<XAudioEffectControl>> slots_;
  std::atomic<uint32_t> numOfSlots_{0};
  std::vector<std::pair<const XAudioEffectControl*, uint64_t>> slotObservers_;
  Ref<XAudioBufferUser> audioSendsBufferHelper_;
  WeakRef<CfObject> feeder_;
  // The feeder is the chain itself: the input store is read by the first slot.
  std::atomic<bool> selfFed_{false};
  std::atomic<XSampleGiver*> firstSlot_{nullptr};
  std::atomic<uint32_t> lastRequiredFrames_{0};
  WeakRef<CfObject> undoDelegate_;
  bool allowRealTimeFXs_ = false;
  bool canAddRemoveEffxSlot_ = true;
  bool dryChannelOn_ = true;
};
