/*
 * Sets up the base view to draw source peaks alone, with no envelope, and passes it an empty
 * selection in place of any given one.
 */
#include "ui/waveform/XAudioFilePlayerWaveformLoopView.h"

XAudioFilePlayerWaveformLoopView::XAudioFilePlayerWaveformLoopView(QWidget* parent)
    : XAudioFilePlayerWaveformView(parent) {
  setUseAmpEnvelope(false);
  setDrawEnvelope(false);
  setDrawSourceWaveform(true);
  setDrawProcessedWaveform(false);
}

void XAudioFilePlayerWaveformLoopView::setAudioSelection(const XAudioSelection&) {
  Ref<XAudioSelection> none = makeRef<XAudioSelection>(-1, 0, 0);
  XAudioFilePlayerWaveformView::setAudioSelection(*none);
}
