#include "midi/XMIDIClient.h"

namespace {

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

Ref<XMIDIClient>& sharedSlot() {
  static Ref<XMIDIClient> client;
  return client;
}

}  // namespace

XMIDIClient::XMIDIClient(int32_t defaultInputDeviceIndex, int32_t defaultInputChannel)
    : defaultInputDeviceIndex_(defaultInputDeviceIndex), defaultInputChannel_(defaultInputChannel) {}

Ref<XMIDIClient> XMIDIClient::sharedMIDIClient() {
  std::lock_guard<std::mutex> g(sharedMutex());
  return sharedSlot();
}

void XMIDIClient::setSharedMIDIClient(const Ref<XMIDIClient>& client) {
  Ref<XMIDIClient> old;
  {
    std::lock_guard<std::mutex> g(sharedMutex());
    old = std::move(sharedSlot());
    sharedSlot() = client;
  }
}

std::vector<std::string> XMIDIClient::inputSourceNames() const {
  std::lock_guard<std::mutex> g(mutex_);
  return inputSourceNames_;
}

void XMIDIClient::setInputSourceNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> g(mutex_);
  inputSourceNames_ = std::move(names);
}

uint32_t XMIDIClient::numOfInputSources() const {
  std::lock_guard<std::mutex> g(mutex_);
  return static_cast<uint32_t>(inputSourceNames_.size());
}
