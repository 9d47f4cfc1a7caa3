/*
 * Takes packet lists from the platform's read procedure, sorts the packets by their first byte and
 * passes on what the port keeps. Channel-voice and real-time packets go whole through accept;
 * other bytes go one by one through assemble, which can build a message across several packets.
 * Both write to a queue, if there is one, and broadcast to the listeners. Callers poll the queues
 * with rxMessage, rxSysexMessage or waitForMIDIMessage. The port lock is held for the whole read
 * hook and taken by midiFlush, so a flush cannot reset the assembly halfway through a list.
 */
#include "midi/XMIDIInPort.h"

#include <cstring>
#include <thread>

#include "core/CXTimeUtilities.h"
#include "core/ReportError.h"
#include "core/XAlertPresenter.h"
#include "engine/XAudioIOProcessor.h"
#include "midi/CXMIDIMessage.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIPacket.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {
bool gDeviceLossWarning = true;
}

bool XMIDIInPort::deviceLossWarningEnabled() noexcept { return gDeviceLossWarning; }
void XMIDIInPort::setDeviceLossWarningEnabled(bool on) noexcept { gDeviceLossWarning = on; }

// The processors see a port only as an XController, so the hooks cast it back. A controller of
// another kind gets a neutral answer: status 0, all channels or device 0.
void XMIDIInPort::InstallAsProcessorInput() {
  XAudioIOProcessor::MIDIInputHooks hooks;
  hooks.open = []() -> Ref<XController> {
    Ref<XMIDIClient> client = XMIDIClient::sharedMIDIClient();
    if (!client) return {};
    return makeRef<XMIDIInPort>(client, false);
  };
  hooks.close = [](XController& port) -> OSStatus {
    auto* in = dynamic_cast<XMIDIInPort*>(&port);
    // A port without a source has nothing to close.
    if (!in || in->sourceRefNum() == 0 || in->portRef() == 0) return 0;
    const OSStatus s = in->openCloseConnection(false);
    // Closing a connection that is already gone counts as success.
    return s == kMIDIStatusNoConnection ? 0 : s;
  };
  hooks.channel = [](const XController& port) {
    auto* in = dynamic_cast<const XMIDIInPort*>(&port);
    return in ? in->midiChannel() : XAudioIOProcessor::kAllMidiChannels;
  };
  hooks.setChannel = [](XController& port, int32_t channel) {
    if (auto* in = dynamic_cast<XMIDIInPort*>(&port)) in->setMidiChannel(channel);
  };
  hooks.deviceIndex = [](const XController& port) {
    auto* in = dynamic_cast<const XMIDIInPort*>(&port);
    return in ? in->midiDeviceIndex() : 0;
  };
  hooks.setDeviceIndex = [](XController& port, int32_t index) {
    if (auto* in = dynamic_cast<XMIDIInPort*>(&port)) in->setMidiDeviceIndex(index);
  };
  XAudioIOProcessor::InstallMIDIInputHooks(hooks);
}

XMIDIInPort::XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex)
    : XMIDIInPort(client, useSysex, client ? client->indexOfDefaultMIDIInPort() : 0,
                  XMIDIClient::defaultMIDIInChannel()) {}

XMIDIInPort::XMIDIInPort(const Ref<XMIDIClient>& client, bool useSysex, int32_t deviceIndex, int32_t channel)
    : XMIDIPort(client, useSysex) {
  midiPortType_ = kXMIDIPortTypeInput;
  // Set before addPort gives the platform a raw pointer to this port, because readProc reaches the
  // port only by locking this weak reference.
  self_ = WeakRef<XMIDIInPort>(this);
  finishInit(addPort(), deviceIndex, channel, "XMIDIInPort init");
}

XMIDIInPort::~XMIDIInPort() {
  openCloseConnection(false);
  // The read procedure holds a raw pointer to this port: stop it first.
  if (portRef_) MidiServices::disposePort(portRef_);
  portRef_ = 0;
  stopObserving();
}

OSStatus XMIDIInPort::addPort() {
  XLockGuard lock(*this);
  // Without a client this succeeds but leaves portRef_ at 0, and openCloseConnection then refuses.
  // A second call keeps the existing port.
  if (!midiClient_ || portRef_) return 0;
  const OSStatus st = MidiServices::createInputPort(midiClient_->midiClientRef(), "Input port", &XMIDIInPort::readProc,
                                                    this, &portRef_);
  if (st != 0) ReportError("CXCoreMIDIInPort::AddPort", st);
  return st;
}

