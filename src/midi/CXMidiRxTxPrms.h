#pragma once
// A MIDI transfer's parameters: the ports (not owned), device ID and sample
// number, which start from and are saved into the class defaults.

#include <cstdint>

#include "midi/CXNetworkTxRxPrms.h"

class CXMIDIPortInterface;
using CXMIDIInPort = CXMIDIPortInterface;
using CXMIDIOutPort = CXMIDIPortInterface;

class CXMidiRxTxPrms : public CXNetworkTxRxPrms {
public:
  CXMidiRxTxPrms();
  ~CXMidiRxTxPrms() override;
  void SaveDefaults() override;

  CXMIDIInPort* inPort = nullptr;
  CXMIDIOutPort* outPort = nullptr;
  uint16_t deviceID = 0;
  uint32_t sampleNumber = 0;

  static uint16_t DefaultDeviceID();
  static uint32_t DefaultSampleNumber();
};
