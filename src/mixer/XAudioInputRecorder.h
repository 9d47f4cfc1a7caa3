#pragma once
// A recorder of a live input, one item of the documents list and a sound
// source of its own: its XAudioInput reads the device input; the signal
// passes its insert chain, mono mode, gain and meters, goes to the take, and
// reaches the output buses as the monitor signal (silent while muted; the
// take is not affected). It follows the master transport.

#include <atomic>
#include <cstdint>

#include "engine/XAudioInput.h"
#include "mixer/XAudioFileRecorder.h"

class XAudioInputRecorder : public XAudioFileRecorder {
public:
  static constexpr const char kClassName[] = "XAudioInputRecorder";

  static bool audioInputRecoderMutedOnProjectRestore();
  static void setAudioInputRecoderMutedOnProjectRestore(bool muted);

  // init:numOfSendEfx:
  XAudioInputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx);
  static Ref<XAudioInputRecorder> initWithCoder(KeyedUnarchiver& coder);
  static void registerArchiveClass();

  void dispose() override;

  Ref<XAudioInput> audioInput() const;
  uint32_t numOfFramesIntoInputBuffers() const noexcept {
    return numOfFramesIntoInputBuffers_.load(std::memory_order_relaxed);
  }
  bool isRecording() const noexcept { return onRecording() && isPlaying(); }

  bool isValidMasterTransport(const XAudioTransportUser* sender) const override;
  void outSampleRateDidChange(const CfRef& sender) override;

  // The per-cycle pipeline (audio I/O thread).
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t currentFramePosition, uint32_t numOfFrames, float outSampleRate) override;

  // Pull interface: the input's last frames.
  void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) override;
  uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async) override;
  uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                uint64_t position, bool async) override;
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) override;
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) override;
  Ref<CfObject> XSampleGiverFeeder() override;

  const char* archiveClassName() const override { return kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override {
    return {XAudioFileRecorder::kClassName, XAudioTransportUser::kClassName, XAudioGenerator::kClassName,
            "XController"};
  }
  void encodeWithCoder(KeyedArchiver& coder) const override;

protected:
  explicit XAudioInputRecorder(DecodeTag tag) : XAudioFileRecorder(tag) {}
  ~XAudioInputRecorder() override;
  bool decodeInputRecorderWithCoder(KeyedUnarchiver& coder);

private:
  void setUpInsertChain();

  Ref<XAudioInput> audioInput_;
  std::atomic<uint32_t> numOfFramesIntoInputBuffers_{0};
};
