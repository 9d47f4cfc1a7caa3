#pragma once
// The project's common recorder of an output bus. It takes part in the
// project as a sound source; recording itself is not there yet, so a
// recording never starts and ending one does nothing.

#include "engine/XAudioGenerator.h"

class XAudioOutputRecorder : public XAudioGenerator {
public:
  // init: and init:numOfSendEfx:
  explicit XAudioOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx = 0);

  bool canDoPause() const noexcept { return canDoPause_; }
  void setCanDoPause(bool v) noexcept { canDoPause_ = v; }
  bool signedToAudioDriver() const noexcept { return signedToAudioDriver_; }
  void setSignedToAudioDriver(bool v) noexcept { signedToAudioDriver_ = v; }
  bool isRecording() const noexcept { return false; }
  void doEndRecording() {}

protected:
  ~XAudioOutputRecorder() override;

private:
  bool canDoPause_ = true;
  bool signedToAudioDriver_ = false;
};
