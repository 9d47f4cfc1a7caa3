#pragma once
// The port pair with system exclusive on, on the system-exclusive default
// devices; one process-wide instance.

#include "midi/XMIDIPortManager.h"

class XMIDISysexPortManager : public XMIDIPortManager {
public:
  XMIDISysexPortManager(const Ref<XMIDIClient>& client, int32_t portCode);

  // Disposes of the current instance first.
  static void setXMIDISysexPortManager(const Ref<XMIDISysexPortManager>& manager);
  static void disposeXMIDISysexPortManager();
  static Ref<XMIDISysexPortManager> midiSysexPortManager();
  static void setMIDISysexDefaultInPortID(uint32_t deviceIndex) noexcept { defaultIn_ = deviceIndex; }
  static void setMIDISysexDefaultOutPortID(uint32_t deviceIndex) noexcept { defaultOut_ = deviceIndex; }
  static uint32_t midiSysexDefaultInPortID() noexcept { return defaultIn_; }
  static uint32_t midiSysexDefaultOutPortID() noexcept { return defaultOut_; }

protected:
  ~XMIDISysexPortManager() override = default;

private:
  static uint32_t defaultIn_;
  static uint32_t defaultOut_;
};
