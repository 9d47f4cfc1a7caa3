/*
 * Turns on envelope, source and processed drawing in the base view and turns off dragging from it;
 * the base does the rest.
 */
#include "ui/waveform/XAudioFileWaveformWFadeEnvView.h"

XAudioFileWaveformWFadeEnvView::XAudioFileWaveformWFadeEnvView(QWidget* parent) : XAudioFilePlayerWaveformView(parent) {
  audioFileWaveformWFadeEnvViewCommonInit();
}

void XAudioFileWaveformWFadeEnvView::audioFileWaveformWFadeEnvViewCommonInit() {
  setDragSourceEnabled(false);
  setUseAmpEnvelope(true);
  setDrawEnvelope(true);
  setDrawSourceWaveform(true);
  setDrawProcessedWaveform(true);
}
