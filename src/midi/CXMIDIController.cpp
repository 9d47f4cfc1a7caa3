/*
 * Moves packets from a referenced port to the bus, either by draining the port or by polling it
 * for one wanted type. Both ways consume packets from the same port, so a packet taken by one is
 * not seen by the other.
 */
#include "midi/CXMIDIController.h"

#include "core/CXTimeUtilities.h"

CXMIDIController::CXMIDIController(CXMIDIPortInterface* port) : port_(port) {
  if (port_) port_->Reference();
}

CXMIDIController::~CXMIDIController() {
  if (port_) port_->Dereference();
  port_ = nullptr;
}

OSStatus CXMIDIController::SetMIDIPort(CXMIDIPortInterface* port) {
  // The new port is referenced before the old one is released; in the other order, setting the
  // same port again could destroy it if this were its last reference.
  if (port) port->Reference();
  if (port_) port_->Dereference();
  port_ = port;
  return 0;
}

uint8_t CXMIDIController::ReadPendingMessages() {
  if (!port_) return 0;
  int32_t result = 0;
  do {
    MIDIPacket packet{};
    result = port_->ReceivePacket(&packet);
    if (result == kCXMIDIPortReceiveNone) return 0;
    // The packet lives on the stack for one pass, so a listener that needs it after the broadcast
    // must copy it.
    Broadcast(kCXMIDIControllerMessage, reinterpret_cast<uint64_t>(&packet));
  } while (result == kCXMIDIPortReceiveMore);
  return static_cast<uint8_t>(result);
}

int32_t CXMIDIController::ReceiveMessage(MIDIPacket* out) {
  if (port_) return port_->ReceivePacket(out);
  if (out) out->length = 0;
  return 0;
}

bool CXMIDIController::WaitForAnyMessage(uint32_t milliseconds) {
  const uint64_t start = CXTimeUtilities::CurrentTimeInMSec();
  do {
    if (ReadPendingMessages() != 0) return true;
  } while (CXTimeUtilities::CurrentTimeInMSec() <= start + milliseconds);
  return false;
}

bool CXMIDIController::WaitForMessage(CXMIDIMessage* message, uint32_t milliseconds) {
  if (!message || !port_) return false;
  const uint64_t start = CXTimeUtilities::CurrentTimeInMSec();
  do {
    MIDIPacket packet{};
    if (ReceiveMessage(&packet) != 0 && message->IsMessageType(&packet)) {
      // The caller's message is filled before the broadcast, so listeners already find it updated.
      message->SetMIDIPacket(&packet);
      Broadcast(kCXMIDIControllerMessage, reinterpret_cast<uint64_t>(&packet));
      return true;
    }
  } while (CXTimeUtilities::CurrentTimeInMSec() <= start + milliseconds);
  return false;
}

OSStatus CXMIDIController::SendMessage(const MIDIPacket* packet) {
  return port_ ? port_->SendPacket(packet) : kCXErrParam;
}
