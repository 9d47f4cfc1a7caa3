#pragma once
// The sound source: the base of everything that produces, carries or
// processes audio. It holds the channels with their gains, phases,
// amplifiers and meters, the switches, the output-bus flags, the two buffer
// sets the real-time path fills, the optional envelope and insert chain, and
// the undo and project plumbing. Every change is broadcast to its receivers.
//
// Threads: setters run on the main thread. The audio I/O thread runs the two
// fill passes and the async pulls; it only ever try-locks the source (and
// produces nothing when the lock is busy), reads the switches, flags and
// gains as atomics, and never logs: its faults are reported from the next
// time-poll tick.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/XController.h"
#include "core/XKeyDownResponder.h"
#include "core/XKeyEvent.h"
#include "core/XAudioProjectClient.h"
#include "core/XUndoer.h"
#include "dsp/XEnvelopeDelegate.h"
#include "engine/XUndoRedoClientDelegate.h"
#include "engine/XCurrentSampleRateDelegate.h"
#include "engine/XOutputAudioBufferProvider.h"
#include "audiofile/XSampleGiver.h"
#include "engine/XTimePollReceiverDelegate.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"

class CAmplifier;
class CMeter;
class CLinearResampler;
class KeyedArchiver;
class KeyedUnarchiver;
class UndoManager;
class XAudioBufferUser;
class XAudioDocsListController;
class XAudioFileFactory;
class XAudioMarker;
class XAudioProjectDocument;
class XAudioSendsManager;
class XAudioSourceChain;
class XAudioSourceList;
class XEnvelope;
class XTimePollReceiver;
class XUndoRedoClient;

// Messages broadcast to the receivers.
inline constexpr const char kXAudioGeneratorChannelGainChanged[] = "kXAudioGeneratorChannelGainChanged";
inline constexpr const char kXAudioGeneratorChannelPhaseChanged[] = "kXAudioGeneratorChannelPhaseChanged";
inline constexpr const char kXAudioGeneratorMuteChanged[] = "kXAudioGeneratorMuteChanged";
inline constexpr const char kXAudioGeneratorTurnedON_OFF[] = "kXAudioGeneratorTurnedON_OFF";
inline constexpr const char kXAudioGeneratorTurnedSoloOnOff[] = "kXAudioGeneratorTurnedSoloOnOff";
inline constexpr const char kXAudioGeneratorTurnedFxON_OFF[] = "kXAudioGeneratorTurnedFxON_OFF";
inline constexpr const char kXAudioPlayOnAudioBusID[] = "kXAudioPlayOnAudioBusID";
inline constexpr const char kXAudioGeneratorSampleRateChanged[] = "kXAudioGeneratorSampleRateChanged";
inline constexpr const char kXAudioGeneratorBPMChanged[] = "kXAudioGeneratorBPMChanged";
inline constexpr const char kXAudioGeneratorRenamed[] = "kXAudioGeneratorRenamed";
inline constexpr const char kXAudioGeneratorAmpEnvChanged[] = "kXAudioGeneratorAmpEnvChanged";
inline constexpr const char kXAudioGeneratorCurrentPositionChanged[] = "kXAudioGeneratorCurrentPositionChanged";
inline constexpr const char kXAudioGeneratorUpdateAfterUndoCmd[] = "kXAudioGeneratorUpdateAfterUndoCmd";
inline constexpr const char kXAudioGeneratorProjectRestored[] = "kXAudioGeneratorProjectRestored";

// Commands of doCommandSelf.
inline constexpr const char kXAudioGeneratorTurnON_OFFMsg[] = "kXAudioGeneratorTurnON_OFFMsg";
inline constexpr const char kXAudioGeneratorTurnON[] = "kXAudioGeneratorTurnON";
inline constexpr const char kXAudioGeneratorTurnOFF[] = "kXAudioGeneratorTurnOFF";
inline constexpr const char kXAudioGeneratorResetToDefaultsCmd[] = "kXAudioGeneratorResetToDefaultsCmd";
inline constexpr const char kXAudioGeneratorClearAllSendsEffectsCmd[] = "kXAudioGeneratorClearAllSendsEffectsCmd";
inline constexpr const char kXAudioGeneratorDischargeVMeters[] = "kXAudioGeneratorDischargeVMeters";
inline constexpr const char kXAudioGeneratorEnableVMeters[] = "kXAudioGeneratorEnableVMeters";
inline constexpr const char kXAudioGeneratorDisableVMeters[] = "kXAudioGeneratorDisableVMeters";

