/*
 * Puts the CD layout's own waveform controller into the inherited scrolling pane and passes the
 * frame-width sync on to it, doing nothing when the pane holds no such controller.
 */
#include "cd/ui/XAudioCDLayoutWaveformView.h"

#include "cd/ui/XAudioCDWaveformViewController.h"

Ref<XWaveformViewController> XAudioCDLayoutWaveformView::allocWaveformView() {
  return XAudioCDWaveformViewController::make<XAudioCDWaveformViewController>();
}

XAudioCDWaveformViewController* XAudioCDLayoutWaveformView::audioCDWaveformViewController() const {
  return dynamic_cast<XAudioCDWaveformViewController*>(waveformView());
}

void XAudioCDLayoutWaveformView::syncFrameWidthToAudioCDLayoutLength() {
  if (XAudioCDWaveformViewController* c = audioCDWaveformViewController()) c->syncFrameWidthToAudioCDLayoutLength();
}
