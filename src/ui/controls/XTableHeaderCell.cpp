#include "ui/controls/XTableHeaderCell.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
QColor white(float w, float a = 1.0f) { return QColor::fromRgbF(w, w, w, a); }
}  // namespace

XTableHeaderCell::XTableHeaderCell(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setMinimumHeight(22);
}

void XTableHeaderCell::drawWithFrame(QPainter& p, const QRect& frame, bool highlighted, const QString& title,
                                     const QFont& font) {
  p.save();
  const QRectF f(frame);
  const QRectF bottom(f.x(), f.bottom() + 1 - 2, f.width(), 2);
  const QRectF rest(f.x(), f.y(), f.width(), f.height() - 2);
  p.setPen(QPen(white(0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(f.adjusted(0.5, 0.5, -0.5, -0.5));
  // 90 degrees: from the bottom up in a top-left origin.
  QLinearGradient g(rest.bottomLeft(), rest.topLeft());
  g.setColorAt(0, white(0.45f));
  g.setColorAt(1, white(0.3f));
  p.fillRect(rest, g);
  if (highlighted) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(rest, white(0.8f, 0.3f));
  }
  p.fillRect(bottom, white(0.1f));
  p.setPen(QPen(white(0.2f), 1));
  p.drawLine(QPointF(f.right() + 0.5, f.bottom() + 1), QPointF(f.right() + 0.5, f.y()));
  p.setPen(white(0.9f));
  p.setFont(font);
  const QRectF interior(f.x() + 4, f.y() + 4, f.width() - 8, f.height() - 4);
  p.drawText(interior, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  p.restore();
}

void XTableHeaderCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                : QString();
  drawWithFrame(*painter, rect, logicalIndex == pressedSection_, title, font());
}

void XTableHeaderCell::mousePressEvent(QMouseEvent* e) {
  pressedSection_ = logicalIndexAt(e->position().toPoint());
  viewport()->update();
  QHeaderView::mousePressEvent(e);
}

void XTableHeaderCell::mouseReleaseEvent(QMouseEvent* e) {
  pressedSection_ = -1;
  viewport()->update();
  QHeaderView::mouseReleaseEvent(e);
}
