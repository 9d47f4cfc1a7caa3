/*
 * Runs one AudioClock within tempo limits and keeps the list of endpoints that receive its beat
 * clock. Initialize has to come first: until it has made clock_ and receivers_, setting the tempo
 * or reading the time reports kCXErrNilP, and receiver changes do nothing. Adding or removing an
 * endpoint edits receivers_ and then hands the whole list to the clock. A tempo from Initialize or
 * from the bus command goes through SetCurrentBPM and so meets the same limits.
 */
#include "midi/CXMIDIClockGenerator.h"

#include <algorithm>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "engine/CTimePoller.h"

CXMIDIClockGenerator::~CXMIDIClockGenerator() { disposeClock(); }

void CXMIDIClockGenerator::disposeClock() {
  if (clock_) {
    clock_->stop();
    clock_.reset();
  }
}

// The first hook stores the new generator in the slot before initializing it; the second gives up
// a reference with Dereference instead of deleting the object.
void CXMIDIClockGenerator::InstallAsMasterClock() {
  CTimePoller::InstallMIDIClockHooks({[](CXMIDIClockGenerator** slot, double bpm) {
                                        *slot = new CXMIDIClockGenerator();
                                        (*slot)->Initialize(bpm);
                                      },
                                      [](CXMIDIClockGenerator* clock) { clock->Dereference(); }});
}

OSStatus CXMIDIClockGenerator::Initialize(double bpm) {
  const bool locked = Lock();
  OSStatus result = 0;
  try {
    // A repeated call starts afresh: the old destinations are forgotten and the old clock is
    // stopped before a new one is made.
    receivers_.reset();
    disposeClock();
    receivers_ = std::make_unique<std::vector<uint32_t>>();
    clock_ = std::make_unique<AudioClock>();
    OSStatus st = clock_->setSyncMode(kAudioClockSyncMode_Internal);
    if (st != 0) ThrowCX(st);
    st = clock_->start();
    if (st != 0) ThrowCX(st);
    // Zero selects 120. A negative tempo is passed on, and SetCurrentBPM then keeps the new
    // clock's own tempo.
    SetCurrentBPM(bpm != 0.0 ? bpm : 120.0);
  } catch (const CXException& e) {
    ReportError("CXMIDIClockGenerator::Initialize", e.GetCode());
    result = e.GetCode();
  } catch (const std::bad_alloc&) {
    ReportError("CXMIDIClockGenerator::Initialize", kStatusMemFullErr);
    result = kStatusMemFullErr;
  }
  // Both handlers fall through to here, so a failed start also releases the lock, provided Lock
  // answered true.
  if (locked) Unlock();
  return result;
}

OSStatus CXMIDIClockGenerator::GetCurrentTime(uint32_t format, AudioClockTime* out) {
  OSStatus st = (!out || !clock_) ? kCXErrNilP : clock_->getCurrentTime(format, out);
  if (st != 0) ReportError("CXMIDIClockGenerator::GetCurrentTime", st);
  return st;
}

double CXMIDIClockGenerator::GetCurrentBPM() { return clock_ ? clock_->currentTempo() : 0.0; }

double CXMIDIClockGenerator::SetCurrentBPM(double bpm) {
  const double previous = GetCurrentBPM();
  if (!clock_) {
    ReportError("CXMIDIClockGenerator::SetCurrentBPM", kCXErrNilP);
    return previous;
  }
  // Zero, negative and NaN tempos fail the comparison and fall back to the current tempo. The
  // clamp then turns 250 into 200 and 10 into 30.
  const float wanted = static_cast<float>(bpm > 0.0 ? bpm : previous);
  const float t = std::clamp(wanted, 30.0f, 200.0f);
  const OSStatus st = clock_->setCurrentTempo(t);
  if (st != 0) ReportError("CXMIDIClockGenerator::SetCurrentBPM", st);
  return previous;
}

OSStatus CXMIDIClockGenerator::AddMIDIReceiver(uint32_t endpoint) {
  if (!receivers_) return 0;
  // A duplicate counts as success and leaves the clock undisturbed.
  if (std::find(receivers_->begin(), receivers_->end(), endpoint) != receivers_->end()) return 0;
  receivers_->push_back(endpoint);
  const OSStatus st = UpdateMIDIReceiversList();
  if (st != 0) ReportError("CXMIDIClockGenerator::AddMIDIReceiver", st);
  return st;
}

OSStatus CXMIDIClockGenerator::RemoveMIDIReceiver(uint32_t endpoint) {
  if (!receivers_) return 0;
  auto it = std::find(receivers_->begin(), receivers_->end(), endpoint);
  if (it == receivers_->end()) return 0;
  receivers_->erase(it);
  const OSStatus st = UpdateMIDIReceiversList();
  if (st != 0) ReportError("CXMIDIClockGenerator::RemoveMIDIReceiver", st);
  return st;
}

OSStatus CXMIDIClockGenerator::UpdateMIDIReceiversList() {
  if (!clock_ || !receivers_) return 0;
  clock_->stop();
  if (!receivers_->empty())
    DebugPrint("\nCXMIDIClockGenerator::UpdateMIDIReceiversList(): numOfItems = %d",
               static_cast<int>(receivers_->size()));
  const OSStatus st = clock_->setMIDIClockDestinations(*receivers_);
  if (st != 0 && receivers_->empty()) {
    ReportError("CXMIDIClockGenerator::AddMIDIReceiver", st);
    return st;
  }
  clock_->start();
  return st;
}

// The integer parameter carries the address of a double, which must stay valid during the call.
// The answer is 0 for unknown messages too, and a tempo failure is only reported.
OSStatus CXMIDIClockGenerator::DoCommandSelf(uint64_t, int32_t message, uint64_t parameter) {
  if (message == kCXMIDIClockGeneratorSetTempoCmd && parameter)
    SetCurrentBPM(*reinterpret_cast<const double*>(static_cast<uintptr_t>(parameter)));
  return 0;
}
