#pragma once
// What a sound source asks of the project it belongs to: the project's
// audio-file factory. The project document implements it.

#include "platform/corefoundation/CfRef.h"

class XAudioFileFactory;

class XAudioSourceProject {
public:
  virtual ~XAudioSourceProject() = default;
  virtual Ref<XAudioFileFactory> audioFileFactory() const = 0;
};
