/*
 * Keeps a table of row controllers in step with an insert chain and turns row drags into changes
 * of that chain. Binding a chain drops the old rows, makes sure the view exists, hands the chain
 * to the header bar and runs rebuildFxTable(), which also runs on the rebuild message. The model
 * and the delegate hold no row data; they read tableContents_ through their owner, so changes to
 * it while the table shows are wrapped in model notifications. Removing, reordering and copying
 * slots go to the chain and leave the rows alone. The dragging controller records its rows, and
 * the target reads them from there.
 */
#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/PropertyList.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioInsertFxTableRowView.h"
#include "ui/effects/XAudioInsertFxViewControllerTableCellView.h"
#include "ui/effects/XAudioInsertFxViewsTableView.h"
#include "ui/effects/XAudioSendsManagerGUI.h"

namespace {

// Whether the slot is the owner of the chain, through nested chains at any depth.
bool slotOwnsChain(const XAudioEffectControl& slot, const XAudioSendsManager* chain, int depth = 0) {
  // The depth limit ends the search even if chains were to contain one another. For a slot whose
  // effect owns chain A, where a slot of A holds an effect owning chain B, a search for B succeeds
  // at depth 1.
  if (!chain || depth > 16) return false;
  Ref<XAudioEffect> effect = slot.audioEffect();
  XAudioSendsManager* nested = effect ? effect->ownInsertChain() : nullptr;
  if (!nested) return false;
  if (nested == chain) return true;
  for (uint32_t i = 0; i < nested->numOfInsertEffects(); ++i)
    if (Ref<XAudioEffectControl> s = nested->slot(i); s && slotOwnsChain(*s, chain, depth + 1)) return true;
  return false;
}

QString fxLabel(int64_t index) { return QString::asprintf("Fx-%ld", static_cast<long>(index)); }

}  // namespace

// ---------------------------------------------------------------------------
// The item model: one row per row controller, the views are index widgets.

class XAudioInsertFxViewsTableViewController::RowsModel : public QAbstractTableModel {
public:
  RowsModel(XAudioInsertFxViewsTableViewController& owner, QObject* parent)
      : QAbstractTableModel(parent), owner_(owner) {}
  int rowCount(const QModelIndex& parent) const override {
    // A valid parent is a cell, and cells have no children; without this a table model would claim
    // rows beneath each of them.
    return parent.isValid() ? 0 : static_cast<int>(owner_.numberOfRows());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
  // Read out as the slot label and the chosen effect (a plug-in by its name
  // and kind); the row's view draws the rest.
  QVariant data(const QModelIndex& index, int role) const override {
    // Other roles get an empty value, so nothing is offered for drawing as text behind the row's
    // view.
    if (role != Qt::AccessibleTextRole || index.row() >= owner_.numberOfRows()) return {};
    const auto& row = owner_.tableContents()[static_cast<size_t>(index.row())];
    QString text = row->fxSlotTitle() ? row->fxSlotTitle()->text() : QString();
    XAudioEffectControlGUI* gui = row->audioEffectControlGUI();
    // A plug-in's name goes before the button's caption: slot "Fx-2" with plug-in "Reverb" reads
    // "Fx-2: Reverb (LV2 plug-in)". With neither a name nor a button the slot label stands alone.
    const QString plugin = gui ? gui->chosenPlugInName() : QString();
    if (!plugin.isEmpty())
      text += ": " + plugin + QStringLiteral(" (LV2 plug-in)");
    else if (QPushButton* choose = gui ? gui->chooseEfxButton() : nullptr)
      text += ": " + choose->text();
    return text;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  void beginReset() { beginResetModel(); }
  void endReset() { endResetModel(); }
  // The erase runs between the two notifications because rowCount() reads the owner's list live:
  // the view must see the old count before and the new one after.
  void removeRowAt(int row, const std::function<void()>& erase) {
    beginRemoveRows({}, row, row);
    erase();
    endRemoveRows();
  }

private:
  XAudioInsertFxViewsTableViewController& owner_;
};

// Draws each row's background and selection frame behind its view.
class XAudioInsertFxViewsTableViewController::RowDelegate : public QStyledItemDelegate {
public:
  RowDelegate(XAudioInsertFxViewsTableViewController& owner, QObject* parent)
      : QStyledItemDelegate(parent), owner_(owner) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    XAudioInsertFxTableRowView* rowView = owner_.rowViewForRow(index.row());
    if (!rowView) return;
    // One row view serves all rows, so its frame and selected state are set anew for each row
    // before it draws.
    rowView->setFrame(option.rect);
    rowView->setSelected(option.state & QStyle::State_Selected);
    p->save();
    // The row view draws in its own coordinates from (0, 0), so the painter's origin moves to the
    // row. Save and restore keep that shift from reaching the next row.
    p->translate(option.rect.topLeft());
    rowView->drawRect(*p);
    p->restore();
  }

private:
  XAudioInsertFxViewsTableViewController& owner_;
};

// ---------------------------------------------------------------------------

XAudioInsertFxViewsTableViewController::XAudioInsertFxViewsTableViewController()
    : tableItemViewNibName_(QString::fromLatin1(XAudioInsertFxTableItemViewController::kNibName)) {}

XAudioInsertFxViewsTableViewController::~XAudioInsertFxViewsTableViewController() {
  // The header bar's object is counted separately and may outlive this controller, so it is
  // unbound from the chain here.
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
  tableContents_.clear();
  currentlyDraggedObjects_.clear();
  // A view with a parent widget is deleted by that parent; only one without a parent belongs to
  // this controller.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

// The set-up waits for the first call rather than the constructor, so that the virtual
// viewDidLoad() reaches a subclass's override. If a parent widget has deleted the view, the
// QPointer is null and the next call builds a new one. A null parent leaves an existing view where
// it is.
QWidget* XAudioInsertFxViewsTableViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName("XAudioInsertFxViewsTableViewController");
    viewDidLoad();
  } else if (parent && view_->parentWidget() != parent) {
    view_->setParent(parent);
  }
  return view_;
}

