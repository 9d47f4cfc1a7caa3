/*
 * Joins three scales: the cell's double value, its position from 0 to 1, and the table value that
 * mapper_ derives from that position. Setters change the cell first and then bring QSlider's
 * integer ticks in line, while a user's drag goes the other way, from the ticks to the cell. The
 * syncing_ flag tells the two directions apart, so setting a value in code sends no action. The
 * mouse handlers frame a drag with notifications and may restore the default value when it ends.
 */
#include "ui/controls/XSlider.h"

#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <cmath>

#include "core/XKeyboardUtilities.h"
#include "core/XNumericalUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XCircularSlider.h"

XSlider::XSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { commonInit(); }

XSlider::XSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) { commonInit(); }

XSlider::~XSlider() = default;

void XSlider::commonInit() {
  object_ = makeRef<XWidgetObject>(this);
  syncing_ = true;
  setRange(0, kTicks);
  setSingleStep(kTicks / 100);
  setPageStep(kTicks / 10);
  setValue(0);
  syncing_ = false;
}

void XSlider::syncTicks() {
  syncing_ = true;
  // Position 0.123456 becomes tick 12346. Without the flag sliderChange() would write 0.12346 back
  // to the cell and send an action.
  setValue(static_cast<int>(std::lround(normalizedValue() * kTicks)));
  syncing_ = false;
  update();
}

void XSlider::setDoubleValue(double value) {
  cell_.setDoubleValue(value);
  syncTicks();
}

void XSlider::setMinValue(double value) {
  cell_.setMinValue(value);
  syncTicks();
}

void XSlider::setMaxValue(double value) {
  cell_.setMaxValue(value);
  syncTicks();
}

OSStatus XSlider::setTable(const double* table, uint32_t count) {
  bool installed = false;
  const OSStatus err = XSliderCell::installTable(mapper_, table, count, "XSlider setTable", installed);
  if (installed) reset();
  return err;
}

// Goes to the value the table gives at position 0, or to 0.0 without a table.
void XSlider::reset() { setTableValue(mapper_ ? mapper_->ValueFromPosition(0.0) : 0.0); }

double XSlider::tableValue() const { return mapper_ ? mapper_->ValueFromPosition(normalizedValue()) : doubleValue(); }

void XSlider::setTableValue(double value) {
  if (mapper_)
    setNormalizedValue(mapper_->PositionFromValue(value));
  else
    setDoubleValue(value);
}

double XSlider::normToTableValue(double norm) const { return mapper_ ? mapper_->ValueFromPosition(norm) : norm; }

double XSlider::tableValueToNorm(double value) const { return mapper_ ? mapper_->PositionFromValue(value) : value; }

double XSlider::normalizedValue() const { return cell_.normalizedValue(); }

void XSlider::setNormalizedValue(double norm) {
  // Written as a negation so that NaN also ends up at 0. With a range of -10 to 10, 0.75 then
  // gives 5.
  if (!(norm > 0.0)) norm = 0.0;
  if (norm > 1.0) norm = 1.0;
  setDoubleValue(minValue() + norm * (maxValue() - minValue()));
}

bool XSlider::isTableMinValue(double value) const {
  return mapper_ ? mapper_->IsFirstValue(value) : value == minValue();
}

double XSlider::dBToDoubleValue() const {
  // The bottom of the range means silence, so it answers amplitude 0 whatever decibel value the
  // table has there.
  if (doubleValue() == minValue()) return 0.0;
  return XNumericalUtilities::dBToAmp(tableValue());
}

void XSlider::doubleTodBValue(double amplitude) {
  // Zero and negative amplitudes have no decibel value and go to the bottom, the counterpart of
  // dBToDoubleValue().
  if (amplitude <= 0.0) {
    setDoubleValue(minValue());
    return;
  }
  setTableValue(XNumericalUtilities::ampTodB(amplitude));
}

QString XSlider::getSliderTextValue() const { return XSliderCell::formatSliderText(tableValue()); }

void XSlider::takeDBValueFrom(QObject* sender) {
  double v = 0;
  if (XSliderCell::valueOfSender(sender, &v)) setTableValue(v);
}

