#pragma once
// The outline view of outline lists: draws its rows with the kit's row views
// and asks its controller for context menus and double clicks.

#include <QTreeView>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class QMenu;
class XOutlineViewListController;

class XOutlineViewControllerOutlineView : public QTreeView {
public:
  explicit XOutlineViewControllerOutlineView(QWidget* parent = nullptr);

  XOutlineViewListController* controller() const { return controller_; }
  void setController(XOutlineViewListController* c) { controller_ = c; }

  // The row number counted over the shown rows, as the user sees them; -1 when hidden.
  int64_t rowForIndex(const QModelIndex& index) const;
  QModelIndex indexForRow(int64_t row) const;
  int64_t rowAtPoint(const QPoint& viewportPos) const;
  CfObject* itemAtRow(int64_t row) const;
  QMenu* defaultMenuForRow(int64_t row);
  // The menu a right-click (or Control-click) at that point opens.
  QMenu* menuForPoint(const QPoint& viewportPos);
  // The outline view's own menu (none unless set).
  QMenu* menu() const { return menu_; }
  void setMenu(QMenu* m) { menu_ = m; }

protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
  XOutlineViewListController* controller_ = nullptr;
  QMenu* menu_ = nullptr;
};