void XAudioInsertFxViewsTableViewController::viewDidLoad() {
  try {
    // Resets the name on each load, so a subclass that wants another one sets it after calling
    // this method, and a name set before the view is loaded is lost.
    tableItemViewNibName_ = QString::fromLatin1(XAudioInsertFxTableItemViewController::kNibName);
    tableContents_.clear();
    viewLayout_ = new QVBoxLayout(view_);
    viewLayout_->setContentsMargins(0, 0, 0, 0);
    viewLayout_->setSpacing(0);
    headerBarContainer_ = new QWidget(view_);
    headerBarContainer_->setObjectName("audioGeneratorGUIContainer");
    auto* headerLayout = new QVBoxLayout(headerBarContainer_);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    audioGeneratorGUI_ = makeRef<XAudioSendsManagerGUI>();
    headerLayout->addWidget(audioGeneratorGUI_->makeHeaderView(headerBarContainer_));
    audioGeneratorGUI_->setDelegate(this);
    viewLayout_->addWidget(headerBarContainer_);

    tableView_ = new XAudioInsertFxViewsTableView(view_);
    tableView_->setObjectName("tableView");
    // The table view is the parent of the model and the delegate and deletes them with itself,
    // which is why model_ is a QPointer.
    model_ = new RowsModel(*this, tableView_);
    tableView_->setModel(model_);
    tableView_->setItemDelegate(new RowDelegate(*this, tableView_));
    tableView_->setAudioInsertFxViewsTableController(this);
    // The stretch of 1 gives the spare height to the table, while the header bar keeps its own.
    viewLayout_->addWidget(tableView_, 1);
  } catch (const CXException& e) {
    // After a failure the view stays as far as it was built, so tableView_ and audioGeneratorGUI_
    // may be null; the methods that use them check first.
    ReportError("XAudioInsertFxViewsTableViewController viewDidLoad", e.GetCode());
  }
}

// A null source binds a null chain, which leaves the placeholder rows.
void XAudioInsertFxViewsTableViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  setAudioSendManager(source ? source->audioSendsManager() : Ref<XAudioSendsManager>());
}

Ref<XAudioSendsManager> XAudioInsertFxViewsTableViewController::audioSendManager() const {
  return audioSendManager_.lock();
}