// Notifications observed.
inline constexpr const char kXAudioDriverSampleRateDidChange[] = "kXAudioDriverSampleRateDidChange";

class XAudioGenerator : public XController,
                        public XTimePollReceiverDelegate,
                        public ArchiveCoding,
                        public XUndoRedoClientDelegate,
                        public XUndoer,
                        public XAudioProjectClient,
                        public XSampleGiver,
                        public XOutputAudioBufferProvider,
                        public XCurrentSampleRateDelegate,
                        public XKeyDownResponder,
                        public XEnvelopeDelegate {
public:
  static constexpr const char kClassName[] = "XAudioGenerator";
  static constexpr uint32_t kDefaultAudioBufferSize = 8192;
  // Archives naming more channels than this are damaged.
  static constexpr uint32_t kMaxNumOfChannels = 256;

  // An action performed on the main thread for a key or an alert button.
  using Action = std::function<void(const CfRef& object)>;

  // init: with the channel count; the source is off until setIsON(true).
  explicit XAudioGenerator(uint32_t numOfChannels = 2);

  // Reads an archive written by encodeWithCoder; null (and the coder failed)
  // when the archived values are unusable.
  static Ref<XAudioGenerator> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // Switches off, leaves buses and the time poller, releases the chain and
  // the real-time objects. Send before dropping the source.
  virtual void dispose();

  // Process-wide settings of the meter views.
  static int32_t vmPeakDetectionCodeID();
  static void setVmPeakDetectionCodeID(int32_t v);
  static uint32_t minNumOfContValuesForPeak();
  static void setMinNumOfContValuesForPeak(uint32_t v);
  static bool keepValueOnPeak();
  static void setKeepValueOnPeak(bool v);
  static bool playbackMarkerAutoScrollingTemporaryDisabled();
  static void setPlaybackMarkerAutoScrollingTemporaryDisabled(bool v);

  // Channels, gain and pan.
  uint32_t numOfChannels() const noexcept { return numOfChannels_.load(std::memory_order_relaxed); }
  OSStatus allocateChannelObjects(uint32_t numOfChannels);
  // Makes the buffer sets, zeroed (main thread); a source made with
  // Storage::WhenPlayed only notes the sizes until makeSourceStorage, one
  // made with Storage::InputsAtOnce makes its input buffers only.
  OSStatus allocateAudioBuffers(uint32_t numOfBuffers, uint32_t bufferSize);
  // Makes the buffers of a Storage::WhenPlayed or InputsAtOnce source before
  // it first plays as a source (joining a bus); later ones are then made at once.
  void makeSourceStorage();
  // The reverse for a source that is no bus's (main thread): its buffers go
  // and only their sizes stay, until makeSourceStorage makes them again.
  void releaseSourceStorage();
  void deallocateAudioBuffers();
  void deallocateChannelObjects();
  float channelGain(int32_t channel) const;
  // Negative channel: every channel; at or above the count: -50.
  OSStatus setChannelGain(int32_t channel, float gain);
  bool channelPhaseInverted(int32_t channel) const;
  OSStatus setChannelPhaseInverted(int32_t channel, bool inverted);
  virtual void setGain(float gain);
  virtual float gain() const;
  void setPanpot(float pan);
  float panpot() const noexcept { return panpot_; }
  virtual void reset();
  static double slaveSliderValue(double mainNewValue, double mainOldValue, double slaveCurrValue);

  // Switches.
  virtual void setIsON(bool on);
  bool isON() const noexcept { return isON_.load(std::memory_order_relaxed); }
  virtual void setMuted(bool muted);
  bool muted() const noexcept { return muted_.load(std::memory_order_relaxed); }
  void setSoloMode(bool solo);
  bool soloMode() const noexcept { return soloMode_.load(std::memory_order_relaxed); }
  void setMonoMode(bool mono) noexcept { monoMode_.store(mono, std::memory_order_relaxed); }
  bool monoMode() const noexcept { return monoMode_.load(std::memory_order_relaxed); }
  // The meters' rings are made when the meters are first turned on (main
  // thread); a source nobody meters never has them.
  void setUseVMeters(bool use);
  bool useVMeters() const noexcept { return useVMeters_.load(std::memory_order_relaxed); }
  void setWantsMidi(bool v) noexcept { wantsMidi_ = v; }
  bool wantsMidi() const noexcept { return wantsMidi_; }
  bool useAuxChannel() const noexcept { return false; }
  void setCanProcessAudio(bool v) noexcept { canProcessAudio_.store(v, std::memory_order_relaxed); }
  bool canProcessAudio() const noexcept { return canProcessAudio_.load(std::memory_order_relaxed); }
  void setUsesAudioBuses(bool v) noexcept { usesAudioBuses_ = v; }
  bool usesAudioBuses() const noexcept { return usesAudioBuses_; }
  bool mustDischargeVMeters() const noexcept { return mustDischargeVMeters_; }
  OSStatus doDischargeVMeters() noexcept {
    mustDischargeVMeters_ = true;
    return 0;
  }

  // Output buses.
  uint32_t numOfBusIDs() const noexcept { return numOfBusIDs_; }
  bool mustPlayOnAudioBusID(uint32_t busID) const noexcept;
  OSStatus doSetPlayOnAudioBusID(uint32_t busID, bool flag);
  OSStatus doResetPlayOnAudioBusID();
  OSStatus doSetExclusivePlayOnAudioBusID(uint32_t busID);
  bool isThereOtherAudioBusIDThanThisON(uint32_t busID) const noexcept;
  // A bus is an XAudioGenerator that is also an XAudioGeneratorHost.
  void addAudioOutputManager(const Ref<XAudioGenerator>& bus);
  void removeAudioOutputManager(const Ref<XAudioGenerator>& bus);
  void removeAllAudioOutputManagers();
  bool hasAudioOutputManager(const XAudioGenerator* bus) const;
  int64_t audioOutputManagerIndex(const XAudioGenerator* bus) const;
  size_t numOfAudioOutputManagers() const;
  void connectToAllOutputManagers();

  // Rate, tempo and units.
  virtual double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }
  virtual void setSampleRate(double rate);
  float currentSampleRate() override;
  void setCurrentSampleRateDelegate(XCurrentSampleRateDelegate* delegate);
  XCurrentSampleRateDelegate* currentSampleRateDelegate(Ref<CfObject>& keepAlive) const;
  virtual void outSampleRateDidChange(const CfRef& sender);
  float bpmTempo() const noexcept { return bpmTempo_; }
  virtual void setBpmTempo(float bpm);
  int32_t xAxisUnit() const;
  void setXAxisUnit(int32_t unit) noexcept { xAxisUnit_ = unit; }
  void xAxisUnitNotification();
  virtual double framesToMSecs(int64_t frames) const;
  virtual int64_t msecsToFrames(double msecs) const;
  std::string framesToTime(int64_t frames) const;
  std::string framesToTime(int64_t frames, int64_t xAxisUnit) const;

  // Position and title.
  // The real-time position: one virtual pair, so a subclass that announces
  // or limits moves sees every one of them, the base's own included.
  virtual uint64_t currentPosition() const noexcept { return currentPosition_.load(std::memory_order_relaxed); }
  virtual void setCurrentPosition(uint64_t p) { currentPosition_.store(p, std::memory_order_relaxed); }
  // Audio thread: moves the position from `from` to `from + delta` unless it
  // was set in between (a go-to while playing), which then wins. Answers
  // whether it advanced.
  bool advanceCurrentPosition(uint64_t from, uint64_t delta) noexcept {
    return currentPosition_.compare_exchange_strong(from, from + delta, std::memory_order_relaxed);
  }
  uint64_t playbackPosition() const;
  virtual void setPlaybackPosition(uint64_t position);
  virtual uint64_t numOfFrames() const { return ~uint64_t(0); }
  virtual uint64_t checkMaxFrameValue(uint64_t value) const;
  virtual uint64_t maxPlaybackPosition(uint64_t value) const { return value; }
  virtual Ref<CfString> title() const { return title_; }
  virtual void setTitle(const Ref<CfString>& title);
  bool rename(const Ref<CfString>& newName);
  uint64_t uniqueID() const noexcept { return uniqueID_; }
  float version() const noexcept { return version_; }
  void setVersion(float v) noexcept { version_ = v; }
  bool edited() const noexcept { return edited_; }
  void setEdited(bool e) noexcept {
    if (edited_ != e) edited_ = e;
  }

  // Time polling.
  void addToTimePoller();
  void removeFromTimePoller();
  bool isInTimePoller() const noexcept { return static_cast<bool>(timePollReceiver_); }
  OSStatus doTimePoll(uint64_t hostTime) override;

  // Insert chain.
  void initAudioSendsManager(uint32_t numOfSlots);
  // Null while no chain maker is installed.
  Ref<XAudioSourceChain> allocAudioSendManager(uint32_t numOfSlots);
  Ref<XAudioSourceChain> sourceChain() const;
  // The chain as the effects layer's class, cast where that class is known.
  template <class Chain = XAudioSendsManager>
  Ref<Chain> audioSendsManager() const {
    return refCast<Chain>(sourceChain());
  }
  void setAudioSendsManager(const Ref<XAudioSourceChain>& chain);
  bool isFxSendOn() const;
  void setIsFxSendOn(bool on);
  OSStatus doTurnFxOn(bool on);
  virtual uint32_t numOfInsertEffects() const;
  virtual CfRef audioEffectControl(uint32_t index) const;
  virtual void restoreAllPlugInEditorWindowsState();
  virtual void hideAllPlugInEditorWindows(bool hide);
  // Moves the slots at the indexes before row `to`, as one undo step.
  void reorderInsertEffects(const std::vector<uint32_t>& indexes, uint32_t to);
  void copyInsertEffectsFromArray(const std::vector<CfRef>& controls, uint32_t from);
  virtual bool canRenderOffLine() const;
  bool checkIfCanRenderOffLine();
  OSStatus doClearAllSendsEffects();
  // The list is held weakly; the chain follows it.
  virtual void setDocsListController(const Ref<XAudioDocsListController>& list);
  // The list as the project layer's class, cast where that class is known.
  template <class List = XAudioDocsListController>
  Ref<List> docsListController() const {
    return refCast<List>(docsListObject());
  }
  Ref<CfObject> docsListObject() const;
  // Takes the owner's documents list: a chain, its slots and their effects
  // follow their source's.
  virtual void followDocsListOf(const XAudioGenerator& owner);
  // The project the source belongs to (held weakly); null outside a project.
  template <class Project = XAudioProjectDocument>
  Ref<Project> audioProject() const {
    return refCast<Project>(audioProjectObject());
  }
  template <class Project>
  void setAudioProject(const Ref<Project>& project) {
    setAudioProjectObject(project.get());
  }
  Ref<CfObject> audioProjectObject() const;
  void setAudioProjectObject(const CfObject* project);
  // The project's audio-file factory; null outside a project.
  Ref<XAudioFileFactory> audioFileFactory() const;

  // Amplitude envelope.
  void setAmpEnvelopeOn(bool on);
  bool ampEnvelopeOn() const noexcept { return ampEnvelopeOn_.load(std::memory_order_relaxed); }
  void setAmpEnvelope(const Ref<XEnvelope>& envelope);
  virtual Ref<XEnvelope> ampEnvelope() const;
  int32_t ampEnvelopeChannelCode() const noexcept { return ampEnvelopeChannelCode_; }
  void setAmpEnvelopeChannelCode(int32_t code) noexcept { ampEnvelopeChannelCode_ = code; }
  bool ampEnvelopePostFxSend() const noexcept { return ampEnvelopePostFxSend_; }
  void setAmpEnvelopePostFxSend(bool v) noexcept { ampEnvelopePostFxSend_ = v; }
  uint64_t envelopeTotLengthMaxValue(XEnvelope& envelope) override;
  uint64_t envelopeWantsToSetFadeLength(XEnvelope& envelope, int64_t stageID, uint64_t fadeLength,
                                        bool lockNextStage) override;
  void envelopeChanged(XEnvelope& envelope, int64_t stageID) override;

  // Keys and actions. An action name stands for the selector.
  virtual bool validateAction(std::string_view action) const;
  bool doKeyAction(std::string_view action);
  bool doKeyActionWithoutArguments(std::string_view action);
  // Carries out a validated action on the main thread.
  virtual void performAction(std::string_view action, const CfRef& argument);
  XAudioGenerator* currentKeyDownResponder() { return this; }
  bool keyDown(const CfRef& sender, const XKeyEvent& event) override;
  bool keyUp(const CfRef& sender, const XKeyEvent& event) override;
  virtual OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms);
  virtual OSStatus doStartMoveGainCntrl(int32_t channel);
  virtual OSStatus doEndMoveGainCntrl(int32_t channel);
  virtual void inputNumOfChannelsWillChange(uint32_t n);
  virtual void outputNumOfChannelsWillChange(uint32_t n);

  // ---- Real-time fill path ----
  // XOutputAudioBufferProvider. The bus form of pass 1 answers the frames
  // already held when called again for the same position in one cycle.
  bool mustPlayOnAudioBusID(CfObject* bus, uint32_t busID) const override;
  uint32_t fillOutputAudioBuffers(CfObject* bus, uint64_t currentFramePosition, uint32_t numOfFrames,
                                  float outSampleRate) override;
  bool hasFramesIntoOutputBuffers(CfObject* bus) const override;
  uint32_t fillAudioBuffers(CfObject* bus, float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames,
                            bool accumulate) override;
  // Pass 1 proper; the base produces nothing. Producing sources override it,
  // usually with fillOutputAudioBuffersFromGiver.
  virtual uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate);
  virtual bool hasFramesIntoOutputBuffers() const;
  // Pass 2 proper.
  virtual uint32_t fillAudioBuffers(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames,
                                    bool accumulate);
  // Both passes in one call.
  uint32_t fillAudioBuffers(uint64_t currentFramePosition, float* const* bufferArray, uint32_t numOfChannels,
                            uint32_t numOfFrames, float outSampleRate, bool accumulate);

  OSStatus applyGain(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames);
  OSStatus setLastVMeterLevels(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames);
  virtual void resetVMeterLevels();
  double meterPeakValue(uint32_t channel);
  double meterPeakValue(uint32_t channel, float threshold, uint32_t* numOfConsecutivePeaks);
  double meterRMSValue(uint32_t channel);
  uint64_t ampEnvelopeArray(uint64_t offset, float* buffer, uint64_t bufferLength, float stripe);
  uint64_t ampEnvelopeArrayFast(uint64_t offset, float* buffer, uint64_t bufferLength, float stripe);
  uint64_t ampEnvelopeArray(XEnvelope* envelope, uint64_t offset, float* buffer, uint64_t bufferLength, float stripe);
  uint64_t ampEnvelopeArrayFast(XEnvelope* envelope, uint64_t offset, float* buffer, uint64_t bufferLength,
                                float stripe);
  virtual OSStatus cleanProcessorHistory();
  void prefillAtPlayback();

  uint32_t audioBufferSize() const noexcept { return audioBufferSize_; }
  uint32_t numOfAudioBuffers() const noexcept { return numOfAudioBuffers_; }
  uint32_t numOfFramesIntoOutputBuffers() const noexcept {
    return numOfFramesIntoOutputBuffers_.load(std::memory_order_relaxed);
  }
  uint64_t lastOutputCurrentFramePosition() const noexcept {
    return lastOutputCurrentFramePosition_.load(std::memory_order_relaxed);
  }
  // The buffer sets; valid while the caller holds the source's lock.
  float* const* inputAudioBuffers() const noexcept {
    buffersMayHoldData_.store(true, std::memory_order_relaxed);
    return inputBuffers_.data();
  }
  float* const* outputAudioBuffers() const noexcept {
    buffersMayHoldData_.store(true, std::memory_order_relaxed);
    return outputBuffers_.data();
  }
  Ref<XAudioMarker> playbackMarker() const;
  Ref<XAudioBufferUser> audioBufferHelper() const;
  void setAudioBufferHelper(const Ref<XAudioBufferUser>& helper);
  Ref<XController> timePollerBrodcaster() const;
  void setTimePollerBrodcaster(const Ref<XController>& broadcaster);
  CLinearResampler* resampler() const noexcept { return resampler_.get(); }

  // ---- Pull interface ----
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  Ref<CfObject> XSampleGiverFeeder() override;
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver* asker) override;
  uint64_t xSampleGiverLastOffsetValue() const noexcept { return lastOffset_.load(std::memory_order_relaxed); }
  void setXSampleGiverLastOffsetValue(uint64_t v) noexcept { lastOffset_.store(v, std::memory_order_relaxed); }
  uint64_t xSampleGiverLastNumOfFramesIGot() const noexcept { return lastFramesGot_.load(std::memory_order_relaxed); }
  void setXSampleGiverLastNumOfFramesIGot(uint64_t v) noexcept { lastFramesGot_.store(v, std::memory_order_relaxed); }
  uint64_t itIsPreFilling() const noexcept { return preFilling_.load(std::memory_order_relaxed); }
  void setItIsPreFilling(uint64_t v) noexcept { preFilling_.store(v, std::memory_order_relaxed); }

  // ---- Undo, project restore, alerts ----
  Ref<UndoManager> undoManager() override;
  void setUndoManager(const Ref<UndoManager>& manager);
  Ref<XUndoRedoClient> undoRedoClient() const;
  // Off while this source's or the process's switch is off.
  bool undoRedoEnabled() const;
  // The process's switch, set by the project layer.
  static bool undoRedoSwitchedOn() noexcept;
  static void setUndoRedoSwitchedOn(bool on) noexcept;
  void setUndoRedoEnabled(bool enabled) noexcept { undoRedoEnabled_ = enabled; }
  bool isUndoing() const noexcept { return isUndoing_.load(std::memory_order_relaxed); }
  void setupUndo(std::string_view actionName, const CfDictionary* userData);
  void setupUndo(std::string_view actionName, bool discardable, const CfDictionary* userData);
  Ref<CfDictionary> setupUndoDictionary(const CfDictionary* userData);
  bool registerUndo(const Ref<CfDictionary>& state, std::string_view actionName, bool discardable,
                    const CfDictionary* userData);
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool prepareRedoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  void cleanUndoRedoHistory();
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  virtual void projectRestored();
  virtual bool prepareCommonRestore(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);
  virtual bool doCommonRestore(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData);

  int askSaveChanges();
  bool canClose(Ref<XError>* error);
  virtual bool saveChanges(Ref<XError>* error);
  virtual bool revert();

  static int showAppAlert(std::string_view message, OSStatus code);
  static int showAppAlert(std::string_view message, OSStatus code, std::string_view explanation);
  int showUserCancelledAlert();
  // `suppressed` points to the caller's flag for this kind of alert; null
  // means the alert cannot be suppressed.
  int showAlert(std::string_view message, OSStatus code, bool* suppressed);
  int showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed);
  int showAlert(const XError& error, bool* suppressed);
  int showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                std::string_view okString, std::string_view cancelString, const Action& okAction,
                const CfRef& okObject);
  int showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                std::string_view okString, std::string_view cancelString, const Action& okAction, const CfRef& okObject,
                const Action& cancelAction, const CfRef& cancelObject);
  // The full form.
  int showAlert(std::string_view message, OSStatus code, std::string_view explanation, bool* suppressed,
                std::string_view okString, std::string_view cancelString, std::string_view otherString,
                const Action& okAction, const CfRef& okObject, const Action& cancelAction, const CfRef& cancelObject,
                const Action& otherAction, const CfRef& otherObject);

  // ---- Archive ----
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XController"}; }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  // The pull's lock: on the audio thread (async) a try-lock that answers
  // false, and notes that no frames were given, when the source is busy.
  bool lockForGive(bool async);
  // The render step's pull of `available` frames through the source's chain
  // when it is on, else from the source itself; at most `frames`.
  uint32_t giveThroughChain(float* const* out, uint32_t channels, uint32_t available, uint32_t frames);
  struct DecodeTag {};
  // For initWithCoder of this class and its subclasses: nothing is set up
  // until decodeWithCoder runs.
  explicit XAudioGenerator(DecodeTag);
  ~XAudioGenerator() override;
  // WhenPlayed: for a stage that pulls in its consumer's buffers and has
  // use for its own only as a source (insert slots and chains). InputsAtOnce:
  // for a stage that pulls its upstream into its own input buffers and gives
  // into its consumer's (most effects): the output and envelope buffers wait
  // until it plays as a source.
  enum class Storage { AtOnce, WhenPlayed, InputsAtOnce };
  XAudioGenerator(uint32_t numOfChannels, Storage storage);

  // Runs the common initialiser with the archived channel count and reads
  // the keys; false (the coder failed with 'iErr') on unusable values.
  bool decodeWithCoder(KeyedUnarchiver& coder);
  bool audioGeneratorCommonInit(uint32_t numOfChannels);

  OSStatus doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) override;

  // The standard first pass of a producing source: pull the frames into the
  // output buffers (from the insert chain when it is on, else from the own
  // give), then gain, mono, meters and mute. Real-time safe.
  uint32_t fillOutputAudioBuffersFromGiver(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate);

  // Faults seen on the audio thread, reported from the next tick.
  enum RealTimeFault : uint32_t {
    kFaultFillAudioBuffers = 1u << 0,
    kFaultApplyGain = 1u << 1,
    kFaultMeters = 1u << 2,
  };
  // Multiplies the buffers by the envelope from `position` on (the channel
  // of ampEnvelopeChannelCode, or all for -1). Real-time safe; the caller
  // holds the lock.
  void applyAmpEnvelope(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames, uint64_t position);
  void noteRealTimeFault(RealTimeFault f) noexcept { rtFaults_.fetch_or(f, std::memory_order_relaxed); }
  void reportRealTimeFaults();

  void setNumOfFramesIntoOutputBuffers(uint32_t n) noexcept {
    numOfFramesIntoOutputBuffers_.store(n, std::memory_order_relaxed);
  }
  void setLastOutputCurrentFramePosition(uint64_t p) noexcept {
    lastOutputCurrentFramePosition_.store(p, std::memory_order_relaxed);
  }

  // Folds the channels to mono with the settings' multi-channel gain.
  void applyMono(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames);

