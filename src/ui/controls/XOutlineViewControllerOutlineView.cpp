#include "ui/controls/XOutlineViewControllerOutlineView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "ui/controls/XOutlineViewListController.h"
#include "ui/controls/XTableRowView.h"

XOutlineViewControllerOutlineView::XOutlineViewControllerOutlineView(QWidget* parent)
    : QTreeView(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& idx) {
    if (controller_ && idx.isValid())
      controller_->doubleClickOnItem(Ref<CfObject>::retain(static_cast<CfObject*>(idx.internalPointer())));
  });
}

int64_t XOutlineViewControllerOutlineView::rowForIndex(const QModelIndex& index) const {
  if (!index.isValid() || !model()) return -1;
  int64_t row = 0;
  for (QModelIndex i = model()->index(0, 0); i.isValid(); i = indexBelow(i), ++row)
    if (i == index) return row;
  return -1;
}

QModelIndex XOutlineViewControllerOutlineView::indexForRow(int64_t row) const {
  if (row < 0 || !model()) return {};
  QModelIndex i = model()->index(0, 0);
  for (int64_t r = 0; i.isValid() && r < row; ++r) i = indexBelow(i);
  return i;
}

int64_t XOutlineViewControllerOutlineView::rowAtPoint(const QPoint& pos) const {
  return rowForIndex(indexAt(pos));
}

CfObject* XOutlineViewControllerOutlineView::itemAtRow(int64_t row) const {
  const QModelIndex i = indexForRow(row);
  return i.isValid() ? static_cast<CfObject*>(i.internalPointer()) : nullptr;
}

QMenu* XOutlineViewControllerOutlineView::defaultMenuForRow(int64_t row) {
  if (controller_) {
    controller_->setRowOfDefaultMenu(row);
    return controller_->defaultMenuForRow(row);
  }
  return menu_;
}

QMenu* XOutlineViewControllerOutlineView::menuForPoint(const QPoint& pos) {
  return defaultMenuForRow(rowAtPoint(pos));
}

void XOutlineViewControllerOutlineView::contextMenuEvent(QContextMenuEvent* e) {
  if (QMenu* m = menuForPoint(viewport()->mapFrom(this, e->pos()))) m->popup(e->globalPos());
  e->accept();
}

void XOutlineViewControllerOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
  if (controller_) {
    auto* item = static_cast<CfObject*>(index.internalPointer());
    if (XTableRowView* rv = controller_->outlineViewRowViewForItem(item)) {
      const bool selected = selectionModel() && selectionModel()->isSelected(index);
      rv->setFrame(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()));
      rv->setSelected(selected);
      rv->setBackgroundColor(XOutlineViewListController::cellBackgroundColor(selected));
      painter->save();
      painter->translate(0, option.rect.y());
      rv->drawRect(*painter);
      painter->restore();
      QStyleOptionViewItem opt = option;
      opt.state &= ~QStyle::State_Selected;  // the row view drew the selection
      QTreeView::drawRow(painter, opt, index);
      return;
    }
  }
  QTreeView::drawRow(painter, option, index);
}