void XAudioInsertFxViewsTableViewController::setAudioSendManager(const Ref<XAudioSendsManager>& chain) {
  // The old rows go while audioSendManager_ still names the old chain, since
  // removeAllFxTableItems() hides that chain's editor windows through it.
  if (hasBoundChain_) removeAllFxTableItems();
  // Loads the view if need be, as the header bar and the table used below are made in
  // viewDidLoad().
  view();
  audioSendManager_ = chain;
  hasBoundChain_ = static_cast<bool>(chain);
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator(chain);
  rebuildFxTable();
}

// Clears the list inside a model reset, on which the table view also lets go of its index widgets.
// It needs model_, so removeAllFxTableItems() checks that before calling.
void XAudioInsertFxViewsTableViewController::dropRows() {
  model_->beginReset();
  tableContents_.clear();
  model_->endReset();
}

// Makes all the rows anew instead of comparing them with the chain. Without a chain the count is
// the application's default number of slots, and those rows are bound to no slot. Nothing happens
// before the view is loaded.
void XAudioInsertFxViewsTableViewController::rebuildFxTable() {
  if (!tableView_) return;
  try {
    dropRows();
    Ref<XAudioSendsManager> chain = audioSendManager();
    const uint32_t count = chain ? chain->numOfInsertEffects() : XAppGlobals::defaultNumOfEffxSlots();
    const std::string chainTitle = chain && chain->title() ? chain->title()->toUTF8() : std::string("Untitled");
    model_->beginReset();
    for (uint32_t i = 0; i < count; ++i) {
      Ref<XAudioInsertFxTableItemViewController> row =
          XAudioInsertFxTableItemViewController::initWithNibName(tableItemViewNibName_);
      row->view();
      row->setCanRemEfxSlot(canRemoveFxItem());
      // The row ID is the zero-based position in the chain. The row hands it back in the observer
      // calls, where it serves as table row and slot number.
      row->setRowID(i);
      row->setObserver(this);
      // The shown number starts at 1 and gives way to the slot's own index if there is a slot. For
      // i = 0 without a chain the label is "Fx-1" and the editor title "Untitled - Fx1"; a slot
      // with index 4 gives "Fx-4" and a title ending in "Fx4".
      int64_t index = i + 1;
      if (chain) {
        Ref<XAudioEffectControl> s = chain->slot(i);
        row->audioEffectControlGUI()->setAudioGenerator(s);
        if (s) index = s->audioEffectControlIndex();
      }
      row->fxSlotTitle()->setText(fxLabel(index));
      row->audioEffectControlGUI()->setAudioEffectControlGUITitle(chainTitle + " - Fx" +
                                                                  std::to_string(static_cast<long>(index)));
      tableContents_.push_back(row);
    }
    // The reset ends before the cells are made: a reset discards index widgets, and
    // setIndexWidget() needs the valid indexes of the filled model.
    model_->endReset();
    tableView_->verticalHeader()->setDefaultSectionSize(heightOfRow());
    for (size_t i = 0; i < tableContents_.size(); ++i) {
      auto* cell = new XAudioInsertFxViewControllerTableCellView(tableView_, static_cast<int>(i));
      // The cell's content widget becomes the Qt parent of the row's view, while tableContents_
      // keeps the row controller itself.
      cell->setContent(tableContents_[i]->view());
      tableView_->setIndexWidget(model_->index(static_cast<int>(i), 0), cell);
      tableView_->setRowHeight(static_cast<int>(i), heightOfRow());
    }
    // Comes last, when every row is bound to its slot and has its cell.
    if (chain) chain->restoreAllPlugInEditorWindowsState();
  } catch (const CXException& e) {
    ReportError("XAudioInsertFxViewsTableViewController rebuildFxTable", e.GetCode());
  }
}

// Takes a row out of the table only; the chain keeps its slot. The slot's editor window is hidden
// first, while the row can still lead to it. An index past the end is ignored.
void XAudioInsertFxViewsTableViewController::removeFxTableItem(uint64_t index) {
  if (index >= tableContents_.size()) return;
  if (Ref<XAudioEffectControl> s = tableContents_[index]->audioEffectControlGUI()->audioEffectControl())
    s->hidePlugInEditorWindow(false);
  model_->removeRowAt(static_cast<int>(index), [this, index] { tableContents_.erase(tableContents_.begin() + index); });
}

void XAudioInsertFxViewsTableViewController::releaseAudioSendManager() {
  // The rows go before the reference is cleared, because hiding the editor windows needs the
  // chain. Unlike binding a null chain, no rebuild follows.
  if (hasBoundChain_) removeAllFxTableItems();
  audioSendManager_ = {};
  hasBoundChain_ = false;
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator({});
}

