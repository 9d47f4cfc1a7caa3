#include "engine/CTimePoller.h"

#include "core/ReportError.h"
#include "midi/CXMIDIClockGenerator.h"

namespace {
CXMIDIClockGenerator* gMaster = nullptr;
}

OSStatus CTimePoller::CreateMasterMIDIClockGenerator() {
  try {
    DisposeMasterMIDIClockGenerator();
    gMaster = new CXMIDIClockGenerator();
    gMaster->Initialize(120.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("CTimePoller::CreateMasterMIDIClockGenerator", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CTimePoller::DisposeMasterMIDIClockGenerator() {
  if (gMaster) {
    gMaster->Dereference();
    gMaster = nullptr;
  }
  return 0;
}

CXMIDIClockGenerator* CTimePoller::GetMasterMIDIClockGenerator() { return gMaster; }
