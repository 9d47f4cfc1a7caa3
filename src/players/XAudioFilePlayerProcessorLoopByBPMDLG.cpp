/*
 * Holds the tempo, beat counts and loop place of the sheet. Each setter also writes its value
 * through remember() into the shared state at once, so the values outlast Cancel as well as OK,
 * and the next sheet's constructor takes them up.
 */
#include "players/XAudioFilePlayerProcessorLoopByBPMDLG.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

std::mutex gRememberedGuard;
XAudioFilePlayerProcessorLoopByBPMDLG::Remembered gRemembered;

// Writes the one field named by the member pointer under the lock, leaving the others as they are.
template <class Field, class Value>
void remember(Field XAudioFilePlayerProcessorLoopByBPMDLG::Remembered::*field, Value v) {
  std::lock_guard<std::mutex> g(gRememberedGuard);
  gRemembered.*field = v;
}

}  // namespace

XAudioFilePlayerProcessorLoopByBPMDLG::Remembered XAudioFilePlayerProcessorLoopByBPMDLG::remembered() {
  std::lock_guard<std::mutex> g(gRememberedGuard);
  return gRemembered;
}

XAudioFilePlayerProcessorLoopByBPMDLG::XAudioFilePlayerProcessorLoopByBPMDLG() {
  const Remembered r = remembered();
  loopAtID_ = r.loopAtID;
  bpmValue_ = r.bpmValue;
  beatsValue_ = r.beatsValue;
  addBeatsValue_ = r.addBeatsValue;
  measuresValue_ = r.measuresValue;
}

XAudioFilePlayerProcessorLoopByBPMDLG::~XAudioFilePlayerProcessorLoopByBPMDLG() = default;

void XAudioFilePlayerProcessorLoopByBPMDLG::setBpmValue(float bpm) {
  // std::clamp would let a NaN through, and it would then be remembered for the next sheet.
  if (!std::isfinite(bpm)) return;
  // A tempo of 500 becomes 300, and 12 becomes 30.
  bpmValue_ = std::clamp(bpm, kMinBpm, kMaxBpm);
  remember(&Remembered::bpmValue, bpmValue_);
}

void XAudioFilePlayerProcessorLoopByBPMDLG::setBeatsValue(int64_t v) {
  beatsValue_ = std::clamp<int64_t>(v, 1, 99);
  remember(&Remembered::beatsValue, beatsValue_);
}

void XAudioFilePlayerProcessorLoopByBPMDLG::setAddBeatsValue(int64_t v) {
  addBeatsValue_ = std::clamp<int64_t>(v, 0, 99);
  remember(&Remembered::addBeatsValue, addBeatsValue_);
}

void XAudioFilePlayerProcessorLoopByBPMDLG::setMeasuresValue(int64_t v) {
  // With these limits totNumOfBeats() is at most 999 x 99 + 99 = 99000.
  measuresValue_ = std::clamp<int64_t>(v, 1, 999);
  remember(&Remembered::measuresValue, measuresValue_);
}

void XAudioFilePlayerProcessorLoopByBPMDLG::setLoopAtID(int64_t v) {
  loopAtID_ = v;
  remember(&Remembered::loopAtID, v);
}