void XSlider::setDefaultValue(double value) {
  defaultValue_ = value;
  hasDefaultValue_ = true;
}

int64_t XSlider::textControlType(XTextControl* /*field*/) { return textControlType_; }

void XSlider::textControlDone(XTextControl* /*field*/, const QString& /*stringValue*/) {
  post(XSliderMouseDown);
  sendAction();
}

void XSlider::setThumbImage(const QImage& image) {
  cell_.setThumbImage(image);
  update();
}

void XSlider::setBarImage(const QImage& image) {
  cell_.setBarImage(image);
  update();
}

void XSlider::sendAction() {
  if (action_) action_(this);
}

void XSlider::post(const char* name) { NotificationCenter::defaultCenter().post(name, CfRef::retain(object_.get())); }

void XSlider::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
    // A second press while tracking (another button) belongs to the same drag.
    if (!tracking_) {
      tracking_ = true;
      post(XSliderMouseDown);
    }
    // The right button starts a drag, with its notifications and the default rule on release, but
    // does not move the knob.
    if (e->button() == Qt::LeftButton) QSlider::mousePressEvent(e);
    e->accept();
    return;
  }
  QSlider::mousePressEvent(e);
}

void XSlider::mouseReleaseEvent(QMouseEvent* e) {
  QSlider::mouseReleaseEvent(e);
  // Waits for the last button to come up, so a drag with two buttons still posts one start and one
  // end.
  if (tracking_ && e->buttons() == Qt::NoButton) endTracking(e->modifiers());
}

void XSlider::endTracking(Qt::KeyboardModifiers modifiers) {
  tracking_ = false;
  // A slider that is not continuous owes its action from the drag. It goes out before the default
  // is restored, so the target sees the dragged value first.
  if (changedWhileTracking_) {
    changedWhileTracking_ = false;
    sendAction();
  }
  const bool command =
      (XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(modifiers)) & XKeyboardUtilities::kCommandKeyFlag) != 0;
  // An elastic slider springs back on a plain release and stays put with Command held; one that is
  // not elastic does the reverse.
  if (hasDefaultValue_ && (elastic_ != command)) {
    if (mapper_)
      setNormalizedValue(tableValueToNorm(defaultValue_));
    else
      setDoubleValue(defaultValue_);
    sendAction();
  }
  post(XSliderMouseUp);
}

void XSlider::wheelEvent(QWheelEvent* e) {
  const int dy = e->angleDelta().y();
  const int py = e->pixelDelta().y();
  const double position = normalizedValue();
  bool changed = false;
  // One event is one step of 0.01, whatever the size of its delta. From 0.995 the clamp gives 1.0,
  // and at the end a further turn sends no action.
  if ((dy > 0 || py > 0) && position < 1.0) {
    setNormalizedValue(position + kWheelStep);
    changed = true;
  } else if ((dy < 0 || py < 0) && position > 0.0) {
    setNormalizedValue(position - kWheelStep);
    changed = true;
  }
  // The setter ran with syncing_ on, so sliderChange() sent nothing and the action has to go out
  // here.
  if (changed) sendAction();
  // QSlider's own wheel handling would step a second time.
  e->accept();
}

void XSlider::sliderChange(SliderChange change) {
  if (change == SliderValueChange && !syncing_) {
    // Writes to the cell directly, since the ticks already hold the new position: tick 25000 gives
    // 0.25.
    cell_.setNormalizedValue(static_cast<double>(value()) / kTicks);
    if (continuous_ || !tracking_)
      sendAction();
    else
      changedWhileTracking_ = true;
  }
  QSlider::sliderChange(change);
}

void XSlider::paintEvent(QPaintEvent* e) {
  if (cell_.thumbImage().isNull() && cell_.barImage().isNull()) {
    QSlider::paintEvent(e);
    return;
  }
  QPainter p(this);
  QStyleOptionSlider opt;
  initStyleOption(&opt);
  // The style fills in for whichever image was not drawn. The bar comes first so that the knob
  // lies on top.
  if (!cell_.drawBar(p, rect())) {
    opt.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
  }
  if (!cell_.drawKnob(p, rect(), orientation() == Qt::Vertical)) {
    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
  }
}
