/*
 * Keeps one process-wide port pair in a function-local static and points each new pair at the
 * stored default devices. The defaults are read in the constructor alone, so changing them later
 * leaves an existing pair on its old devices.
 */
#include "midi/XMIDISysexPortManager.h"

uint32_t XMIDISysexPortManager::defaultIn_ = 0;
uint32_t XMIDISysexPortManager::defaultOut_ = 0;

namespace {
Ref<XMIDISysexPortManager>& slot() {
  static Ref<XMIDISysexPortManager> manager;
  return manager;
}
}  // namespace

XMIDISysexPortManager::XMIDISysexPortManager(const Ref<XMIDIClient>& client, int32_t portCode)
    : XMIDIPortManager(client, portCode, true) {
  if (Ref<XMIDIInPort> in = midiInPort()) in->setMidiDeviceIndex(static_cast<int32_t>(defaultIn_));
  if (Ref<XMIDIOutPort> out = midiOutPort()) out->setMidiDeviceIndex(static_cast<int32_t>(defaultOut_));
}

void XMIDISysexPortManager::setXMIDISysexPortManager(const Ref<XMIDISysexPortManager>& manager) {
  disposeXMIDISysexPortManager();
  slot() = manager;
}

void XMIDISysexPortManager::disposeXMIDISysexPortManager() { slot() = Ref<XMIDISysexPortManager>(); }

Ref<XMIDISysexPortManager> XMIDISysexPortManager::midiSysexPortManager() { return slot(); }
