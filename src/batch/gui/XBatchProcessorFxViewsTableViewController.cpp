/*
 * Shows the batch processor's function chain as a table with one row widget per slot, and keeps it
 * current through messages. A row's controls write straight to the processor; the controller then
 * hears of changes through its receiver and either rebuilds the table or refreshes one row. Row
 * widgets belong to the table, while the controller keeps a parallel list of them indexed by slot.
 * Dragging rows is handled by the table view, which asks the controller to check the drop and hand
 * the new order to the processor. Accessibility classes present the same table as a list of named
 * slots.
 */
#include "batch/gui/XBatchProcessorFxViewsTableViewController.h"

#include <QAccessibleWidget>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfNumber.h"
#include "ui/controls/XBackSquareView.h"

namespace {

// The pop-up's functions, by ID, in menu order.
const std::pair<int64_t, const char*> kFunctions[] = {
    {1, "Remove DC"},    {2, "Change Pitch"}, {3, "Time Stretching"}, {17, "PitchByRPM"},     {4, "Plug-ins"},
    {5, "Fade In/Out"},  {11, "Fade In"},     {12, "Fade Out"},       {6, "NormalizeTo"},     {7, "Swap Channels"},
    {8, "Dither"},       {9, "Add Tail"},     {10, "Add PreGap"},     {14, "Declick/Repair"}, {15, "Trim Start/End"},
    {16, "Loop Offset"}, {-1, "None"}};

XToggleButton* makeToggle(const char* name, const char* title) {
  auto* b = new XToggleButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromLatin1(title));
  b->setFixedSize(40, 20);
  b->setStyleSheet(
      QStringLiteral("QPushButton { color: rgba(230, 230, 230, 255); background: rgb(64, 64, 64);"
                     " border: 1px solid rgb(90, 90, 90); border-radius: 3px; }"
                     " QPushButton:checked { background: rgb(40, 90, 170); }"));
  b->awakeFromNib();
  return b;
}

// The chain as assistive technology sees it: a list whose items are the
// slots' rows, each named by its slot and function, with the row's own
// controls inside (a table's cells would hide the rows' widgets).
class ChainAccessible : public QAccessibleWidget {
public:
  explicit ChainAccessible(XBatchProcessorFxTableView* table) : QAccessibleWidget(table, QAccessible::List) {}
  int childCount() const override { return table()->rowCount(); }
  QAccessibleInterface* child(int index) const override {
    // The index is checked first, and a table row without a widget gives no child.
    QWidget* row = index >= 0 && index < table()->rowCount() ? table()->cellWidget(index, 0) : nullptr;
    return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
  }
  // Compares widgets and not interfaces, and gives -1 for a null child or one that is not a row
  // here.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; child && i < table()->rowCount(); ++i)
      if (table()->cellWidget(i, 0) == child->object()) return i;
    return -1;
  }

private:
  XBatchProcessorFxTableView* table() const { return static_cast<XBatchProcessorFxTableView*>(widget()); }
};

// A row answers from the widgets it lives among, never from the controller
// that made it: a screen reader may ask after the controller has gone while
// the table still stands in its page.
class ChainRowAccessible : public QAccessibleWidget {
public:
  explicit ChainRowAccessible(XBatchProcessorFxTableItemViewController* row)
      : QAccessibleWidget(row, QAccessible::ListItem) {}
  // The row's direct parent widget is the table's viewport. Naming the table instead matches
  // child() above, so that walking up and walking down the tree agree.
  QAccessibleInterface* parent() const override {
    XBatchProcessorFxTableView* list = table();
    return list ? QAccessible::queryAccessibleInterface(list) : QAccessibleWidget::parent();
  }
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    // Slots are spoken from one: row 0 set to dither reads "Slot 1: Dither".
    return QStringLiteral("Slot %1: %2").arg(row()->rowID() + 1).arg(row()->selectEfxPopUpButton()->currentText());
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    XBatchProcessorFxTableView* list = table();
    // Row IDs can serve as table rows because rebuildFxTable creates both in the same order.
    s.selected = list && list->selectionModel() &&
                 list->selectionModel()->isRowSelected(static_cast<int>(row()->rowID()), QModelIndex());
    return s;
  }

private:
  XBatchProcessorFxTableItemViewController* row() const {
    return static_cast<XBatchProcessorFxTableItemViewController*>(widget());
  }
  // The table whose viewport holds the row.
  XBatchProcessorFxTableView* table() const {
    // setCellWidget places the row inside the viewport, so the table is found further up the
    // parent chain. Null is returned while the row has not been placed yet.
    for (QWidget* w = widget() ? widget()->parentWidget() : nullptr; w; w = w->parentWidget())
      if (auto* list = dynamic_cast<XBatchProcessorFxTableView*>(w)) return list;
    return nullptr;
  }
};

