#pragma once
// A MIDI controller that its port calls when data arrive, instead of being
// polled: registered with the port for as long as it holds it.

#include "midi/CXMIDIController.h"

class CXMIDI_IRQController : public CXMIDIController {
public:
  explicit CXMIDI_IRQController(CXMIDIPortInterface* port);
  ~CXMIDI_IRQController() override;

  OSStatus SetMIDIPort(CXMIDIPortInterface* port) override;
};
