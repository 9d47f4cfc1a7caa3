/*
 * Keeps the zoom step tied to the visible width, so the layout is refitted whenever that width or
 * the audio changes. Frame changes, container changes and the end of editing run through
 * syncFrameWidthToAudioCDLayoutLength, which sets the background width, derives the step from it
 * and then updates the region views. Mouse presses are turned into layout frames and handed to the
 * layout, which owns the current region, the selection and the playback position.
 */
#include "cd/ui/XAudioCDWaveformOverviewViewController.h"

#include <cmath>

#include "audiofile/XAudioMarker.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "ui/waveform/XAudioMarkerViewController.h"
#include "ui/waveform/XWaveformContainerView.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"

void XAudioCDWaveformOverviewViewController::viewDidLoad() {
  XAudioCDWaveformViewController::viewDidLoad();
  // Has to follow the base call, which sets envelopeCntrlsHidden_ back to false.
  setEnvelopeCntrlsHidden(true);
}

// Divides the layout's frames by the width and drops the fraction: 1,000,000 frames at width 800
// give 1250. A layout with no more frames than the width gives 1, as do an empty layout and a
// width that is zero, negative or NaN, so the division never sees them.
int32_t XAudioCDWaveformOverviewViewController::numOfFramesPerPixelIDToFitFrameWidth(float width) const {
  XAudioCDLayout* l = audioCDLayout();
  const uint64_t n = l ? l->numOfFrames() : 0;
  if (!(width > 0) || n == 0 || !(float(n) > width)) return 1;
  return int32_t(std::trunc(float(n) / width));
}

int32_t XAudioCDWaveformOverviewViewController::maxSuggestedNumOfFramesPerPixelID() const {
  const XWaveformScrollView* s = scrollView();
  return numOfFramesPerPixelIDToFitFrameWidth(float(s ? s->visibleWidth() : 0));
}

void XAudioCDWaveformOverviewViewController::syncFrameWidthToAudioCDLayoutLength() {
  // frameChanged and containerFrameChanged both lead here, so a width set below that is reported
  // back through them would start the fitting again. The flag makes such a nested call return at
  // once.
  if (fitting_) return;
  fitting_ = true;
  try {
    XAudioCDLayout* l = audioCDLayout();
    XWaveformContainerView* back = view();
    const double width = scrollView() ? scrollView()->visibleWidth() : (back ? double(back->width()) : 0.0);
    // Both sides are whole numbers: a visible width of 800.6 is stored as 800 and compares equal
    // next time, so an unchanged width is not set again.
    if (back && back->frameWidth() != std::trunc(width)) back->setFrameWidth(std::trunc(width));
    if (l && l->numOfFrames() != 0) {
      setNumOfFramesPerPixelID(numOfFramesPerPixelIDToFitFrameWidth(float(width)));
      updateNumOfFramesPerPixel();
      updateAudioRegionWaveformViews();
    } else {
      // Step 0 stands for no step chosen; with audio present, the next sync replaces it by a
      // fitted one.
      setNumOfFramesPerPixelID(0);
      if (XWaveformHRuler* r = waveformHRuler()) r->refresh();
    }
    if (back) back->update();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformOverviewViewController syncFrameWidthToAudioCDLayoutLength", e.GetCode());
  }
  // Sits after the handler so that a reported CXException also clears the flag; otherwise later
  // refits would return early.
  fitting_ = false;
}

void XAudioCDWaveformOverviewViewController::frameChanged() {
  XAudioCDWaveformViewController::frameChanged();
  syncFrameWidthToAudioCDLayoutLength();
}

void XAudioCDWaveformOverviewViewController::containerFrameChanged(float) { syncFrameWidthToAudioCDLayoutLength(); }

void XAudioCDWaveformOverviewViewController::doEndEditing() {
  try {
    syncFrameWidthToAudioCDLayoutLength();
    if (XWaveformContainerView* back = view()) back->resetGraphicOverviewBuffer();
    syncToAudioFilePlayer();
    updateNumOfFramesPerPixel();
    updateAudioRegionWaveformViews();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformOverviewViewController doEndEditing", e.GetCode());
  }
}

bool XAudioCDWaveformOverviewViewController::isTrackMarkerView(const XAudioMarkerViewController* vc) const {
  int32_t list = -1;
  if (audioMarkerViewIndex(vc, &list) == kNotFound) return false;
  return list == kStartListID || list == kPauseListID;
}

// Start and pause markers are ignored here and in the two methods below. Other markers go straight
// to XWaveformViewController, bypassing XAudioCDWaveformViewController in the lookup.
void XAudioCDWaveformOverviewViewController::markerViewControllerStartMoveMarker(XAudioMarkerViewController* vc) {
  if (isTrackMarkerView(vc)) return;
  XWaveformViewController::markerViewControllerStartMoveMarker(vc);
}

void XAudioCDWaveformOverviewViewController::markerViewControllerMoveTo(XAudioMarkerViewController* vc, float x) {
  if (isTrackMarkerView(vc)) return;
  XWaveformViewController::markerViewControllerMoveTo(vc, x);
}

void XAudioCDWaveformOverviewViewController::moveMarkerToFrame(XAudioMarkerViewController* vc, float x,
                                                               uint64_t frame) {
  if (isTrackMarkerView(vc)) return;
  XWaveformViewController::moveMarkerToFrame(vc, x, frame);
}

void XAudioCDWaveformOverviewViewController::waveformViewMouseDown(XWaveformView* view, double where, int32_t, int32_t,
                                                                   uint64_t mods, int64_t) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    if (!l) return;
    // Clamped before the cast, since converting a negative double to an unsigned type is
    // undefined: -3.7 becomes 0 and 120.9 becomes 120.
    const uint64_t p = uint64_t(std::trunc(std::max(0.0, where)));
    if (XAudioCDRegionWaveformView* r = asRegionView(view)) {
      const uint64_t id = regionIDOf(r);
      // A region view reports positions in the region's own frames, while the layout's calls take
      // layout frames. A press on the background is already in layout frames.
      const uint64_t frame = l->regionFrameToAudioCDLayoutFrame(id, p);
      l->clickOnAudioCDRegion(id, frame, mods, -1);
      l->doGoTo(frame);
    } else {
      l->doGoTo(p);
    }
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformOverviewViewController waveformViewMouseDown", e.GetCode());
  }
}

void XAudioCDWaveformOverviewViewController::waveformViewMouseUp(XWaveformView* view, double where, int32_t, int32_t,
                                                                 uint64_t, int64_t) {
  try {
    XAudioCDLayout* l = audioCDLayout();
    if (!l) return;
    uint64_t p = uint64_t(std::trunc(std::max(0.0, where)));
    if (XAudioCDRegionWaveformView* r = asRegionView(view)) p = l->regionFrameToAudioCDLayoutFrame(regionIDOf(r), p);
    // A release inside the selection keeps it; elsewhere it is dropped. The playback position was
    // set by the press and is not touched here.
    if (!l->isInsideSelection(p)) l->cleanAudioSelection();
  } catch (const CXException& e) {
    ReportError("XAudioCDWaveformOverviewViewController waveformViewMouseUp", e.GetCode());
  }
}
