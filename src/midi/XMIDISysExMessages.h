#pragma once
// Base of the system-exclusive messages built and read with the packing
// methods of XMIDIMessage.

#include "midi/XMIDIMessage.h"

class XMIDISysExMessages : public XMIDIMessage {
public:
  XMIDISysExMessages() = default;

protected:
  ~XMIDISysExMessages() override = default;
};
