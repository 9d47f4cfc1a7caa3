#include "midi/XMIDISDSHeader.h"

#include "platform/foundation/SystemLog.h"

XMIDISDSHeader::XMIDISDSHeader(uint8_t deviceID, uint16_t sampleNumber, uint8_t bitPerSample, uint32_t sampleRate,
                               uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd, uint8_t loopMode)
    : XMIDISDSMessage(deviceID & 0x7F) {
  SystemLog("---- MIDISDSHeader ----");
  SystemLogf("sampleLength: %d", static_cast<int>(sampleLength));
  SystemLogf("loopStart: %d", static_cast<int>(loopStart));
  SystemLogf("loopEnd: %d", static_cast<int>(loopEnd));
  build(kXMIDISDSHeaderID, 21);
  uint8_t* d = midiMessage_.data;
  put14(d + 4, sampleNumber);
  d[6] = bitPerSample & 0x7F;
  put21(d + 7, periodOfRate(sampleRate));
  put21(d + 10, sampleLength);
  put21(d + 13, loopStart);
  put21(d + 16, loopEnd);
  d[19] = loopMode & 0x7F;
}

uint32_t XMIDISDSHeader::periodOfRate(uint32_t rate) {
  return rate == 0 ? 0 : static_cast<uint32_t>(1000000000.0 / static_cast<double>(rate));
}

uint32_t XMIDISDSHeader::rateOfPeriod(uint32_t period) {
  if (period == 0) return 0;
  const auto rate = static_cast<uint32_t>(1000000000.0 / static_cast<double>(period));
  return rate == 44099 || rate == 44101 ? 44100 : rate;
}

uint32_t XMIDISDSHeader::sampleRate() const { return rateOfPeriod(samplePeriod()); }

uint32_t XMIDISDSHeader::sampleLength() const {
  const uint32_t v = get21(midiMessage_.data + 10);
  SystemLogf("sampleLength: %d", static_cast<int>(v));
  return v;
}

void XMIDISDSHeader::loop(uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopMode) const {
  const uint8_t* d = midiMessage_.data;
  if (loopStart) {
    *loopStart = get21(d + 13);
    SystemLogf("loopStart: %d", static_cast<int>(*loopStart));
  }
  if (loopEnd) {
    *loopEnd = get21(d + 16);
    SystemLogf("loopEnd: %d", static_cast<int>(*loopEnd));
  }
  if (loopMode) *loopMode = d[19];
}
