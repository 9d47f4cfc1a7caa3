#pragma once
// The host of one installed plug-in inside the effect framework: opens it by
// its component, pulls its input from the upstream stage, runs it in blocks
// of at most 1024 frames, passes audio through while it is off, bypassed,
// busy or not initialised, and keeps its factory presets, whole state,
// compare, clipboard, parameters and undo. A component of the system's own
// time and pitch descriptions opens one of those units instead, which pulls
// its input as it needs it (no presets or state).
//
// Threads: open, close, rate changes and state changes on the main thread;
// a new instance (after a rate change) is made outside the lock and swapped
// in under it. The pull runs on the audio thread (lock only tried) or on an
// offline render thread; nothing is allocated there. MIDI may be queued from
// the MIDI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "effects/XAudioEffect.h"
#include "effects/XCAComponent.h"

class LV2Instance;
struct LV2ControlInfo;
class RubberBandTimePitchUnit;
class XCAAUPresetFile;
struct XAUPresetNode;
class XAUPluginEventListener;

inline constexpr const char kXAudioEffectCurrentPresetChanged[] = "kXAudioEffectCurrentPresetChanged";
inline constexpr const char kXAudioEffectCurrentPresetSaved[] = "kXAudioEffectCurrentPresetSaved";

class XAUPlugin : public XAudioEffect {
public:
  static constexpr const char kClassName[] = "XAUPlugin";
  static constexpr uint32_t kMaxFramesPerSlice = 1024;
  static constexpr uint32_t kMaxChannels = 32;

  explicit XAUPlugin(uint32_t numOfChannels = 2);

  // What makes the running instances (LV2Instance::open unless replaced;
  // null puts it back). A test puts in one that fails.
  using InstanceOpener = std::unique_ptr<LV2Instance> (*)(const std::string& uri, double rate, int32_t* status);
  static void setInstanceOpener(InstanceOpener opener);

  OSStatus open(const Ref<XCAComponent>& component);
  void close();
  void dispose() override;

  // The running instance, for the editors; null when closed or when a time
  // and pitch unit is open.
  LV2Instance* audioUnit() const noexcept { return unit_.get(); }
  RubberBandTimePitchUnit* timePitchUnit() const noexcept { return timePitch_.get(); }
  // A parameter by the unit's own ID (a control's index for plug-ins): its
  // status, and its value (0 without a unit).
  OSStatus setUnitParameter(uint32_t id, float value);
  float unitParameter(uint32_t id) const;
  const Ref<XCAComponent>& component() const noexcept { return component_; }
  // Lives from open to close.
  XAUPluginEventListener* eventListener() const noexcept { return listener_.get(); }
  bool isInitialized() const noexcept { return auInitialized_; }
  bool isAnEffect() const noexcept;
  // Channels the unit renders (N).
  uint32_t numOfIOChannels() const noexcept { return numOfIOChannels_; }
  std::string audioEffectName() const override { return audioEffectName_; }
  std::string manufactoryName() const override { return manufactoryName_; }

  void setSampleRate(double rate) override;
  void setMustCompensateLatency(bool v) override;
  uint32_t IOLatency() const override;
  OSStatus cleanProcessorHistory() override;

  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;

  // Raw MIDI for units that take it, delivered before the next block; a
  // note-on with velocity 0 goes as a note-off.
  void queueMidi(const uint8_t* bytes, uint32_t size);
  // "kXMIDIEventMsg" from the plug-in's own MIDI input port is queued.
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // Host callbacks, answered from the shared tempo clock (-10863 without
  // one; null out-parameters are skipped). A unit that accepts time:Position
  // gets their answers before every block.
  static constexpr OSStatus kNoTempoClock = -10863;
  OSStatus getBeatAndTempo(double* outCurrentBeat, double* outCurrentTempo);
  OSStatus musicalTimeLocation(uint32_t* outDeltaSampleOffsetToNextBeat, float* outTimeSigNumerator,
                               uint32_t* outTimeSigDenominator, double* outCurrentMeasureDownBeat);
  // Stores the playing state it answers as the last one reported.
  OSStatus getTransportState(bool* outIsPlaying, bool* outTransportStateChanged, double* outCurrentSampleInTimeLine,
                             bool* outIsCycling, double* outCycleStartBeat, double* outCycleEndBeat);
  bool lastTransportState() const noexcept { return lastTransportState_.load(std::memory_order_relaxed); }
  uint64_t auSampleTime() const noexcept { return auSampleTime_; }

