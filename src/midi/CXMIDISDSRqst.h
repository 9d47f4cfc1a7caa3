#pragma once
// The numeric sample-dump request: F0 7E id 03 sample(14 bits) F7.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSRqst : public CXMIDISDSMessage {
public:
  CXMIDISDSRqst() { kind_ = 3; }
  virtual void InitMessage(uint16_t sampleNumber, uint8_t deviceID);
};
