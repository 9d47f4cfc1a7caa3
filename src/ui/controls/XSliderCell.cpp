/*
 * Keeps a slider value inside its range and translates between the raw value, the normalized
 * position and the table value. The table and position setters end in setDoubleValue, which
 * clamps; tableValue runs the same path backwards, from raw value through position to the mapper.
 * Without a mapper the table value is the raw value itself. Drawing reads the same value to place
 * the thumb image.
 */
#include "ui/controls/XSliderCell.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/ReportError.h"
#include "ui/controls/XCircularSlider.h"
#include "ui/controls/XSlider.h"

XSliderCell::~XSliderCell() = default;

// The pointer is tested before the count, so a null table fails even with a count of 0. Failures
// are thrown so that the one catch both reports them and turns them into the returned code.
// `installed` becomes true only after SetLogTable succeeds, which keeps callers from resetting
// after a failure or an empty table.
OSStatus XSliderCell::installTable(std::unique_ptr<CXTableValueUser>& mapper, const double* table, uint32_t count,
                                   const char* where, bool& installed) {
  installed = false;
  try {
    ThrowIfNil(table);
    if (count == 0) return 0;
    if (!mapper) {
      mapper.reset(new (std::nothrow) CXTableValueUser);
      ThrowIf(!mapper, kCXErrMemFull);
    }
    const OSStatus err = mapper->SetLogTable(table, count);
    ThrowIf(err != 0, err);
    installed = true;
    return 0;
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
    return e.GetCode();
  }
}

QString XSliderCell::formatSliderText(double value) {
  char buf[64];
  // The plus flag puts a sign on positive numbers too: 3 becomes "+3.00" and -6.5 becomes "-6.50".
  // A number too long for the buffer is cut, not written past its end.
  std::snprintf(buf, sizeof buf, "%+02.2f", value);
  return QString::fromUtf8(buf);
}

void XSliderCell::setDoubleValue(double value) {
  if (value > maxValue_) value = maxValue_;
  if (value < minValue_) value = minValue_;
  value_ = value;
}

void XSliderCell::setMinValue(double value) {
  minValue_ = value;
  if (value_ < minValue_) value_ = minValue_;
}

void XSliderCell::setMaxValue(double value) {
  maxValue_ = value;
  if (value_ > maxValue_) value_ = maxValue_;
}

OSStatus XSliderCell::setTable(const double* table, uint32_t count) {
  bool installed = false;
  const OSStatus err = installTable(mapper_, table, count, "XSlider setTable", installed);
  if (installed) reset();
  return err;
}

// Without a mapper the 0 still passes through the clamp, so a range of 1 to 5 resets to 1.
void XSliderCell::reset() { setTableValue(mapper_ ? mapper_->ValueFromPosition(0.0) : 0.0); }

double XSliderCell::tableValue() const { return mapper_ ? mapper_->ValueFromPosition(normalizedValue()) : value_; }

void XSliderCell::setTableValue(double value) {
  if (mapper_)
    setNormalizedValue(mapper_->PositionFromValue(value));
  else
    setDoubleValue(value);
}

double XSliderCell::normToTableValue(double norm) const { return mapper_ ? mapper_->ValueFromPosition(norm) : norm; }

double XSliderCell::tableValueToNorm(double value) const { return mapper_ ? mapper_->PositionFromValue(value) : value; }

double XSliderCell::normalizedValue() const {
  const double range = maxValue_ - minValue_;
  // An empty range would divide by zero, so its single value counts as position 0.
  return range == 0.0 ? 0.0 : (value_ - minValue_) / range;
}

void XSliderCell::setNormalizedValue(double norm) { setDoubleValue(minValue_ + norm * (maxValue_ - minValue_)); }

bool XSliderCell::isTableMinValue(double value) const {
  return mapper_ ? mapper_->IsFirstValue(value) : value == minValue_;
}

double XSliderCell::dBToDoubleValue() const {
  // The bottom of the range means silence whatever decibel figure the table has there. Elsewhere
  // -20 dB gives 0.1 and 0 dB gives 1.
  if (value_ == minValue_) return 0.0;
  return std::pow(10.0f, static_cast<float>(tableValue()) / 20.0f);
}

void XSliderCell::doubleTodBValue(double amplitude) {
  if (amplitude <= 0.0) {
    setDoubleValue(minValue_);
    return;
  }
  const float a = std::fabs(static_cast<float>(amplitude));
  // A positive double such as 1e-60 becomes 0 as a float, and its logarithm would be minus
  // infinity; -400 dB takes its place. An amplitude of 0.1 gives -20 dB.
  setTableValue(a > 0.0f ? 20.0f * std::log10(a) : -400.0f);
}

QString XSliderCell::getSliderTextValue() const { return formatSliderText(tableValue()); }

QPoint XSliderCell::knobPoint(const QSize& bounds, bool vertical) const {
  const float v = floatValue();
  const float maxV = static_cast<float>(maxValue_);
  const float share = maxV == 0.0f ? 0.0f : v / maxV;
  // A vertical slider has its maximum at the top.
  if (vertical) {
    // Leaving the thumb's height out of the travel keeps the image inside: height 100, thumb 20
    // and share 0.75 give 0.25 * 80 = 20 from the top.
    const float span = static_cast<float>(bounds.height() - thumbImage_.height());
    return QPoint(0, static_cast<int>(std::trunc((1.0f - share) * span)));
  }
  const float span = static_cast<float>(bounds.width() - thumbImage_.width());
  return QPoint(static_cast<int>(std::trunc(span * share)), 0);
}

bool XSliderCell::drawBar(QPainter& painter, const QRect& bounds) const {
  if (barImage_.isNull()) return false;
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1.0);
  painter.drawImage(bounds, barImage_);
  return true;
}

// The thumb is drawn at its own size, while drawBar stretches its image to the bounds. The painter
// keeps the mode and opacity set here.
bool XSliderCell::drawKnob(QPainter& painter, const QRect& bounds, bool vertical) const {
  if (thumbImage_.isNull()) return false;
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1.0);
  painter.drawImage(bounds.topLeft() + knobPoint(bounds.size(), vertical), thumbImage_);
  return true;
}

// The project's own controls are tried before QAbstractSlider, whose value is a whole number. A
// null or unknown sender leaves *value untouched.
bool XSliderCell::valueOfSender(QObject* sender, double* value) {
  if (auto* s = dynamic_cast<XSlider*>(sender))
    *value = s->doubleValue();
  else if (auto* k = dynamic_cast<XCircularSlider*>(sender))
    *value = k->doubleValue();
  else if (auto* spin = qobject_cast<QDoubleSpinBox*>(sender))
    *value = spin->value();
  else if (auto* plain = qobject_cast<QAbstractSlider*>(sender))
    *value = plain->value();
  else
    return false;
  return true;
}
