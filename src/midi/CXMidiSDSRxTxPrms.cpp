/*
 * Keeps the sample dump's defaults apart from those of the plain MIDI transfer. An object loads
 * them when built and saves them when destroyed, and saving also updates the base's set.
 */
#include "midi/CXMidiSDSRxTxPrms.h"

#include <atomic>

namespace {
std::atomic<uint16_t> gDeviceID{0};
std::atomic<uint16_t> gSampleNumber{0};
std::atomic<uint16_t> gBitDepth{16};
std::atomic<bool> gHandshaking{true};
}  // namespace

CXMidiSDSRxTxPrms::CXMidiSDSRxTxPrms() : bitDepth(gBitDepth.load()), handshaking(gHandshaking.load()) {
  // The base constructor has already filled these two from its own defaults, so they are replaced
  // here.
  deviceID = gDeviceID.load();
  sampleNumber = gSampleNumber.load();
}

CXMidiSDSRxTxPrms::~CXMidiSDSRxTxPrms() { CXMidiSDSRxTxPrms::SaveDefaults(); }

void CXMidiSDSRxTxPrms::SaveDefaults() {
  gDeviceID = deviceID;
  // This default keeps 16 bits, so 65537 is stored as 1; the base's default keeps all 32.
  gSampleNumber = static_cast<uint16_t>(sampleNumber & 0xFFFF);
  gBitDepth = bitDepth;
  gHandshaking = handshaking;
  CXMidiRxTxPrms::SaveDefaults();
}

void CXMidiSDSRxTxPrms::SetDefaultHandshaking(bool on) { gHandshaking = on; }
bool CXMidiSDSRxTxPrms::GetDefaultHandshaking() { return gHandshaking.load(); }
uint16_t CXMidiSDSRxTxPrms::DefaultDeviceID() { return gDeviceID.load(); }
uint16_t CXMidiSDSRxTxPrms::DefaultSampleNumber() { return gSampleNumber.load(); }
uint16_t CXMidiSDSRxTxPrms::DefaultBitDepth() { return gBitDepth.load(); }
