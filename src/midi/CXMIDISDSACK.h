#pragma once
// The numeric sample-dump ACK message: F0 7E id 7F packet F7.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSACK : public CXMIDISDSHandshake {
public:
  CXMIDISDSACK() : CXMIDISDSHandshake(127) {}
};
