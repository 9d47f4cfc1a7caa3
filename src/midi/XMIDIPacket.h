#pragma once
// One MIDI packet as an object: the parameter of "kXMIDIEventMsg".

#include <cstring>

#include "platform/corefoundation/CfRef.h"
#include "platform/coremidi/MIDIPacket.h"

class XMIDIPacket : public CfObject {
public:
  XMIDIPacket() { std::memset(&midiPacket_, 0, sizeof midiPacket_); }
  // The time stamp and the first `length` (at most 256) bytes; the rest zero.
  XMIDIPacket(uint64_t timeStamp, uint16_t length, const uint8_t* data) : XMIDIPacket() {
    midiPacket_.timeStamp = timeStamp;
    midiPacket_.length = length < kMIDIPacketDataSize ? length : kMIDIPacketDataSize;
    if (data) std::memcpy(midiPacket_.data, data, midiPacket_.length);
  }

  // Copies the whole record.
  void setMidiPacket(const MIDIPacket* packet) {
    if (packet) std::memcpy(&midiPacket_, packet, sizeof midiPacket_);
  }
  const MIDIPacket* midiPacket() const { return &midiPacket_; }
  MIDIPacket* midiPacket() { return &midiPacket_; }

protected:
  ~XMIDIPacket() override = default;

private:
  MIDIPacket midiPacket_;
};