void XAudioInsertFxViewsTableViewController::removeAllFxTableItems() {
  if (Ref<XAudioSendsManager> chain = audioSendManager()) chain->hideAllPlugInEditorWindows(false);
  // The model is null before the view is loaded and after the table view has been deleted; then
  // there is no one to notify and the list is simply cleared.
  if (model_)
    dropRows();
  else
    tableContents_.clear();
}

// Messages other than the rebuild one are ignored, and the answer is 0 for them too.
OSStatus XAudioInsertFxViewsTableViewController::listenToMessageFromController(const CfRef&, std::string_view message,
                                                                               const CfRef&) {
  if (message == kXAudioSendsRebuildEffectControls) rebuildFxTable();
  return 0;
}

// ---------------------------------------------------------------------------
// Row observer

void XAudioInsertFxViewsTableViewController::XAudioInsertFxTableItemViewControllerSelectRowAt(
    XAudioInsertFxTableItemViewController*, int64_t rowID) {
  if (tableView_ && rowID >= 0 && rowID < numberOfRows()) tableView_->selectRow(static_cast<int>(rowID));
}

bool XAudioInsertFxViewsTableViewController::XAudioInsertFxTableItemViewControllerIsRowSelected(
    XAudioInsertFxTableItemViewController*, int64_t rowID) {
  return tableView_ && tableView_->selectionModel() && rowID >= 0 &&
         tableView_->selectionModel()->isRowSelected(static_cast<int>(rowID), {});
}

void XAudioInsertFxViewsTableViewController::XAudioInsertFxTableItemViewControllerRemoveRow(
    XAudioInsertFxTableItemViewController*, int64_t rowID) {
  // Only the chain is changed here. The row goes when the rebuild message makes the table anew, so
  // rows and slots are not edited separately.
  if (Ref<XAudioSendsManager> chain = audioSendManager(); chain && rowID >= 0)
    chain->removeInsertEffect(static_cast<uint32_t>(rowID));
}

// The row number is not used: one object, made on first use, draws every row, and the delegate
// sets its state before each drawing.
XAudioInsertFxTableRowView* XAudioInsertFxViewsTableViewController::rowViewForRow(int64_t) {
  if (!rowView_) rowView_ = std::make_unique<XAudioInsertFxTableRowView>();
  return rowView_.get();
}

// ---------------------------------------------------------------------------
// Dragging

