#include "mixer/XAudioOutputRecorder.h"

XAudioOutputRecorder::XAudioOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioGenerator(numOfChannels) {
  (void)numOfSendEfx;
  setTitle(CfString::fromUTF8("Output Recorder"));
}

XAudioOutputRecorder::~XAudioOutputRecorder() = default;
