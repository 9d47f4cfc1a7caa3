/*
 * Converts between widget pixels, document points and source frames, and turns presses, wheel
 * turns and pinches into calls on the delegate. The mapping rests on visibleOriginX(), which asks
 * the scroll view, and framesPerPixel(), which asks the delegate; both have fallbacks. A single
 * press starts tracking; mouse moves and a 10 ms timer then feed trackEvent() until endTracking()
 * stops the timer and lifts the block on marker auto-scrolling. The hooks ending in Self run just
 * before the matching delegate calls.
 */
#include "ui/waveform/XWaveformView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <cmath>

#include "core/XKeyboardUtilities.h"
#include "engine/XAudioGenerator.h"
#include "ui/waveform/XWaveformScrollView.h"
#include "ui/waveform/XWaveformViewDelegate.h"

namespace {
constexpr int kPeriodMs = 10;
constexpr qint64 kHoldMs = 1000;
constexpr double kEdgeScrollFactor = 0.3;
}  // namespace

XWaveformView::XWaveformView(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background of such a widget, so the painting code has to fill every
  // exposed pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  // A click takes the keyboard from a field, so the transport keys act again.
  setFocusPolicy(Qt::ClickFocus);
  periodic_.setInterval(kPeriodMs);
  QObject::connect(&periodic_, &QTimer::timeout, this, [this] { onTimer(); });
}

XWaveformView::~XWaveformView() {
  // The block is set by a static call, not per view: a view destroyed in mid-press has to lift it,
  // or it would stay on.
  if (tracking_) XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(false);
}

Ref<XAudioGenerator> XWaveformView::audioGenerator() const { return audioGenerator_.lock(); }

void XWaveformView::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  // The reference is weak, so the view does not keep the source alive and users of
  // audioGenerator() must expect null.
  audioGenerator_ = source;
  resetGraphicOverviewBuffer();
  update();
}

void XWaveformView::setFrameWidth(double width) {
  // Widths are whole and not negative: 812.7 is stored as 812, -3 as 0. An unchanged width returns
  // before the listeners run, so a listener may set the same width again without recursion.
  width = std::max(0.0, std::trunc(width));
  if (width == frameWidth_) return;
  frameWidth_ = width;
  if (scrollView_) scrollView_->updateScrollBar();
  update();
  for (auto& f : frameListeners_) f();
}

double XWaveformView::visibleOriginX() const {
  if (scrollView_) return scrollView_->originX();
  // With the parent's origin at 1000 and a frame x of 300 this gives 700; stacked overlays resolve
  // by recursion.
  if (auto* over = dynamic_cast<const XWaveformView*>(parentWidget())) return over->visibleOriginX() - frameOriginX_;
  return 0.0;
}

QRectF XWaveformView::visibleRect() const { return QRectF(visibleOriginX(), 0, width(), height()); }

QPointF XWaveformView::documentPoint(QPointF p) const {
  return QPointF(p.x() + visibleOriginX(), double(height()) - p.y());
}

QRectF XWaveformView::deviceRect(double x, double y, double w, double h) const {
  // In a widget 100 high, a document rectangle with y 60 and h 10 gets its top at 100 - 70 = 30.
  return QRectF(x - visibleOriginX(), double(height()) - (y + h), w, h);
}

QPointF XWaveformView::devicePixel(double x, double y) const {
  return QPointF(x - visibleOriginX() + 0.5, double(height()) - 1 - y + 0.5);
}

void XWaveformView::setNeedsDisplayInRect(const QRectF& r) {
  const QRectF d = deviceRect(r.x(), r.y(), r.width(), r.height()).intersected(QRectF(rect()));
  // toAlignedRect() rounds outwards, so pixels that are only partly covered are redrawn too.
  if (!d.isEmpty()) update(d.toAlignedRect());
}

void XWaveformView::setYZoomFactor(float v) {
  yZoomFactor_ = v;
  update();
}

float XWaveformView::framesPerPixel() const {
  // The delegate's value wins if it gives one. Otherwise the source is spread over the document:
  // 48000 frames on 1000 pixels give 48.
  if (delegate_)
    if (auto f = delegate_->waveformViewNumOfFramesPerPixel(const_cast<XWaveformView*>(this))) return *f;
  Ref<XAudioGenerator> s = audioGenerator();
  if (s && frameWidth_ > 0) return float(double(s->numOfFrames()) / frameWidth_);
  return 1.0f;
}

