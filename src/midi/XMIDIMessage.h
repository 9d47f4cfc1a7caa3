#pragma once
// One MIDI message held as one packet, with the class tests that sort an
// incoming packet by its status byte and the 7-bit packing of numbers.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "platform/coremidi/MIDIPacket.h"
#include "platform/foundation/StatusException.h"

class XMIDIMessage : public CfObject {
public:
  XMIDIMessage();

  // Read and written in place by callers.
  MIDIPacket* midiMessage() { return &midiMessage_; }
  const MIDIPacket* midiMessage() const { return &midiMessage_; }
  // Null is ignored; a length above 256 is taken as 256.
  void setMIDIMessage(const MIDIPacket* packet);
  virtual int16_t midiMessageID() const { return 0; }

  bool isMIDISysExMsg() const { return isMIDISysExMsg(&midiMessage_); }
  bool isMIDIChannelVoicesMsg() const { return isMIDIChannelVoicesMsg(&midiMessage_); }
  bool isMIDISystemRealTimeMsg() const { return isMIDISystemRealTimeMsg(&midiMessage_); }

  static bool compareType(const MIDIPacket*) { return false; }
  // 0xF0..0xF7 with a length: system exclusive and system common.
  static bool isMIDISysExMsg(const MIDIPacket* p);
  // 0x80..0xEF; the length is not tested.
  static bool isMIDIChannelVoicesMsg(const MIDIPacket* p);
  static bool isMIDISystemRealTimeMsg(const MIDIPacket* p);

  // Four 7-bit groups, the least significant in the low byte.
  static uint32_t setLData(uint32_t value);
  static uint32_t takeLData(uint32_t value) { return setLData(value); }
  // Two 7-bit groups: bits 0..6 in the low byte, 7..13 in the high byte.
  static uint16_t setSData(uint16_t value);
  static uint16_t takeSData(uint16_t value) { return setSData(value); }
  static uint32_t data2Long(const uint8_t* bytes);
  static uint16_t data2Short(const uint8_t* bytes);
  // Bits 7..13 into byte 0, bits 0..6 into byte 1; -50 for null.
  static OSStatus short2Data(uint16_t value, uint8_t* outData);

protected:
  ~XMIDIMessage() override = default;
  MIDIPacket midiMessage_;
};
