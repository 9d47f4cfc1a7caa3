#pragma once
// A group of a value field, a slider and a stepper that edit one value,
// with the value's range and text. The members are not owned.

#include <QAbstractSpinBox>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XSliderControl.h"
#include "ui/controls/XTextControl.h"

class XMultipleControl : public CfObject {
public:
  XMultipleControl() = default;
  // Attaches the three members, each of which may be null.
  XMultipleControl(XTextControl* textControl, XSliderControl* slider, QAbstractSpinBox* stepper);

  double minValue() const { return minValue_; }
  void setMinValue(double v) { minValue_ = v; }
  double maxValue() const { return maxValue_; }
  void setMaxValue(double v) { maxValue_ = v; }
  double value() const { return value_; }
  void setValue(double v) { value_ = v; }
  const QString& stringValue() const { return stringValue_; }
  void setStringValue(const QString& s) { stringValue_ = s; }
  int64_t textControlType() const { return textControlType_; }
  void setTextControlType(int64_t t) { textControlType_ = t; }

  XTextControl* textControl() const { return textControl_; }
  void setTextControl(XTextControl* t) { textControl_ = t; }
  // Null once a slider that is a widget has gone.
  XSliderControl* slider() const;
  void setSlider(XSliderControl* s);
  QAbstractSpinBox* stepper() const { return stepper_; }
  void setStepper(QAbstractSpinBox* s) { stepper_ = s; }

private:
  double minValue_ = 0;
  double maxValue_ = 0;
  double value_ = 0;
  QString stringValue_;
  int64_t textControlType_ = 0;
  QPointer<XTextControl> textControl_;
  XSliderControl* slider_ = nullptr;
  QPointer<QObject> sliderGuard_;
  bool sliderIsObject_ = false;
  QPointer<QAbstractSpinBox> stepper_;
};
