#pragma once
// Base of the sample-dump messages: one universal non-real-time system
// exclusive message (F0 7E device sub-ID ... F7) and the device ID it
// addresses. Multi-byte fields hold 7 bits per byte, the lowest group first.

#include <cstdint>

#include "midi/XMIDISysExMessages.h"

inline constexpr uint8_t kXMIDISDSHeaderID = 0x01;
inline constexpr uint8_t kXMIDISDSPacketID = 0x02;
inline constexpr uint8_t kXMIDISDSRqstID = 0x03;
inline constexpr uint8_t kXMIDISDSWaitID = 0x7C;
inline constexpr uint8_t kXMIDISDSCancelID = 0x7D;
inline constexpr uint8_t kXMIDISDSNACKID = 0x7E;
inline constexpr uint8_t kXMIDISDSACKID = 0x7F;

// The header's length and loop fields are 21 bits wide.
inline constexpr uint32_t kXMIDISDSMaxSampleLength = 2097151;

class XMIDISDSMessage : public XMIDISysExMessages {
public:
  explicit XMIDISDSMessage(uint8_t deviceID = 0) : deviceID_(deviceID) {}

  uint8_t deviceID() const noexcept { return deviceID_; }
  // Byte 2 of a built message is not rewritten.
  void setDeviceID(uint8_t v) noexcept { deviceID_ = v; }

  static bool isMidiSampleDumpStandard(const MIDIPacket* p);
  // Byte 3 of an SDS packet, else 0; null asks about the object's own packet.
  uint8_t midiSDSMsgType(const MIDIPacket* p = nullptr) const;

  // 14- and 21-bit fields, lowest group first; larger values keep their low bits.
  static void put14(uint8_t* at, uint32_t v);
  static void put21(uint8_t* at, uint32_t v);
  static uint32_t get14(const uint8_t* at);
  static uint32_t get21(const uint8_t* at);

protected:
  ~XMIDISDSMessage() override = default;
  static bool hasSubID(const MIDIPacket* p, uint8_t subID) {
    return p && p->data[0] == 0xF0 && p->data[1] == 0x7E && p->data[3] == subID;
  }

  uint8_t deviceID_;
};

// ACK, NAK, WAIT and CANCEL: F0 7E id sub packet F7.
class XMIDISDSHandshake : public XMIDISDSMessage {
public:
  XMIDISDSHandshake(uint8_t subID, uint8_t deviceID, uint16_t packetNumber);
  uint8_t packetNumber() const noexcept { return midiMessage_.data[4]; }
  void setPacketNumber(uint8_t v) noexcept { midiMessage_.data[4] = v & 0x7F; }

protected:
  ~XMIDISDSHandshake() override = default;
};
