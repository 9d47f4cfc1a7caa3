/*
 * Makes the ports the code asks for; other codes leave both references empty. A CXException is
 * reported, and a port already made is kept.
 */
#include "midi/XMIDIPortManager.h"

#include "core/ReportError.h"

XMIDIPortManager::XMIDIPortManager(const Ref<XMIDIClient>& client, int32_t portCode, bool useSysex) {
  try {
    if (portCode == 0 || portCode == 1) inPort_ = makeRef<XMIDIInPort>(client, useSysex);
    if (portCode == 0 || portCode == 2) outPort_ = makeRef<XMIDIOutPort>(client, useSysex);
  } catch (const CXException& e) {
    ReportError("XMIDIPortManager init", e.GetCode());
  }
}