double XWaveformView::framesToXCoord(double frames) const {
  const float f = framesPerPixel();
  // A delegate may answer 0 frames per pixel; every frame then maps to x 0 instead of dividing by
  // zero.
  return f == 0 ? 0.0 : frames / double(f);
}

double XWaveformView::xCoordToFrames(double x, bool allowNegValues) const {
  const double frames = double(framesPerPixel()) * x;
  return (!allowNegValues && frames < 0) ? 0.0 : frames;
}

uint32_t XWaveformView::numOfLanesChannels() const {
  Ref<XAudioGenerator> s = audioGenerator();
  return s ? s->numOfChannels() : 2;
}

int32_t XWaveformView::channelID(float y) const {
  if (numOfLanesChannels() <= 1) return -1;
  const float h = float(height());
  // y counts upwards: in a view 200 high, y 40 gives channel 1, y 160 gives channel 0, and the
  // middle half gives -1, no single channel.
  if (y < 0.25f * h) return 1;
  if (y > 0.75f * h) return 0;
  return -1;
}

void XWaveformView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  for (auto& f : frameListeners_) f();
}

// ---- The press ----

void XWaveformView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || mouseDownDisabled_) return QWidget::mousePressEvent(e);
  // Qt counts no further than two: a press soon after a double click is the third.
  const bool third =
      lastClicks_ == 2 && lastClickClock_.isValid() && lastClickClock_.elapsed() < QApplication::doubleClickInterval();
  // A fourth quick press finds 3 in lastClicks_ and so counts as 1 again.
  lastClicks_ = third ? 3 : 1;
  lastClickClock_.start();
  press(e, lastClicks_);
}

void XWaveformView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || mouseDownDisabled_) return QWidget::mouseDoubleClickEvent(e);
  lastClicks_ = 2;
  lastClickClock_.start();
  press(e, 2);
}

void XWaveformView::press(QMouseEvent* e, int64_t clicks) {
  pressModifiers_ = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers()));
  pressPosition_ = e->position();
  pressClock_.start();
  lastWindowPos_ = mapTo(window(), e->position());
  pressWindowX_ = lastWindowPos_.x();
  const QPointF p = documentPoint(e->position());
  pressArea_ = areaID(p);
  const double where = xCoordToFrames(p.x(), true);
  const int32_t channel = channelID(float(p.y()));
  mouseDownSelf(where, channel, pressArea_, pressModifiers_, clicks);
  if (delegate_) delegate_->waveformViewMouseDown(this, where, channel, pressArea_, pressModifiers_, clicks);
  // Second and third clicks are reported as mouse down only: as they start no tracking, their
  // release reaches neither mouseUpSelf() nor the delegate.
  if (clicks != 1) return;
  XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(true);
  tracking_ = true;
  keptPressX_ = true;
  sentStartDrag_ = false;
  if (scrollDragging_) {
    periodic_.start();
    // The periodic events start at once: the first comes before any release.
    QTimer::singleShot(0, this, [this] { onTimer(); });
  }
}

void XWaveformView::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) return QWidget::mouseMoveEvent(e);
  lastWindowPos_ = mapTo(window(), e->position());
  trackEvent(lastWindowPos_, true);
}

void XWaveformView::onTimer() {
  // The pointer can rest outside the view while the document scrolls; replaying its last position
  // gives a new frame after each scroll.
  if (tracking_) trackEvent(lastWindowPos_, false);
}

