/*
 * Turns a left-button drag into start, continue and stop reports for the delegate. A press
 * measures the container and sets tracking_, and moves and the release count only while that flag
 * is set. pointOf converts each position to fractions of the container, and previous_ holds the
 * last reported point from which the next change is taken.
 */
#include "ui/controls/X_XYController.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/foundation/SystemLog.h"

namespace {
// Both ends in single precision: a double end against a rounded one would
// report a change of a few billionths for a pointer that did not move.
float change(double now, double previous) { return static_cast<float>(now) - static_cast<float>(previous); }
}  // namespace

X_XYController::X_XYController(QWidget* parent) : QPushButton(parent) { commonInit(); }

void X_XYController::commonInit() {
  fillColor_ = QColor(190, 190, 190);
  strokeColor_ = QColor(110, 110, 110);
  limitXYToUnityRange_ = true;
  setCursor(Qt::CrossCursor);
}

void X_XYController::paintEvent(QPaintEvent* e) {
  // A pad with an icon is drawn as an ordinary push button, without the frame.
  if (!icon().isNull()) {
    QPushButton::paintEvent(e);
    return;
  }
  // The 2-pixel frame centred on the edges leaves its inner pixel inside the
  // widget: four one-pixel bars, without the stroker.
  QPainter p(this);
  const int w = width(), h = height();
  p.fillRect(0, 0, w, 1, strokeColor_);
  p.fillRect(0, h - 1, w, 1, strokeColor_);
  p.fillRect(0, 1, 1, h - 2, strokeColor_);
  p.fillRect(w - 1, 1, 1, h - 2, strokeColor_);
}

// Runs at each press, before the first pointOf, which divides by these sizes. A size of zero is
// logged and replaced by 1 to keep the division finite.
void X_XYController::containerSize() {
  QWidget* container = parentWidget();
  containerWidth_ = container ? static_cast<float>(container->width()) : 0.0f;
  containerHeight_ = container ? static_cast<float>(container->height()) : 0.0f;
  if (containerWidth_ == 0.0f) {
    SystemLog("Warning - X_XYController mouseDown - containerWidth == 0");
    containerWidth_ = 1.0f;
  }
  if (containerHeight_ == 0.0f) {
    SystemLog("Warning - X_XYController mouseDown - containerHeigth == 0");
    containerHeight_ = 1.0f;
  }
}

// Flips y, because Qt counts it downwards. In a container of 200 by 100, a pointer at (50, 25)
// gives x = 50 / 200 = 0.25 and y = (100 - 25) / 100 = 0.75.
QPointF X_XYController::pointOf(const QPointF& local) const {
  QWidget* container = parentWidget();
  const QPointF inContainer = container ? mapToParent(local) : local;
  const double containerH = container ? container->height() : 0.0;
  double x = inContainer.x() / containerWidth_;
  double y = (containerH - inContainer.y()) / containerHeight_;
  if (limitXYToUnityRange_) {
    x = std::clamp(x, 0.0, 1.0);
    y = std::clamp(y, 0.0, 1.0);
  }
  return QPointF(x, y);
}

void X_XYController::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || tracking_) {
    e->ignore();
    return;
  }
  containerSize();
  tracking_ = true;
  previous_ = pointOf(e->position());
  if (delegate_) delegate_->xyControllerStartTrackingAt(this, previous_);
  e->accept();
}

// Qt delivers the second press of a double click as this event; passing it on lets that press
// start a drag too.
void X_XYController::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void X_XYController::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) {
    e->ignore();
    return;
  }
  const QPointF at = pointOf(e->position());
  const float dx = change(at.x(), previous_.x());
  const float dy = change(at.y(), previous_.y());
  // Stored after both changes are computed. With the limit on, the stored point is the clamped
  // one, so moving further outside the edge reports a change of 0.
  previous_ = at;
  if (delegate_) delegate_->xyControllerContinueTrackingAt(this, at, dx, dy);
  e->accept();
}

void X_XYController::mouseReleaseEvent(QMouseEvent* e) {
  if (!tracking_ || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  tracking_ = false;
  // The release can lie away from the last move, so the stop report carries that remaining change.
  const QPointF at = pointOf(e->position());
  const float dx = change(at.x(), previous_.x());
  const float dy = change(at.y(), previous_.y());
  if (delegate_) delegate_->xyControllerStopTrackingAt(this, at, dx, dy);
  setCursor(Qt::CrossCursor);
  e->accept();
}
