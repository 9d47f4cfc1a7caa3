#pragma once
// The process-wide master MIDI clock manager, made and dropped here.

#include "platform/foundation/StatusException.h"

class CXMIDIClockGenerator;

class CTimePoller {
public:
  CTimePoller() = delete;
  // Drops a previous master, makes a new one and initialises it at 120 BPM.
  static OSStatus CreateMasterMIDIClockGenerator();
  static OSStatus DisposeMasterMIDIClockGenerator();
  static CXMIDIClockGenerator* GetMasterMIDIClockGenerator();
};
