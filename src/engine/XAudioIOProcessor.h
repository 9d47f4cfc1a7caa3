#pragma once
// The sound source that processes audio instead of producing it: the base of
// every effect, effect slot, insert chain and plug-in host. It adds input
// gains, optional latency delay lines, the stage it pulls from, bypass and
// wet/dry balance, the offline-processing guard and MIDI input. Its own
// processing is empty: subclasses implement it behind XSampleGiverGive.
//
// Threads: commands, undo and MIDI sign-in on the main thread; the
// asynchronous processing entry point on the audio I/O thread, which reads
// gains, balance and the switches as atomics.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/XReceiverDelegate.h"
#include "engine/XAudioGenerator.h"

class CAmplifier;
class CDigitalDelay;
class XMIDIInPort;
class XReceiver;
class XSetGainMsg;

inline constexpr const char kXAudioIOProcessorSetInputGainCmd[] = "kXAudioIOProcessorSetInputGainCmd";
inline constexpr const char kXAudioIOProcessorClearProcessorHistoryCmd[] = "kXAudioIOProcessorClearProcessorHistoryCmd";
inline constexpr const char kXAudioIOProcessorSetExfBalanceCmd[] = "kXAudioIOProcessorSetExfBalanceCmd";
inline constexpr const char kXAudioIOProcessorSetEffectBypassCmd[] = "kXAudioIOProcessorSetEffectBypassCmd";
inline constexpr const char kXAudioIOProcessorResetBeforeOffLineCmd[] = "kXAudioIOProcessorResetBeforeOffLineCmd";
inline constexpr const char kXAudioIOProcessorStartOfflineCmd[] = "kXAudioIOProcessorStartOfflineCmd";
inline constexpr const char kXAudioIOProcessorEndOfflineCmd[] = "kXAudioIOProcessorEndOfflineCmd";

// A processor owned by an offline process.
inline constexpr OSStatus kXAudioIOProcessorBusyErr = -9074;

class XAudioIOProcessor : public XAudioGenerator, public XReceiverDelegate {
public:
  static constexpr const char kClassName[] = "XAudioIOProcessor";
  static constexpr int32_t kAllMidiChannels = 16;

  explicit XAudioIOProcessor(uint32_t numOfChannels = 2);

  static Ref<XAudioIOProcessor> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  void dispose() override;

  // Input gains, balance, bypass.
  uint32_t numOfInputGains() const noexcept { return numOfInputGains_; }
  float inputChannelGain(int32_t channel) const;
  OSStatus doSetInputChannelGain(const XSetGainMsg* msg);
  float efxBalance() const noexcept { return efxBalance_.load(std::memory_order_relaxed); }
  virtual void setEfxBalance(float balance);
  OSStatus doSetExfBalance(float balance);
  bool efxBypass() const noexcept { return efxBypass_.load(std::memory_order_relaxed); }
  void setEfxBypass(bool bypass) noexcept { efxBypass_.store(bypass, std::memory_order_relaxed); }
  virtual bool willProcessAudioBuffers() const;
  bool mustCompensateLatency() const noexcept { return mustCompensateLatency_; }
  virtual void setMustCompensateLatency(bool v) { mustCompensateLatency_ = v; }
  bool busyDuringOfflineProcessing() const noexcept { return busy_.load(std::memory_order_acquire); }

  // A whole-range render, for processors that need all their input before
  // their first output (a stretch that studies the material first). The
  // reader fills up to `frames` frames of `channels` from an offset into the
  // range and answers the frames given; the writer takes each finished block
  // and answers its status. The render answers the first failure.
  using RangeReader =
      std::function<uint32_t(float* const* buffers, uint32_t channels, uint64_t offset, uint32_t frames)>;
  using RangeWriter = std::function<OSStatus(float* const* buffers, uint32_t channels, uint32_t frames)>;
  virtual bool rendersWholeRange() const { return false; }
  virtual OSStatus renderWholeRange(uint64_t length, const RangeReader& read, const RangeWriter& write);

  // Latency and rate ratio.
  virtual uint32_t IOLatency() const { return 0; }
  virtual uint64_t numOfFramesToGive(uint64_t framesOut) const { return framesOut; }
  // Input frames per output frame over a long run: numOfFramesToGive of 512
  // over 512, unless a processor knows better.
  virtual double IORatio() const;

  // The stage upstream (any sample giver; held weakly).
  CfRef sampleGiver() const;
  // The same as its pull interface, kept alive by `keep`; no cast on the pull path.
  XSampleGiver* sampleGiver(CfRef& keep) const;
  // The same for a pull asked by `asker`: when the asker is the giver it
  // lives for the call, and no reference is taken.
  XSampleGiver* sampleGiver(CfRef& keep, XSampleGiver* asker) const;
  void setSampleGiver(const CfRef& giver);

  // Pull interface.
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  Ref<CfObject> XSampleGiverFeeder() override;

