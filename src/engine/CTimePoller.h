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

  // The MIDI layer makes and drops the clock, and installs how at start-up
  // (the tests in their set-up); without it no master is made (kCXErrNilP).
  // make stores the new clock in *slot before it initialises it.
  struct MIDIClockHooks {
    void (*make)(CXMIDIClockGenerator** slot, double bpm) = nullptr;
    void (*dispose)(CXMIDIClockGenerator* clock) = nullptr;
  };
  static void InstallMIDIClockHooks(MIDIClockHooks hooks);
};
