/*
 * Recognises real-time messages by handing the packet to the global IsSystemRealTimeMsg function.
 */
#pragma once
// A system real-time message (0xF8..0xFF).

#include "midi/CXMIDIMessage.h"

class CXMIDISystemRealTimeMsg : public CXMIDIMessage {
public:
  CXMIDISystemRealTimeMsg() = default;
  bool IsMessageType(const MIDIPacket* p) const override { return ::IsSystemRealTimeMsg(p); }
};
