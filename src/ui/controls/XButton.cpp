#include "ui/controls/XButton.h"

#include <QMouseEvent>

XButton::XButton(QWidget* parent) : QPushButton(parent) { commonInit(); }

XButton::XButton(const QString& title, QWidget* parent) : QPushButton(parent) {
  commonInit();
  setTitle(title);
}

void XButton::commonInit() {
  setTitle(QString());
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (action_) action_(this);
  });
}

void XButton::setTitle(const QString& title) {
  setText(title.isEmpty() ? QStringLiteral(" ") : title);
  if (titleTextColor_) applyTitleColor();
}

void XButton::setTitleTextColor(std::optional<QColor> color) {
  titleTextColor_ = color;
  applyTitleColor();
}

void XButton::applyTitleColor() {
  const QColor c = titleTextColor_ ? *titleTextColor_ : QPalette().color(QPalette::ButtonText);
  // A light title is made for the kit's dark face; the style's light one would hide it.
  const QColor face = c.lightnessF() > 0.5 ? kDarkFace : QPalette().color(QPalette::Button);
  const QPalette& now = palette();
  // Panels retitle their fields on every redraw: a palette already right is left alone.
  if (now.color(QPalette::ButtonText) == c && now.color(QPalette::WindowText) == c &&
      now.color(QPalette::Button) == face)
    return;
  QPalette p = now;
  p.setColor(QPalette::ButtonText, c);
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Button, face);
  setPalette(p);
}

void XButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && mouseDownAction_) mouseDownAction_(this);
  QPushButton::mousePressEvent(e);
}
