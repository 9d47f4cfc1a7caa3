/*
 * Passes the driver's output to the base recorder, whose device-channel pair is copied from the
 * output manager's redirection map at construction and after each remapping.
 */
#include "mixer/XAudioOutputRecorder.h"

#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"

XAudioOutputRecorder::XAudioOutputRecorder(uint32_t numOfChannels) : XAudioFileRecorder(numOfChannels) {
  setTitle(CfString::fromUTF8("Output Recorder"));
  audioOutputManager_ = makeRef<XAudioOutputManager>(2);
  refreshDeviceChannels();
}

XAudioOutputRecorder::~XAudioOutputRecorder() = default;

Ref<XAudioOutputManager> XAudioOutputRecorder::audioOutputManager() const { return audioOutputManager_; }

void XAudioOutputRecorder::dispose() {
  setIsON(false);
  // Leaves the driver before the base class disposes, while the recorder is still whole.
  setSignedToAudioDriver(false);
  XAudioFileRecorder::dispose();
}

OSStatus XAudioOutputRecorder::setRecordedDeviceChannel(uint32_t recorderChannel, int32_t deviceChannel) {
  const OSStatus s = audioOutputManager_->redirectOutputTo(recorderChannel, deviceChannel);
  // Read back even when the redirect reports an error, so the recorder uses what the manager
  // actually holds.
  refreshDeviceChannels();
  return s;
}

void XAudioOutputRecorder::refreshDeviceChannels() {
  if (!audioOutputManager_) return;
  for (uint32_t c = 0; c < 2; ++c) setDeviceChannel(c, audioOutputManager_->outputRedirection(c));
}

OSStatus XAudioOutputRecorder::fillInAudioBuffers(uint64_t, const float* const* buffers, uint32_t channels,
                                                  uint32_t frames) {
  recordDeviceOutput(buffers, channels, frames);
  return 0;
}
