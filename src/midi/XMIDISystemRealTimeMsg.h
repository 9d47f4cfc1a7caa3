/*
 * Adds to XMIDIMessage a static type test that needs no instance, only a packet pointer.
 */
#pragma once
// A system real-time message (0xF8..0xFF).

#include "midi/XMIDIMessage.h"

class XMIDISystemRealTimeMsg : public XMIDIMessage {
public:
  XMIDISystemRealTimeMsg() = default;
  static bool compareType(const MIDIPacket* p) { return isMIDISystemRealTimeMsg(p); }

protected:
  ~XMIDISystemRealTimeMsg() override = default;
};
