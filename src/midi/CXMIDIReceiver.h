#pragma once
// The receiver of the MIDI controllers' broadcasts; the base answers 0.

#include "core/CXReceiver.h"

class CXMIDIReceiver : public CXReceiver {
public:
  CXMIDIReceiver() = default;
  OSStatus Receive(uint64_t senderType, int32_t message, uint64_t parameter) override {
    return CXReceiver::Receive(senderType, message, parameter);
  }
};
