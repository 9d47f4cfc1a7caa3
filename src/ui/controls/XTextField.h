#pragma once
// A text field with its own selection background and cursor colour, as the
// pop-up value editors use them on their dark background.

#include <QColor>
#include <QLineEdit>
#include <optional>

class XTextField : public QLineEdit {
public:
  explicit XTextField(QWidget* parent = nullptr);

  std::optional<QColor> selectedTextBackgroundColor() const { return selectedTextBackgroundColor_; }
  void setSelectedTextBackgroundColor(std::optional<QColor> c);
  std::optional<QColor> cursorColor() const { return cursorColor_; }
  void setCursorColor(std::optional<QColor> c);

private:
  std::optional<QColor> selectedTextBackgroundColor_;
  std::optional<QColor> cursorColor_;
};
