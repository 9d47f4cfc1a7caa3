/*
 * Keeps listeners in the order they were added and calls them with the recursive mutex held, so a
 * listener may add or remove entries from inside its own call, while other threads wait until the
 * delivery ends.
 */
#include "platform/coreaudio/AudioPropertyListeners.h"

#include <algorithm>

OSStatus AudioPropertyListeners::add(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                                     void* clientData) {
  if (!proc) return kStatusParamErr;
  std::lock_guard<std::recursive_mutex> g(guard_);
  listeners_.push_back({address, proc, clientData});
  return 0;
}

OSStatus AudioPropertyListeners::remove(const AudioObjectPropertyAddress& address, AudioObjectPropertyListenerProc proc,
                                        void* clientData) {
  std::lock_guard<std::recursive_mutex> g(guard_);
  // Scope and element are not compared. Of equal registrations the earliest goes, one per call.
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
    return l.address.selector == address.selector && l.proc == proc && l.clientData == clientData;
  });
  if (it == listeners_.end()) return kAudioHardwareIllegalOperationError;
  listeners_.erase(it);
  return 0;
}

void AudioPropertyListeners::deliver(AudioObjectID object, uint32_t selector) {
  std::lock_guard<std::recursive_mutex> g(guard_);
  const AudioObjectPropertyAddress changed{selector, kAudioScopeGlobal, 0};
  // A copy: a listener may remove itself while being called.
  const std::vector<Listener> current = listeners_;
  // Since the copy is walked, a listener added during this pass is first called on the next
  // delivery.
  for (const Listener& l : current)
    if (l.address.selector == selector) l.proc(object, 1, &changed, l.clientData);
}