  // Factory presets, sorted by label.
  uint32_t numOfInternalPresets() const override;
  std::string presetName(int64_t index) const override;
  void loadInternalPreset(int64_t index) override;

  // The whole state: {"plugin": URI, "state": the plug-in's state as text}.
  Ref<CfDictionary> currentAUPreset();
  // -50 for null; 'EpNC' when the unit refuses it.
  OSStatus setCurrentAUPreset(const CfDictionary* state);
  void savePresetToDictionary(CfDictionary& preset) override;
  bool loadPresetFromDictionary(const CfDictionary& preset) override;
  // .aupreset files: the state as an XML property list holding the file's
  // name under "name". Loading reads under a size limit and the property-list
  // reader's limits and takes only a dictionary; a failure is reported and
  // shown, and changes nothing.
  OSStatus loadPreset(const CfURL* url) override;
  OSStatus savePreset(const CfURL* url) override;
  // The same read and apply without a report: -50 for null, -4960 for a
  // file that gives no dictionary, else setCurrentAUPreset's status.
  OSStatus restoreAUStateFromPresetFile(const CfURL* url);
  // The preset files of the open plug-in (null while closed), and one domain's
  // tree (XCAAUPresetFile's domain codes; null for another code or while closed).
  const XCAAUPresetFile* presetFile() const noexcept { return presetFile_.get(); }
  std::shared_ptr<const XAUPresetNode> presetTree(int32_t domain) const;

  void toggleComparePreset() override;
  void resetComparePreset() override;
  void cleanComparePreset() override;
  bool isComparingPreset() const override { return isComparingPreset_; }
  bool canComparePreset() const override { return comparePreset_ && canComparePreset_; }
  void setCanComparePreset(bool v);
  void copyCurrentPresetToClipboard() override;
  void pasteClipboardToCurrentPreset() override;

  uint32_t numOfParameters() const override;
  // A control input port's range and kind, and its ID (the index): -50 for
  // a null record or an index past the count; 0 with nothing filled when the
  // unit has no parameters.
  OSStatus parameterInfo(uint32_t index, LV2ControlInfo* info, uint32_t* paramID) const;
  float parameterValue(uint32_t index) const override;
  std::string parameterName(uint32_t index) const override;
  void setParameterValueSelf(uint32_t index, float value) override;

  using XAudioEffect::doUndoState;
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;

protected:
  ~XAUPlugin() override;

private:
  OSStatus openInstance(double rate, std::unique_ptr<LV2Instance>& out);
  OSStatus openTimePitchUnit(std::unique_ptr<RubberBandTimePitchUnit>& out);
  // The time and pitch unit's render, under the lock.
  uint32_t renderTimePitch(XSampleGiver* upstream, float* const* buffers, uint32_t channels, uint32_t frames,
                           uint64_t position, bool async);
  static uint32_t pullTimePitchInput(void* context, float* const* buffers, uint32_t channels, uint32_t frames);
  void passThrough(XSampleGiver* upstream, float* const* buffers, uint32_t channels, uint32_t frames, uint64_t position,
                   bool async, uint32_t* answer);
  uint32_t pullInto(XSampleGiver* upstream, uint32_t frames, uint64_t position, bool async);
  void preFillLocked(XSampleGiver* upstream, uint64_t position);
  // The host callbacks' answers as the unit's time:Position.
  void deliverPosition(LV2Instance& unit);
  double hostRate();

  std::unique_ptr<LV2Instance> unit_;
  std::unique_ptr<RubberBandTimePitchUnit> timePitch_;
  // The upstream, input position and flag while the time and pitch unit pulls.
  XSampleGiver* pullUpstream_ = nullptr;
  uint64_t pullPosition_ = 0;
  uint32_t pullGot_ = 0;
  bool pullAsync_ = false;
  std::unique_ptr<XAUPluginEventListener> listener_;
  std::unique_ptr<XCAAUPresetFile> presetFile_;
  Ref<XCAComponent> component_;
  bool auInitialized_ = false;
  bool reinitAlertShown_ = false;
  uint32_t numOfIOChannels_ = 0;
  int64_t currentPosition_ = -1;
  uint64_t auSampleTime_ = 0;
  std::string audioEffectName_ = "Unknown";
  std::string manufactoryName_ = "Unknown";
  Ref<CfDictionary> comparePreset_;
  Ref<CfDictionary> lastPreset_;
  bool canComparePreset_ = false;
  bool isComparingPreset_ = false;
  std::atomic<bool> lastTransportState_{false};
};
