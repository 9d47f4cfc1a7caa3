/*
 * Paints a table row in layers from back to front: background, selection when the row is selected,
 * separator. drawRect fixes that order and calls virtual steps, so a subclass can replace one
 * layer and keep the others, as the root row does with its gradient background.
 */
#include "ui/controls/XTableRowView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

namespace {
QColor white(double w, double a = 1.0) { return QColor::fromRgbF(w, w, w, a); }
}  // namespace

XTableRowView::XTableRowView(const QRect& frame, const QString& identifier) : frame_(frame), identifier_(identifier) {}

QColor XTableRowView::platformSeparatorColor() { return white(0.35); }
QColor XTableRowView::platformSelectionColor() { return QColor::fromRgbF(0.0, 0.39, 0.88); }

void XTableRowView::drawRect(QPainter& p) {
  const QRect r = bounds();
  drawBackgroundInRect(p, r);
  if (selected_) drawSelectionInRect(p, r);
  drawSeparatorInRect(p, r);
}

void XTableRowView::drawBackgroundInRect(QPainter& p, const QRect&) { p.fillRect(bounds(), backgroundColor_); }

void XTableRowView::drawSeparatorInRect(QPainter& p, const QRect&) {
  const QRect b = bounds();
  p.save();
  if (!separatorRowColor_) {
    p.setPen(QPen(platformSeparatorColor(), 1));
    p.drawLine(0, b.bottom(), b.width(), b.bottom());
  } else {
    QPen pen(*separatorRowColor_, 1);
    // Dash lengths count in pen widths, so this gives one pixel on and one off. A square cap would
    // lengthen each dash by half a pixel at both ends and close the gaps.
    pen.setDashPattern({1.0, 1.0});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(0, b.bottom() + 0.5), QPointF(b.width(), b.bottom() + 0.5));
  }
  p.restore();
}

void XTableRowView::drawSelectionInRect(QPainter& p, const QRect&) {
  if (highlightStyle_ == kSelectionHighlightNone) return;
  const QRect b = bounds();
  p.fillRect(b, selectedRowColor_ ? *selectedRowColor_ : platformSelectionColor());
  p.save();
  p.setPen(QPen(white(0.1), 1));
  p.setBrush(Qt::NoBrush);
  // The outline covers one pixel more than the rectangle each way: with a height of 20 it takes
  // rows 0 to 18 and leaves row 19 to the separator.
  p.drawRect(QRect(b.x(), b.y(), b.width() - 1, b.height() - 2));
  p.restore();
}

void XTableRootRowView::drawBackgroundInRect(QPainter& p, const QRect& rect) {
  const QRect rest(rect.x(), rect.y(), rect.width(), rect.height() - 1);
  const QRect bottom(rect.x(), rect.y() + rect.height() - 1, rect.width(), 1);
  QLinearGradient g(rest.topLeft(), rest.bottomLeft());
  // 90 degrees in a flipped view: the start colour at the bottom.
  g.setColorAt(0, white(0.25));
  g.setColorAt(1, white(0.3));
  p.fillRect(rest, g);
  p.fillRect(bottom, white(0.15));
  p.fillRect(QRect(rect.x(), rect.y(), rect.width(), 1), white(0.5));
}
