#pragma once
// The numeric sample-dump header (21 bytes): sample number, bits per sample,
// sample period, length and loop points in words, loop type. Reads log nothing.

#include "midi/CXMIDISDSMessage.h"

class CXMIDISDSHeader : public CXMIDISDSMessage {
public:
  CXMIDISDSHeader() { kind_ = 1; }

  virtual void InitMessage(uint16_t sampleNumber, uint8_t bitPerSample, uint32_t sampleRate, uint32_t sampleLength,
                           uint32_t loopStart, uint32_t loopEnd, uint8_t loopType, uint8_t deviceID);
  virtual uint8_t BitPerSample() const { return packet_.data[6]; }
  // From the period; 44099 and 44101 read as 44100, a period of 0 as 0.
  virtual uint32_t SampleRate() const;
  virtual uint32_t SampleLength() const;
  // Each out-pointer may be null.
  virtual void Loop(uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopType) const;
};
