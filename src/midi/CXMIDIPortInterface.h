#pragma once
// What the numeric MIDI controllers and the device pop-up controllers need
// of a port: reference counting, sending, receiving with the results
// 0 (nothing waited), 1 (filled, more may wait) or 2 (filled, the last),
// a controller to call when data arrive, and the device roles: the count,
// the names by 0-based position, the current position and a command channel.

#include <cstdint>
#include <string>

#include "core/CXReferenceable.h"
#include "platform/coremidi/MIDIPacket.h"
#include "platform/foundation/StatusException.h"

class CXMIDIController;

// Command of the channel: choose the device; the parameter is a signed
// 32-bit 0-based position, -1 for none.
inline constexpr int32_t kCXMIDIPortSetDeviceCmd = 10348;

inline constexpr int32_t kCXMIDIPortReceiveNone = 0;
inline constexpr int32_t kCXMIDIPortReceiveMore = 1;
inline constexpr int32_t kCXMIDIPortReceiveLast = 2;

class CXMIDIPortInterface : public virtual CXReferenceable {
public:
  virtual OSStatus SendPacket(const MIDIPacket* packet) = 0;
  virtual int32_t ReceivePacket(MIDIPacket* out) = 0;
  // Null unregisters. The port calls the controller's ReadPendingMessages
  // on its own thread when data arrive.
  virtual void RegisterController(CXMIDIController* controller) = 0;

  virtual int32_t GetNumDevices() = 0;
  // False when there is no device at the position.
  virtual bool GetDeviceName(int32_t position, std::string* name) = 0;
  // Negative when no device is chosen.
  virtual int32_t GetCurrentDevice() = 0;
  virtual OSStatus DoCommand(int32_t message, void* parameter) = 0;
};
