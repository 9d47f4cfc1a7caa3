#pragma once
// The numeric sample-dump NAK message: F0 7E id 7E packet F7.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSNACK : public CXMIDISDSHandshake {
public:
  CXMIDISDSNACK() : CXMIDISDSHandshake(126) {}
};
