#pragma once
// The project's common output recorder: the driver hands it the final,
// clipped output of every cycle, and it records the two device channels its
// channel map selects (a channel outside the device records silence).

#include "engine/XAudioOutputRecorderProtocol.h"
#include "mixer/XAudioFileRecorder.h"

class XAudioOutputManager;

class XAudioOutputRecorder : public XAudioFileRecorder, public XAudioOutputRecorderProtocol {
public:
  // init:
  explicit XAudioOutputRecorder(uint32_t numOfChannels);

  void dispose() override;

  using XAudioFileRecorder::setSignedToAudioDriver;
  using XAudioFileRecorder::signedToAudioDriver;
  bool isRecording() const noexcept { return onRecording() && isPlaying(); }

  // The channel map: recorder channel -> device output channel (-1: none).
  Ref<XAudioOutputManager> audioOutputManager() const;
  OSStatus setRecordedDeviceChannel(uint32_t recorderChannel, int32_t deviceChannel);

  OSStatus fillInAudioBuffers(uint64_t framePosition, const float* const* bufferArray, uint32_t numOfChannels,
                              uint32_t numOfFrames) override;

protected:
  ~XAudioOutputRecorder() override;
  void refreshDeviceChannels() override;

private:
  Ref<XAudioOutputManager> audioOutputManager_;
};
