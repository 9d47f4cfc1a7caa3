#pragma once
// Gives the MIDI ports the port interface of the numeric controllers and
// the device pop-ups: devices and receiving from one port (input or
// output), sending through an output port. A registered controller is
// called on the MIDI thread when the input port accepts a message.

#include <atomic>

#include "midi/CXMIDIPortInterface.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"

class XReceiver;

class CXMIDIPortAdapter : public CXMIDIPortInterface {
public:
  // `port` answers the device roles; `output` sends (when null and `port`
  // is an output port, `port` sends).
  explicit CXMIDIPortAdapter(const Ref<XMIDIPort>& port, const Ref<XMIDIOutPort>& output = {});
  ~CXMIDIPortAdapter() override;

  OSStatus SendPacket(const MIDIPacket* packet) override;
  int32_t ReceivePacket(MIDIPacket* out) override;
  void RegisterController(CXMIDIController* controller) override;

  int32_t GetNumDevices() override;
  bool GetDeviceName(int32_t position, std::string* name) override;
  int32_t GetCurrentDevice() override;
  OSStatus DoCommand(int32_t message, void* parameter) override;

  Ref<XMIDIPort> port() const { return port_; }
  // Called by the listener on the MIDI thread.
  void dataArrived();

private:
  Ref<XMIDIPort> port_;
  Ref<XMIDIInPort> input_;
  Ref<XMIDIOutPort> output_;
  Ref<XReceiver> receiver_;
  CfRef listener_;
  std::atomic<CXMIDIController*> controller_{nullptr};
};
