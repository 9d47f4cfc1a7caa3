/*
 * Shows one end of the loop at one frame per pixel and keeps that end at a pane edge: the start at
 * the left, the end at the right. The marker overrides pass false for the base's scroll flag,
 * because the pane sets its own scroll position after the base has synced the marker. Dragging the
 * ruler changes the loop point itself, by as many frames as the mouse moved pixels.
 */
#include "ui/waveform/XWaveformLoopToolViewController.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "editing/XAudioTransportUser.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformScrollView.h"

void XWaveformLoopToolViewController::setAudioTransportUser(const Ref<XAudioGenerator>& source) {
  XWaveformViewController::setAudioTransportUser(source);
  doHFullZoomIn();
  syncLoopMarkers();
}

float XWaveformLoopToolViewController::moveMarker(XAudioMarkerViewController* vc, float x, bool) {
  return XWaveformViewController::moveMarker(vc, x, false);
}

void XWaveformLoopToolViewController::syncLoopStartMarker(bool) {
  XWaveformViewController::syncLoopStartMarker(false);
  XAudioTransportUser* t = transportUser();
  if (loopViewID_ != 1 || !t || !scrollView()) return;
  scrollView()->scrollToPoint(std::trunc(framesToXCoord(double(t->audioLoopStart()))));
}

void XWaveformLoopToolViewController::syncLoopEndMarker(bool) {
  XWaveformViewController::syncLoopEndMarker(false);
  XAudioTransportUser* t = transportUser();
  if (loopViewID_ != 0 || !t || !scrollView()) return;
  const double w = scrollView()->visibleWidth();
  const double x = framesToXCoord(double(t->audioLoopEnd()));
  // Puts the loop end in the last visible column: with 200 visible and the end at 1000, the origin
  // is 801. An end that already fits in the first screen leaves the origin at 0.
  scrollView()->scrollToPoint(w > 1 && x >= w - 1 ? std::trunc(x - (w - 1)) : 0.0);
}

void XWaveformLoopToolViewController::updateSize() {
  if (loopViewID_ == 1)
    syncLoopStartMarker(true);
  else if (loopViewID_ == 0)
    syncLoopEndMarker(true);
}

void XWaveformLoopToolViewController::waveformHRulerMouseDragged(XWaveformHRuler* ruler, QMouseEvent* e) {
  const QPointF at = ruler ? ruler->mapTo(ruler->window(), e->position()) : e->position();
  float dx = float(at.x() - timeRulerMouseClickPosition().x());
  if (dx != 0) {
    // At least one frame.
    if (dx > 0 && dx < 1) dx = 1;
    if (dx < 0 && dx > -1) dx = -1;
    if (XAudioTransportUser* t = transportUser()) {
      if (loopViewID_ != 0) {
        const uint64_t s = t->audioLoopStart();
        // The waveform follows the hand, so a drag to the right lowers the loop point: 500 with dx
        // 3 becomes 497. The guard keeps the result above zero, since the value is unsigned.
        if (double(dx) < double(s)) t->setAudioLoopStart(uint64_t(std::trunc(double(s) - double(dx))));
      } else {
        const uint64_t e2 = t->audioLoopEnd();
        if (double(dx) < double(e2)) t->setAudioLoopEnd(uint64_t(std::trunc(double(e2) - double(dx))));
      }
    }
  }
  // Kept in window coordinates after each event, so the next dx is only the movement since this
  // one.
  setTimeRulerMouseClickPosition(at);
}

void XWaveformLoopToolViewController::waveformViewMouseDown(XWaveformView*, double where, int32_t, int32_t, uint64_t,
                                                            int64_t clicks) {
  if (clicks != 1) return;
  if (XAudioTransportUser* t = transportUser()) t->doGoTo(t->checkAutoZero(uint64_t(std::max(0.0, where)), -1));
}
