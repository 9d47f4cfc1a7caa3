/*
 * Keeps one process-wide clock pointer and leaves its making and dropping to the installed hooks,
 * so the clock's type stays opaque here.
 */
#include "engine/CTimePoller.h"

#include "core/ReportError.h"
#include "core/CXException.h"

namespace {
CXMIDIClockGenerator* gMaster = nullptr;
CTimePoller::MIDIClockHooks gHooks;
}  // namespace

void CTimePoller::InstallMIDIClockHooks(MIDIClockHooks hooks) { gHooks = hooks; }

OSStatus CTimePoller::CreateMasterMIDIClockGenerator() {
  try {
    DisposeMasterMIDIClockGenerator();
    ThrowIf(!gHooks.make, kCXErrNilP);
    gHooks.make(&gMaster, 120.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("CTimePoller::CreateMasterMIDIClockGenerator", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CTimePoller::DisposeMasterMIDIClockGenerator() {
  if (gMaster) {
    if (gHooks.dispose) gHooks.dispose(gMaster);
    // Cleared even without a dispose hook, so a second call finds nothing to drop.
    gMaster = nullptr;
  }
  return 0;
}

CXMIDIClockGenerator* CTimePoller::GetMasterMIDIClockGenerator() { return gMaster; }
