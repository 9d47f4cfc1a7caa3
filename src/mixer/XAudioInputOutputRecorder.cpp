#include "mixer/XAudioInputOutputRecorder.h"

XAudioInputOutputRecorder::XAudioInputOutputRecorder(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioOutputRecorder(numOfChannels, numOfSendEfx) {
  setTitle(CfString::fromUTF8("Input Output Recorder"));
}

XAudioInputOutputRecorder::~XAudioInputOutputRecorder() = default;