QMimeData* XAudioInsertFxViewsTableViewController::draggingPasteboardData() const {
  auto* data = new QMimeData;
  Ref<CfArray> marker = CfArray::make();
  marker->appendObject(CfString::fromUTF8("test"));
  const std::vector<uint8_t> bytes = PropertyList::serialize(marker.get(), PropertyList::Format::XML);
  data->setData(QString::fromLatin1(kXFxViewDragUTI),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  return data;
}

// Expects the rows in ascending order, because the span is taken from the first and the last: rows
// 1 and 3 give location 1 and length 3. The row controllers are held strongly, so they outlast a
// rebuild of the table during the drag.
void XAudioInsertFxViewsTableViewController::draggingSessionWillBegin(const std::vector<uint32_t>& rows) {
  currentlyDraggedObjects_.clear();
  currentlyDraggedObjectsIndexSet_.clear();
  if (rows.empty()) return;
  objectRange_ = {rows.front(), static_cast<uint64_t>(rows.back()) - rows.front() + 1};
  for (uint32_t r : rows)
    if (r < tableContents_.size()) {
      currentlyDraggedObjects_.push_back(tableContents_[r]);
      currentlyDraggedObjectsIndexSet_.push_back(r);
    }
  dragging_ = true;
}

void XAudioInsertFxViewsTableViewController::draggingSessionEnded(Qt::DropAction) {
  objectRange_ = {};
  currentlyDraggedObjects_.clear();
  currentlyDraggedObjectsIndexSet_.clear();
  dragging_ = false;
}

Qt::DropAction XAudioInsertFxViewsTableViewController::validateDrop(const QMimeData* data,
                                                                    XAudioInsertFxViewsTableView* source, int64_t row,
                                                                    bool copyAsked) {
  if (!data || !data->hasFormat(QString::fromLatin1(kXFxViewDragUTI)) || row < 0) return Qt::IgnoreAction;
  if (source && source == tableView_) {
    const auto r = static_cast<uint64_t>(row);
    // Refuses every insertion place from the first dragged row to just after the last, gaps
    // included. For row 1 alone these are 1 and 2, both of which would leave it where it is; for
    // rows 1 and 3 they are 1 to 4.
    if (r >= objectRange_.location && r <= objectRange_.location + objectRange_.length) return Qt::IgnoreAction;
    return copyAsked ? Qt::CopyAction : Qt::MoveAction;
  }
  XAudioInsertFxViewsTableViewController* other = source ? source->audioInsertFxViewsTableController() : nullptr;
  if (!other) return Qt::IgnoreAction;
  Ref<XAudioSendsManager> chain = audioSendManager();
  const uint64_t count = chain ? chain->numOfInsertEffects() : 0;
  const uint64_t n = other->currentlyDraggedObjects().size();
  // Copies replace existing slots and add none, so they must all fit: with 4 slots and 2 dragged
  // rows, row 2 passes and row 3 is refused, as 3 + 2 > 4. Without a chain the count is 0, so the
  // loop below never reaches a null chain.
  if (static_cast<uint64_t>(row) + n > count) return Qt::IgnoreAction;
  // The copies would dispose of the slot whose nested chain is being dragged from.
  Ref<XAudioSendsManager> sourceChain = other->audioSendManager();
  for (uint64_t i = static_cast<uint64_t>(row); i < static_cast<uint64_t>(row) + n; ++i)
    if (Ref<XAudioEffectControl> s = chain->slot(static_cast<uint32_t>(i)); s && slotOwnsChain(*s, sourceChain.get()))
      return Qt::IgnoreAction;
  // Between tables the result is a copy whether or not one was asked for.
  return Qt::CopyAction;
}

// Does not judge the place again; dropEvent() calls validateDrop() just before. A drop from this
// table becomes a copy or a reorder, one from another table a copy over the slots from the given
// row on.
bool XAudioInsertFxViewsTableViewController::acceptDrop(XAudioInsertFxViewsTableView* source, int64_t row,
                                                        bool copyAsked) {
  if (!source || row < 0) return false;
  // The change to the chain can set off a rebuild or the release of this controller's owner, so it
  // holds itself until the work is done.
  Ref<XAudioInsertFxViewsTableViewController> keep = Ref<XAudioInsertFxViewsTableViewController>::retain(this);
  if (!currentlyDraggedObjectsIndexSet_.empty() && source == tableView_) {
    if (copyAsked)
      performDragCopyWithDragInfo(static_cast<uint32_t>(row));
    else
      performDragReorderWithDragInfo(static_cast<uint32_t>(row));
  } else {
    performCopyFromOtherTableWithDragInfo(source, static_cast<uint32_t>(row));
  }
  return true;
}

void XAudioInsertFxViewsTableViewController::performDragReorderWithDragInfo(uint32_t row) {
  // The target row is an insertion place counted with the dragged rows still in position, as
  // proposedRow() gives it.
  if (Ref<XAudioSendsManager> chain = audioSendManager())
    chain->reorderInsertEffects(currentlyDraggedObjectsIndexSet_, row);
}

void XAudioInsertFxViewsTableViewController::performCopyFromOtherTableWithDragInfo(XAudioInsertFxViewsTableView* source,
                                                                                   uint32_t row) {
  XAudioInsertFxViewsTableViewController* other = source ? source->audioInsertFxViewsTableController() : nullptr;
  Ref<XAudioSendsManager> chain = audioSendManager();
  if (!other || !chain) return;
  Ref<CfObject> keepOther = Ref<CfObject>::retain(other);
  // The slots are gathered with strong references before the chain changes, so they stay alive
  // even if the copying leads to either table being rebuilt. Rows bound to no slot are left out,
  // and with nothing gathered the chain is not touched.
  std::vector<Ref<XAudioEffectControl>> slotList;
  for (const auto& r : other->currentlyDraggedObjects())
    if (Ref<XAudioEffectControl> s = r->audioEffectControlGUI()->audioEffectControl()) slotList.push_back(s);
  if (!slotList.empty()) chain->copyInsertEffectsFromArray(slotList, row);
}
