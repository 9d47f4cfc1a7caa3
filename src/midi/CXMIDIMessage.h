#pragma once
// Root of the numeric MIDI message family: one packet and a message kind,
// the three status tests and the 7-bit packing functions.

#include <cstdint>

#include "core/CXException.h"
#include "platform/coremidi/MIDIPacket.h"

// Status tests on a packet; all false for a null packet.
bool IsSystemCommonMsg(const MIDIPacket* p);    // length not 0, status 0xF0..0xF7
bool IsChannelVoicesMsg(const MIDIPacket* p);   // status 0x80..0xEF, length not tested
bool IsSystemRealTimeMsg(const MIDIPacket* p);  // length not 0, status 0xF8..0xFF

// 7-bit packing, least significant group first unless named otherwise.
uint32_t MIDIJoin21Bits(const uint8_t* bytes);
uint32_t MIDIJoin14Bits(const uint8_t* bytes);
OSStatus MIDIWrite14BitsMSBFirst(uint32_t value, uint8_t* bytes);
uint32_t MIDISplit28Bits(uint32_t value);
uint16_t MIDISplit14Bits(uint32_t value);

class CXMIDIMessage {
public:
  CXMIDIMessage();
  virtual ~CXMIDIMessage();

  virtual MIDIPacket* GetMIDIPacket() { return &packet_; }
  virtual bool IsChannelVoicesMsg() const { return ::IsChannelVoicesMsg(&packet_); }
  virtual bool IsSystemCommonMsg() const { return ::IsSystemCommonMsg(&packet_); }
  virtual bool IsSystemRealTimeMsg() const { return ::IsSystemRealTimeMsg(&packet_); }
  virtual bool IsMessageType(const MIDIPacket* p) const = 0;
  virtual int16_t GetMessageType() const { return kind_; }
  // -50 for a null packet or one longer than 256 bytes; data bytes past the
  // new length keep their values.
  virtual OSStatus SetMIDIPacket(const MIDIPacket* p);

protected:
  MIDIPacket packet_;
  int16_t kind_ = 0;
};
