#pragma once
// What a processing sheet asks of the object that opened it: to end the
// sheet on the project window once the user has answered.

#include <cstdint>

class XAudioFilePlayerProcessorPrmsDLG;

class XAudioFilePlayerProcessorPrmsDLGOwner {
public:
  virtual void XAudioFileProcessorPrmsDLGEndSheet(XAudioFilePlayerProcessorPrmsDLG* controller, int64_t response) = 0;

protected:
  ~XAudioFilePlayerProcessorPrmsDLGOwner() = default;
};
