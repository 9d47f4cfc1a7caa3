/*
 * A tree view for a two-level outline whose items are recognised by the address kept in each model
 * index. Row numbers count the rows from the top as currently expanded, and are translated to and
 * from indexes by walking down the tree. The controller supplies menus and takes double-clicks.
 * Around a model reset the current item is remembered first, and outlineModelWasReset must follow
 * to select it again.
 */
#include "ui/controls/XOutlineViewControllerOutlineView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QItemSelection>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/model/XOutlineViewListController.h"
#include "ui/controls/XTableRowView.h"

XOutlineViewControllerOutlineView::XOutlineViewControllerOutlineView(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setUniformRowHeights(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& idx) {
    if (controller_ && idx.isValid())
      controller_->doubleClickOnItem(Ref<CfObject>::retain(static_cast<CfObject*>(idx.internalPointer())));
  });
}

XOutlineViewControllerOutlineView::~XOutlineViewControllerOutlineView() {
  // The controller refers back to this view, so it is told to let go before the view is gone.
  if (controller_) controller_->setOutlineTable(nullptr);
}

void XOutlineViewControllerOutlineView::attachOutlineController(XOutlineViewListController* controller,
                                                                QAbstractItemModel* model) {
  // Cuts the old model's connections to this view; otherwise its later resets would still
  // overwrite lastCurrent_.
  if (model_ && model_ != model) disconnect(model_, nullptr, this, nullptr);
  controller_ = controller;
  model_ = model;
  setModel(model);
  // A reset makes the current index invalid, so its item is retained just before, while the index
  // can still be read.
  if (model)
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { lastCurrent_ = Ref<CfObject>::retain(static_cast<CfObject*>(currentIndex().internalPointer())); });
}

QModelIndex XOutlineViewControllerOutlineView::indexOfItem(const CfObject* item) const {
  if (!item || !model()) return {};
  const QAbstractItemModel* m = model();
  // Looks at each root and then at its children; anything deeper is not searched. Collapsed
  // children are found too, though they have no row number.
  for (int r = 0; r < m->rowCount(); ++r) {
    const QModelIndex root = m->index(r, 0);
    if (root.internalPointer() == item) return root;
    for (int c = 0; c < m->rowCount(root); ++c) {
      const QModelIndex child = m->index(c, 0, root);
      if (child.internalPointer() == item) return child;
    }
  }
  return {};
}

int64_t XOutlineViewControllerOutlineView::rowForItem(const CfObject* item) const {
  return rowForIndex(indexOfItem(item));
}

bool XOutlineViewControllerOutlineView::isRowSelected(int64_t row) const {
  const QModelIndex i = indexForRow(row);
  return i.isValid() && selectionModel() && selectionModel()->isSelected(i);
}

std::vector<int64_t> XOutlineViewControllerOutlineView::selectedRowIndexes() const {
  std::vector<int64_t> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(rowForIndex(i));
  // The selection model promises no order, so the rows are sorted from the top down.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void XOutlineViewControllerOutlineView::selectRowIndexes(const std::vector<int64_t>& rows) {
  if (!selectionModel()) return;
  QItemSelection selection;
  for (int64_t r : rows)
    if (const QModelIndex i = indexForRow(r); i.isValid()) selection.select(i, i);
  // Replaces the old selection. Numbers without a row were skipped above, and an empty list clears
  // the selection.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool XOutlineViewControllerOutlineView::isItemExpanded(const CfObject* item) const {
  const QModelIndex i = indexOfItem(item);
  return i.isValid() && isExpanded(i);
}

void XOutlineViewControllerOutlineView::expandItem(const CfObject* item, bool expand) {
  const QModelIndex i = indexOfItem(item);
  if (i.isValid()) setExpanded(i, expand);
}

void XOutlineViewControllerOutlineView::outlineModelWasReset() {
  // A reload must not lose what the person selected: keep it by identity.
  // The outline has two levels: opening the roots opens everything, and
  // leaves the layout to the next paint (expandAll lays out every row now,
  // once per reload).
  if (QAbstractItemModel* m = model())
    for (int r = 0; r < m->rowCount(); ++r) setExpanded(m->index(r, 0), true);
  // Holding the reference keeps the old item alive during the search, so its address cannot belong
  // to a new item. If the model no longer has the item, the current index is left alone.
  const CfRef current = std::move(lastCurrent_);
  if (!current) return;
  const QModelIndex i = indexOfItem(current.get());
  if (i.isValid()) setCurrentIndex(i);
}