// Qt tries its installed factories in turn, so null for any other object leaves that object to the
// rest.
QAccessibleInterface* chainAccessible(const QString&, QObject* object) {
  if (auto* table = dynamic_cast<XBatchProcessorFxTableView*>(object)) return new ChainAccessible(table);
  if (auto* row = dynamic_cast<XBatchProcessorFxTableItemViewController*>(object)) return new ChainRowAccessible(row);
  return nullptr;
}

}  // namespace

// ---- Row ----

XBatchProcessorFxTableItemViewController::XBatchProcessorFxTableItemViewController(
    XBatchProcessorFxViewsTableViewController* table, int64_t rowID)
    : table_(table), rowID_(rowID) {
  setObjectName(QStringLiteral("fxRow%1").arg(rowID));
  setFixedHeight(kRowHeight);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(4, 2, 4, 2);
  onOff_ = makeToggle("onOffEfxButton", "On");
  popUp_ = new QComboBox;
  popUp_->setObjectName(QStringLiteral("selectEfxPopUpButton"));
  popUp_->setAccessibleName(QStringLiteral("Function"));
  // The function ID travels as item data because menu position and ID differ: the entry at index 3
  // has ID 17.
  for (auto [id, title] : kFunctions) popUp_->addItem(QString::fromUtf8(title), QVariant::fromValue<qlonglong>(id));
  title_ = new QLabel;
  title_->setObjectName(QStringLiteral("titleText"));
  title_->setStyleSheet(QStringLiteral("color: rgba(230, 230, 230, 255);"));
  edit_ = makeToggle("editEfxButton", "Edit");
  onOff_->setAccessibleName(QStringLiteral("On/Off"));
  l->addWidget(onOff_);
  l->addWidget(popUp_);
  l->addWidget(title_, 1);
  l->addWidget(edit_);
  // The activated signal fires for a choice made by the user and not for setCurrentIndex, so
  // showing a function does not write it back to the processor.
  QObject::connect(popUp_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { selectEfxPopUpButton(i); });
  QObject::connect(onOff_, &QAbstractButton::clicked, this, [this] { onOffEfxButtonClicked(); });
  QObject::connect(edit_, &QAbstractButton::clicked, this, [this] { editEfxButtonClicked(); });
}

// An ID that is not in the menu gives index -1, which leaves the pop-up with nothing selected.
// Signals are blocked because this only displays what the processor already holds.
void XBatchProcessorFxTableItemViewController::selectFuncID(int64_t funcID) {
  const int i = popUp_->findData(QVariant::fromValue<qlonglong>(funcID));
  QSignalBlocker block(popUp_);
  popUp_->setCurrentIndex(i);
}

void XBatchProcessorFxTableItemViewController::selectEfxPopUpButton(int comboIndex) {
  Ref<XBatchProcessor> b = table_->batchProcessor();
  if (!b || comboIndex < 0) return;
  // Only the processor is changed here. The title and the edit button follow in updateItemFuncID,
  // when the ID change message arrives.
  b->setItemFuncID(rowID_, popUp_->itemData(comboIndex).toLongLong());
}

void XBatchProcessorFxTableItemViewController::onOffEfxButtonClicked() {
  Ref<XBatchProcessor> b = table_->batchProcessor();
  if (b) b->turnOnOffFunc(rowID_, onOff_->state() == XToggleButton::kOnState);
}

void XBatchProcessorFxTableItemViewController::editEfxButtonClicked() {
  Ref<XBatchProcessor> b = table_->batchProcessor();
  // Asks for this slot's editor whichever way the toggle went. The lit button is set from the
  // processor's current index in updateCurrentEditButton, so at most one row stays lit.
  if (b) b->setFuncEditorViewIndex(rowID_);
}

void XBatchProcessorFxTableItemViewController::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1.0f));
  // The widget covers its cell and would hide the table's own highlight, so the row draws the
  // selection itself. A one pixel pen draws one pixel beyond the rectangle's width, hence -2: in a
  // row 100 wide the frame runs from column 1 to column 98, leaving one pixel free on each side.
  if (table_->isRowSelected(rowID_)) {
    p.setPen(QPen(QColor(255, 140, 0), 1));
    p.drawRect(rect().adjusted(1, 1, -2, -2));
  }
}

