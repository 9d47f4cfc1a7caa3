/*
 * Keeps the frames per pixel fitted to the view's width, so the zoom follows from the width and is
 * not chosen by the user. Attaching a source, a changed frame and the end of an edit each compute
 * the fit again.
 */
#include "ui/waveform/XWaveformOverviewViewController.h"

#include <cmath>

#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformScrollView.h"

void XWaveformOverviewViewController::viewDidLoad() {
  XWaveformViewController::viewDidLoad();
  if (view()) view()->setCanZoomInOut(false);
  if (scrollView()) scrollView()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void XWaveformOverviewViewController::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  XWaveformViewController::setAudioTransportUser(source);
  frameChanged();
}

void XWaveformOverviewViewController::frameChanged() {
  if (!view()) return;
  setNumOfFramesPerPixelID(numOfFramesPerPixelIDToFitFrameWidth(float(view()->frameWidth())));
  updateNumOfFramesPerPixel();
}

void XWaveformOverviewViewController::containerFrameChanged(float width) {
  // The document is the pane: it follows every resize, wider or narrower.
  if (view()) view()->setFrameWidth(std::trunc(double(width)));
}

void XWaveformOverviewViewController::doEndEditing() {
  if (!view()) return;
  // The fit is set before the overview buffer is reset and the player synced; the update comes
  // last, when all of these are in place.
  setNumOfFramesPerPixelID(numOfFramesPerPixelIDToFitFrameWidth(float(view()->frameWidth())));
  view()->resetGraphicOverviewBuffer();
  syncToAudioFilePlayer();
  updateNumOfFramesPerPixel();
}
