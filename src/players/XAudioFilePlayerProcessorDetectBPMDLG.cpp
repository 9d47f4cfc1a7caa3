/*
 * Works out a tempo from counted beats and a length in frames. The setters of the counts and of
 * the length store their values and go through recompute(), which renews the tempo and then
 * notifies the GUI. A new sheet starts from the shared remembered values, which only
 * saveDefaults() writes, so a cancelled sheet leaves them as they were.
 */
#include "players/XAudioFilePlayerProcessorDetectBPMDLG.h"

#include <cmath>
#include <mutex>

namespace {

// Guards gRemembered, which is read and written as a whole, so the counts of two sheets never mix.
std::mutex gRememberedGuard;
XAudioFilePlayerProcessorDetectBPMDLG::Remembered gRemembered;

}  // namespace

XAudioFilePlayerProcessorDetectBPMDLG::Remembered XAudioFilePlayerProcessorDetectBPMDLG::remembered() {
  std::lock_guard<std::mutex> g(gRememberedGuard);
  return gRemembered;
}

// The tempo stays 0 until setPrms() brings a frame count.
XAudioFilePlayerProcessorDetectBPMDLG::XAudioFilePlayerProcessorDetectBPMDLG() {
  const Remembered r = remembered();
  beatsMeasuresValue_ = r.beatsMeasuresValue;
  addBeatsValue_ = r.addBeatsValue;
  numOfMeasuresValue_ = r.numOfMeasuresValue;
  setAsMasterClockBPMValue_ = r.setMasterBPM;
}

XAudioFilePlayerProcessorDetectBPMDLG::~XAudioFilePlayerProcessorDetectBPMDLG() = default;

void XAudioFilePlayerProcessorDetectBPMDLG::setPrms(uint64_t numOfFrames, float sampleRate) {
  numOfFrames_ = numOfFrames;
  sampleRate_ = sampleRate;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setBeatsMeasuresValue(uint64_t v) {
  beatsMeasuresValue_ = v;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setAddBeatsValue(uint64_t v) {
  addBeatsValue_ = v;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setNumOfMeasuresValue(uint64_t v) {
  numOfMeasuresValue_ = v;
  recompute();
}

bool XAudioFilePlayerProcessorDetectBPMDLG::totNumOfBeats(uint64_t* beats) const noexcept {
  uint64_t product = 0;
  // Unsigned overflow would wrap silently to a small, believable count, so both steps are checked.
  // With 4 beats, 8 measures and 2 added beats the answer is 34.
  if (__builtin_mul_overflow(beatsMeasuresValue_, numOfMeasuresValue_, &product)) return false;
  return !__builtin_add_overflow(product, addBeatsValue_, beats);
}

bool XAudioFilePlayerProcessorDetectBPMDLG::isBpmValueValid() const noexcept {
  return std::isfinite(bpmValue_) && bpmValue_ > 0.0f;
}

void XAudioFilePlayerProcessorDetectBPMDLG::saveDefaults() {
  std::lock_guard<std::mutex> g(gRememberedGuard);
  gRemembered = {beatsMeasuresValue_, addBeatsValue_, numOfMeasuresValue_, setAsMasterClockBPMValue_};
}

// beats x rate x 60 / frames, in double so that no count wraps; a tempo
// too large for a float reads as infinite and is not valid.
void XAudioFilePlayerProcessorDetectBPMDLG::recompute() {
  // For 4 beats over 88200 frames at 44100 Hz this gives 4 x 44100 x 60 / 88200 = 120.
  uint64_t beats = 0;
  if (numOfFrames_ == 0 || !totNumOfBeats(&beats))
    bpmValue_ = 0.0f;
  else
    bpmValue_ = float(double(beats) * double(sampleRate_) * 60.0 / double(numOfFrames_));
  // Also called when the tempo falls to 0, so the GUI does not keep showing the previous one.
  updateBpmValue();
}
