/*
 * Supplies the editor's overview strip with the CD overview controller, then adjusts the scroll
 * view once the base class has loaded.
 */
#include "cd/ui/XAudioCDLayoutOverviewView.h"

#include "cd/ui/XAudioCDWaveformOverviewViewController.h"
#include "ui/waveform/XWaveformScrollView.h"

Ref<XWaveformViewController> XAudioCDLayoutOverviewView::allocWaveformView() {
  return XAudioCDWaveformViewController::make<XAudioCDWaveformOverviewViewController>();
}

void XAudioCDLayoutOverviewView::viewDidLoad() {
  // Runs first, so that the waveform controller can be there to adjust; both pointers are still
  // tested.
  XAudioFileEditorOverview::viewDidLoad();
  if (XWaveformViewController* c = waveformView())
    if (XWaveformScrollView* s = c->scrollView()) s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

XAudioCDWaveformOverviewViewController* XAudioCDLayoutOverviewView::audioCDWaveformOverviewViewController() const {
  // Null if there is no waveform view or it is of another class.
  return dynamic_cast<XAudioCDWaveformOverviewViewController*>(waveformView());
}
