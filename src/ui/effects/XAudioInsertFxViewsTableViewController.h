#pragma once
// The view of an insert chain: the chain's header bar above a table with one
// row per slot. The table rebuilds itself from the chain whenever the chain
// announces a change of its slots; rows dragged within it reorder the chain,
// rows dragged from another table are copied over its slots, both with the
// chain's undo names. Without a chain it shows placeholder rows bound to
// nothing. Base of the mixer strips' insert tables and of the nested chain's
// editor.
//
// Main thread only. The chain is held weakly.

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XReceiverDelegate.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XAudioInsertFxTableItemViewController.h"

class QMimeData;
class QPainter;
#include <QVBoxLayout>
class XAudioGenerator;
class XAudioInsertFxTableRowView;
#include "ui/effects/XAudioInsertFxViewsTableView.h"
class XAudioSendsManager;
class XAudioSendsManagerGUI;

class XAudioInsertFxViewsTableViewController : public XAudioEffectEditorView,
                                               public XReceiverDelegate,
                                               public XAudioInsertFxTableItemViewControllerObserver {
public:
  struct ObjectRange {
    uint64_t location = 0;
    uint64_t length = 0;
  };

  XAudioInsertFxViewsTableViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  QWidget* widget() override { return view(); }
  bool isViewLoaded() const { return view_ != nullptr; }

  void setAudioGenerator(const Ref<XAudioGenerator>& source);
  void setAudioSendManager(const Ref<XAudioSendsManager>& chain);
  // Lets the chain go without making the rows of an unbound table: for a
  // table that is going.
  void releaseAudioSendManager();
  Ref<XAudioSendsManager> audioSendManager() const;
  void rebuildFxTable();
  void removeFxTableItem(uint64_t index);
  void removeAllFxTableItems();

  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;

  // ---- Hooks ----
  virtual bool canRemoveFxItem() const { return true; }
  virtual int heightOfRow() const { return 50; }
  const QString& tableItemViewNibName() const { return tableItemViewNibName_; }
  void setTableItemViewNibName(const QString& name) { tableItemViewNibName_ = name; }
  virtual void performDragReorderWithDragInfo(uint32_t row);
  virtual void performDragCopyWithDragInfo(uint32_t) {}
  virtual void performCopyFromOtherTableWithDragInfo(XAudioInsertFxViewsTableView* source, uint32_t row);

  // ---- Rows and their observer ----
  const std::vector<Ref<XAudioInsertFxTableItemViewController>>& tableContents() const { return tableContents_; }
  int64_t numberOfRows() const { return static_cast<int64_t>(tableContents_.size()); }
  void XAudioInsertFxTableItemViewControllerSelectRowAt(XAudioInsertFxTableItemViewController* row,
                                                        int64_t rowID) override;
  bool XAudioInsertFxTableItemViewControllerIsRowSelected(XAudioInsertFxTableItemViewController* row,
                                                          int64_t rowID) override;
  void XAudioInsertFxTableItemViewControllerRemoveRow(XAudioInsertFxTableItemViewController* row,
                                                      int64_t rowID) override;

  // ---- Dragging ----
  // The pasteboard of a drag from this table: the drag type holding a
  // property list of one array with the string "test".
  QMimeData* draggingPasteboardData() const;
  void draggingSessionWillBegin(const std::vector<uint32_t>& rows);
  void draggingSessionEnded(Qt::DropAction operation);
  Qt::DropAction validateDrop(const QMimeData* data, XAudioInsertFxViewsTableView* source, int64_t row, bool copyAsked);
  bool acceptDrop(XAudioInsertFxViewsTableView* source, int64_t row, bool copyAsked);
  const std::vector<Ref<XAudioInsertFxTableItemViewController>>& currentlyDraggedObjects() const {
    return currentlyDraggedObjects_;
  }
  const std::vector<uint32_t>& currentlyDraggedObjectsIndexSet() const { return currentlyDraggedObjectsIndexSet_; }
  bool isDragging() const { return dragging_; }
  ObjectRange objectRange() const { return objectRange_; }

  // How a row draws behind its view.
  XAudioInsertFxTableRowView* rowViewForRow(int64_t row);

  XAudioSendsManagerGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  XAudioInsertFxViewsTableView* tableView() const { return tableView_; }

protected:
  ~XAudioInsertFxViewsTableViewController() override;
  // The set-up of the view; subclasses call it first.
  virtual void viewDidLoad();
  // The place of the header bar; subclasses may move it.
  QWidget* headerBarContainer() const { return headerBarContainer_; }
  QVBoxLayout* viewLayout() const { return viewLayout_; }

private:
  class RowsModel;
  class RowDelegate;

  void dropRows();

  std::vector<Ref<XAudioInsertFxTableItemViewController>> tableContents_;
  Ref<XAudioSendsManagerGUI> audioGeneratorGUI_;
  WeakRef<XAudioSendsManager> audioSendManager_;
  bool hasBoundChain_ = false;
  QString tableItemViewNibName_;
  std::vector<Ref<XAudioInsertFxTableItemViewController>> currentlyDraggedObjects_;
  std::vector<uint32_t> currentlyDraggedObjectsIndexSet_;
  bool dragging_ = false;
  ObjectRange objectRange_;
  std::unique_ptr<XAudioInsertFxTableRowView> rowView_;
  QPointer<QWidget> view_, headerBarContainer_;
  QPointer<QVBoxLayout> viewLayout_;
  QPointer<XAudioInsertFxViewsTableView> tableView_;
  QPointer<RowsModel> model_;  // owned by the table view, which may go first
};
