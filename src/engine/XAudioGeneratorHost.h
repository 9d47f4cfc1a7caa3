#pragma once
// What a source asks of an output bus it connects to: keep it in, or drop it
// from, the bus's list of sources. The output bus implements it.

#include "platform/foundation/StatusException.h"

class XAudioGenerator;

class XAudioGeneratorHost {
public:
  virtual ~XAudioGeneratorHost() = default;
  virtual OSStatus addAudioGenerator(XAudioGenerator* source) = 0;
  virtual OSStatus removeAudioGenerator(XAudioGenerator* source) = 0;
};
