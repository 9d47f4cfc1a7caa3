#pragma once
// Base of the system-exclusive messages: the device number they address.
// Its own type test accepts nothing; each message kind answers for itself.

#include "midi/CXMIDIMessage.h"

class CXMIDISystemCommonMsg : public CXMIDIMessage {
public:
  CXMIDISystemCommonMsg() = default;
  bool IsMessageType(const MIDIPacket*) const override { return false; }
  virtual uint8_t GetDeviceNumber() const { return deviceNumber_; }
  virtual void SetDeviceNumber(uint8_t n) { deviceNumber_ = n; }

protected:
  uint8_t deviceNumber_ = 0;
};
