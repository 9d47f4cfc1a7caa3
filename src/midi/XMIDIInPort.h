#pragma once
// A MIDI input port on the shared client: a message controller that passes
// every incoming MIDI message to its receivers as "kXMIDIInPortMidiMessage".
// It starts on the client's default input device and channel, connected
// when that device is one of the client's sources.

#include <atomic>
#include <cstdint>

#include "core/XController.h"
#include "midi/XMIDIClient.h"

inline constexpr const char kXMIDIInPortMidiMessage[] = "kXMIDIInPortMidiMessage";
// Channel value meaning every channel.
inline constexpr int32_t kXMIDIAllChannels = 16;

class XMIDIInPort : public XController {
public:
  XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex);

  // Connects (true) or disconnects the port's source: 0, or 'iErr' when the
  // device index names no source of the client.
  OSStatus openCloseConnection(bool open);
  bool isConnected() const noexcept { return connected_.load(std::memory_order_acquire); }

  int32_t midiChannel() const noexcept { return midiChannel_.load(std::memory_order_relaxed); }
  void setMidiChannel(int32_t channel) noexcept { midiChannel_.store(channel, std::memory_order_relaxed); }
  int32_t midiDeviceIndex() const noexcept { return midiDeviceIndex_; }
  void setMidiDeviceIndex(int32_t index);
  bool useSysex() const noexcept { return useSysex_; }
  Ref<XMIDIClient> client() const { return client_; }

  // Called by the device layer for each incoming message (any thread); a
  // message is dropped while the port is not connected.
  void receiveMIDIMessage(const CfRef& message);

protected:
  ~XMIDIInPort() override = default;

private:
  Ref<XMIDIClient> client_;
  bool useSysex_;
  std::atomic<int32_t> midiChannel_;
  int32_t midiDeviceIndex_;
  std::atomic<bool> connected_{false};
};
