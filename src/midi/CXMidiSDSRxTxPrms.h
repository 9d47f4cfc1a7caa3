#pragma once
// A sample dump's parameters: the MIDI transfer's plus bit depth and
// handshake, with defaults of their own (16 bits, handshake on).

#include "midi/CXMidiRxTxPrms.h"

class CXMidiSDSRxTxPrms : public CXMidiRxTxPrms {
public:
  CXMidiSDSRxTxPrms();
  ~CXMidiSDSRxTxPrms() override;
  void SaveDefaults() override;

  uint16_t bitDepth = 16;
  bool handshaking = true;

  static void SetDefaultHandshaking(bool on);
  static bool GetDefaultHandshaking();
  static uint16_t DefaultDeviceID();
  static uint16_t DefaultSampleNumber();
  static uint16_t DefaultBitDepth();
};
