/*
 * Ties a text field to a table-mapped control in both directions. Typed text is parsed, set on the
 * control and then read back, so the field ends up showing the value the control accepted. A
 * control's change message arrives through takeDBValueFrom and uses the same refresh.
 */
#include "ui/controls/XSliderTextField.h"

#include <QAccessible>
#include <QRegularExpression>

#include "ui/controls/XSliderCell.h"

XSliderTextField::XSliderTextField(QWidget* parent) : XNumericTextControl(parent) {}

void XSliderTextField::setSlider(XSliderControl* slider) {
  slider_ = slider;
  sliderWidget_ = dynamic_cast<QWidget*>(slider);
}

// The two members refer to one object; the weak widget pointer decides whether slider_ may still
// be used. A control that is not a widget therefore counts as no slider.
XSliderControl* XSliderTextField::slider() const { return sliderWidget_ ? slider_ : nullptr; }

QString XSliderTextField::accessibleCaption() const {
  if (sliderWidget_)
    if (QAccessibleInterface* control = QAccessible::queryAccessibleInterface(sliderWidget_.data())) {
      const QString name = control->text(QAccessible::Name);
      if (!name.trimmed().isEmpty()) return QObject::tr("%1 value").arg(name);
    }
  return XNumericTextControl::accessibleCaption();
}

void XSliderTextField::takeDBValueFrom(QObject* sender) {
  auto* control = dynamic_cast<XSliderControl*>(sender);
  if (!control) return;
  // A slider already set stays, and its value is shown even when another control is the sender.
  if (!slider()) setSlider(control);
  syncValueToSlider();
}

void XSliderTextField::syncValueToSlider() {
  XSliderControl* s = slider();
  if (!s) return;
  const double value = s->tableValue();
  QString text = XSliderCell::formatSliderText(value);
  if (!minText_.isEmpty() && s->isTableMinValue(value)) text = minText_;
  setStringValue(text);
}

void XSliderTextField::setCntrlTextValue(const QString& s) {
  XNumericTextControl::setCntrlTextValue(s);
  if (XSliderControl* control = slider()) control->setTableValue(leadingDoubleValue(s));
  // Replaces the typed text with the formatted result, such as "3" with "+3.00". Without a slider
  // the typed text stays.
  syncValueToSlider();
}

void XSliderTextField::sliderTextValue(double value) {
  if (XSliderControl* control = slider()) control->setTableValue(value);
  syncValueToSlider();
}

QString XSliderTextField::getSliderTextValue() const {
  XSliderControl* s = slider();
  return s ? s->getSliderTextValue() : QString();
}

double XSliderTextField::leadingDoubleValue(const QString& text) {
  // Anchored at the start, so trailing text is ignored: "-6.5 dB" gives -6.5. A number too large
  // for a double, such as "1e999", fails the conversion and gives 0.
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return 0.0;
  bool ok = false;
  const double v = m.captured(0).trimmed().toDouble(&ok);
  return ok ? v : 0.0;
}
