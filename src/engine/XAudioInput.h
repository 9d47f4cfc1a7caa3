#pragma once
// A live input: a sound source whose frames come from the input device
// through its own input manager, with its own device channels, insert
// chain, gain, mono, mute and meters, on the buses it is routed to.
//
// Threads: configuration on the main thread; the render step and the pull
// interface on the audio I/O thread, which only tries the live input's lock.
// A live input on several buses renders once per cycle: the bus form of
// pass 1 answers a repeated position from the block already rendered.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/XAudioGenerator.h"
#include "engine/XAudioInputManager.h"

// Broadcast to the receivers when the input manager's channels changed.
inline constexpr const char kXAudioInputAudioDriverSwitchedToDevice[] = "kXAudioInputAudioDriverSwitchedToDevice";

class XAudioInput : public XAudioGenerator {
public:
  static constexpr const char kClassName[] = "XAudioInput";

  XAudioInput(uint32_t numOfChannels, uint32_t numOfSendEfx);

  static Ref<XAudioInput> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  // Live inputs restored from a project start muted while this is set.
  static bool audioInputMutedOnProjectRestore();
  static void setAudioInputMutedOnProjectRestore(bool muted);

  void dispose() override;

  Ref<XAudioInputManager> audioInputManager() const;
  uint32_t numOfFramesIntoInputBuffers() const noexcept {
    return numOfFramesIntoInputBuffers_.load(std::memory_order_relaxed);
  }
  uint32_t inputLatency() const;

  // Notification handlers; `sender` is the notification's object.
  void outSampleRateDidChange(const CfRef& sender) override;
  void checkInputActive(const CfRef& sender);
  void audioInputManagerIOChanged(const CfRef& sender);

  // The render step (audio I/O thread).
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;

  // Pull interface.
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  Ref<CfObject> XSampleGiverFeeder() override;

  // Archive.
  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioInput(DecodeTag tag) : XAudioGenerator(tag) {}
  ~XAudioInput() override;

private:
  void audioInputCommonInit();
  void setUpSendsManager();
  void refreshMonoGain();

  Ref<XAudioInputManager> audioInputManager_;
  std::atomic<uint32_t> numOfFramesIntoInputBuffers_{0};
  std::atomic<float> monoGain_{0.0f};
  bool observingInput_ = false;
};
