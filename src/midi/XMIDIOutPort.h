#pragma once
// A MIDI output port: sends single packets and, asynchronously, one
// system-exclusive message at a time to one destination.

#include "midi/XMIDIPort.h"

inline constexpr OSStatus kXMIDIOutPortSysexBusyErr = -9074;

class XMIDIOutPort : public XMIDIPort {
public:
  XMIDIOutPort(const Ref<XMIDIClient>& client, bool useSysex);
  XMIDIOutPort(const Ref<XMIDIClient>& client, bool useSysex, int32_t deviceIndex, int32_t channel);

  // 0 without sending while transmission is off or there is no destination.
  OSStatus txMessage(const MIDIPacket* packet);
  OSStatus txMidiByte(uint8_t byte);
  // -9074 while the previous message is still being sent; 'asrt' above 256 bytes.
  OSStatus txSysExMessage(const MIDIPacket* packet);
  bool readyToTxSysExMessage() const noexcept { return request_.complete.load(std::memory_order_acquire); }
  void abortTxSysExMessage() noexcept { request_.complete.store(true, std::memory_order_release); }

  bool enableTx() const noexcept { return enableTx_; }
  void setEnableTx(bool on) noexcept { enableTx_ = on; }
  OSStatus midiPortUpdate(const MIDIEndpointRef* endpoint) override;
  OSStatus openCloseConnection(bool open) override;
  OSStatus addPort();

  MIDIEndpointRef outNodeRefNum() const noexcept { return mOutNodeRefNum_; }

protected:
  ~XMIDIOutPort() override;

private:
  static void sysexDone(MIDISysexSendRequest*) {}

  MIDIEndpointRef mOutNodeRefNum_ = 0;
  MIDISysexSendRequest request_;
  uint8_t mOutSysExData_[kMIDIPacketDataSize] = {};
  bool enableTx_ = false;
};
