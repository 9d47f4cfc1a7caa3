#include "ui/controls/XNumericTextControl.h"

// Built in code the way a window definition would load it: as a float field.
XNumericTextControl::XNumericTextControl(QWidget* parent) : XTextControl(parent) { setTextControlType(kFloatType); }
