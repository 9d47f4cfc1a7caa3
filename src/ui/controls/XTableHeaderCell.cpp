/*
 * Paints table header sections as a grey gradient with a dark bottom edge, and lightens the
 * section under a pressed mouse button. The mouse handlers record the pressed section and ask for
 * a repaint, and paintSection() compares against that record. The drawing itself is static, so
 * other widgets can use it without a header view.
 */
#include "ui/controls/XTableHeaderCell.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
QColor white(float w, float a = 1.0f) { return QColor::fromRgbF(w, w, w, a); }
}  // namespace

XTableHeaderCell::XTableHeaderCell(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setMinimumHeight(22);
}

void XTableHeaderCell::drawWithFrame(QPainter& p, const QRect& frame, bool highlighted, const QString& title,
                                     const QFont& font, const QColor& textColor) {
  // The painter belongs to the caller, so its pen, brush and font are put back at the end.
  p.save();
  const QRect bottom(frame.x(), frame.y() + frame.height() - 2, frame.width(), 2);
  const QRect rest(frame.x(), frame.y(), frame.width(), frame.height() - 2);
  p.setPen(QPen(white(0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame.adjusted(0, 0, -1, -1));
  // 90 degrees: from the bottom up in a top-left origin.
  QLinearGradient g(QPointF(rest.x(), rest.y() + rest.height()), QPointF(rest.topLeft()));
  g.setColorAt(0, white(0.45f));
  g.setColorAt(1, white(0.3f));
  p.fillRect(rest, g);
  if (highlighted) {
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.fillRect(rest, white(0.8f, 0.3f));
  }
  p.fillRect(bottom, white(0.1f));
  p.setPen(QPen(white(0.2f), 1));
  // Drawn after the fills, which would otherwise cover this separator; right() is the last column
  // inside the frame.
  p.drawLine(frame.right(), frame.bottom(), frame.right(), frame.top());
  p.setPen(textColor);
  p.setFont(font);
  // The top inset has no match at the bottom: in a frame 22 high the text centres on 13, not 11.
  const QRect interior(frame.x() + 4, frame.y() + 4, frame.width() - 8, frame.height() - 4);
  p.drawText(interior, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  p.restore();
}

void XTableHeaderCell::setTextColor(const QColor& c) {
  textColor_ = c;
  viewport()->update();
}

void XTableHeaderCell::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QString title =
      model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
  drawWithFrame(*painter, rect, logicalIndex == pressedSection_, title, font(), textColor_);
}

void XTableHeaderCell::mousePressEvent(QMouseEvent* e) {
  // A logical index, as paintSection() gets, so the highlight fits reordered sections too; -1
  // outside them all.
  pressedSection_ = logicalIndexAt(e->position().toPoint());
  viewport()->update();
  QHeaderView::mousePressEvent(e);
}

void XTableHeaderCell::mouseReleaseEvent(QMouseEvent* e) {
  pressedSection_ = -1;
  viewport()->update();
  QHeaderView::mouseReleaseEvent(e);
}
