#pragma once
// One effect slot of an insert chain: holds at most one effect (a built-in
// one by effect ID, or a plug-in by maker and name, ID -1), sits in the pull
// between its upstream stage and its consumer, passes ON/OFF, rate, latency
// and history to the effect, and announces every change of its effect.
// Presets of the slot, its editor window, undo state, archive and copy are
// in XAudioEffectControlPresets.cpp and XAudioEffectControlState.cpp.
//
// Threads: loading, disposing, settings and messages on the main thread; an
// effect is made or torn down outside the slot's lock and swapped in or out
// under it. The pull runs on the audio thread (lock only tried, nothing
// given while it is busy) or on an offline render thread. A slot of an
// insert chain is pulled under the chain's lock alone: its effect is swapped
// and its history cleared under the chain's lock as well as its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "effects/XAudioEffect.h"

class CfURL;
class XAudioEffectWindowController;
class XAudioSendsManager;

inline constexpr const char kXAudioEffectControlEffxChanged[] = "XAudioEffectControlEffxChanged";
inline constexpr const char kXAudioEffectControlPluginLoaded[] = "kXAudioEffectControlPluginLoaded";
inline constexpr const char kXAudioEffectControlAllowRealTimeFXs[] = "kXAudioEffectControlAllowRealTimeFXs";
inline constexpr const char kXAudioEffectControlToggleComparePreset[] = "kXAudioEffectControlToggleComparePreset";
inline constexpr const char kXAudioEffectControlShowEffxWindow[] = "XAudioEffectControlShowEffxWindow";
inline constexpr const char kXAudioEffectControlHideEffxWindow[] = "XAudioEffectControlHideEffxWindow";
inline constexpr const char kXAudioEffectControlDisposeEffxWindow[] = "XAudioEffectControlDisposeEffxWindow";

// A plug-in that is not installed.
inline constexpr OSStatus kXAudioEffectPlugInNotInstalled = FourCharCode("AEpn");

class XAudioEffectControl : public XAudioIOProcessor {
public:
  static constexpr const char kClassName[] = "XAudioEffectControl";
  static constexpr int32_t kNoEffectID = 0;
  static constexpr int32_t kAudioUnitID = -1;
  static constexpr int32_t kMaxBuiltInEffectID = 14;
  // "8 FxSend Slots": a slot of its chain never holds another one.
  static constexpr int32_t kNestedChainID = 13;
  // The effect ID's key in slot presets, undo states and chain presets.
  static constexpr const char kCurrentAudioEffectIDKey[] = "currentAudioEffectID";

  XAudioEffectControl() : XAudioEffectControl(2, 0) {}
  XAudioEffectControl(uint32_t numOfChannels, uint32_t numOfSendEfx);
  XAudioEffectControl(uint32_t numOfChannels, uint32_t numOfSendEfx, Storage storage);
  // A slot of an insert chain: it pulls into its consumer's buffers, so its
  // own are made only if it ever plays as a source.
  static Ref<XAudioEffectControl> makeInsertSlot();
  static Ref<XAudioEffectControl> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  void dispose() override;
  void connectAudioSendsManager();

  // The table's name of a built-in effect ID; empty outside 0 ... 14.
  static std::string builtInEffectName(int32_t effectID);

  // Loading and disposing.
  OSStatus loadInternalEfx(int32_t effectID, bool showFxWindow);
  OSStatus loadEffectAUPlugIn(const std::string* manufacturer, const std::string* pluginName,
                              bool showFxWindow = false);
  OSStatus loadSynthAUPlugIn(const std::string* manufacturer, const std::string* pluginName, bool showFxWindow = false);
  void disposeAudioEffect();

  Ref<XAudioEffect> audioEffect() const { return effect_; }
  int32_t currentAudioEffectID() const noexcept { return currentAudioEffectID_; }
  bool isAnEffect() const noexcept { return isAnEffect_; }
  std::string currentPluginName() const;
  std::string currentManufacturerName() const;
  bool isPluginLoaded() const noexcept { return static_cast<bool>(effect_); }
  bool canShowPlugInEditor() const noexcept { return effect_ && currentAudioEffectID_ != 0; }

  // Settings passed to the effect.
  void setIsON(bool on) override;
  bool willProcessAudioBuffers() const override;
  bool canRenderOffLine() const override;
  uint32_t IOLatency() const override;
  void setSampleRate(double rate) override;
  void outSampleRateDidChange(const CfRef& sender) override;
  OSStatus cleanProcessorHistory() override;
  void setMustCompensateLatency(bool v) override;
  bool allowRealTimeFXs() const noexcept { return allowRealTimeFXs_; }
  void setAllowRealTimeFXs(bool allow);
  static bool sendReturnWarningSuppressed();
  static void setSendReturnWarningSuppressed(bool v);

  // Properties set by the owner.
  int64_t audioEffectControlIndex() const noexcept { return audioEffectControlIndex_; }
  void setAudioEffectControlIndex(int64_t i) noexcept { audioEffectControlIndex_ = i; }
  const std::string& audioEffectControlGUITitle() const noexcept { return guiTitle_; }
  void setAudioEffectControlGUITitle(std::string title) { guiTitle_ = std::move(title); }
  int32_t vMeterMonitorFlag() const noexcept { return vMeterMonitorFlag_; }
  // The insert chain that holds the slot (it owns the slot), or null; set by
  // the chain on the main thread.
  void setOwningChain(XAudioSendsManager* chain) noexcept { chain_.store(chain, std::memory_order_release); }
  XUndoRedoClientDelegate* undoRedoClientDelegate() const;
  void setUndoRedoClientDelegate(XUndoRedoClientDelegate* delegate);