private:
  void setSourceList(const CfObject* list, XAudioSourceList* source);
  void freeChannelObjects();
  void freeBuffers();
  void broadcast(std::string_view message, const CfRef& prms = {});
  bool isOnMainThread() const;
  static void performOnMainThreadAndWait(const std::function<void()>& fn);
  void commonRestoreBody(const CfDictionary& state);

  // Channel objects; replaced only under the lock.
  std::vector<std::unique_ptr<CAmplifier>> amplifier_;
  std::vector<std::unique_ptr<CMeter>> meter_;
  std::unique_ptr<std::atomic<float>[]> chGain_;
  std::unique_ptr<std::atomic<float>[]> chPhase_;
  // Counts the changes of the gains and phases; applyGain notes the count at
  // which it found every channel at unity, and skips while it holds.
  void noteGainsChanged() noexcept { gainsChanged_.fetch_add(1, std::memory_order_release); }
  std::atomic<uint32_t> gainsChanged_{0};
  std::atomic<uint32_t> unityAtChange_{UINT32_MAX};
  std::vector<float*> inputBuffers_;
  std::vector<float*> outputBuffers_;
  std::unique_ptr<std::atomic<uint8_t>[]> playOnBusID_;
  std::unique_ptr<CLinearResampler> resampler_;

  std::atomic<uint32_t> numOfFramesIntoOutputBuffers_{0};
  std::atomic<uint64_t> lastOutputCurrentFramePosition_{0};
  // Pass 1 ran for lastOutputCurrentFramePosition since the last reset.
  std::atomic<bool> outputCycleValid_{false};
  std::atomic<uint32_t> rtFaults_{0};

  float panpot_ = 0.0f;
  Ref<XTimePollReceiver> timePollReceiver_;
  std::vector<WeakRef<XAudioGenerator>> audioOutputManagerList_;
  std::atomic<bool> canProcessAudio_{false};
  std::atomic<bool> useVMeters_{false};
  std::atomic<bool> isON_{false};
  std::atomic<bool> muted_{false};
  std::atomic<bool> monoMode_{false};
  std::atomic<bool> soloMode_{false};
  bool wantsMidi_ = false;
  std::atomic<bool> ampEnvelopeOn_{false};
  bool ampEnvelopePostFxSend_ = true;
  bool undoRedoEnabled_ = true;
  std::atomic<bool> isUndoing_{false};
  bool edited_ = false;
  bool usesAudioBuses_ = false;
  bool mustDischargeVMeters_ = false;
  float version_ = 1.0f;
  uint32_t audioBufferSize_ = 0;
  uint32_t numOfAudioBuffers_ = 0;
  std::atomic<uint32_t> numOfChannels_{0};
  float bpmTempo_ = 120.0f;
  int32_t ampEnvelopeChannelCode_ = -1;
  int32_t xAxisUnit_ = -1;
  uint32_t numOfBusIDs_ = 0;
  uint64_t uniqueID_ = 0;
  std::atomic<uint64_t> currentPosition_{0};
  Ref<CfString> title_;
  WeakRef<CfObject> currentSampleRateDelegateObject_;
  XCurrentSampleRateDelegate* currentSampleRateDelegate_ = nullptr;
  std::atomic<double> sampleRate_{0.0};
  Ref<XAudioMarker> playbackMarker_;
  Ref<XAudioBufferUser> audioBufferHelper_;
  Ref<XController> timePollerBrodcaster_;
  // The audio thread reads the envelope through this pointer; the object is
  // kept by ampEnvelopeRef_ and replaced only under the lock.
  std::atomic<XEnvelope*> ampEnvelope_{nullptr};
  Ref<XEnvelope> ampEnvelopeRef_;
  std::atomic<uint64_t> lastOffset_{kXSampleGiverNoOffset};
  std::atomic<uint64_t> lastFramesGot_{0};
  std::atomic<uint64_t> preFilling_{0};
  Ref<UndoManager> undoManager_;
  Ref<XUndoRedoClient> undoRedoClient_;
  // Likewise for the insert chain.
  std::atomic<XAudioSourceChain*> audioSendsManager_{nullptr};
  Ref<XAudioSourceChain> audioSendsManagerRef_;
  // Both written under the lock; the audio thread reads the list's solo.
  WeakRef<CfObject> docsList_;
  std::atomic<XAudioSourceList*> sourceList_{nullptr};
  WeakRef<CfObject> audioProject_;
  // The input, output and envelope buffers in one block.
  std::unique_ptr<float[]> bufferBlock_;
  // Storage::WhenPlayed until makeSourceStorage: the sizes asked for.
  bool storageWhenPlayed_ = false;
  // Storage::InputsAtOnce until makeSourceStorage: the block holds the input
  // buffers only.
  bool outputsWhenPlayed_ = false;
  uint32_t wantedBuffers_ = 0;
  uint32_t wantedBufferSize_ = 0;
  float* envelopeScratch_ = nullptr;
  // False while the buffers are known to hold only zeros: the history clean
  // then leaves them (fresh ones are not touched before the audio thread).
  mutable std::atomic<bool> buffersMayHoldData_{false};
  // Set by cleanProcessorHistory: the buffers are the filling thread's, so
  // it empties them itself at the start of its next fill.
  std::atomic<bool> pendingBufferClear_{false};
  bool observing_ = false;
};
