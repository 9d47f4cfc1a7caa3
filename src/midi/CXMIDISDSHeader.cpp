/*
 * Builds the dump header in the held packet and reads its fields back, leaving the byte work to
 * MIDISDSCodec. The readers decode whatever bytes the packet holds, so InitMessage or a received
 * header has to come first.
 */
#include "midi/CXMIDISDSHeader.h"

#include "midi/MIDISDSCodec.h"

void CXMIDISDSHeader::InitMessage(uint16_t sampleNumber, uint8_t bitPerSample, uint32_t sampleRate,
                                  uint32_t sampleLength, uint32_t loopStart, uint32_t loopEnd, uint8_t loopType,
                                  uint8_t deviceID) {
  // Cuts the ID to 7 bits first, because the codec writes it as given.
  StoreDeviceID(deviceID);
  MIDISDSCodec::writeHeader(packet_, deviceNumber_, sampleNumber, bitPerSample, sampleRate, sampleLength, loopStart,
                            loopEnd, loopType);
}

uint32_t CXMIDISDSHeader::SampleRate() const { return MIDISDSCodec::headerSampleRate(packet_); }

uint32_t CXMIDISDSHeader::SampleLength() const { return MIDISDSCodec::headerSampleLength(packet_); }

void CXMIDISDSHeader::Loop(uint32_t* loopStart, uint32_t* loopEnd, uint8_t* loopType) const {
  MIDISDSCodec::headerLoop(packet_, loopStart, loopEnd, loopType);
}