// Walks the visible rows until the index is met. With two open roots of 2 and 3 children, the
// second root is row 3. A child of a collapsed root gives -1.
int64_t XOutlineViewControllerOutlineView::rowForIndex(const QModelIndex& index) const {
  if (!index.isValid() || !model()) return -1;
  int64_t row = 0;
  for (QModelIndex i = model()->index(0, 0); i.isValid(); i = indexBelow(i), ++row)
    if (i == index) return row;
  return -1;
}

QModelIndex XOutlineViewControllerOutlineView::indexForRow(int64_t row) const {
  if (row < 0 || !model()) return {};
  // Past the last row indexBelow returns an invalid index, which ends the walk and becomes the
  // result.
  QModelIndex i = model()->index(0, 0);
  for (int64_t r = 0; i.isValid() && r < row; ++r) i = indexBelow(i);
  return i;
}

int64_t XOutlineViewControllerOutlineView::rowAtPoint(const QPoint& pos) const { return rowForIndex(indexAt(pos)); }

CfObject* XOutlineViewControllerOutlineView::itemAtRow(int64_t row) const {
  const QModelIndex i = indexForRow(row);
  return i.isValid() ? static_cast<CfObject*>(i.internalPointer()) : nullptr;
}

QMenu* XOutlineViewControllerOutlineView::defaultMenuForRow(int64_t row) {
  if (controller_) {
    // The controller learns the row before it is asked for the menu. The row is -1 when the click
    // was below the last row. The view's own menu serves when the controller has none.
    controller_->setRowOfDefaultMenu(row);
    if (QMenu* m = controller_->defaultMenuForRow(row)) return m;
  }
  return menu_;
}

QMenu* XOutlineViewControllerOutlineView::menuForPoint(const QPoint& pos) { return defaultMenuForRow(rowAtPoint(pos)); }

void XOutlineViewControllerOutlineView::contextMenuEvent(QContextMenuEvent* e) {
  // A mouse's menu event comes through the viewport, in its coordinates; a
  // keyboard's comes to the view itself.
  const QPoint at = e->reason() == QContextMenuEvent::Mouse ? e->pos() : viewport()->mapFrom(this, e->pos());
  // popup returns at once, without waiting for a choice.
  if (QMenu* m = menuForPoint(at)) m->popup(e->globalPos());
  e->accept();
}

void XOutlineViewControllerOutlineView::mousePressEvent(QMouseEvent* e) {
  // A right-click opens the row's menu and leaves the selection as it was:
  // the row commands tell a selected row from one outside the selection.
  if (e->button() == Qt::RightButton) {
    e->accept();
    return;
  }
  QTreeView::mousePressEvent(e);
}

void XOutlineViewControllerOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
  if (controller_) {
    auto* item = static_cast<CfObject*>(index.internalPointer());
    // One row view is shared by all rows of its kind, so its frame, selection and colour are set
    // anew before each drawing. An item of another kind has none and gets the plain tree drawing.
    if (XTableRowView* rv = rowViewForItem(item)) {
      const bool selected = selectionModel() && selectionModel()->isSelected(index);
      // The frame spans the viewport's width, so the background also covers the indentation.
      rv->setFrame(QRect(0, option.rect.y(), viewport()->width(), option.rect.height()));
      rv->setSelected(selected);
      rv->setBackgroundColor(cellBackgroundColor(selected));
      painter->save();
      // Moves the origin to the row's top for the row view; the restore below undoes it before the
      // tree draws in viewport coordinates.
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

// Chooses by the item's type and makes each of the two row views on first use. A null item matches
// neither type and gives null.
XTableRowView* XOutlineViewControllerOutlineView::rowViewForItem(const CfObject* item) const {
  if (dynamic_cast<const XOutlineViewRootItem*>(item)) {
    if (!rootRowView_)
      rootRowView_ = std::make_unique<XTableRootRowView>(QRect(), QStringLiteral("XOutlineRootRowView"));
    return rootRowView_.get();
  }
  if (dynamic_cast<const XOutlineViewListItem*>(item)) {
    if (!itemRowView_) itemRowView_ = std::make_unique<XTableRowView>(QRect(), QStringLiteral("XOutlineItemRowView"));
    return itemRowView_.get();
  }
  return nullptr;
}

QColor XOutlineViewControllerOutlineView::cellBackgroundColor(bool selected) {
  // A selected row gets the darker grey, about 102 of 255 against 128.
  const double w = selected ? 0.4 : 0.5;
  return QColor::fromRgbF(w, w, w);
}
