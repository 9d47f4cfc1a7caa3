/*
 * Watches the slider's lifetime through its QObject side, if it has one.
 */
#include "ui/controls/XMultipleControl.h"

XMultipleControl::XMultipleControl(XTextControl* textControl, XSliderControl* slider, QAbstractSpinBox* stepper)
    : textControl_(textControl), stepper_(stepper) {
  setSlider(slider);
}

XSliderControl* XMultipleControl::slider() const {
  // A slider that is no QObject cannot be watched and is returned as set.
  if (sliderIsObject_ && !sliderGuard_) return nullptr;
  return slider_;
}

void XMultipleControl::setSlider(XSliderControl* s) {
  slider_ = s;
  QObject* o = dynamic_cast<QObject*>(s);
  sliderGuard_ = o;
  sliderIsObject_ = o != nullptr;
}
