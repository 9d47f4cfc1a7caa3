/*
 * Ties the stretch rate to a tempo: the tempo the stretcher arrives with becomes the source tempo,
 * and later rate changes rewrite the stretcher's tempo from it.
 */
#include "players/XAudioFilePlayerProcessorTimeStretcherDLG.h"

#include <cmath>

#include "effects/XBREVEffectAUTimeStretcher.h"

XAudioFilePlayerProcessorTimeStretcherDLG::~XAudioFilePlayerProcessorTimeStretcherDLG() = default;

void XAudioFilePlayerProcessorTimeStretcherDLG::setEffectPreviewAudioFilePlayer(
    const Ref<XEffectPreviewAudioFilePlayer>& player) {
  // The base call comes first, because timeStretcher() looks at the preview it stores.
  XAudioFilePlayerProcessorPrmsDLG::setEffectPreviewAudioFilePlayer(player);
  Ref<XBREVEffectAUTimeStretcher> e = timeStretcher();
  // Read before setRate(), which overwrites the stretcher's tempo.
  sourceBpmTempo_ = e ? e->bpmTempo() : 0.0f;
  // A new stretcher starts at the run's last rate: its tempo says so too.
  if (e) setRate(e->rate());
}

Ref<XBREVEffectAUTimeStretcher> XAudioFilePlayerProcessorTimeStretcherDLG::timeStretcher() const {
  return refCast<XBREVEffectAUTimeStretcher>(previewProcessor());
}

float XAudioFilePlayerProcessorTimeStretcherDLG::rate() const {
  Ref<XBREVEffectAUTimeStretcher> e = timeStretcher();
  return e ? e->rate() : 1.0f;
}

void XAudioFilePlayerProcessorTimeStretcherDLG::setRate(float rate) {
  Ref<XBREVEffectAUTimeStretcher> e = timeStretcher();
  if (!e) return;
  e->setRate(rate);
  // Uses the rate read back, which may have been clipped: 120 BPM at rate 1.25 gives 150.
  e->setBpmTempo(sourceBpmTempo_ * e->rate());
}

float XAudioFilePlayerProcessorTimeStretcherDLG::bpmTempo() const {
  Ref<XBREVEffectAUTimeStretcher> e = timeStretcher();
  return e ? e->bpmTempo() : sourceBpmTempo_;
}

void XAudioFilePlayerProcessorTimeStretcherDLG::setBpmTempo(float bpm) {
  // The negated test also turns away NaN.
  if (!(std::isfinite(bpm) && bpm > 0.0f && sourceBpmTempo_ > 0.0f)) return;
  setRate(bpm / sourceBpmTempo_);
}

uint64_t XAudioFilePlayerProcessorTimeStretcherDLG::newNumOfFrames() const {
  Ref<XBREVEffectAUTimeStretcher> e = timeStretcher();
  if (!e) return 0;
  // At rate 2, 88200 source frames become 44100.
  return uint64_t(std::llround(double(e->sourceFrameLength()) / double(e->rate())));
}
