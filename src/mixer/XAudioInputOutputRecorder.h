#pragma once
// The project's common recorder of the inputs and the outputs; like the
// output recorder it records nothing yet.

#include "mixer/XAudioOutputRecorder.h"

class XAudioInputOutputRecorder : public XAudioOutputRecorder {
public:
  XAudioInputOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx);

protected:
  ~XAudioInputOutputRecorder() override;
};
