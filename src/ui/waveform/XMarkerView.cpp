/*
 * Runs the drag of a marker: a press records the pointer in window coordinates, tells the
 * controller and starts the timer, and the release undoes this through endDrag. Mouse moves and
 * timer ticks both pass through track, which reports the position and scrolls the view when the
 * pointer is past an edge.
 */
#include "ui/waveform/XMarkerView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>

#include "engine/XAudioGenerator.h"
#include "ui/waveform/XAudioMarkerViewDelegates.h"
#include "ui/waveform/XWaveformScrollView.h"

XMarkerView::XMarkerView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SizeHorCursor);
  periodic_.setInterval(kPeriodMs);
  // A pointer held still sends no move events, so the timer replays its last position to keep the
  // scrolling going.
  QObject::connect(&periodic_, &QTimer::timeout, this, [this] { track(lastWindowPos_, true); });
}

XMarkerView::~XMarkerView() {
  // A view destroyed during a drag gets no release, which would leave auto-scrolling disabled.
  if (dragging_) XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(false);
}

void XMarkerView::setSelected(bool v) {
  selected_ = v;
  update();
}

void XMarkerView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::MetaModifier)) {
    // Control-click opens the menu, as a right-click does.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, e->position().toPoint(), e->globalPosition().toPoint(),
                           e->modifiers());
    QApplication::sendEvent(this, &menu);
    return;
  }
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  lastWindowPos_ = mapTo(window(), e->position());
  if (controller_) controller_->markerViewStartMoveMarker(this);
  dragging_ = true;
  periodic_.start();
  XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(true);
}

void XMarkerView::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return QWidget::mouseMoveEvent(e);
  lastWindowPos_ = mapTo(window(), e->position());
  track(lastWindowPos_, false);
}

void XMarkerView::track(QPointF windowPos, bool periodic) {
  if (!dragging_ || !controller_) return;
  const float wx = float(windowPos.x());
  if (scrollView_) {
    QWidget* clip = scrollView_->viewport();
    const double px = clip->mapFrom(window(), windowPos).x();
    const double w = double(clip->width()), vx = scrollView_->originX();
    if (px < 0 && vx + px > 0) {
      controller_->markerViewMoveTo(this, wx);
      scrollView_->scrollToPoint(vx + 2 * px);
      return;
    }
    // Scrolls by twice the overshoot: with width 800, origin 1000 and the pointer at 830, the new
    // origin is 1060.
    if (px - w > 0) {
      controller_->markerViewMoveTo(this, wx);
      scrollView_->scrollToPoint(vx + 2 * (px - w));
      return;
    }
  }
  // A tick with no edge scrolling has nothing new to report.
  if (!periodic) controller_->markerViewMoveTo(this, wx);
}

void XMarkerView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  if (dragging_) {
    // The drag's own release.
    endDrag();
    if (controller_) controller_->markerViewEndMoveMarker(this);
    return;
  }
  // Reached without a drag, for example after a Control-click, whose press returned before
  // dragging_ was set.
  if (controller_) controller_->markerViewEndMoveMarker(this);
  selected_ = false;
  update();
}

void XMarkerView::endDrag() {
  periodic_.stop();
  dragging_ = false;
  XAudioGenerator::setPlaybackMarkerAutoScrollingTemporaryDisabled(false);
}
