/*
 * Builds the seven-byte dump request, its device ID cut to 7 bits.
 */
#include "midi/CXMIDISDSRqst.h"

#include "midi/MIDISDSCodec.h"

void CXMIDISDSRqst::InitMessage(uint16_t sampleNumber, uint8_t deviceID) {
  StoreDeviceID(deviceID);
  MIDISDSCodec::writeRequest(packet_, deviceNumber_, sampleNumber);
}
