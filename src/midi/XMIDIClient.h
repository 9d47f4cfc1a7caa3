#pragma once
// The process's MIDI client: absent until MIDI is started. It knows the input
// sources the device layer found and the default input device and channel
// that new input ports take.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class XMIDIClient : public CfObject {
public:
  // A default device index of -1 means no input device.
  explicit XMIDIClient(int32_t defaultInputDeviceIndex = -1, int32_t defaultInputChannel = 16);

  // Null before MIDI was started.
  static Ref<XMIDIClient> sharedMIDIClient();
  // Start-up installs the client; null stops MIDI.
  static void setSharedMIDIClient(const Ref<XMIDIClient>& client);

  std::vector<std::string> inputSourceNames() const;
  void setInputSourceNames(std::vector<std::string> names);
  uint32_t numOfInputSources() const;

  int32_t defaultInputDeviceIndex() const noexcept { return defaultInputDeviceIndex_; }
  void setDefaultInputDeviceIndex(int32_t index) noexcept { defaultInputDeviceIndex_ = index; }
  int32_t defaultInputChannel() const noexcept { return defaultInputChannel_; }
  void setDefaultInputChannel(int32_t channel) noexcept { defaultInputChannel_ = channel; }

protected:
  ~XMIDIClient() override = default;

private:
  mutable std::mutex mutex_;
  std::vector<std::string> inputSourceNames_;
  int32_t defaultInputDeviceIndex_;
  int32_t defaultInputChannel_;
};
