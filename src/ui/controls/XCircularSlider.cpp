/*
 * Draws a rotary knob and turns mouse drags into values, notifications and an action. The value
 * setters here end in setDoubleValue, which clamps, repaints, refreshes the attached label and
 * informs accessibility, but does not send the action. An optional table mapper converts between
 * the knob's position, normalized to 0 to 1, and the value shown to callers. A gesture runs from
 * press through moves to release under tracking_, and mouse events on the value label are fed into
 * the same handlers.
 */
#include "ui/controls/XCircularSlider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/XKeyboardUtilities.h"
#include "core/XNumericalUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/controls/XSliderCell.h"

namespace {

// The knob as a screen reader or a test driver sees it: a dial with the
// knob's value, range and value text, named by its accessible name, else
// its tool tip, else the label that names it.
class KnobAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  explicit KnobAccessible(XCircularSlider* knob) : QAccessibleWidget(knob, QAccessible::Dial) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast picks the value interface's own sub-object, whose address differs from that of this
    // object as a whole; a void pointer could not be adjusted later.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return knob()->getSliderTextValue();
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty() && !widget()->toolTip().isEmpty())
      return widget()->toolTip();
    return QAccessibleWidget::text(t);
  }
  QVariant currentValue() const override { return knob()->doubleValue(); }
  // Sends the action too, so a change made through accessibility reaches the owner as a drag
  // would.
  void setCurrentValue(const QVariant& value) override {
    knob()->setDoubleValue(value.toDouble());
    knob()->sendAction();
  }
  QVariant maximumValue() const override { return knob()->maxValue(); }
  QVariant minimumValue() const override { return knob()->minValue(); }
  QVariant minimumStepSize() const override {
    return (knob()->maxValue() - knob()->minValue()) * XCircularSlider::kDragStep;
  }

private:
  XCircularSlider* knob() const { return static_cast<XCircularSlider*>(widget()); }
};

// Qt offers each installed factory objects of other classes as well; null lets it try elsewhere.
QAccessibleInterface* knobAccessible(const QString&, QObject* object) {
  auto* knob = dynamic_cast<XCircularSlider*>(object);
  return knob ? new KnobAccessible(knob) : nullptr;
}

}  // namespace

XCircularSlider::XCircularSlider(QWidget* parent) : QWidget(parent) {
  // The static initializer installs the factory once, with the first knob made.
  static const bool accessible = (QAccessible::installFactory(knobAccessible), true);
  (void)accessible;
  object_ = makeRef<XWidgetObject>(this);
  commonInit();
}

XCircularSlider::~XCircularSlider() = default;

void XCircularSlider::commonInit() {
  doubleValue_ = 0.0;
  minValue_ = 0.0;
  maxValue_ = 1.0;
  defaultValue_ = 0.0;
  elastic_ = false;
  actsAroundCenter_ = false;
  drawPointerFromCenter_ = false;
  interactionStyle_ = kBoth;
  textControlType_ = 2;
  backGoundColor_ = QColor(80, 80, 80);
  circleColor_ = QColor(0, 255, 0);
  pointerColor_ = QColor(0, 255, 0);
  circleStrokeWidth_ = 3;
  pointerStrokeWidth_ = 3;
  circleRadiusOffset_ = 0.9;
  initialized_ = true;
}

// The value is clamped and stored before anything is told, so the repaint, the label and
// accessibility all see the final one. As no action is sent from here, an action handler can
// correct the value without calling itself.
void XCircularSlider::setDoubleValue(double value) {
  if (value > maxValue_) value = maxValue_;
  if (value < minValue_) value = minValue_;
  doubleValue_ = value;
  valueDidChange(false);
  updateSliderValueLabel();
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent changed(this, doubleValue_);
    QAccessible::updateAccessibility(&changed);
  }
}

OSStatus XCircularSlider::setTable(const double* table, uint32_t count) {
  bool installed = false;
  const OSStatus err = XSliderCell::installTable(mapper_, table, count, "XSlider setTable", installed);
  // Only a table that was really installed moves the knob; otherwise the value stays as it was.
  if (installed) reset();
  return err;
}

// With a table this goes to the value at position 0; without one, 0.0 is clamped into the range.
void XCircularSlider::reset() { setTableValue(mapper_ ? mapper_->ValueFromPosition(0.0) : 0.0); }

double XCircularSlider::tableValue() const {
  return mapper_ ? mapper_->ValueFromPosition(normalizedValue()) : doubleValue_;
}

void XCircularSlider::setTableValue(double value) {
  if (mapper_)
    setNormalizedValue(mapper_->PositionFromValue(value));
  else
    setDoubleValue(value);
}

// Without a table this and tableValueToNorm return their argument unchanged and do not scale it by
// the range.
double XCircularSlider::normToTableValue(double norm) const {
  return mapper_ ? mapper_->ValueFromPosition(norm) : norm;
}

double XCircularSlider::tableValueToNorm(double value) const {
  return mapper_ ? mapper_->PositionFromValue(value) : value;
}

