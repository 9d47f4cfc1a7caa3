#pragma once
// The batch processor's function chain as a table: one 29-point row per
// slot with the slot's function pop-up, its title, a power button and an
// edit button that shows the slot's step editor. Rows are reordered by
// dragging. Every user action goes to the batch processor, and the table
// redraws on the messages it then broadcasts (through its own receiver).
//
// Main thread only; the batch processor is held weakly.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <set>
#include <string_view>
#include <vector>

#include "core/XReceiverDelegate.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XToggleButton.h"

class XBatchProcessor;
class XBatchProcessorGUI;
class XBatchProcessorFxViewsTableViewController;

inline constexpr const char kBatchProcessorFxViewDragType[] = "com.BREV.kBatchProcessorFxViewDragUTI";

// One row: the controls of one slot.
class XBatchProcessorFxTableItemViewController : public QWidget {
public:
  static constexpr int kRowHeight = 29;
  XBatchProcessorFxTableItemViewController(XBatchProcessorFxViewsTableViewController* table, int64_t rowID);

  int64_t rowID() const { return rowID_; }
  XBatchProcessorFxViewsTableViewController* table() const { return table_; }
  QComboBox* selectEfxPopUpButton() const { return popUp_; }
  QLabel* titleText() const { return title_; }
  XToggleButton* onOffEfxButton() const { return onOff_; }
  XToggleButton* editEfxButton() const { return edit_; }
  void selectFuncID(int64_t funcID);

  // Actions.
  void selectEfxPopUpButton(int comboIndex);
  void onOffEfxButtonClicked();
  void editEfxButtonClicked();

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

private:
  XBatchProcessorFxViewsTableViewController* table_;
  int64_t rowID_;
  QPointer<QComboBox> popUp_;
  QPointer<QLabel> title_;
  QPointer<XToggleButton> onOff_, edit_;
};

class XBatchProcessorFxTableView : public QTableWidget {
public:
  explicit XBatchProcessorFxTableView(XBatchProcessorFxViewsTableViewController* controller);
  // The gap a point of the viewport falls on.
  int64_t gapAt(const QPoint& pos) const;

protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  XBatchProcessorFxViewsTableViewController* controller_;
};

class XBatchProcessorFxViewsTableViewController : public CfObject, public XReceiverDelegate {
public:
  static constexpr const char kNibName[] = "XBatchProcessorFxViewsTableViewController";
  using IndexSet = std::set<uint64_t>;

  XBatchProcessorFxViewsTableViewController();

  QWidget* view(QWidget* parent = nullptr);
  XBatchProcessorFxTableView* tableView() const { return table_; }
  Ref<XBatchProcessor> batchProcessor() const;
  void setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor);
  XBatchProcessorGUI* batchProcessorGUI() const { return receiver_.get(); }

  void rebuildFxTable();
  void updateCurrentEditButton();
  void updateItemFuncID(int64_t index);
  void removeFxTableItem(int64_t index);
  void removeAllFxTableItems();
  const std::vector<QPointer<XBatchProcessorFxTableItemViewController>>& rows() const { return rows_; }
  XBatchProcessorFxTableItemViewController* row(int64_t i) const;

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // Row observer.
  void selectRowAt(int64_t row);
  bool isRowSelected(int64_t row) const;

  // Drags within the table.
  void draggingSessionWillBegin(const IndexSet& rows);
  void draggingSessionEnded();
  // The drag type's data: it names this controller, so a drop knows its own drag.
  QByteArray dragData() const;
  bool isOwnDrag(const QDropEvent* e) const;
  const IndexSet& draggedRows() const { return dragged_; }
  Qt::DropAction validateDrop(const QDropEvent* e, bool fromThisTable, int64_t gap) const;
  bool acceptDrop(const QDropEvent* e, bool fromThisTable, int64_t gap);
  void performDragReorder(int64_t gap);

protected:
  ~XBatchProcessorFxViewsTableViewController() override;

private:
  WeakRef<XBatchProcessor> batchProcessor_;
  Ref<XBatchProcessorGUI> receiver_;
  QPointer<XBatchProcessorFxTableView> table_;
  std::vector<QPointer<XBatchProcessorFxTableItemViewController>> rows_;
  IndexSet dragged_;
  uint64_t rangeStart_ = 0, rangeLength_ = 0;
};
