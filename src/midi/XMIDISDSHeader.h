#pragma once
// The sample-dump header (21 bytes): sample number, bits per sample, sample
// period in nanoseconds, length and loop points in words, loop type.

#include "midi/XMIDISDSMessage.h"

inline constexpr uint8_t kXMIDISDSLoopForward = 0x00;
inline constexpr uint8_t kXMIDISDSLoopAlternating = 0x01;
inline constexpr uint8_t kXMIDISDSLoopOff = 0x7F;

class XMIDISDSHeader : public XMIDISDSMessage {
public:
  // An empty message; a received one is copied in with setMIDIMessage.
  XMIDISDSHeader() = default;
  XMIDISDSHeader(uint8_t deviceID, uint16_t sampleNumber, uint8_t bitPerSample, uint32_t sampleRate,
                 uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd, uint8_t loopMode);

  static bool compareType(const MIDIPacket* p) { return hasSubID(p, kXMIDISDSHeaderID); }

  uint16_t sampleNumber() const { return static_cast<uint16_t>(get14(midiMessage_.data + 4)); }
  uint8_t bitPerSample() const { return midiMessage_.data[6]; }
  uint32_t samplePeriod() const { return get21(midiMessage_.data + 7); }
  // 1e9 / period; 44099 and 44101 read as 44100, a period of 0 as 0.
  uint32_t sampleRate() const;
  uint32_t sampleLength() const;
  // Each out-pointer may be null.
  void loop(uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopMode) const;

  static uint32_t periodOfRate(uint32_t rate);
  static uint32_t rateOfPeriod(uint32_t period);

protected:
  ~XMIDISDSHeader() override = default;
};
