/*
 * Frames a data packet in the held bytes and fills it with sample words through the codec.
 * InitMessage goes first: it clears the packet and writes bytes 0 to 4, which SetDataPacket leaves
 * alone but counts, from byte 1 on, in the checksum.
 */
#include "midi/CXMIDISDSPacket.h"

#include "midi/MIDISDSCodec.h"

double SDS2Sample(const uint8_t* word, uint32_t bitsPerSample) {
  return MIDISDSCodec::wordToSample(word, bitsPerSample);
}

void CXMIDISDSPacket::InitMessage(uint16_t packetNumber, uint8_t deviceID) {
  StoreDeviceID(deviceID);
  MIDISDSCodec::writePacketFrame(packet_, deviceNumber_, packetNumber);
}

uint8_t CXMIDISDSPacket::SDSCheckSum(uint32_t first, uint32_t count) const {
  return MIDISDSCodec::xorOf(packet_, first, count);
}

OSStatus CXMIDISDSPacket::SetDataPacket(const float* samples, uint32_t count, uint32_t bitsPerSample) {
  return MIDISDSCodec::encodePacket(packet_, samples, count, bitsPerSample,
                                    " ERROR: inBufferLength > 60 into CXMIDISDSPacket::SetDataPacket",
                                    " ERROR: inBufferLength > 40 into CXMIDISDSPacket::SetDataPacket");
}
