/*
 * Frames, fills and decodes sample-dump data packets through MIDISDSCodec. The constructor writes
 * the frame, and setDataPacket then puts samples into the same packet.
 */
#include "midi/XMIDISDSPacket.h"

#include "midi/MIDISDSCodec.h"

XMIDISDSPacket::XMIDISDSPacket(uint8_t deviceID, uint16_t packetNumber) : XMIDISDSMessage(deviceID & 0x7F) {
  MIDISDSCodec::writePacketFrame(midiMessage_, deviceID_, packetNumber);
}

uint8_t XMIDISDSPacket::SDSCheckSum(uint32_t first, uint32_t count) const {
  // The mask keeps the result a valid data byte, whatever the top bits of the bytes were.
  return MIDISDSCodec::xorOf(midiMessage_, first, count) & 0x7F;
}

uint32_t XMIDISDSPacket::samplesPerPacket(uint32_t bits) { return MIDISDSCodec::samplesPerPacket(bits); }

int32_t XMIDISDSPacket::setDataPacket(const float* samples, uint32_t count, uint32_t bitsPerSample) {
  return MIDISDSCodec::encodePacket(midiMessage_, samples, count, bitsPerSample,
                                    " ERROR: inBufferLength > 60 into [XMIDISDSPacket setDataPacket]",
                                    " ERROR: bufferLength > 40 into [XMIDISDSPacket setDataPacket]");
}

double XMIDISDSPacket::SDS2Sample(const uint8_t* w, uint32_t bits) { return MIDISDSCodec::wordToSample(w, bits); }

uint32_t XMIDISDSPacket::dataPacketToFloatBuffer(float* buffer, uint32_t bits) const {
  const uint32_t n = samplesPerPacket(bits);
  // Tested before the division below, as n is 0 above 28 bits. The buffer must have room for n
  // floats.
  if (n == 0 || !buffer) return 0;
  // Bytes per word: 16 bits give 40 words, so 120 / 40 = 3, and word 2 starts 6 bytes into the
  // data.
  const uint32_t width = MIDISDSCodec::kDataBytes / n;
  for (uint32_t i = 0; i < n; ++i)
    buffer[i] = static_cast<float>(SDS2Sample(midiMessage_.data + MIDISDSCodec::kDataStart + width * i, bits));
  return n;
}
