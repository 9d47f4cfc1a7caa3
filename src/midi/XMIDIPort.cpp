/*
 * Holds what the port kinds share: queues, channel, the chosen endpoint's unique ID and the
 * subscription to the client's device changes. Setting a device index looks up an endpoint and
 * passes it to the virtual midiPortUpdate; a subclass can hand it on to updateEndpoint with its
 * own slot. The index is not stored but looked up from the unique ID when asked for.
 */
#include "midi/XMIDIPort.h"

#include "core/ReportError.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "platform/foundation/NotificationCenter.h"

// A CXException is reported and not passed on, so the port is still constructed when a queue could
// not be allocated.
XMIDIPort::XMIDIPort(const Ref<XMIDIClient>& client, bool useSysex) : midiClient_(client) {
  try {
    queue_ = std::make_unique<CXMIDIQueue>();
    ThrowIf(queue_->Allocate(128) != 0, kCXErrMemFull);
    if (midiClient_)
      observer_ = NotificationCenter::defaultCenter().addObserver(
          this, kMIDIObjectAddRemoveNotification, midiClient_.get(),
          [this](const Notification& n) { midiClientMIDIObjectAddRemove(n); });
    if (useSysex) setUseSysex(true);
  } catch (const CXException& e) {
    ReportError("XMIDIPort init", e.GetCode());
  }
}

XMIDIPort::~XMIDIPort() { stopObserving(); }

// Belongs in the subclass constructor's body: called from the base constructor, the virtual
// midiPortUpdate would reach only the empty base version. If adding the port failed, the channel
// stays at 16 and no endpoint is chosen.
void XMIDIPort::finishInit(OSStatus added, int32_t deviceIndex, int32_t channel, const char* where) {
  try {
    if (added != 0) ThrowCX(added);
    const uint32_t count = numOfDevices();
    // With three devices, index 3 is kept, while 4 and -1 become 0. The sign is tested before the
    // cast to unsigned.
    setMidiDeviceIndex(deviceIndex >= 1 && static_cast<uint32_t>(deviceIndex) <= count ? deviceIndex : 0);
    setMidiChannel(channel);
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
  }
}

OSStatus XMIDIPort::updateEndpoint(const MIDIEndpointRef* endpoint, MIDIEndpointRef& slot) {
  // Closed while the slot still holds the old endpoint, so an override can disconnect that one.
  openCloseConnection(false);
  slot = endpoint ? *endpoint : 0;
  portUniqueID_ = 0;
  if (slot && midiClient_) {
    portUniqueID_ = midiClient_->MIDIObjectPropertyUniqueID(slot);
    openCloseConnection(true);
  }
  return 0;
}

// The observer's callback captures this, so it must be removed before the object goes. Clearing
// the handle makes the base destructor's second call do nothing.
void XMIDIPort::stopObserving() {
  if (observer_) NotificationCenter::defaultCenter().removeObserver(observer_);
  observer_ = 0;
}

// The copy is built by a constructor and so has queues and an observer of its own; waiting packets
// are not carried over.
Ref<XMIDIPort> XMIDIPort::copy() const {
  Ref<XMIDIPort> p;
  if (midiPortType_ == kXMIDIPortTypeInput)
    p = makeRef<XMIDIInPort>(midiClient_, useSysex(), midiDeviceIndex(), midiChannel());
  else if (midiPortType_ == kXMIDIPortTypeOutput)
    p = makeRef<XMIDIOutPort>(midiClient_, useSysex(), midiDeviceIndex(), midiChannel());
  else {
    p = makeRef<XMIDIPort>(midiClient_, useSysex());
    p->setMidiChannel(midiChannel());
  }
  return p;
}

void XMIDIPort::setMidiChannel(int32_t channel) {
  // The unsigned cast catches both ends in one test: -1 becomes 4294967295, which is above 16.
  midiChannel_.store(static_cast<uint32_t>(channel) > 16u ? 16 : channel, std::memory_order_relaxed);
}

void XMIDIPort::setUseSysex(bool use) {
  if (use && !sysexQueue_) {
    auto q = std::make_unique<CXMIDIQueue>();
    const OSStatus st = q->Allocate(128);
    if (st != 0) ThrowCX(st);
    // Stored only once allocated, so after a failure useSysex() still answers false. The exception
    // goes on to the caller.
    sysexQueue_ = std::move(q);
  } else if (!use) {
    sysexQueue_.reset();
  }
}

uint32_t XMIDIPort::numOfDevices() const { return midiClient_ ? midiClient_->numOfDevices(midiPortType_) : 0; }

int32_t XMIDIPort::midiDeviceIndex() const {
  return midiClient_ ? midiClient_->deviceIndexBy(midiPortType_, portUniqueID_) : 0;
}

OSStatus XMIDIPort::setMidiDeviceIndex(int32_t deviceIndex) {
  try {
    if (!midiClient_) ThrowCX(kCXErrNilP);
    const MIDIEndpointRef e = midiClient_->sourceRefByIndex(deviceIndex, midiPortType_);
    const OSStatus st = midiPortUpdate(e ? &e : nullptr);
    if (st != 0) ThrowCX(st);
    return 0;
  } catch (const CXException& e) {
    ReportError("XMIDIPort setMidiDeviceIndex", e.GetCode());
    return e.GetCode();
  }
}

void XMIDIPort::midiClientMIDIObjectAddRemove(const Notification& n) {
  if (midiClient_ && n.object.get() == midiClient_.get()) midiClientMIDIObjectAddRemove();
}

void XMIDIPort::midiFlush() {
  XLockGuard lock(*this);
  if (queue_) queue_->Flush(false);
  if (sysexQueue_) sysexQueue_->Flush(false);
}
