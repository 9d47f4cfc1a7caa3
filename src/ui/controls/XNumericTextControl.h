#pragma once
// The float-typed value field that the slider value field builds on.

#include "ui/controls/XTextControl.h"

class XNumericTextControl : public XTextControl {
public:
  explicit XNumericTextControl(QWidget* parent = nullptr);
};
