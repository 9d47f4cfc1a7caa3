/*
 * Starts each parameter object from process-wide defaults and writes its values back on
 * destruction, so the last object saved sets the next one's start.
 */
#include "midi/CXMidiRxTxPrms.h"

#include <atomic>

namespace {
std::atomic<uint16_t> gDeviceID{0};
std::atomic<uint32_t> gSampleNumber{0};
}  // namespace

CXMidiRxTxPrms::CXMidiRxTxPrms() : deviceID(gDeviceID.load()), sampleNumber(gSampleNumber.load()) {}

CXMidiRxTxPrms::~CXMidiRxTxPrms() { CXMidiRxTxPrms::SaveDefaults(); }

void CXMidiRxTxPrms::SaveDefaults() {
  gDeviceID = deviceID;
  gSampleNumber = sampleNumber;
}

uint16_t CXMidiRxTxPrms::DefaultDeviceID() { return gDeviceID.load(); }
uint32_t CXMidiRxTxPrms::DefaultSampleNumber() { return gSampleNumber.load(); }
