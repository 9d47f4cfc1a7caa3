#pragma once
// The numeric sample-dump CANCEL message: F0 7E id 7D packet F7.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSCancel : public CXMIDISDSHandshake {
public:
  CXMIDISDSCancel() : CXMIDISDSHandshake(125) {}
};
