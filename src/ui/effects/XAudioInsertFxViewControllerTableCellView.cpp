/*
 * Holds one row's view in a padded cell and hands left-button presses, moves and releases to the
 * table, together with the row number given at construction. The positions passed on are global,
 * so the table can measure the distance from press to move. The table is held through a QPointer,
 * so once it is gone the events are accepted without effect.
 */
#include "ui/effects/XAudioInsertFxViewControllerTableCellView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "ui/effects/XAudioInsertFxViewsTableView.h"

XAudioInsertFxViewControllerTableCellView::XAudioInsertFxViewControllerTableCellView(
    XAudioInsertFxViewsTableView* table, int row)
    : table_(table), row_(row) {
  setObjectName(QString::fromLatin1(kIdentifier));
  auto* layout = new QVBoxLayout(this);
  // The row view's selection frame shows around the content.
  layout->setContentsMargins(3, 3, 3, 3);
  customView_ = new QWidget(this);
  customView_->setObjectName("customView");
  layout->addWidget(customView_, 0, Qt::AlignVCenter);
  new QVBoxLayout(customView_);
  customView_->layout()->setContentsMargins(0, 0, 0, 0);
}

void XAudioInsertFxViewControllerTableCellView::setContent(QWidget* view) {
  if (!view) return;
  view->setParent(customView_);
  customView_->layout()->addWidget(view);
  view->show();
}

void XAudioInsertFxViewControllerTableCellView::mousePressEvent(QMouseEvent* e) {
  if (table_ && e->button() == Qt::LeftButton) table_->rowPressed(row_, e->globalPosition().toPoint(), e->modifiers());
  e->accept();
}

void XAudioInsertFxViewControllerTableCellView::mouseMoveEvent(QMouseEvent* e) {
  // A move event has no button() of its own; buttons() tells whether the left one is still held.
  if (table_ && (e->buttons() & Qt::LeftButton)) table_->rowMoved(row_, e->globalPosition().toPoint());
  e->accept();
}

void XAudioInsertFxViewControllerTableCellView::mouseReleaseEvent(QMouseEvent* e) {
  if (table_ && e->button() == Qt::LeftButton) table_->rowReleased(row_, e->modifiers());
  e->accept();
}