void XWaveformView::trackEvent(QPointF windowPos, bool isDrag) {
  if (keptPressX_) {
    // Only horizontal movement cancels the hold; a purely vertical one leaves it running.
    if (windowPos.x() != pressWindowX_) {
      keptPressX_ = false;
    } else if (dragSourceEnabled_ && pressClock_.elapsed() > kHoldMs) {
      // Tracking ends before the drag-out starts, so no mouse up is reported for this press.
      endTracking();
      startDragAndDropSession();
      return;
    }
  }
  const QPointF p = documentPoint(mapFrom(window(), windowPos));
  const double where = xCoordToFrames(p.x(), true);
  const int32_t channel = channelID(float(p.y()));
  mouseDraggedSelf(where, channel, pressArea_, pressModifiers_);
  if (!sentStartDrag_) {
    sentStartDrag_ = true;
    if (delegate_) delegate_->waveformViewMouseStartDrag(this, where, channel, pressArea_, pressModifiers_);
  }
  // The frame was computed before this scroll, so the new origin counts from the next event on.
  // The delegate hears a timer tick only if it scrolled, while mouseDraggedSelf() gets each one.
  const bool scrolled = checkIfNeedsToScrollTo(p, pressArea_);
  if ((isDrag || scrolled) && delegate_)
    delegate_->waveformViewMouseDragged(this, where, channel, pressArea_, pressModifiers_);
}

void XWaveformView::mouseReleaseEvent(QMouseEvent* e) {
  if (!tracking_) return QWidget::mouseReleaseEvent(e);
  // A quick click can be released before the first periodic event has run;
  // that event belongs before the release.
  if (scrollDragging_ && !sentStartDrag_) {
    onTimer();
    // The replayed event can itself start the drag-out and end the tracking; no release is
    // reported then.
    if (!tracking_) return;
  }
  const QPointF p = documentPoint(e->position());
  const double where = xCoordToFrames(p.x(), true);
  const int32_t channel = channelID(float(p.y()));
  // Tracking ends first, so the hooks and the delegate already see isTrackingMouse() as false.
  endTracking();
  mouseUpSelf(where, channel, pressArea_, pressModifiers_, 1);
  if (delegate_) delegate_->waveformViewMouseUp(this, where, channel, pressArea_, pressModifiers_, 1);
}

void XWaveformView::endTracking() {
  periodic_.stop();
  tracking_ = false;
  XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(false);
}

bool XWaveformView::checkIfNeedsToScrollTo(QPointF point, int32_t) {
  if (!scrollDragging_ || !scrollView_) return false;
  return edgeScroll(scrollView_, point.x());
}

bool XWaveformView::edgeScroll(XWaveformScrollView* scrollView, double x) {
  if (!scrollView) return false;
  const double v = scrollView->originX();
  const double w = double(scrollView->width());
  const double d = x - v;
  if (d < 0) {
    // Each call covers 0.3 of the distance: from origin 100, x 50 leads to 100 - 15 = 85. An x at
    // or below 0 goes straight to the start.
    scrollView->scrollToPoint(v + d > 0 ? v + kEdgeScrollFactor * d : 0.0);
    return true;
  }
  const double o = x - (v + w);
  if (o > 0) {
    // With origin 100 and width 400, x 520 lies 20 beyond the edge and moves the origin to 106.
    scrollView->scrollToPoint(v + kEdgeScrollFactor * o);
    return true;
  }
  return false;
}

// ---- Wheel and pinch ----

void XWaveformView::wheelEvent(QWheelEvent* e) {
  const QPointF p = documentPoint(e->position());
  const float where = float(xCoordToFrames(p.x()));
  const int32_t channel = channelID(float(p.y()));
  const int32_t area = areaID(p);
  bool handled = false;
  if (delegate_) handled = delegate_->waveformViewScrollWheel(this, where, channel, area, e).value_or(false);
  // The wheel delegate is told in any case; only the main delegate's answer decides whether the
  // event goes on to scrolling.
  if (wheelDelegate_) wheelDelegate_->waveformViewScrollWheel(this, where, channel, area, e);
  if (handled) {
    e->accept();
    return;
  }
  if (scrollView_)
    scrollView_->passWheelEvent(e);
  else
    e->ignore();
}

bool XWaveformView::event(QEvent* e) {
  if (e->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    if (g->gestureType() == Qt::ZoomNativeGesture) {
      const double m = g->value();
      if (m == 0) return true;
      Ref<XAudioGenerator> s = audioGenerator();
      // A pinch zooms about the source's current position, not the pointer, and only the sign of m
      // counts: each event is a step of 2 percent.
      const float where = s ? float(s->currentPosition()) : 0.0f;
      if (delegate_ && delegate_->waveformViewDoZoom(this, m > 0 ? 1.02f : 0.98f, where, g)) return true;
    }
  }
  return QWidget::event(e);
}
