#pragma once
// The sample-dump data packet (127 bytes): running number, 120 data bytes,
// checksum. Samples are unsigned offset-binary words, left-justified, the
// highest 7 bits in the first byte.

#include "midi/XMIDISDSMessage.h"

inline constexpr OSStatus kXMIDISDSPacketOverflow = 12019;  // MIDISDSCodec::kTooManySamples

class XMIDISDSPacket : public XMIDISDSMessage {
public:
  XMIDISDSPacket() = default;
  explicit XMIDISDSPacket(uint8_t deviceID, uint16_t packetNumber = 0);

  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSPacketID); }

  uint8_t runningPacket() const noexcept { return midiMessage_.data[4]; }
  void setRunningPacket(uint8_t v) noexcept { midiMessage_.data[4] = v & 0x7F; }
  void incRunningPacket() noexcept { midiMessage_.data[4] = (midiMessage_.data[4] + 1) & 0x7F; }

  // XOR of `count` data bytes from `first` on, masked to 7 bits.
  uint8_t SDSCheckSum(uint32_t first, uint32_t count) const;
  uint8_t checksum() const noexcept { return midiMessage_.data[125]; }
  bool hasValidChecksum() const { return SDSCheckSum(1, 124) == (midiMessage_.data[125] & 0x7F); }

  // Encodes at most 60 (up to 14 bits) or 40 samples, clipped to -1..+1;
  // 12019 when more were given. Fills the rest with 0, writes the checksum.
  int32_t setDataPacket(const float* samples, uint32_t count, uint32_t bitsPerSample);
  // Decodes every word of the packet; 0 above 28 bits.
  uint32_t dataPacketToFloatBuffer(float* buffer, uint32_t bitsPerSample) const;
  static double SDS2Sample(const uint8_t* word, uint32_t bitsPerSample);

  // Words of a full packet for a depth: 120, 60, 40, 30, or 0 above 28 bits.
  static uint32_t samplesPerPacket(uint32_t bitsPerSample);

protected:
  ~XMIDISDSPacket() override = default;
};
