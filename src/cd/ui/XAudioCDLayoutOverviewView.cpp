#include "cd/ui/XAudioCDLayoutOverviewView.h"

#include "cd/ui/XAudioCDWaveformOverviewViewController.h"

Ref<XWaveformViewController> XAudioCDLayoutOverviewView::allocWaveformView() {
  return XAudioCDWaveformViewController::make<XAudioCDWaveformOverviewViewController>();
}

XAudioCDWaveformOverviewViewController* XAudioCDLayoutOverviewView::audioCDWaveformOverviewViewController() const {
  return dynamic_cast<XAudioCDWaveformOverviewViewController*>(waveformView());
}
