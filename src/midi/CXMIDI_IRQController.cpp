/*
 * Keeps the controller registered with its port, moving the registration when the port changes.
 */
#include "midi/CXMIDI_IRQController.h"

CXMIDI_IRQController::CXMIDI_IRQController(CXMIDIPortInterface* port) : CXMIDIController(port) {
  if (port_) port_->RegisterController(this);
}

CXMIDI_IRQController::~CXMIDI_IRQController() {
  if (port_) port_->RegisterController(nullptr);
}

OSStatus CXMIDI_IRQController::SetMIDIPort(CXMIDIPortInterface* port) {
  // The new port is referenced before the old one is released, so setting the same port again
  // cannot drop its last reference.
  if (port) port->Reference();
  if (port_) {
    port_->RegisterController(nullptr);
    port_->Dereference();
  }
  port_ = port;
  if (port_) port_->RegisterController(this);
  return 0;
}
