/*
 * Sends MIDI through one platform output port to the endpoint in mOutNodeRefNum_. Choosing a
 * device reaches midiPortUpdate, which stores the endpoint and switches transmission on through
 * openCloseConnection. Both send paths hold the object's lock. Short messages leave from a stack
 * buffer, while system-exclusive bytes are copied into the object because sending goes on after
 * the call returns.
 */
#include "midi/XMIDIOutPort.h"

#include <cstring>

#include "core/ReportError.h"

XMIDIOutPort::XMIDIOutPort(const Ref<XMIDIClient>& client, bool useSysex)
    : XMIDIOutPort(client, useSysex, client ? client->indexOfDefaultMIDIOutPort() : 0,
                   XMIDIClient::defaultMIDIOutChannel()) {}

XMIDIOutPort::XMIDIOutPort(const Ref<XMIDIClient>& client, bool useSysex, int32_t deviceIndex, int32_t channel)
    : XMIDIPort(client, useSysex) {
  midiPortType_ = kXMIDIPortTypeOutput;
  // Starts as complete, so that readyToTxSysExMessage answers true before the first message.
  request_.complete.store(true);
  request_.completionProc = &XMIDIOutPort::sysexDone;
  request_.completionRefCon = this;
  // addPort runs as an argument, so the port exists before finishInit selects a device.
  finishInit(addPort(), deviceIndex, channel, "XMIDIPort init");
}

XMIDIOutPort::~XMIDIOutPort() {
  openCloseConnection(false);
  // The sender may still hold the request, which lives in this object.
  MidiServices::cancelSysex(&request_);
  if (portRef_) MidiServices::disposePort(portRef_);
  portRef_ = 0;
  stopObserving();
}

OSStatus XMIDIOutPort::addPort() {
  XLockGuard lock(*this);
  // A repeated call keeps the first port and answers 0, as does a call without a client.
  if (!midiClient_ || portRef_) return 0;
  const OSStatus st = MidiServices::createOutputPort(midiClient_->midiClientRef(), "Output port", &portRef_);
  if (st != 0) ReportError("CXCoreMIDIInPort::AddPort", st);
  return st;
}

OSStatus XMIDIOutPort::midiPortUpdate(const MIDIEndpointRef* endpoint) {
  return updateEndpoint(endpoint, mOutNodeRefNum_);
}

OSStatus XMIDIOutPort::openCloseConnection(bool open) {
  setEnableTx(open);
  return 0;
}

OSStatus XMIDIOutPort::txMessage(const MIDIPacket* packet) {
  XLockGuard lock(*this);
  if (!enableTx_ || !portRef_ || !packet || !mOutNodeRefNum_) return 0;
  if (packet->length > kMIDIPacketDataSize) {
    ReportError("XMIDIOutPort txMessage", kCXErrParam);
    return kCXErrParam;
  }
  // 1024 bytes leave room for the list and packet headers beside the largest accepted payload of
  // 256.
  alignas(8) uint8_t buffer[1024];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* first = MIDIPacketListInit(list, sizeof buffer);
  MIDIPacketListAdd(list, sizeof buffer, first, packet->timeStamp, packet->length, packet->data);
  const OSStatus st = MidiServices::send(portRef_, mOutNodeRefNum_, list, sizeof buffer);
  if (st != 0) ReportError("XMIDIOutPort txMessage", st);
  return st;
}

OSStatus XMIDIOutPort::txMidiByte(uint8_t byte) {
  // The zeroed packet has time stamp 0, which CoreMIDI takes as now.
  MIDIPacket p{};
  p.length = 1;
  p.data[0] = byte;
  return txMessage(&p);
}

OSStatus XMIDIOutPort::txSysExMessage(const MIDIPacket* packet) {
  XLockGuard lock(*this);
  try {
    if (!packet) ThrowCX(kCXErrNilP);
    // Tested before the copy below, since the buffer may still be being read for the previous
    // message.
    if (!readyToTxSysExMessage()) ThrowCX(kXMIDIOutPortSysexBusyErr);
    if (enableTx_ && portRef_ && mOutNodeRefNum_) {
      if (packet->length > kMIDIPacketDataSize) ThrowCX(kCXErrAsrt);
      std::memcpy(mOutSysExData_, packet->data, packet->length);
      request_.destination = mOutNodeRefNum_;
      request_.data = mOutSysExData_;
      request_.bytesToSend = packet->length;
      // Cleared before the call, because the sender may finish and set it before sendSysex
      // returns; clearing it afterwards could leave the port busy for good.
      request_.complete.store(false, std::memory_order_release);
      const OSStatus st = MidiServices::sendSysex(&request_);
      if (st != 0) {
        // A refused request is not completed by the sender, so the flag is put back; otherwise
        // later messages would get -9074.
        request_.complete.store(true, std::memory_order_release);
        ThrowCX(st);
      }
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("CXCoreMIDIOutPort::TxSysExMessage FAILED.", e.GetCode());
    return e.GetCode();
  }
}
