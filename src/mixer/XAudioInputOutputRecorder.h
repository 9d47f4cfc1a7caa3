#pragma once
// The project's common recorder of the inputs or of the outputs: as an
// input recorder it records the inputs; switched to the outputs it records
// the device channels one output bus is routed to, and stays muted so that
// its own signal cannot feed back. It plays only while armed.

#include <atomic>

#include "engine/XAudioOutputRecorderProtocol.h"
#include "mixer/XAudioInputRecorder.h"

class XAudioOutputManager;

inline constexpr const char kXAudioInputOutputRecorderRecFromInputsChanged[] =
    "kXAudioInputOutputRecorderRecFromInputsChanged";

class XAudioInputOutputRecorder : public XAudioInputRecorder, public XAudioOutputRecorderProtocol {
public:
  static constexpr const char kClassName[] = "XAudioInputOutputRecorder";

  // init:numOfSendEfx: (bus 0) and init:numOfSendEfx:outBusID:
  XAudioInputOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx, int64_t outBusID = 0);
  static Ref<XAudioInputOutputRecorder> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  void dispose() override;

  using XAudioFileRecorder::setSignedToAudioDriver;
  using XAudioFileRecorder::signedToAudioDriver;
  bool recordFromInputs() const noexcept { return recordFromInputs_.load(std::memory_order_acquire); }
  void setRecordFromInputs(bool fromInputs);
  int64_t audioOutputManagerBusID() const noexcept { return audioOutputManagerBusID_; }
  void setAudioOutputManagerBusID(int64_t busID);
  Ref<XAudioOutputManager> audioOutputManager() const;

  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  void setMuted(bool muted) override;
  void doPlay(int32_t direction) override;
  bool isValidMasterTransport(const XAudioTransportUser* sender) const override;

  using XAudioInputRecorder::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;
  OSStatus fillInAudioBuffers(uint64_t framePosition, const float* const* bufferArray, uint32_t numOfChannels,
                              uint32_t numOfFrames) override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioInputRecorder::kClassName, XAudioFileRecorder::kClassName, XAudioTransportUser::kClassName,
            XAudioGenerator::kClassName, "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioInputOutputRecorder(DecodeTag tag) : XAudioInputRecorder(tag) {}
  ~XAudioInputOutputRecorder() override;
  void refreshDeviceChannels() override;

private:
  void lookUpOutputManager();

  std::atomic<bool> recordFromInputs_{true};
  int64_t audioOutputManagerBusID_ = 0;
  WeakRef<XAudioOutputManager> audioOutputManager_;
  bool muteWarningSuppressed_ = false;
  bool unmuteRefusalSuppressed_ = false;
};