void XBatchProcessorFxTableItemViewController::mousePressEvent(QMouseEvent* e) {
  // The press lands on this widget and not on the table, so the row is selected by hand. The base
  // handler ignores the event, which lets it travel on to the widgets behind.
  table_->selectRowAt(rowID_);
  QWidget::mousePressEvent(e);
}

// ---- Table view ----

XBatchProcessorFxTableView::XBatchProcessorFxTableView(XBatchProcessorFxViewsTableViewController* c) : controller_(c) {
  setObjectName(QStringLiteral("fxTableView"));
  setAccessibleName(QStringLiteral("Function Chain"));
  setColumnCount(1);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(XBatchProcessorFxTableItemViewController::kRowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setShowGrid(false);
  setStyleSheet(QStringLiteral("QTableWidget { background: rgb(38, 38, 38); border: none; }"));
}

// Gives the gap a drop falls into, from 0 above the first row to rowCount() below the last. With
// three rows of height 30 and no scrolling, y 40 is in the upper half of row 1 and gives gap 1, y
// 50 gives gap 2, and y 100 is below all rows and gives 3.
int64_t XBatchProcessorFxTableView::gapAt(const QPoint& pos) const {
  const int r = rowAt(pos.y());
  if (r < 0) return rowCount();
  return pos.y() < rowViewportPosition(r) + rowHeight(r) / 2 ? r : r + 1;
}

// Replaces the base version, which would remove the dragged rows from the table itself after a
// move. Here the order belongs to the processor and the table only mirrors it.
void XBatchProcessorFxTableView::startDrag(Qt::DropActions) {
  XBatchProcessorFxViewsTableViewController::IndexSet rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.insert(i.row());
  // draggingSessionWillBegin reads the first and last row of the set, so it must not be empty.
  if (rows.empty()) return;
  controller_->draggingSessionWillBegin(rows);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kBatchProcessorFxViewDragType), controller_->dragData());
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // This call returns only when the drag is over, so a drop on this table is handled while the
  // dragged rows are still recorded. Clearing them has to wait until after it.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  controller_->draggingSessionEnded();
}

// Checks the data format only. Whether the drag began in this table and the gap is useful is
// decided on each move, when a position counts.
void XBatchProcessorFxTableView::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasFormat(QString::fromLatin1(kBatchProcessorFxViewDragType)))
    e->accept();
  else
    e->ignore();
}

