#pragma once
// "External Audio Send&Return": outboard gear in a slot. The slot's signal
// is stored as the send and played out by a private output bus on device
// output channels; what comes back on device input channels through a
// private live input becomes the slot's output. Real time only.
//
// Threads: the processing (the chain's pull) and the send's playing (the
// private bus) both run in the device callback and share the send block
// under the effect's own send lock, only tried there; presets and dispose
// run on the main thread.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "effects/XBREVEffect.h"

class XAudioInput;
class XError;
class XAudioOutputManager;

class XBREVEffectStereoIOSendReturn : public XBREVEffect {
public:
  static constexpr const char kClassName[] = "XBREVEffectStereoIOSendReturn";
  static constexpr uint32_t kSendFrames = 8192;

  explicit XBREVEffectStereoIOSendReturn(uint32_t numOfChannels);

  std::string audioEffectName() const override { return "External Audio Send&Return"; }
  Ref<XAudioOutputManager> audioOutputManager() const;
  Ref<XAudioInput> audioInput() const;
  // The return's mute is the private input's; a new effect starts muted.
  void setMuteInput(bool mute);
  bool muteInput() const;
  void setMuteOutput(bool mute) { muteOutput_.store(mute, std::memory_order_relaxed); }
  bool muteOutput() const noexcept { return muteOutput_.load(std::memory_order_relaxed); }
  bool newBufferReady() const noexcept { return newBufferReady_.load(std::memory_order_acquire); }
  bool canRenderOffLine() const override { return false; }

  uint32_t processAudioBuffersSelf(float* const* bufferArray, uint32_t numOfChannels, uint32_t numOfFramesIn,
                                   uint32_t numOfFramesOut, uint32_t maxFrameSize) override;
  // Called by the private bus each cycle: plays the newest stored block.
  using XBREVEffect::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;

  void currentEffectPresetSelf(CfDictionary& preset) override;
  OSStatus setCurrentEffectPresetSelf(const CfDictionary& preset) override;
  void dispose() override;
  const char* archiveClassName() const override { return kClassName; }

  // The process-wide suppression of the restore alerts.
  static bool restoreAlertsSuppressed();
  static void setRestoreAlertsSuppressed(bool suppressed);

protected:
  ~XBREVEffectStereoIOSendReturn() override;
  bool isPassThrough() const override { return false; }

private:
  void showRestoreFailure(const Ref<XError>& error);

  Ref<XAudioOutputManager> audioOutputManager_;
  Ref<XAudioInput> audioInput_;
  std::mutex sendLock_;
  float** sendBlock_ = nullptr;
  uint32_t sendChannels_ = 0;
  std::atomic<bool> muteOutput_{false};
  std::atomic<bool> newBufferReady_{false};
};
