/*
 * Shows one region as a child widget clipped to the visible part of its background view, and turns
 * pointer, key and player events into redraws and cursor changes. setRegionFrame is the entry for
 * geometry: it sets the width, from which trimSize derives the handles that both areaID and
 * resetCursorRects build on. The mouse and key handlers store the modifiers first, because the
 * delegate is handed them when it picks a cursor. Envelope messages are handled here only when
 * they come from the view's own player; the rest goes to the base class.
 */
#include "cd/ui/XAudioCDRegionWaveformView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutDrops.h"
#include "cd/ui/XAudioCDWaveformViewController.h"
#include "core/XKeyboardUtilities.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "ui/waveform/XWaveformViewDelegate.h"

XAudioCDRegionWaveformView::XAudioCDRegionWaveformView(QWidget* parent) : XAudioFilePlayerWaveformView(parent) {
  setDragSourceEnabled(false);
  setUseAmpEnvelope(true);
  setDrawEnvelope(true);
  setDrawSourceWaveform(true);
  setDrawProcessedWaveform(true);
  setScrollDragging(false);
  // Without tracking, Qt sends move events only while a button is down, and the cursor could not
  // follow a hovering pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  reloadWaveformColors();
}

void XAudioCDRegionWaveformView::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // Null passes, so the player can be taken off; a generator of another class leaves the current
  // one in place.
  if (source && !dynamic_cast<XAudioFileRegionWAHDEnvPlayer*>(source.get())) return;
  XAudioFilePlayerWaveformView::setAudioGenerator(source);
}

XAudioFileRegionWAHDEnvPlayer* XAudioCDRegionWaveformView::audioCDRegionPlayer() const {
  return dynamic_cast<XAudioFileRegionWAHDEnvPlayer*>(audioGenerator().get());
}

// The width is cut to whole pixels first, so 45.9 counts as 45 and gets no handles. The body stays
// wider than one handle at both steps: 46 leaves 16 beside handles of 15, and 91 leaves 31 beside
// handles of 30.
uint64_t XAudioCDRegionWaveformView::trimSize() const {
  const uint64_t w = uint64_t(std::trunc(std::max(0.0, frameWidth())));
  if (w < 46) return 0;
  return w <= 90 ? 15 : 30;
}

uint64_t XAudioCDRegionWaveformView::areaIDSize(int32_t id) const {
  const uint64_t w = uint64_t(std::trunc(std::max(0.0, frameWidth()))), t = trimSize();
  if (id == 1 || id == 2) return t;
  // Cannot wrap although unsigned: two handles take 30 only from a width of 46, and 60 only from
  // 91.
  if (id == 0) return w - 2 * t;
  return 0;
}

// With a width of 100 the handles are 30: x 29 gives 1, 30 to 70 gives 0 and 71 gives 2. An x
// before the start still counts as the left handle, one past the end as the right.
int32_t XAudioCDRegionWaveformView::areaID(QPointF p) const {
  const double w = std::trunc(frameWidth());
  if (w == 0) return XAudioFilePlayerWaveformView::areaID(p);
  const double t = double(trimSize());
  if (t == 0) return 0;
  if (p.x() < t) return 1;
  if (p.x() > w - t) return 2;
  return 0;
}

void XAudioCDRegionWaveformView::setRegionFrame(const QRectF& r) {
  // Compared before regionFrame_ is overwritten. A move alone keeps the cursor rectangles, since
  // they are measured from the region's start.
  const bool widthChanged = r.width() != regionFrame_.width();
  regionFrame_ = r;
  setFrameWidth(r.width());
  placeInSuperview();
  if (widthChanged) resetCursorRects();
}

void XAudioCDRegionWaveformView::placeInSuperview() {
  auto* back = dynamic_cast<XWaveformView*>(parentWidget());
  if (!back) return;
  const double o = back->visibleOriginX(), W = double(back->width()), H = double(back->height());
  // Clips the region to the visible strip plus one pixel on either side. A region from 100 to 600
  // with o = 200 and W = 300 gives left 199 and right 501, so the widget sits at x -1 and is 302
  // wide.
  const double left = std::max(regionFrame_.x(), o - 1), right = std::min(regionFrame_.right(), o + W + 1);
  if (right <= left || regionFrame_.height() <= 0) {
    hide();
    return;
  }
  // Widget y runs down while the region's y runs up, so bottom(), which is y + height, is the
  // upper edge: H = 200, y = 20 and height 150 give a top of 30.
  const double top = H - regionFrame_.bottom();
  setGeometry(int(left - o), int(top), int(right - left), int(regionFrame_.height()));
  // In the example above this is 200 - 199 + 100 = 101; less the scroll of 200 it is -99, the
  // region's start seen from the widget's left edge. It depends on the scroll, so it has to be set
  // again after each one.
  setFrameOriginX(o - left + regionFrame_.x());
  show();
}

XWaveformScrollView* XAudioCDRegionWaveformView::paneScrollView() const {
  auto* back = dynamic_cast<XWaveformView*>(parentWidget());
  return back ? back->scrollView() : nullptr;
}

bool XAudioCDRegionWaveformView::checkIfNeedsToScrollTo(QPointF point, int32_t area) {
  if (area == 1) return false;
  // The point counts from the region's start, the pane from the background's: x 50 in a region at
  // 1000 is tested as 1050.
  return edgeScroll(paneScrollView(), point.x() + regionFrame_.x());
}