  // As a source on the buses (only an instrument slot is put there): the
  // effect's frames at the slot's position, through the insert chain when
  // it is on, then gains, mono, meters and mute.
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;

  // Pull.
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  // Under the slot's lock, only tried: a busy slot answers its last total.
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  // The slot's stage of a real-time pull of its chain, under the chain's
  // lock. Whether it can take the block where the stage before it left it:
  // a slot that does not process always can, one that does when its effect can.
  bool processesBlockInPlace(uint32_t frames);
  // Processes the block in `buffers` (`got` of `frames` frames at
  // `position`) and answers the frames made; a slot that does not process passes it on.
  uint32_t processBlockInPlace(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t got,
                               uint64_t position);
  // The upstream stage's frames, asked as this slot.
  uint32_t giveUpstream(float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position, bool async);

  // Presets (XAudioEffectControlPresets.cpp).
  void savePresetToDictionary(CfDictionary& preset) override;
  bool loadPresetFromDictionary(const CfDictionary& preset) override;
  void loadPreset();
  void savePreset();
  OSStatus loadPreset(const CfURL* url);
  OSStatus savePreset(const CfURL* url);
  void toggleComparePreset();
  bool isComparingPreset() const;
  bool canComparePreset() const;
  static Ref<CfURL> rememberedPresetFolder();

  // Editor window (XAudioEffectControlWindow.cpp).
  bool shouldShowAudioEffectWindow() const noexcept { return shouldShowAudioEffectWindow_; }
  void setShouldShowAudioEffectWindow(bool v) noexcept { shouldShowAudioEffectWindow_ = v; }
  bool savedAudioEffectWindowState() const noexcept { return savedAudioEffectWindowState_; }
  CfRef effectViewController(int32_t effectID) const;
  void setupAudioEffectWindowController();
  void showPlugInEditorWindow(bool show, bool saveState);
  void showPlugInEditorWindow(bool show) { showPlugInEditorWindow(show, true); }
  void hidePlugInEditorWindow(bool saveState) { showPlugInEditorWindow(false, saveState); }
  bool isPlugInEditorVisible() const;
  void saveAudioEffectWindowState() { savedAudioEffectWindowState_ = isPlugInEditorVisible(); }
  void disposePlugInEditorWindow();
  bool windowShouldClose();
  bool manageKeyDownOnPlugInEditorWindow(const XKeyEvent& event);
  void restoreAllPlugInEditorWindowsState() override;
  void hideAllPlugInEditorWindows(bool saveState) override;
  XAudioEffectWindowController* audioEffectWindowController() const { return windowController_.get(); }
  static bool midiInputWarningShown();
  static void setMidiInputWarningShown(bool v);

  // Undo, archive and copy (XAudioEffectControlState.cpp).
  void setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData);
  using XAudioIOProcessor::doUndoState;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {"XAudioIOProcessor", "XAudioGenerator", "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  Ref<XAudioEffectControl> copy() const;

protected:
  explicit XAudioEffectControl(DecodeTag tag);
  ~XAudioEffectControl() override;
  // Reads the slot's archived fields and reloads its effect; the caller
  // wires the insert chain. False when the coder failed.
  bool decodeSlotWithCoder(KeyedUnarchiver& coder);

private:
  friend class XAudioEffectControlState;
  void commonInit(uint32_t numOfSendEfx);
  void observeParameterChanges();
  // Swaps the effect in under the lock and answers the one it replaced.
  Ref<XAudioEffect> swapEffect(const Ref<XAudioEffect>& effect);
  Ref<XAudioEffect> makeBuiltInEffect(int32_t effectID, bool* switchOn);
  // Whether the external send and return may run: the slot's signal at the
  // output device's rate, or the mismatch warning suppressed. Warns otherwise.
  bool sendReturnRateAccepted();
  void wireEffect(XAudioEffect& effect);
  OSStatus loadPlugIn(const std::string* manufacturer, const std::string* pluginName, bool effect, bool show);
  void announceEffectChange();
  void postProjectSetDirty();
  // The lock a pull of the slot runs under: its chain's, or its own.
  XLockable& pullLock() const;

  Ref<XAudioEffect> effect_;
  int32_t currentAudioEffectID_ = 0;
  std::optional<std::string> pluginName_;
  std::optional<std::string> manufacturerName_;
  bool isAnEffect_ = false;
  bool allowRealTimeFXs_ = true;
  bool shouldShowAudioEffectWindow_ = false;
  bool savedAudioEffectWindowState_ = false;
  int64_t audioEffectControlIndex_ = 0;
  std::string guiTitle_ = "Efx";
  int32_t vMeterMonitorFlag_ = 0;
  WeakRef<CfObject> undoDelegate_;
  std::unique_ptr<XAudioEffectWindowController> windowController_;
  CfRef effectViewController_;
  uint64_t parameterObserver_ = 0;
  std::atomic<uint32_t> lastRequiredFrames_{0};
  std::atomic<XAudioSendsManager*> chain_{nullptr};
};
