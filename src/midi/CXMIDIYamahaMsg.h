#pragma once
// Base of the Yamaha system-exclusive messages (F0 43 ...): the Yamaha test
// and the checksum (two's complement of the byte sum, 7 bits).

#include "midi/CXMIDISystemCommonMsg.h"

inline constexpr int16_t kCXMIDISY99MsgType = 122;  // 0x7A
// The ten characters that follow the SY99 header bytes.
inline constexpr char kCXMIDISY99Signature[] = "LM  0040SA";

class CXMIDIYamahaMsg : public CXMIDISystemCommonMsg {
public:
  CXMIDIYamahaMsg() = default;

  bool IsMessageType(const MIDIPacket* p) const override { return GetYamahaMsgType(p) == kind_; }
  virtual uint8_t GetChecksum(const uint8_t* bytes, int32_t count, int32_t offset) const;
  // Null asks about the held packet.
  virtual bool IsYamahaMsg(const MIDIPacket* p) const;
  virtual uint8_t GetYamahaMsgType(const MIDIPacket* p) const;
};
