#pragma once
// Puts a port's received packets onto the integer message bus as message
// 37870 (parameter: the packet's address), waits a bounded time for a
// message, and forwards sends to the port. Holds one reference on its port.

#include "core/CXController.h"
#include "midi/CXMIDIMessage.h"
#include "midi/CXMIDIPortInterface.h"

inline constexpr int32_t kCXMIDIControllerMessage = 37870;

class CXMIDIController : public CXController {
public:
  CXMIDIController() = default;
  explicit CXMIDIController(CXMIDIPortInterface* port);
  ~CXMIDIController() override;

  virtual OSStatus SetMIDIPort(CXMIDIPortInterface* port);
  // Broadcasts every waiting packet; answers the last receive result.
  virtual uint8_t ReadPendingMessages();
  virtual int32_t ReceiveMessage(MIDIPacket* out);
  // Polls without sleeping; reads the port at least once.
  virtual bool WaitForAnyMessage(uint32_t milliseconds);
  // Drops packets of other types while it waits.
  virtual bool WaitForMessage(CXMIDIMessage* message, uint32_t milliseconds);
  // -50 without a port.
  virtual OSStatus SendMessage(const MIDIPacket* packet);

  CXMIDIPortInterface* GetMIDIPort() const noexcept { return port_; }

protected:
  CXMIDIPortInterface* port_ = nullptr;
};
