/*
 * Fills its whole rectangle with one colour at the stored opacity, which is held to 0 ... 1; each
 * setter requests a repaint.
 */
#include "ui/controls/XColoredView.h"

#include <QPainter>

XColoredView::XColoredView(QWidget* parent) : QWidget(parent) {}

void XColoredView::setColor(std::optional<QColor> c) {
  color_ = c;
  update();
}

void XColoredView::setAlphaValue(double a) {
  alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a);
  update();
}

void XColoredView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(alpha_);
  p.fillRect(rect(), color_ ? *color_ : QColor(Qt::white));
}
