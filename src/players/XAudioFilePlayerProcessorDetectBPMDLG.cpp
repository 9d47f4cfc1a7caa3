#include "players/XAudioFilePlayerProcessorDetectBPMDLG.h"

#include "core/XUtilities.h"

XAudioFilePlayerProcessorDetectBPMDLG::~XAudioFilePlayerProcessorDetectBPMDLG() = default;

void XAudioFilePlayerProcessorDetectBPMDLG::setPrms(uint64_t numOfFrames, float sampleRate) {
  numOfFrames_ = numOfFrames;
  sampleRate_ = sampleRate;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setBeatsPerMeasure(uint32_t v) {
  beatsPerMeasure_ = v;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setNumOfMeasures(uint32_t v) {
  numOfMeasures_ = v;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::setAddedBeats(uint32_t v) {
  addedBeats_ = v;
  recompute();
}

void XAudioFilePlayerProcessorDetectBPMDLG::recompute() {
  bpmValue_ = float(XUtilities::framesToBpm(double(sampleRate_), totNumOfBeats(), numOfFrames_));
}
