#pragma once
// The outline view of outline lists: draws its rows with the kit's row views
// and asks its controller for context menus and double clicks.

#include <QColor>
#include <QTreeView>
#include <cstdint>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

class QMenu;
class XOutlineViewListController;
class XTableRowView;

class XOutlineViewControllerOutlineView : public QTreeView, public XOutlineViewListOutline {
public:
  explicit XOutlineViewControllerOutlineView(QWidget* parent = nullptr);
  ~XOutlineViewControllerOutlineView() override;

  XOutlineViewListController* controller() const { return controller_; }
  void setController(XOutlineViewListController* c) { controller_ = c; }

  // What the controller asks of its view.
  void attachOutlineController(XOutlineViewListController* controller, QAbstractItemModel* model) override;
  int64_t rowForItem(const CfObject* item) const override;
  bool isRowSelected(int64_t row) const override;
  std::vector<int64_t> selectedRowIndexes() const override;
  void selectRowIndexes(const std::vector<int64_t>& rows) override;
  bool isItemExpanded(const CfObject* item) const override;
  void expandItem(const CfObject* item, bool expand) override;
  void outlineModelWasReset() override;

  // The row view of an item, reused by identifier; null for other objects.
  XTableRowView* rowViewForItem(const CfObject* item) const;
  // The colour behind an item's cell.
  static QColor cellBackgroundColor(bool selected);

  // The row number counted over the shown rows, as the user sees them; -1 when hidden.
  int64_t rowForIndex(const QModelIndex& index) const;
  QModelIndex indexForRow(int64_t row) const;
  int64_t rowAtPoint(const QPoint& viewportPos) const;
  CfObject* itemAtRow(int64_t row) const override;
  QMenu* defaultMenuForRow(int64_t row);
  // The menu a right-click (or Control-click) at that point opens.
  QMenu* menuForPoint(const QPoint& viewportPos);
  // The outline view's own menu (none unless set).
  QMenu* menu() const { return menu_; }
  void setMenu(QMenu* m) { menu_ = m; }

protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  QModelIndex indexOfItem(const CfObject* item) const;

  XOutlineViewListController* controller_ = nullptr;
  QMenu* menu_ = nullptr;
  mutable std::unique_ptr<XTableRowView> rootRowView_;
  mutable std::unique_ptr<XTableRowView> itemRowView_;
  QAbstractItemModel* model_ = nullptr;
  CfRef lastCurrent_;  // the current item across a model reset
};
