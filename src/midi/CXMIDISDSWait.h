#pragma once
// The numeric sample-dump WAIT message: F0 7E id 7C packet F7.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSWait : public CXMIDISDSHandshake {
public:
  CXMIDISDSWait() : CXMIDISDSHandshake(124) {}
};