double XCircularSlider::normalizedValue() const {
  const double range = maxValue_ - minValue_;
  // An empty range would divide by zero, so such a knob counts as standing at its start.
  return range == 0.0 ? 0.0 : (doubleValue_ - minValue_) / range;
}

void XCircularSlider::setNormalizedValue(double norm) { setDoubleValue(minValue_ + norm * (maxValue_ - minValue_)); }

bool XCircularSlider::isTableMinValue(double value) const {
  return mapper_ ? mapper_->IsFirstValue(value) : value == minValue_;
}

double XCircularSlider::dBToDoubleValue() const {
  // The lowest position means silence and gives exactly 0.0, whatever the table holds there.
  // Elsewhere the table value is taken as decibels.
  if (doubleValue_ == minValue_) return 0.0;
  return XNumericalUtilities::dBToAmp(tableValue());
}

void XCircularSlider::doubleTodBValue(double amplitude) {
  // Zero and negative amplitudes have no logarithm. They go to the lowest position, which
  // dBToDoubleValue reads back as 0.0.
  if (amplitude <= 0.0) {
    setDoubleValue(minValue_);
    return;
  }
  setTableValue(XNumericalUtilities::ampTodB(amplitude));
}

QString XCircularSlider::getSliderTextValue() const { return XSliderCell::formatSliderText(tableValue()); }

void XCircularSlider::takeDBValueFrom(QObject* sender) {
  double v = 0;
  // A sender whose value cannot be read leaves the knob where it is.
  if (XSliderCell::valueOfSender(sender, &v)) setTableValue(v);
}

int64_t XCircularSlider::textControlType(XTextControl* /*field*/) { return textControlType_; }

// The field's text is not read here; listeners get the notification and the action with the knob's
// current value.
void XCircularSlider::textControlDone(XTextControl* /*field*/, const QString& /*stringValue*/) {
  post(XSliderMouseDown);
  sendAction();
}

void XCircularSlider::valueDidChange(bool /*forced*/) { update(); }

void XCircularSlider::updateSliderValueLabel() {
  QWidget* label = sliderValueLabel_.data();
  if (!label) return;
  const double value = tableValue();
  QString text = getSliderTextValue();
  if (!minText_.isEmpty() && isTableMinValue(value)) text = minText_;
  // XButton has to be tried before QAbstractButton, which it also is, so that its own setter
  // handles the title.
  if (auto* b = dynamic_cast<XButton*>(label))
    b->setStringValue(text);
  else if (auto* l = qobject_cast<QLabel*>(label))
    l->setText(text);
  else if (auto* e = qobject_cast<QLineEdit*>(label))
    e->setText(text);
  else if (auto* a = qobject_cast<QAbstractButton*>(label))
    a->setText(text);
}

void XCircularSlider::setSliderValueLabel(QWidget* label) {
  // The old label must lose the filter before it is forgotten, or its events would go on passing
  // through this knob.
  if (QWidget* old = sliderValueLabel_.data()) old->removeEventFilter(this);
  sliderValueLabel_ = label;
  if (label) label->installEventFilter(this);
}

bool XCircularSlider::eventFilter(QObject* watched, QEvent* event) {
  if (watched != sliderValueLabel_.data()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Mapping from the global position puts the event in the knob's own coordinates, so a drag
      // started on the label works like one on the knob. Returning true below keeps the label from
      // handling the mouse itself.
      const QPointF local = mapFromGlobal(me->globalPosition());
      QMouseEvent forwarded(me->type(), local, me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                            me->modifiers());
      if (me->type() == QEvent::MouseButtonPress)
        mousePressEvent(&forwarded);
      else if (me->type() == QEvent::MouseButtonDblClick)
        mouseDoubleClickEvent(&forwarded);
      else if (me->type() == QEvent::MouseMove)
        mouseMoveEvent(&forwarded);
      else
        mouseReleaseEvent(&forwarded);
      return true;
    }
    default: return QWidget::eventFilter(watched, event);
  }
}

void XCircularSlider::sendAction() {
  if (action_) action_(this);
}

void XCircularSlider::post(const char* name) {
  NotificationCenter::defaultCenter().post(name, CfRef::retain(object_.get()));
}

void XCircularSlider::arcAngles(double& startDegrees, double& endDegrees) const {
  const double n = normalizedValue();
  // Position 0 lies at 240 degrees, 0.5 at the top (90) and 1 at -60. Acting around the centre
  // pins one end at 90: position 0.75 gives g = 15 and an arc from 90 to 15, while 0.25 gives g =
  // 165 and an arc from 165 to 90.
  const double g = 240.0 - 300.0 * n;
  if (actsAroundCenter_) {
    startDegrees = std::max(90.0, g);
    endDegrees = std::min(90.0, g);
  } else {
    startDegrees = 240.0;
    endDegrees = g;
  }
}

double XCircularSlider::pointerAngle() const {
  // Counted clockwise from straight up, in radians: position 0 gives -0.8 pi (-144 degrees), 0.5
  // gives 0 and 1 gives 0.8 pi.
  return (0.8 * normalizedValue() + 0.1) * 2.0 * std::numbers::pi - std::numbers::pi;
}

void XCircularSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  const double h = height();
  const double r = static_cast<float>(w / 2.0);
  const QPointF centre(w / 2.0, h / 2.0);

  // circleRadiusOffset_ is a fraction of the radius: at 0.9, a knob 100 wide has r = 50 and an
  // inset of 5.
  const double inset = (1.0 - circleRadiusOffset_) * r;
  p.setPen(Qt::NoPen);
  p.setBrush(backGoundColor_);
  p.drawEllipse(QRectF(0, 0, w, h).adjusted(inset, inset, -inset, -inset));

  // Qt's arc angles, like ours, count counter-clockwise from the x axis.
  double start = 0.0, end = 0.0;
  arcAngles(start, end);
  const double arcRadius = circleRadiusOffset_ * r;
  // The angles are equal at position 0, or at 0.5 when acting around the centre, and then there is
  // no arc to draw.
  if (start != end) {
    QPen arcPen(circleColor_, static_cast<qreal>(circleStrokeWidth_));
    arcPen.setCapStyle(Qt::FlatCap);
    p.setPen(arcPen);
    p.setBrush(Qt::NoBrush);
    const QRectF arcRect(centre.x() - arcRadius, centre.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);
    // Qt takes sixteenths of a degree, and a negative span runs clockwise: position 0.5 from the
    // start gives 3840 and -2400.
    p.drawArc(arcRect, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround((end - start) * 16)));
  }

  const double a = pointerAngle();
  // (sin a, cos a) points up at a = 0; Qt's y grows downwards.
  const QPointF dir(std::sin(a), -std::cos(a));
  // With the offset at 0.9 and r = 50 the pointer is a short mark from 40 to 50, or a full line
  // from 0 to 50.
  const double from = drawPointerFromCenter_ ? 0.0 : (circleRadiusOffset_ - 0.1) * r;
  const double to = (circleRadiusOffset_ + 0.1) * r;
  QPen pointerPen(pointerColor_, static_cast<qreal>(pointerStrokeWidth_));
  pointerPen.setCapStyle(Qt::FlatCap);
  p.setPen(pointerPen);
  p.drawLine(centre + dir * from, centre + dir * to);
}

void XCircularSlider::beginTracking(const QPointF& at, int clickCount, bool controlClick) {
  post(XSliderMouseDown);
  tracking_ = true;
  clickCount_ = clickCount;
  controlClick_ = controlClick;
  // The first move is measured from the press, so pressing alone does not change the value.
  previous_ = at;
  moved_ = false;
}

void XCircularSlider::mousePressEvent(QMouseEvent* e) {
  // A second button pressed during a gesture is refused, so it cannot restart the tracking. The
  // right button counts as a control click, which resets the knob on release.
  if (tracking_ || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) {
    e->ignore();
    return;
  }
  beginTracking(e->position(), 1, e->button() == Qt::RightButton);
  e->accept();
}

void XCircularSlider::mouseDoubleClickEvent(QMouseEvent* e) {
  if (tracking_ || (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)) {
    e->ignore();
    return;
  }
  beginTracking(e->position(), 2, e->button() == Qt::RightButton);
  e->accept();
}

void XCircularSlider::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) {
    e->ignore();
    return;
  }
  // Only the distance since the last event counts, so the knob does not jump to the pointer. With
  // both axes in use, right and up add, and moving equally right and down cancels out.
  const double dx = e->position().x() - previous_.x();
  const double dy = previous_.y() - e->position().y();  // upward is positive
  previous_ = e->position();
  double d = 0.0;
  if (interactionStyle_ == kHorizontal)
    d = kDragStep * dx;
  else if (interactionStyle_ == kVertical)
    d = kDragStep * dy;
  else
    d = kDragStep * (dx + dy);
  if (d > 0.0)
    setDoubleValue(std::min(doubleValue_ + d, maxValue_));
  else if (d < 0.0)
    setDoubleValue(std::max(doubleValue_ + d, minValue_));
  // Once set, moved_ lasts until the next press: later moves send the action even when d is 0, and
  // a double click that became a drag no longer resets the value.
  if (d != 0.0) moved_ = true;
  if (moved_) sendAction();
  e->accept();
}

void XCircularSlider::mouseReleaseEvent(QMouseEvent* e) {
  // The gesture ends only when the last button is up; letting go of one of two leaves the tracking
  // on.
  if (!tracking_ || e->buttons() != Qt::NoButton) {
    e->ignore();
    return;
  }
  tracking_ = false;
  const bool control = controlClick_ || (XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e->modifiers())) &
                                         XKeyboardUtilities::kControlKeyFlag) != 0;
  // An elastic knob returns to its default after any gesture, other knobs only after a control or
  // right click or a double click without a drag.
  if (elastic_ || control || (clickCount_ >= 2 && !moved_)) {
    // With a table, defaultValue_ is a table value and must be turned into a position first.
    if (mapper_)
      setNormalizedValue(tableValueToNorm(defaultValue_));
    else
      setDoubleValue(defaultValue_);
    sendAction();
  }
  // Posted after the reset and its action, so listeners find the final value when the gesture
  // closes.
  post(XSliderMouseUp);
  e->accept();
}
