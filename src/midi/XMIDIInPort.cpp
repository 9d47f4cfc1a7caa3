#include "midi/XMIDIInPort.h"

#include "core/CXException.h"

XMIDIInPort::XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex)
    : client_(client),
      useSysex_(useSysex),
      midiChannel_(client ? client->defaultInputChannel() : kXMIDIAllChannels),
      midiDeviceIndex_(client ? client->defaultInputDeviceIndex() : -1) {
  // A port starts connected to its default device when that names a source.
  openCloseConnection(true);
}

OSStatus XMIDIInPort::openCloseConnection(bool open) {
  if (!open) {
    connected_.store(false, std::memory_order_release);
    return 0;
  }
  if (!client_ || midiDeviceIndex_ < 0 || static_cast<uint32_t>(midiDeviceIndex_) >= client_->numOfInputSources())
    return kCXErrIErr;
  connected_.store(true, std::memory_order_release);
  return 0;
}

void XMIDIInPort::setMidiDeviceIndex(int32_t index) {
  if (index == midiDeviceIndex_) return;
  const bool wasConnected = isConnected();
  if (wasConnected) openCloseConnection(false);
  midiDeviceIndex_ = index;
  // A connected port follows its new device; one without a source stays closed.
  if (wasConnected) openCloseConnection(true);
}

void XMIDIInPort::receiveMIDIMessage(const CfRef& message) {
  if (!isConnected()) return;
  broadcastMessageToReceivers(CfRef::retain(this), kXMIDIInPortMidiMessage, message);
}
