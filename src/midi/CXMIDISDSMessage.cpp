/*
 * Answers the sample-dump type questions and builds the handshake messages, handing the codec the
 * held packet whenever the caller passes null.
 */
#include "midi/CXMIDISDSMessage.h"

#include "midi/MIDISDSCodec.h"

bool CXMIDISDSMessage::IsMidiSampleDumpStandard(const MIDIPacket* p) const {
  return MIDISDSCodec::isSDS(p ? p : &packet_);
}

uint8_t CXMIDISDSMessage::MidiSDSMsgType(const MIDIPacket* p) const { return MIDISDSCodec::subID(p ? p : &packet_); }

void CXMIDISDSHandshake::InitMessage(uint16_t packetNumber, uint8_t deviceID) {
  StoreDeviceID(deviceID);
  MIDISDSCodec::writeHandshake(packet_, deviceNumber_, uint8_t(kind_), packetNumber);
}
