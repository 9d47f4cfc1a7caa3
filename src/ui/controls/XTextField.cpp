/*
 * Keeps two optional colours and maps each to a palette role, so that the line edit's own painting
 * picks them up.
 */
#include "ui/controls/XTextField.h"

XTextField::XTextField(QWidget* parent) : QLineEdit(parent) {}

void XTextField::setSelectedTextBackgroundColor(std::optional<QColor> c) {
  selectedTextBackgroundColor_ = c;
  QPalette p = palette();
  // Without a colour the role returns to the default palette's value, not to the one this field
  // had before.
  p.setColor(QPalette::Highlight, c ? *c : QPalette().color(QPalette::Highlight));
  setPalette(p);
}

void XTextField::setCursorColor(std::optional<QColor> c) {
  cursorColor_ = c;
  // The line edit draws its cursor in the text colour.
  QPalette p = palette();
  p.setColor(QPalette::Text, c ? *c : QPalette().color(QPalette::Text));
  setPalette(p);
}
