#include "ui/controls/XTableView.h"

#include <QCursor>
#include <QHeaderView>
#include <QMouseEvent>

#include "ui/controls/XTableHeaderCell.h"

XTableView::XTableView(QWidget* parent) : QTableView(parent) {
  setHorizontalHeader(new XTableHeaderCell(Qt::Horizontal, this));
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  QPalette p = palette();
  p.setColor(QPalette::Base, QColor::fromRgbF(0.5f, 0.5f, 0.5f));
  p.setColor(QPalette::AlternateBase, QColor::fromRgbF(0.45f, 0.45f, 0.45f));
  p.setColor(QPalette::Text, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
  setPalette(p);
}

int64_t XTableView::rowAtPoint(const QPoint& viewportPos) const {
  if (!viewport()->rect().contains(viewportPos)) return -1;
  return rowAt(viewportPos.y());
}

void XTableView::mousePressEvent(QMouseEvent* e) {
  // The row is taken where the press happened; the delegate hears of it
  // when the mouse is released, as the click's tracking ends then.
  pressedRow_ = rowAtPoint(e->position().toPoint());
  tracking_ = true;
  QTableView::mousePressEvent(e);
}

void XTableView::mouseReleaseEvent(QMouseEvent* e) {
  QTableView::mouseReleaseEvent(e);
  if (!tracking_) return;
  tracking_ = false;
  if (pressedRow_ != -1 && extendedDelegate_) extendedDelegate_->tableViewDidClickedRow(this, pressedRow_);
}

void XTableView::keyPressEvent(QKeyEvent* e) {
  // A key event has no place of its own: the pointer's is used.
  const int64_t row = rowAtPoint(viewport()->mapFromGlobal(QCursor::pos()));
  QTableView::keyPressEvent(e);
  if (extendedDelegate_) extendedDelegate_->tableViewDidKeyDownOnRow(this, row, e);
}
