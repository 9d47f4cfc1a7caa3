/*
 * Splits the width into two edge strips and a middle. trimSize gives the strip width, areaID
 * places a point by it, and resetCursorRects lays out the rectangles that mouse moves look up;
 * these are rebuilt on each resize, so a changed delegate needs another call.
 */
#include "ui/waveform/XAudioFileWaveformWAHDEnvView.h"

#include <QMouseEvent>
#include <cmath>

#include "core/XKeyboardUtilities.h"
#include "ui/waveform/XWaveformViewDelegate.h"

XAudioFileWaveformWAHDEnvView::XAudioFileWaveformWAHDEnvView(QWidget* parent) : XAudioFilePlayerWaveformView(parent) {
  audioFileWaveformWAHDEnvViewCommonInit();
  // Without tracking, Qt sends move events only while a button is down.
  setMouseTracking(true);
}

void XAudioFileWaveformWAHDEnvView::audioFileWaveformWAHDEnvViewCommonInit() {
  setDragSourceEnabled(false);
  setUseAmpEnvelope(true);
  setDrawEnvelope(true);
  setDrawSourceWaveform(true);
  setDrawProcessedWaveform(true);
}

// Up to 90 pixels wide there are no strips, up to 180 they take 30 each, beyond that 60; width 400
// splits into 60, 280 and 60.
uint64_t XAudioFileWaveformWAHDEnvView::trimSize() const {
  const uint64_t w = uint64_t(std::trunc(std::max(0.0, frameWidth())));
  if (w <= 90) return 0;
  return w <= 180 ? 30 : 60;
}

uint64_t XAudioFileWaveformWAHDEnvView::areaIDSize(int32_t id) const {
  const uint64_t w = uint64_t(std::trunc(std::max(0.0, frameWidth()))), t = trimSize();
  if (id == 1 || id == 2) return t;
  if (id == 0) return w >= 2 * t ? w - 2 * t : 0;
  return 0;
}

int32_t XAudioFileWaveformWAHDEnvView::areaID(QPointF p) const {
  const double w = std::trunc(frameWidth());
  if (w == 0) return 0;
  const double t = double(trimSize());
  if (t == 0) return 0;
  if (p.x() < t) return 1;
  if (p.x() > w - t) return 2;
  return 0;
}

void XAudioFileWaveformWAHDEnvView::resetCursorRects() {
  cursorRects_.clear();
  XWaveformViewDelegate* d = waveformViewDelegate();
  if (!d) return;
  const uint64_t mods = XKeyboardUtilities::keyboardModifiers();
  double x = 0;
  // Left to right order, as x adds up the widths; an area without a cursor still takes its space.
  for (int32_t area : {1, 0, 2}) {
    const double w = double(areaIDSize(area));
    if (w != 0) {
      if (std::optional<QCursor> c = d->waveformViewCurrentCursor(this, area, mods))
        cursorRects_.push_back({QRectF(x, 0, w, frameHeight()), *c});
    }
    x += w;
  }
}

void XAudioFileWaveformWAHDEnvView::resizeEvent(QResizeEvent* e) {
  XAudioFilePlayerWaveformView::resizeEvent(e);
  resetCursorRects();
}

void XAudioFileWaveformWAHDEnvView::mouseMoveEvent(QMouseEvent* e) {
  // During a drag the cursor stays as it was.
  if (!isTrackingMouse()) {
    const QPointF p = documentPoint(e->position());
    for (const CursorRect& r : cursorRects_)
      if (r.rect.contains(p)) {
        setCursor(r.cursor);
        break;
      }
  }
  XAudioFilePlayerWaveformView::mouseMoveEvent(e);
}
