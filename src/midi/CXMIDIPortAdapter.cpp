/*
 * Bridges a port object to the numeric controllers. When the input port announces a message, the
 * listener calls dataArrived, which makes the registered controller drain the port through
 * ReceivePacket. The input port's lock guards registration and teardown against that callback.
 * Device positions are 0-based here and 1-based in the port, where 0 means none.
 */
#include "midi/CXMIDIPortAdapter.h"

#include "core/XReceiver.h"
#include "core/XReceiverDelegate.h"
#include "midi/CXMIDIController.h"

namespace {

// The listener is reference counted and may outlive the adapter, so it holds a plain pointer that
// the adapter's destructor clears.
class ArrivalListener : public CfObject, public XReceiverDelegate {
public:
  explicit ArrivalListener(CXMIDIPortAdapter* adapter) : adapter_(adapter) {}
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    if (message == kXMIDIEventMsg && adapter_) adapter_->dataArrived();
    return 0;
  }
  CXMIDIPortAdapter* adapter_;
};

}  // namespace

CXMIDIPortAdapter::CXMIDIPortAdapter(const Ref<XMIDIPort>& port, const Ref<XMIDIOutPort>& output)
    : port_(port), input_(refCast<XMIDIInPort>(port)), output_(output ? output : refCast<XMIDIOutPort>(port)) {
  // A port used only for output gets no listener, and its controller is never called.
  if (input_) {
    auto listener = makeRef<ArrivalListener>(this);
    receiver_ = makeRef<XReceiver>();
    receiver_->setDelegate(listener);
    listener_ = listener;
    input_->addReceiver(receiver_);
  }
}

CXMIDIPortAdapter::~CXMIDIPortAdapter() {
  if (input_) {
    // Holding the port's lock keeps the callback out while the receiver is removed and the back
    // pointer cleared.
    XLockGuard lock(*input_);
    input_->removeReceiver(receiver_);
    static_cast<ArrivalListener*>(listener_.get())->adapter_ = nullptr;
  }
}

OSStatus CXMIDIPortAdapter::SendPacket(const MIDIPacket* packet) {
  if (!output_) return kStatusParamErr;
  return output_->txMessage(packet);
}

int32_t CXMIDIPortAdapter::ReceivePacket(MIDIPacket* out) {
  if (!out) return kCXMIDIPortReceiveNone;
  if (!input_ || !input_->rxMessage(out)) {
    out->length = 0;
    return kCXMIDIPortReceiveNone;
  }
  // The queue is counted after the read, so "last" describes that moment only; a packet arriving
  // later brings its own call.
  return input_->packetQueue()->GetCount() > 0 ? kCXMIDIPortReceiveMore : kCXMIDIPortReceiveLast;
}

void CXMIDIPortAdapter::RegisterController(CXMIDIController* controller) {
  if (!input_) {
    controller_.store(controller);
    return;
  }
  // The listener runs with the input port locked: no call is in flight here.
  XLockGuard lock(*input_);
  // Once this returns, the previous controller gets no further calls from the listener, so its
  // owner may destroy it.
  controller_.store(controller);
}

void CXMIDIPortAdapter::dataArrived() {
  // The pointer is loaded once, so the one tested is the one called.
  if (CXMIDIController* c = controller_.load()) c->ReadPendingMessages();
}

int32_t CXMIDIPortAdapter::GetNumDevices() { return port_ ? static_cast<int32_t>(port_->numOfDevices()) : 0; }

bool CXMIDIPortAdapter::GetDeviceName(int32_t position, std::string* name) {
  if (!port_ || !name || !port_->midiClient() || position < 0 || position >= GetNumDevices()) return false;
  *name = port_->midiClient()->deviceNameByIndex(position + 1, port_->midiPortType());
  return true;
}

// Port index 3 is position 2, and index 0 gives -1.
int32_t CXMIDIPortAdapter::GetCurrentDevice() { return port_ ? port_->midiDeviceIndex() - 1 : -1; }

OSStatus CXMIDIPortAdapter::DoCommand(int32_t message, void* parameter) {
  if (message != kCXMIDIPortSetDeviceCmd) return kStatusParamErr;
  if (!port_ || !parameter) return kStatusNilErr;
  const int32_t position = *static_cast<const int32_t*>(parameter);
  // Position 2 selects port index 3, and any negative position selects 0, no device.
  return port_->setMidiDeviceIndex(position < 0 ? 0 : position + 1);
}
