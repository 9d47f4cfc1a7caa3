/*
 * Holds the follow mode at 0, both at load and when the framework default changes, and anchors
 * zooming at the loop end.
 */
#include "ui/waveform/XWaveformXFadeLoopViewController.h"

#include "editing/XAudioTransportUser.h"
#include "ui/waveform/XAudioFileWaveformXFadeLoopingView.h"

void XWaveformXFadeLoopViewController::viewDidLoad() {
  XWaveformWFadeEnvViewController::viewDidLoad();
  // Set after the base class has loaded, so that 0 has the last word.
  setPlaybackCursorFollowMode(0);
}

void XWaveformXFadeLoopViewController::frameworkManagerDefaultPlaybackCursorFollowMode() {
  setPlaybackCursorFollowMode(0);
}

XAudioFileWaveformXFadeLoopingView* XWaveformXFadeLoopViewController::audioFileWaveformXFadeLoopingView() const {
  return dynamic_cast<XAudioFileWaveformXFadeLoopingView*>(view());
}

// Zooming in stores the loop end as anchor, or frame without a transport; zooming out reuses the
// stored anchor, 0 at first. The centring argument is ignored: it is always on.
void XWaveformXFadeLoopViewController::doHZoom(float ratio, bool, uint64_t frame) {
  if (ratio > 1) {
    lastZoomInFramePosition_ = frame;
    if (XAudioTransportUser* t = transportUser()) lastZoomInFramePosition_ = t->audioLoopEnd();
  }
  XWaveformViewController::doHZoom(ratio, true, lastZoomInFramePosition_);
}
