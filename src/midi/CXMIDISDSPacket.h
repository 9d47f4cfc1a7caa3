#pragma once
// The numeric sample-dump data packet (127 bytes): running number, 120 data
// bytes, checksum; the same sample words as XMIDISDSPacket. Words are read
// one at a time with SDS2Sample.

#include "midi/CXMIDISDSMessage.h"

// One left-justified offset-binary word as -1..+1.
double SDS2Sample(const uint8_t* word, uint32_t bitsPerSample);

class CXMIDISDSPacket : public CXMIDISDSMessage {
public:
  CXMIDISDSPacket() { kind_ = 2; }

  virtual void InitMessage(uint16_t packetNumber, uint8_t deviceID);
  // XOR of `count` data bytes from `first` on, not masked.
  virtual uint8_t SDSCheckSum(uint32_t first, uint32_t count) const;
  virtual void SetRunningPacket(uint8_t n) { packet_.data[4] = n & 0x7F; }
  virtual uint8_t RunningPacket() const { return packet_.data[4]; }
  virtual void IncRunningPacket() { packet_.data[4] = (packet_.data[4] + 1) & 0x7F; }
  // At most 60 (up to 14 bits) or 40 samples, clipped to -1..+1; 12019 when
  // more were given. Fills the rest with 0, writes the checksum.
  virtual OSStatus SetDataPacket(const float* samples, uint32_t count, uint32_t bitsPerSample);
};