void XBatchProcessorFxTableView::dragMoveEvent(QDragMoveEvent* e) {
  const Qt::DropAction a = controller_->validateDrop(e, controller_->isOwnDrag(e), gapAt(e->position().toPoint()));
  if (a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  e->setDropAction(a);
  e->accept();
}

void XBatchProcessorFxTableView::dropEvent(QDropEvent* e) {
  // The gap is read once, before the reorder, because a rebuilt table could place other rows under
  // the pointer.
  const int64_t gap = gapAt(e->position().toPoint());
  const Qt::DropAction a = controller_->validateDrop(e, controller_->isOwnDrag(e), gap);
  if (a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  controller_->acceptDrop(e, controller_->isOwnDrag(e), gap);
  e->setDropAction(a);
  e->accept();
}

// ---- Controller ----

XBatchProcessorFxViewsTableViewController::XBatchProcessorFxViewsTableViewController() = default;

// The receiver is detached first, so that a message cannot reach this object once it is gone. A
// table that was given a parent is deleted by that parent; only one without a parent is deleted
// here.
XBatchProcessorFxViewsTableViewController::~XBatchProcessorFxViewsTableViewController() {
  if (receiver_) {
    receiver_->setDelegate(static_cast<XReceiverDelegate*>(nullptr));
    receiver_->setAudioGenerator({});
  }
  if (table_ && !table_->parent()) delete table_;
}

// Creates the table and the receiver on the first call. Later calls return the same table, moved
// to the new parent if one is given; a null parent leaves it where it is.
QWidget* XBatchProcessorFxViewsTableViewController::view(QWidget* parent) {
  if (table_) {
    if (parent && table_->parentWidget() != parent) table_->setParent(parent);
    return table_;
  }
  // The static variable installs the factory once for the process, however many controllers are
  // made. It has to be in place before the interface of the new table is queried below.
  static const bool accessible = (QAccessible::installFactory(chainAccessible), true);
  (void)accessible;
  table_ = new XBatchProcessorFxTableView(this);
  // The base announces itself while it is built, when it is not yet this
  // table: the plain table interface made then gives way to the list.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(table_);
      made && !dynamic_cast<ChainAccessible*>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  if (parent) table_->setParent(parent);
  table_->setMinimumWidth(320);
  receiver_ = makeRef<XBatchProcessorGUI>();
  receiver_->setDelegate(static_cast<XReceiverDelegate*>(this));
  if (Ref<XBatchProcessor> b = batchProcessor()) {
    receiver_->setAudioGenerator(b);
    rebuildFxTable();
  }
  return table_;
}

Ref<XBatchProcessor> XBatchProcessorFxViewsTableViewController::batchProcessor() const {
  return batchProcessor_.lock();
}

// Calling view() before anything else uses the receiver makes sure that it exists. On the first
// call the weak reference is still empty at that point, so view() skips its own rebuild and the
// rows are built once, at the end.
void XBatchProcessorFxViewsTableViewController::setBatchProcessor(const Ref<XBatchProcessor>& b) {
  removeAllFxTableItems();
  view();
  batchProcessor_ = WeakRef<XBatchProcessor>(b.get());
  receiver_->setAudioGenerator(b);
  rebuildFxTable();
}

// Gives null for any index out of range, including the -1 used for a message without a number.
XBatchProcessorFxTableItemViewController* XBatchProcessorFxViewsTableViewController::row(int64_t i) const {
  return i >= 0 && i < static_cast<int64_t>(rows_.size()) ? rows_[i].data() : nullptr;
}

// Discards all rows and builds them again from the processor, which leaves the table empty if the
// processor is gone. Slot numbers are fixed when a row is made, so a change in the list's length
// or order needs this full pass.
void XBatchProcessorFxViewsTableViewController::rebuildFxTable() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!table_) return;
  const int64_t current = b ? b->currentFuncEditorViewIndex() : -1;
  table_->setRowCount(0);
  rows_.clear();
  if (!b) return;
  // Holds back repainting until all rows are in place.
  table_->setUpdatesEnabled(false);
  for (int64_t i = 0; i < static_cast<int64_t>(b->numOfFunctions()); ++i) {
    auto* r = new XBatchProcessorFxTableItemViewController(this, i);
    Ref<CfString> name = b->funcNameByIndex(i);
    r->titleText()->setText(name ? QString::fromStdString(name->toUTF8()) : QString());
    r->onOffEfxButton()->setState(b->isFuncON(i) ? 1 : 0);
    r->editEfxButton()->setState(i == current ? 1 : 0);
    r->editEfxButton()->setVisible(b->hasFuncEditor(i));
    r->selectFuncID(b->funcIDByIndex(i));
    // The table row must exist before a widget can be set on it, and setCellWidget then makes the
    // table the widget's owner.
    table_->insertRow(static_cast<int>(i));
    table_->setCellWidget(static_cast<int>(i), 0, r);
    rows_.emplace_back(r);
    // Sent after the widget is in the table, so that a screen reader asking for the row's parent
    // finds the list.
    if (QAccessible::isActive()) {
      QAccessibleEvent created(r, QAccessible::ObjectCreated);
      QAccessible::updateAccessibility(&created);
    }
  }
  table_->setUpdatesEnabled(true);
  table_->scrollToBottom();
}

// Lights the edit button of the slot whose editor is open and puts out the others. Without a
// processor the index is -1, which matches no row.
void XBatchProcessorFxViewsTableViewController::updateCurrentEditButton() {
  Ref<XBatchProcessor> b = batchProcessor();
  const int64_t current = b ? b->currentFuncEditorViewIndex() : -1;
  for (auto& r : rows_)
    if (r) r->editEfxButton()->setState(r->rowID() == current ? 1 : 0);
  if (table_) table_->viewport()->update();
}

// Refreshes one slot in place, so the other rows, the selection and the scroll position stay as
// they are. The edit button is shown or hidden again because the new function may differ in having
// an editor.
void XBatchProcessorFxViewsTableViewController::updateItemFuncID(int64_t i) {
  Ref<XBatchProcessor> b = batchProcessor();
  XBatchProcessorFxTableItemViewController* r = row(i);
  if (!b || !r) return;
  r->selectFuncID(b->funcIDByIndex(i));
  Ref<CfString> name = b->funcNameByIndex(i);
  r->titleText()->setText(name ? QString::fromStdString(name->toUTF8()) : QString());
  r->editEfxButton()->setVisible(b->hasFuncEditor(i));
  updateCurrentEditButton();
}

void XBatchProcessorFxViewsTableViewController::removeFxTableItem(int64_t index) {
  if (index >= 0 && index < static_cast<int64_t>(rows_.size())) rows_.erase(rows_.begin() + index);
}

// Only the list of pointers is emptied; the widgets stay with the table until rebuildFxTable
// removes its rows.
void XBatchProcessorFxViewsTableViewController::removeAllFxTableItems() { rows_.clear(); }

