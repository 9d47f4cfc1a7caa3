/*
 * Reads the variable once and writes the copy back on destruction; with a null pointer the copy
 * starts false and goes nowhere.
 */
#include "ui/controls/XBooleanSetter.h"

XBooleanSetter::XBooleanSetter(bool* variable) : variable_(variable) {
  if (variable_) booleanValue_ = *variable_;
}

XBooleanSetter::~XBooleanSetter() {
  if (variable_) *variable_ = booleanValue_;
}
