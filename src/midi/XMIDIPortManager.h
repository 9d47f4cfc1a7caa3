#pragma once
// An input and an output port made together on one client: port code 0
// makes both, 1 the input only, 2 the output only.

#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"

class XMIDIPortManager : public XController {
public:
  XMIDIPortManager(const Ref<XMIDIClient>& client, int32_t portCode, bool useSysex);

  Ref<XMIDIInPort> MIDIInPort() const { return inPort_; }
  Ref<XMIDIOutPort> MIDIOutPort() const { return outPort_; }
  void setMIDIInPort(const Ref<XMIDIInPort>& p) { inPort_ = p; }
  void setMIDIOutPort(const Ref<XMIDIOutPort>& p) { outPort_ = p; }
  Ref<XMIDIInPort> midiInPort() const { return inPort_; }
  Ref<XMIDIOutPort> midiOutPort() const { return outPort_; }

protected:
  ~XMIDIPortManager() override = default;

private:
  Ref<XMIDIInPort> inPort_;
  Ref<XMIDIOutPort> outPort_;
};
