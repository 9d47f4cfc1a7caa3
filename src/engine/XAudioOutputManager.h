#pragma once
// An output bus: mixes the sources that play on it once per device cycle,
// runs the mix through its insert chain, applies gain, mute and mono, clips,
// meters and adds it into the device's output channels through its channel map.
//
// Threads: everything on the main thread except fillOutAudioBuffers (the
// audio I/O thread). Every main-thread change takes the bus lock; the mix
// only tries it and delivers nothing for a cycle that finds it held.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/XAudioGeneratorHost.h"
#include "engine/XAudioIOManager.h"

class XAudioOutputManager : public XAudioIOManager, public XAudioGeneratorHost {
public:
  static constexpr const char kClassName[] = "XAudioOutputManager";

  XAudioOutputManager(uint32_t numOfChannels, uint32_t numOfSendEfx, int32_t busID);
  explicit XAudioOutputManager(uint32_t numOfChannels) : XAudioOutputManager(numOfChannels, 0, 0) {}
  // init:numOfSendEfx:busID: — null when the bus could not be set up.
  static Ref<XAudioOutputManager> create(uint32_t numOfChannels, uint32_t numOfSendEfx, int32_t busID);

  int32_t busID() const noexcept { return busID_; }
  // False when construction failed (no buffers).
  bool isUsable() const noexcept { return dummyBuffer_ != nullptr; }

  OSStatus allocateOtherBuffers();
  OSStatus deallocateOtherBuffers();
  void dispose() override;

  OSStatus signInAudioDriver() override;
  OSStatus signOutAudioDriver() override;

  // The sources attached, in order of attachment.
  OSStatus addAudioGenerator(XAudioGenerator* source) override;
  OSStatus removeAudioGenerator(XAudioGenerator* source) override;
  std::vector<Ref<XAudioGenerator>> audioGeneratorList() const;

  // Channel map: bus channel -> device output channel (-1: nowhere).
  OSStatus redirectOutputTo(uint32_t busChannel, int32_t newOutputID);
  OSStatus resetIORedirection() override;
  int32_t outputRedirection(uint32_t busChannel) const;
  uint32_t outputLatency() const;

  void outSampleRateDidChange(const CfRef& sender) override;
  void audioDriverSwitchToDevice(const CfRef& sender) override;

  void saveCurrentSettings(CfDictionary& dict) override;
  bool restoreCurrentSettings(const CfDictionary& dict, Ref<XError>* error) override;
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  // The mix (audio I/O thread): adds into `bufferArray` on the mapped device
  // channels and answers the frames produced (0 when off or muted).
  virtual uint32_t fillOutAudioBuffers(uint64_t currentOutputPosition, float* const* bufferArray,
                                       uint32_t numOfChannels, uint32_t numOfRequestedFrames, float sampleRate);

protected:
  ~XAudioOutputManager() override;
  void writeDeferredLog(uint32_t bits) override;

private:
  enum : uint32_t { kLogTooManyFrames = 1u << 0, kLogMixFailed = 1u << 1 };

  void refreshMonoGain();

  std::unique_ptr<int32_t[]> outAudioChannelID_;
  std::unique_ptr<float*[]> redirectionBufferArray_;
  std::unique_ptr<float[]> dummyBuffer_;
  uint32_t mapSize_ = 0;
  uint32_t dummySize_ = 0;
  int32_t busID_ = 0;
  std::vector<Ref<XAudioGenerator>> audioGeneratorList_;
  // The settings' fold-down gain as the audio thread reads it.
  std::atomic<float> monoGain_{0.0f};
};