  // Processing entry points.
  uint32_t processAudioBuffers(uint64_t position, float* const* inBufferArray, float* const* outBufferArray,
                               uint32_t numOfChannels, uint32_t numOfFrames, bool accumulate, bool asyncAccess);
  uint32_t processAudioBuffersSync(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                                   uint32_t numOfFrames, bool accumulate);
  uint32_t processAudioBuffersASync(float* const* inBufferArray, float* const* outBufferArray, uint32_t numOfChannels,
                                    uint32_t numOfFrames, bool accumulate);

  // Latency delay lines.
  OSStatus allocateIOLatencyDelay(uint32_t numOfFrames);
  void deallocateIOLatencyDelay();
  bool hasIOLatencyDelay() const;
  virtual OSStatus processIOLatencyDelay(float* const* inBuffer, float* const* outBuffer, uint32_t numOfChannels,
                                         uint32_t numOfFrames);

  // Offline processing and history.
  OSStatus cleanProcessorHistory() override;
  OSStatus doResetBeforeOffLine() { return cleanProcessorHistory(); }
  OSStatus doStartOfflineProcessing();
  OSStatus doEndOfflineProcessing();

  // Presets: effects implement them.
  virtual void savePresetToDictionary(CfDictionary& preset);
  virtual bool loadPresetFromDictionary(const CfDictionary& preset);

  // MIDI input.
  // What the processor asks of the MIDI layer for its own input port, over
  // the port as a plain controller. The MIDI layer installs them at start-up
  // (the tests in their set-up); without them signToMIDIIn opens nothing.
  struct MIDIInputHooks {
    // A new input port on the shared client; null without a client.
    Ref<XController> (*open)() = nullptr;
    // Closes the port's connection; 0 when it had none.
    OSStatus (*close)(XController& port) = nullptr;
    int32_t (*channel)(const XController& port) = nullptr;
    void (*setChannel)(XController& port, int32_t channel) = nullptr;
    int32_t (*deviceIndex)(const XController& port) = nullptr;
    void (*setDeviceIndex)(XController& port, int32_t index) = nullptr;
  };
  static void InstallMIDIInputHooks(const MIDIInputHooks& hooks);

  OSStatus signToMIDIIn();
  OSStatus unsignToMIDIIn();
  bool isItSignedToMIDIIn() const noexcept { return static_cast<bool>(midiInPort_); }
  // The port as the MIDI layer's class (XMIDIInPort), cast where that class
  // is known; null while not signed in.
  template <class Port = XMIDIInPort>
  Ref<Port> midiInPort() const {
    return refCast<Port>(midiInPort_);
  }
  int32_t midiInChannel() const;
  void setMidiInChannel(int32_t channel);
  int32_t midiDeviceIndex() const;
  void setMidiDeviceIndex(int32_t index);
  int32_t defaultMidiChannel() const noexcept { return defaultMidiChannel_; }
  void setDefaultMidiChannel(int32_t channel) noexcept { defaultMidiChannel_ = channel; }
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // Channel modes.
  static int32_t mixMode(uint32_t numOfChannels, uint32_t numOfOutputChannels, int32_t channelCode);
  static OSStatus processInputBufferByMixMode(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames,
                                              int32_t mixMode);
  static OSStatus processOutputBufferByMixMode(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFrames,
                                               int32_t mixMode);

  // Undo and archive.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioGenerator::doUndoState;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioIOProcessor(DecodeTag tag);
  // The giver without a reference: only for a caller holding the lock under
  // which its owner wires it and that keeps the giver alive (an insert chain).
  XSampleGiver* wiredSampleGiver() const noexcept { return sampleGiverCast_.load(std::memory_order_acquire); }
  XAudioIOProcessor(uint32_t numOfChannels, Storage storage);
  ~XAudioIOProcessor() override;

  // Runs the source's decoding, the common initialiser and reads the keys.
  bool decodeProcessorWithCoder(KeyedUnarchiver& coder);
  bool audioIOProcessorCommonInit();
  OSStatus doCommandSelf(const CfRef& sender, std::string_view message, const CfRef& prms) override;

private:
  std::vector<std::unique_ptr<CAmplifier>> inputAmplifier_;
  std::unique_ptr<std::atomic<float>[]> inputGain_;
  uint32_t numOfInputGains_ = 0;
  std::vector<std::unique_ptr<CDigitalDelay>> delay_;
  Ref<XController> midiInPort_;
  Ref<XReceiver> midiReceiver_;
  std::atomic<bool> efxBypass_{false};
  std::atomic<bool> busy_{false};
  bool mustCompensateLatency_ = true;
  std::atomic<float> efxBalance_{1.0f};
  int32_t defaultMidiChannel_ = kAllMidiChannels;
  // The giver slot is read from the audio thread: a short spin guard, never
  // a lock the main thread holds for long.
  mutable std::atomic_flag giverGuard_ = ATOMIC_FLAG_INIT;
  WeakRef<CfObject> sampleGiver_;
  std::atomic<XSampleGiver*> sampleGiverCast_{nullptr};
  std::atomic<bool> hasSampleGiver_{false};
};
