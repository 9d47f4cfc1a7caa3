#pragma once
// The drawing and value part of a linear slider: it keeps the slider's value
// and range, maps them through its own value table like the slider does, and
// draws the bar and the thumb from images when they are set. The decibel
// conversions work in single precision.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>

#include "core/CXTableValueUser.h"
#include "ui/controls/XSliderControl.h"

class QPainter;

class XSliderCell : public XSliderControl {
public:
  XSliderCell() = default;
  ~XSliderCell() override;
  XSliderCell(const XSliderCell&) = delete;
  XSliderCell& operator=(const XSliderCell&) = delete;

  // The value is kept within minValue ... maxValue.
  double doubleValue() const { return value_; }
  void setDoubleValue(double value);
  float floatValue() const { return static_cast<float>(value_); }
  void setMinValue(double value);
  void setMaxValue(double value);
  double minValue() const override { return minValue_; }
  double maxValue() const override { return maxValue_; }

  OSStatus setTable(const double* table, uint32_t count) override;
  void reset() override;
  double tableValue() const override;
  void setTableValue(double value) override;
  double normToTableValue(double norm) const override;
  double tableValueToNorm(double value) const override;
  double normalizedValue() const override;
  // Unlike the slider, the cell does not clamp the position.
  void setNormalizedValue(double norm) override;
  bool isTableMinValue(double value) const override;
  double dBToDoubleValue() const override;
  void doubleTodBValue(double amplitude) override;
  QString minTextValue() const override { return minTextValue_; }
  QString maxTextValue() const override { return maxTextValue_; }
  void setMinTextValue(const QString& text) { minTextValue_ = text; }
  void setMaxTextValue(const QString& text) { maxTextValue_ = text; }
  QString getSliderTextValue() const override;

  double defaultValue() const { return defaultValue_; }
  bool hasDefaultValue() const { return hasDefaultValue_; }
  void setDefaultValue(double value) {
    defaultValue_ = value;
    hasDefaultValue_ = true;
  }

  const QImage& thumbImage() const { return thumbImage_; }
  const QImage& barImage() const { return barImage_; }
  void setThumbImage(const QImage& image) { thumbImage_ = image; }
  void setBarImage(const QImage& image) { barImage_ = image; }
  QWidget* textValue() const { return textValue_.data(); }
  void setTextValue(QWidget* field) { textValue_ = field; }

  // Where the thumb image goes inside the control's bounds.
  QPoint knobPoint(const QSize& bounds, bool vertical) const;
  // Each answers false when it has no image and the control's style must draw.
  bool drawBar(QPainter& painter, const QRect& bounds) const;
  bool drawKnob(QPainter& painter, const QRect& bounds, bool vertical) const;

  // The table installation every table-mapped control shares: creates the
  // mapper when missing and copies the table; `installed` says whether the
  // control must now reset. Failures are reported under `where`.
  static OSStatus installTable(std::unique_ptr<CXTableValueUser>& mapper, const double* table, uint32_t count,
                               const char* where, bool& installed);
  // "%+02.2f" of the value.
  static QString formatSliderText(double value);
  // The value shown by a slider, knob or spin box that sent a change; false
  // for any other sender.
  static bool valueOfSender(QObject* sender, double* value);

private:
  std::unique_ptr<CXTableValueUser> mapper_;
  double value_ = 0.0;
  double minValue_ = 0.0;
  double maxValue_ = 1.0;
  double defaultValue_ = 0.0;
  bool hasDefaultValue_ = false;
  QImage thumbImage_;
  QImage barImage_;
  QString minTextValue_;
  QString maxTextValue_;
  QPointer<QWidget> textValue_;
};
