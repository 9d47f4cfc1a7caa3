#pragma once
// The value field beside a slider or knob: shows the control's table value
// as "%+02.2f" (or its minimum text at the table's first entry) and sets the
// control from what the user typed.

#include <QPointer>

#include "ui/controls/XNumericTextControl.h"
#include "ui/controls/XSliderControl.h"

class XSliderTextField : public XNumericTextControl {
public:
  explicit XSliderTextField(QWidget* parent = nullptr);

  // Kept weakly: the control must be a widget.
  void setSlider(XSliderControl* slider);
  XSliderControl* slider() const;
  QString minText() const { return minText_; }
  void setMinText(const QString& text) { minText_ = text; }

  // A sender that is a table-mapped control becomes the slider when there is none.
  void takeDBValueFrom(QObject* sender);
  void syncValueToSlider();
  void setCntrlTextValue(const QString& s) override;
  // From the slider text editor: the entered value.
  void sliderTextValue(double value);
  QString getSliderTextValue() const;
  // Named after its slider: "Gain value" beside the "Gain" fader.
  QString accessibleCaption() const override;

  // The number a text starts with, as a plain decimal (0 when none).
  static double leadingDoubleValue(const QString& text);

private:
  QPointer<QWidget> sliderWidget_;
  XSliderControl* slider_ = nullptr;
  QString minText_;
};