QPointF XAudioCDRegionWaveformView::localLocation(QPointF widgetPos) const {
  return parentWidget() ? mapToParent(widgetPos) : widgetPos;
}

void XAudioCDRegionWaveformView::resetCursorRects() {
  // Cleared before the delegate is looked up, so that without one no old rectangles stay behind.
  cursorRects_.clear();
  XWaveformViewDelegate* d = waveformViewDelegate();
  if (!d) return;
  double x = 0;
  // Left to right, since x adds up the widths: at 100 pixels the areas start at 0, 30 and 70. x
  // also advances past an area for which the delegate gives no cursor.
  for (int32_t area : {1, 0, 2}) {
    const double w = double(areaIDSize(area));
    if (w != 0)
      if (std::optional<QCursor> c = d->waveformViewCurrentCursor(this, area, currentModifiers_))
        cursorRects_.push_back({QRectF(x, 0, w, frameHeight()), *c});
    x += w;
  }
  if (underMouse()) applyCursorAt(mapFromGlobal(QCursor::pos()));
}

void XAudioCDRegionWaveformView::applyCursorAt(QPointF widgetPos) {
  const QPointF p = documentPoint(widgetPos);
  // The first match wins, and contains() includes the edges, so an edge shared by two areas goes
  // to the one further left.
  for (const CursorRect& r : cursorRects_)
    if (r.rect.contains(p)) {
      setCursor(r.cursor);
      return;
    }
  unsetCursor();
}

void XAudioCDRegionWaveformView::mousePressEvent(QMouseEvent* e) {
  currentModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  XAudioFilePlayerWaveformView::mousePressEvent(e);
}

void XAudioCDRegionWaveformView::mouseMoveEvent(QMouseEvent* e) {
  currentModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  // While the mouse is being tracked the cursor stays as it is; the release handler brings it up
  // to date.
  if (!isTrackingMouse()) applyCursorAt(e->position());
  XAudioFilePlayerWaveformView::mouseMoveEvent(e);
}

void XAudioCDRegionWaveformView::mouseReleaseEvent(QMouseEvent* e) {
  currentModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  XAudioFilePlayerWaveformView::mouseReleaseEvent(e);
  resetCursorRects();
}

void XAudioCDRegionWaveformView::keyPressEvent(QKeyEvent* e) {
  currentModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  resetCursorRects();
  XAudioFilePlayerWaveformView::keyPressEvent(e);
}

void XAudioCDRegionWaveformView::keyReleaseEvent(QKeyEvent* e) {
  currentModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  // Letting go of a modifier can change the delegate's choice without any mouse movement.
  resetCursorRects();
  XAudioFilePlayerWaveformView::keyReleaseEvent(e);
}

void XAudioCDRegionWaveformView::enterEvent(QEnterEvent* e) {
  resetCursorRects();
  XAudioFilePlayerWaveformView::enterEvent(e);
}

void XAudioCDRegionWaveformView::resizeEvent(QResizeEvent* e) {
  XAudioFilePlayerWaveformView::resizeEvent(e);
  // Runs after the base has taken the new size, because the rectangles use frameHeight().
  resetCursorRects();
}

namespace {
// Null when the delegate is of another class or there is none; the drop handlers pass that null
// on.
XAudioCDLayout* layoutOfDelegate(XWaveformViewDelegate* d) {
  auto* c = dynamic_cast<XAudioCDWaveformViewController*>(d);
  return c ? c->audioCDLayout() : nullptr;
}
}  // namespace

bool XAudioCDRegionWaveformView::loadURLFromDragAndDrop(const QUrl& url) {
  return XAudioCDLayoutDrops::loadURL(layoutOfDelegate(waveformViewDelegate()), url);
}

bool XAudioCDRegionWaveformView::loadAudioFileItemFromDragAndDrop(const CfRef& item) {
  return XAudioCDLayoutDrops::loadItem(layoutOfDelegate(waveformViewDelegate()), item);
}

OSStatus XAudioCDRegionWaveformView::listenToMessageFromController(const CfRef& controller, std::string_view m,
                                                                   const CfRef& prms) {
  Ref<XAudioGenerator> own = audioGenerator();
  // Compared as CfObject pointers, so the test is for the same object, not for an equal one.
  if (!own || controller.get() != static_cast<CfObject*>(own.get()))
    return XAudioFilePlayerWaveformView::listenToMessageFromController(controller, m, prms);
  // These change the envelope's shape only, so just the processed overview is set up again.
  // Returning 0 here keeps the message from the base class.
  if (m == kXAudioFileRegionWAHDEnvPlayerEnvAttackChanged || m == kXAudioFileRegionWAHDEnvPlayerEnvDecayChanged ||
      m == kXAudioFileRegionWAHDEnvPlayerEnvGainChanged ||
      m == kXAudioFileRegionWAHDEnvPlayerEnvAttackCntrlPointsChanged ||
      m == kXAudioFileRegionWAHDEnvPlayerEnvDecayCntrlPointsChanged ||
      m == kXAudioFileRegionWAHDEnvPlayerEnvCurveTypeChanged) {
    setupProcessedOverviewWAmpEnvelope();
    update();
    return 0;
  }
  // A changed length affects more than the envelope's shape, so the graphic overview buffer is
  // reset instead.
  if (m == kXAudioFileRegionWAHDEnvPlayerEnvLengthChanged) {
    resetGraphicOverviewBuffer();
    update();
    return 0;
  }
  return XAudioFilePlayerWaveformView::listenToMessageFromController(controller, m, prms);
}