OSStatus XBatchProcessorFxViewsTableViewController::listenToMessageFromController(const CfRef& controller,
                                                                                  std::string_view m,
                                                                                  const CfRef& prms) {
  Ref<XBatchProcessor> b = batchProcessor();
  // The sender is compared by identity, so messages from anything but the current processor are
  // ignored.
  if (!b || controller.get() != b.get()) return 0;
  // The parameter is the slot index where there is one. Anything that is not a number becomes -1,
  // for which row() returns null and the handlers below change no row.
  auto* n = dynamic_cast<const CfNumber*>(prms.get());
  const int64_t index = n ? n->int64Value() : -1;
  if (m == kXBatchProcessorProcFuncListChanged || m == "kXAudioGeneratorProjectRestored" ||
      m == "kXAudioGeneratorUpdateAfterUndoCmd") {
    // Restoring a project or undoing a command may change any slot, so these are treated like a
    // changed list.
    rebuildFxTable();
  } else if (m == kXBatchProcessorProcFuncIDChanged) {
    updateItemFuncID(index);
  } else if (m == kXBatchProcessorProcFuncPrmsChanged) {
    if (XBatchProcessorFxTableItemViewController* r = row(index))
      r->onOffEfxButton()->setState(b->isFuncON(index) ? 1 : 0);
    if (table_) table_->viewport()->update();
  } else if (m == kXBatchProcessorProcFuncShowEditor) {
    updateCurrentEditButton();
  }
  return 0;
}

// The frame is painted by the row widgets themselves, so each is asked to repaint: the old row has
// to lose it and the new one to gain it.
void XBatchProcessorFxViewsTableViewController::selectRowAt(int64_t r) {
  if (table_) table_->selectRow(static_cast<int>(r));
  for (auto& w : rows_)
    if (w) w->update();
}

bool XBatchProcessorFxViewsTableViewController::isRowSelected(int64_t r) const {
  return table_ && table_->selectionModel() &&
         table_->selectionModel()->isRowSelected(static_cast<int>(r), QModelIndex());
}

// Needs a set that is not empty. Rows 2 to 4 give start 2 and length 3.
void XBatchProcessorFxViewsTableViewController::draggingSessionWillBegin(const IndexSet& rows) {
  dragged_ = rows;
  rangeStart_ = *rows.begin();
  rangeLength_ = *rows.rbegin() - *rows.begin() + 1;
}

// The controller's address, written as a decimal number, marks where the drag came from. isOwnDrag
// compares it as text and does not turn it back into a pointer.
QByteArray XBatchProcessorFxViewsTableViewController::dragData() const { return QByteArray::number(quintptr(this)); }

bool XBatchProcessorFxViewsTableViewController::isOwnDrag(const QDropEvent* e) const {
  return e->mimeData()->data(QString::fromLatin1(kBatchProcessorFxViewDragType)) == dragData();
}

void XBatchProcessorFxViewsTableViewController::draggingSessionEnded() {
  dragged_.clear();
  rangeStart_ = rangeLength_ = 0;
}

Qt::DropAction XBatchProcessorFxViewsTableViewController::validateDrop(const QDropEvent* e, bool fromThisTable,
                                                                       int64_t gap) const {
  if (!e->mimeData()->hasFormat(QString::fromLatin1(kBatchProcessorFxViewDragType)) || !fromThisTable)
    return Qt::IgnoreAction;
  const int64_t first = static_cast<int64_t>(rangeStart_);
  const int64_t count = static_cast<int64_t>(dragged_.size());
  // Dropping a block next to or inside itself would change nothing. With rows 2 and 3 dragged,
  // gaps 2, 3 and 4 are refused, while gap 1 and gap 5 are real moves.
  if (gap >= first && gap <= first + count) return Qt::IgnoreAction;
  return XBatchProcessorGUI::isCopyDrag(e) ? Qt::CopyAction : Qt::MoveAction;
}

bool XBatchProcessorFxViewsTableViewController::acceptDrop(const QDropEvent* e, bool fromThisTable, int64_t gap) {
  if (fromThisTable && !dragged_.empty() && !XBatchProcessorGUI::isCopyDrag(e)) performDragReorder(gap);
  return true;
}

// The gap counts positions in the list as it stood before the move, because gapAt reads it from
// the unchanged table. The table is not touched here; its rows are rebuilt when the processor's
// list change message arrives.
void XBatchProcessorFxViewsTableViewController::performDragReorder(int64_t gap) {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->reorderBatchProcessorFuncItems(dragged_, gap);
}
