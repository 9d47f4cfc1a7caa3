/*
 * Paints a table row's dark grey background and, unless highlighting is off, a thin orange
 * selection frame.
 */
#include "ui/effects/XAudioInsertFxTableRowView.h"

#include <QPainter>

void XAudioInsertFxTableRowView::drawBackgroundInRect(QPainter& p, const QRect& rect) {
  p.fillRect(rect, QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f));
}

void XAudioInsertFxTableRowView::drawSelectionInRect(QPainter& p, const QRect& rect) {
  if (selectionHighlightStyle() == kSelectionHighlightNone) return;
  p.save();
  p.setPen(QPen(QColor(255, 128, 0), 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen draws one pixel beyond the rectangle's width and height: a 100-wide row gives
  // 97, covering pixels 1 to 98.
  p.drawRect(rect.adjusted(1, 1, -2, -2));
  p.restore();
}