void XMIDIInPort::setMidiChannel(int32_t channel) {
  if (channel == midiChannel()) return;
  XMIDIPort::setMidiChannel(channel);
  // Notes begun on the old channel would hang, because the filter in midiReadHook now rejects
  // their note-offs. The panic covers all sixteen channels, whichever was set before.
  midiPanic();
}

void XMIDIInPort::restartAssembly() noexcept {
  midiSysExPacket_.length = 0;
  midiSysExPacket_.timeStamp = 0;
  posInMIDIPacket_ = 0;
}

void XMIDIInPort::midiPanic() {
  for (uint8_t c = 0; c < 16; ++c) {
    MIDIPacket p{};
    p.length = 3;
    // For c = 9 the packet is B9 7B 00. It goes straight to the queue and listeners, so the port's
    // channel filter does not apply.
    p.data[0] = static_cast<uint8_t>(0xB0 + c);
    p.data[1] = 123;
    p.data[2] = 0;
    if (queue_) queue_->WritePacket(&p, false);
    broadcastMessageToReceivers(kXMIDIEventMsg, makeRef<XMIDIPacket>(0, 3, p.data));
  }
}

void XMIDIInPort::midiFlush() {
  XLockGuard lock(*this);
  XMIDIPort::midiFlush();
  // Drops a half-built message, so bytes from before the flush are not joined to later ones.
  restartAssembly();
  discardingSysex_ = false;
}

OSStatus XMIDIInPort::midiPortUpdate(const MIDIEndpointRef* endpoint) {
  return updateEndpoint(endpoint, sourceRefNum_);
}

OSStatus XMIDIInPort::openCloseConnection(bool open) {
  if (!portRef_ || !sourceRefNum_) return kCXErrIErr;
  const OSStatus st = open ? MidiServices::connectSource(portRef_, sourceRefNum_, this)
                           : MidiServices::disconnectSource(portRef_, sourceRefNum_);
  // Only a failed open is reported; a failed close is left to the caller to judge from the status.
  if (st != 0 && open) ReportError("XMIDIInPort openCloseConnection", st);
  return st;
}

void XMIDIInPort::midiClientMIDIObjectAddRemove() {
  if (portUniqueID_ == 0 || !midiClient_) return;
  if (midiClient_->deviceIndexBy(kXMIDIPortTypeInput, portUniqueID_) != 0) return;
  // Comes before the warning, so the port is updated even when the warning is off or no presenter
  // is installed.
  midiPortUpdate(nullptr);
  if (!gDeviceLossWarning) return;
  const std::string message = LocalizedString(kDefaultLocalizationTable, kXMIDIInPortDeviceLostMessage);
  const std::string explanation = LocalizedString(kDefaultLocalizationTable, kXMIDIInPortDeviceLostExplanation);
  const std::string ok = LocalizedString(kDefaultLocalizationTable, "OK");
  XAlertPresenter* presenter = XAlertPresenter::Installed();
  if (!presenter) {
    SystemLog(message + " " + explanation);
    return;
  }
  bool suppress = false;
  presenter->runAlert(message, XAlertPresenter::InformativeText(explanation, 0), {ok}, true, &suppress);
  if (suppress) gDeviceLossWarning = false;
}

void XMIDIInPort::readProc(const MIDIPacketList* list, size_t listBytes, void* readProcRefCon, void* srcConnRefCon) {
  auto* port = static_cast<XMIDIInPort*>(readProcRefCon);
  if (!port) return;
  // A port whose last reference is going is left alone.
  Ref<XMIDIInPort> alive = port->self_.lock();
  if (alive) alive->midiReadHook(list, listBytes, srcConnRefCon);
}

void XMIDIInPort::accept(const MIDIPacket& packet, uint16_t n) {
  // n must not exceed kMIDIPacketDataSize, the room in the copy. It is used in place of the
  // packet's own length field.
  MIDIPacket copy;
  copy.timeStamp = packet.timeStamp;
  copy.length = n;
  std::memcpy(copy.data, packet.data, n);
  if (queue_) queue_->WritePacket(&copy, false);
  // Packed fields are passed by value: a reference to one may be misaligned.
  const uint64_t timeStamp = packet.timeStamp;
  broadcastMessageToReceivers(kXMIDIEventMsg, makeRef<XMIDIPacket>(timeStamp, n, packet.data));
}

