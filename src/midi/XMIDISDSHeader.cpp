/*
 * Writes and reads the sample-dump header in the inherited packet, leaving the byte layout to
 * MIDISDSCodec. The getters decode the packet anew on each call, so they serve a received header
 * as well as a built one.
 */
#include "midi/XMIDISDSHeader.h"

#include "midi/MIDISDSCodec.h"
#include "platform/foundation/SystemLog.h"

XMIDISDSHeader::XMIDISDSHeader(uint8_t deviceID, uint16_t sampleNumber, uint8_t bitPerSample, uint32_t sampleRate,
                               uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd, uint8_t loopMode)
    : XMIDISDSMessage(deviceID & 0x7F) {
  SystemLog("---- MIDISDSHeader ----");
  SystemLogf("sampleLength: %d", static_cast<int>(sampleLength));
  SystemLogf("loopStart: %d", static_cast<int>(loopStart));
  SystemLogf("loopEnd: %d", static_cast<int>(loopEnd));
  // Takes the masked deviceID_, not the parameter: 0x85 is written as 0x05, since a data byte
  // inside system exclusive must keep its top bit clear.
  MIDISDSCodec::writeHeader(midiMessage_, deviceID_, sampleNumber, bitPerSample, sampleRate, sampleLength, loopStart,
                            loopEnd, loopMode);
}

uint32_t XMIDISDSHeader::periodOfRate(uint32_t rate) { return MIDISDSCodec::periodOfRate(rate); }

uint32_t XMIDISDSHeader::rateOfPeriod(uint32_t period) { return MIDISDSCodec::rateOfPeriod(period); }

uint32_t XMIDISDSHeader::sampleRate() const { return MIDISDSCodec::headerSampleRate(midiMessage_); }

uint32_t XMIDISDSHeader::sampleLength() const {
  const uint32_t v = MIDISDSCodec::headerSampleLength(midiMessage_);
  // Logged on each call, so a caller in a loop does better to keep the result.
  SystemLogf("sampleLength: %d", static_cast<int>(v));
  return v;
}

void XMIDISDSHeader::loop(uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopMode) const {
  MIDISDSCodec::headerLoop(midiMessage_, loopStart, loopEnd, loopMode);
  // Read back only after the codec has filled it, and skipped for a null pointer.
  if (loopStart) SystemLogf("loopStart: %d", static_cast<int>(*loopStart));
  if (loopEnd) SystemLogf("loopEnd: %d", static_cast<int>(*loopEnd));
}
