#pragma once
// The property listeners of one audio object (the system or a device): added,
// removed by selector, procedure and client data, and called for a changed
// selector. A listener may remove itself while it is being called.

#include <mutex>
#include <vector>

#include "platform/coreaudio/AudioHardwareTypes.h"

class AudioPropertyListeners {
public:
  // -50 for a null procedure.
  OSStatus add(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc, void* clientData);
  // kAudioHardwareIllegalOperationError when no such listener was added.
  OSStatus remove(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc, void* clientData);
  // Calls every listener of `selector` with object's global address of it.
  void deliver(AudioObjectID object, uint32_t selector);

private:
  struct Listener {
    AudioObjectPropertyAddress address;
    AudioObjectPropertyListenerProc proc;
    void* clientData;
  };
  std::recursive_mutex guard_;
  std::vector<Listener> listeners_;
};