// Adds one byte to the message being built. F0 01 02 F7 fills positions 0 to 3, and the F7 sends
// out a message of length 4 and resets the position. A new F0 abandons an unfinished message, and
// also ends the skipping of an overlong one.
void XMIDIInPort::assemble(uint8_t b) {
  if (b == 0xF0) {
    restartAssembly();
    discardingSysex_ = false;
  } else if (discardingSysex_) {
    // Skip the rest of an overlong message: up to its F7, or up to the next
    // status byte that is not real time, which is then parsed as usual.
    if (b < 0x80 || b >= 0xF8) return;
    discardingSysex_ = false;
    restartAssembly();
    if (b == 0xF7) return;
  }
  if (posInMIDIPacket_ >= static_cast<int32_t>(kMIDIPacketDataSize)) {
    ReportError("XMIDIInPort midiReadHook", kCXErrAsrt);
    restartAssembly();
    // The byte that did not fit decides: if it is F7 the message is over and nothing is left to
    // skip.
    discardingSysex_ = b != 0xF7;
    return;
  }
  midiSysExPacket_.data[posInMIDIPacket_++] = b;
  ++midiSysExPacket_.length;
  if (b == 0xF7) {
    if (sysexQueue_) sysexQueue_->WritePacket(&midiSysExPacket_, false);
    const uint16_t length = midiSysExPacket_.length;
    broadcastMessageToReceivers(kXMIDIEventMsg, makeRef<XMIDIPacket>(0, length, midiSysExPacket_.data));
    restartAssembly();
  }
}

void XMIDIInPort::midiReadHook(const MIDIPacketList* list, size_t listBytes, void*) {
  XLockGuard lock(*this);
  try {
    if (!list) ThrowCX(kCXErrNilP);
    MIDIPacketListWalk(list, listBytes, [this](const MIDIPacket& p, uint16_t n) {
      // An empty packet has no status byte to sort by.
      if (n == 0) return;
      const uint8_t status = p.data[0];
      if (IsChannelVoicesMsg(&p)) {
        const int32_t channel = midiChannel();
        // With the port on channel 2, status 0x92 passes and 0x93 is dropped.
        if (channel == kXMIDIAllChannels || channel == (status & 0x0F)) accept(p, n);
      } else if (status >= 0xF8) {
        if (status != 0xFE) accept(p, n);
      } else {
        // Continuation packets of a long message begin with a data byte below 0x80 and so land
        // here as well.
        for (uint16_t i = 0; i < n; ++i) assemble(p.data[i]);
      }
    });
  } catch (const CXException& e) {
    ReportError("XMIDIInPort midiReadHook", e.GetCode());
  }
}

bool XMIDIInPort::rxMessage(MIDIPacket* out) { return queue_ && out && queue_->ReadPacket(out); }

bool XMIDIInPort::rxSysexMessage(MIDIPacket* out) { return sysexQueue_ && out && sysexQueue_->ReadPacket(out); }

// Blocks the calling thread for about `time` milliseconds, polling every 5 ms while the queue is
// empty. Without compare the first message of the chosen queue is taken.
bool XMIDIInPort::waitForMIDIMessage(CXMIDIMessage* message, bool compare, bool sysex, uint32_t time) {
  if (!message) return false;
  const uint64_t deadline = CXTimeUtilities::CurrentTimeInMSec() + time;
  MIDIPacket p;
  while (CXTimeUtilities::CurrentTimeInMSec() <= deadline) {
    const bool got = sysex ? rxSysexMessage(&p) : rxMessage(&p);
    if (got) {
      if (!compare || message->IsMessageType(&p)) {
        message->SetMIDIPacket(&p);
        return true;
      }
      // The message is already off its queue and is not put back, so other readers of this port
      // will not get it.
      SystemLog("GOT ANOTHER MESSAGE into [XMIDIInPort waitForMIDIMessage]");
    } else {
      SystemLog("[CXMIDIInPort] waiting... ");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return false;
}
