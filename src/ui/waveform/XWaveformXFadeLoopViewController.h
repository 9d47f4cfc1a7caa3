#pragma once
// The cross-fade loop sheet's waveform: the fade pane's envelope handling,
// never paging to the cursor, and zooms centred on the loop's seam.

#include "ui/waveform/XWaveformWFadeEnvViewController.h"

class XAudioFileWaveformXFadeLoopingView;

class XWaveformXFadeLoopViewController : public XWaveformWFadeEnvViewController {
public:
  void viewDidLoad() override;
  void frameworkManagerDefaultPlaybackCursorFollowMode() override;
  void doHZoom(float ratio, bool centerOn, uint64_t frame) override;
  using XWaveformViewController::doHZoom;

  XAudioFileWaveformXFadeLoopingView* audioFileWaveformXFadeLoopingView() const;
  uint64_t lastZoomInFramePosition() const { return lastZoomInFramePosition_; }

private:
  uint64_t lastZoomInFramePosition_ = 0;
};
