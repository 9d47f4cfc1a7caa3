#pragma once
// What the outline-list controller asks of the view that shows it: rows,
// selection and expansion. The outline view of the GUI kit implements it.

#include <cstdint>
#include <vector>

class CfObject;
class QAbstractItemModel;
class XOutlineViewListController;

class XOutlineViewListOutline {
public:
  virtual ~XOutlineViewListOutline() = default;
  // The controller (or null) and its item model are attached to the view.
  virtual void attachOutlineController(XOutlineViewListController* controller, QAbstractItemModel* model) = 0;
  // The row of an item counted over the shown rows; -1 when it is not shown.
  virtual int64_t rowForItem(const CfObject* item) const = 0;
  virtual bool isRowSelected(int64_t row) const = 0;
  virtual bool isItemExpanded(const CfObject* item) const = 0;
  virtual void expandItem(const CfObject* item, bool expand) = 0;
  // The model was reset: expand the roots and keep what the person selected.
  virtual void outlineModelWasReset() = 0;
  // The selected rows in order, and a selection put back in their place.
  virtual std::vector<int64_t> selectedRowIndexes() const { return {}; }
  virtual void selectRowIndexes(const std::vector<int64_t>& rows) { (void)rows; }
  // The item shown at a row; null when none.
  virtual CfObject* itemAtRow(int64_t row) const {
    (void)row;
    return nullptr;
  }
};
