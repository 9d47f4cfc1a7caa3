/*
 * Turns mouse events on row cells into selection and row drags, and has the table's controller
 * judge and carry out drops. A press settles the selection, a move past the start distance queues
 * startRowDrag(), and that call records this table as the drag's source, lets the controller note
 * the dragged rows and returns to its caller after the drag has ended. Target tables find the rows
 * through draggingSourceTable(), since the MIME data names none. Enter and move events only ask
 * validateDrop(); dropEvent() asks it again before acceptDrop().
 */
#include "ui/effects/XAudioInsertFxViewsTableView.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTimer>
#include <algorithm>

#include "core/XKeyboardUtilities.h"
#include "ui/effects/XAudioInsertFxViewsTableViewController.h"
#include "ui/effects/fxViewEntity.h"

namespace {
// One record serves every table in the process. The QPointer empties itself if the source table is
// deleted during its drag.
QPointer<XAudioInsertFxViewsTableView>& sourceTable() {
  static QPointer<XAudioInsertFxViewsTableView> table;
  return table;
}
XAudioInsertFxViewsTableView::DragRunner& dragRunner() {
  static XAudioInsertFxViewsTableView::DragRunner runner;
  return runner;
}
bool asksForCopy(Qt::KeyboardModifiers m) {
  return (XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(m)) & XKeyboardUtilities::kOptionKeyFlag) != 0;
}
}  // namespace

XAudioInsertFxViewsTableView::XAudioInsertFxViewsTableView(QWidget* parent) : XTableView(parent) {
  horizontalHeader()->hide();
  // The model has a single column, so stretching the last one makes the rows fill the table's
  // width.
  horizontalHeader()->setStretchLastSection(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDragDropOverwriteMode(false);
  setDropIndicatorShown(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::NoFocus);
}

XAudioInsertFxViewsTableViewController* XAudioInsertFxViewsTableView::audioInsertFxViewsTableController() const {
  // The weak reference decides whether the raw pointer may still be used. The strong reference
  // from lock() ends with this call, so code that may release the controller while using it takes
  // its own, as startRowDrag() and dropEvent() do.
  return controllerObject_.lock() ? controller_ : nullptr;
}

void XAudioInsertFxViewsTableView::setAudioInsertFxViewsTableController(
    XAudioInsertFxViewsTableViewController* controller) {
  controllerObject_ = WeakRef<CfObject>(controller);
  controller_ = controller;
}

XAudioInsertFxViewsTableView* XAudioInsertFxViewsTableView::draggingSourceTable() { return sourceTable(); }

void XAudioInsertFxViewsTableView::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

int XAudioInsertFxViewsTableView::proposedRow(const QPoint& viewportPos) const {
  const int rows = model() ? model()->rowCount() : 0;
  const int row = rowAt(viewportPos.y());
  // rowAt() gives -1 above the first row and below the last; the sign of y tells the two apart.
  if (row < 0) return viewportPos.y() < 0 ? 0 : rows;
  const int top = rowViewportPosition(row);
  // With rows 50 high, row 1 starts at 50 and its middle is at 75: y = 74 proposes 1, y = 75
  // proposes 2.
  return viewportPos.y() >= top + rowHeight(row) / 2 ? row + 1 : row;
}

void XAudioInsertFxViewsTableView::rowPressed(int row, const QPoint& globalPos, Qt::KeyboardModifiers modifiers) {
  pressedRow_ = row;
  pressPos_ = globalPos;
  dragPending_ = true;
  dragStarted_ = false;
  QItemSelectionModel* sel = selectionModel();
  if (!sel || !model() || row < 0 || row >= model()->rowCount()) return;
  const QModelIndex index = model()->index(row, 0);
  const auto rowFlags = QItemSelectionModel::Rows;
  if (modifiers & Qt::ControlModifier) {
    sel->select(index, QItemSelectionModel::Toggle | rowFlags);
  } else if (modifiers & Qt::ShiftModifier) {
    const QModelIndex anchor = sel->currentIndex().isValid() ? sel->currentIndex() : index;
    const int a = std::min(anchor.row(), row), b = std::max(anchor.row(), row);
    sel->select(QItemSelection(model()->index(a, 0), model()->index(b, 0)),
                QItemSelectionModel::ClearAndSelect | rowFlags);
  } else if (!sel->isRowSelected(row)) {
    // A press on a row that is already selected does not come here, so a selection of several rows
    // survives the press and can be dragged whole. rowReleased() narrows it if no drag follows.
    sel->select(index, QItemSelectionModel::ClearAndSelect | rowFlags);
  }
  // NoUpdate leaves the selection just made alone. The current row is the anchor of the next Shift
  // press: with row 2 current, Shift on row 5 selects 2 to 5.
  sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void XAudioInsertFxViewsTableView::rowMoved(int, const QPoint& globalPos) {
  if (!dragPending_ || dragStarted_) return;
  if ((globalPos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  // Set before the timer fires, so further moves queue no second drag and the release no longer
  // counts as a click.
  dragStarted_ = true;
  // The row's view may go while the drag runs: the drag starts from here.
  QPointer<XAudioInsertFxViewsTableView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->startRowDrag();
  });
}

void XAudioInsertFxViewsTableView::rowReleased(int row, Qt::KeyboardModifiers modifiers) {
  // A plain click ends with only its row selected: with rows 1 to 3 selected, pressing and
  // releasing on 2 leaves 2. After Ctrl or Shift the selection made by the press stands.
  const bool wasClick = dragPending_ && !dragStarted_;
  dragPending_ = false;
  if (!wasClick || (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) return;
  if (QItemSelectionModel* sel = selectionModel(); sel && model() && row >= 0 && row < model()->rowCount())
    sel->select(model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void XAudioInsertFxViewsTableView::startDrag(Qt::DropActions) { startRowDrag(); }

void XAudioInsertFxViewsTableView::startRowDrag() {
  dragPending_ = false;
  XAudioInsertFxViewsTableViewController* controller = audioInsertFxViewsTableController();
  if (!controller || !model()) return;
  std::vector<uint32_t> rows;
  if (QItemSelectionModel* sel = selectionModel())
    for (const QModelIndex& i : sel->selectedRows()) rows.push_back(static_cast<uint32_t>(i.row()));
  if (rows.empty() && pressedRow_ >= 0 && pressedRow_ < model()->rowCount())
    rows.push_back(static_cast<uint32_t>(pressedRow_));
  if (rows.empty()) return;
  // draggingSessionWillBegin() takes the first and last entries as the ends of the dragged span,
  // and selectedRows() promises no order.
  std::sort(rows.begin(), rows.end());
  // The drag runs events until it ends, and one of them could drop the last other reference to the
  // controller.
  Ref<CfObject> keep = controllerObject_.lock();
  auto* drag = new QDrag(this);
  drag->setMimeData(controller->draggingPasteboardData());
  controller->draggingSessionWillBegin(rows);
  // Set before the drag runs, because validate() and dropEvent() of the target tables read it
  // during the drag.
  sourceTable() = this;
  QPointer<XAudioInsertFxViewsTableView> self(this);
  const Qt::DropAction result =
      dragRunner() ? dragRunner()(*drag) : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  drag->deleteLater();
  // The table itself may have been deleted while the drag ran; past this point its members are
  // used again.
  if (!self) return;
  sourceTable() = nullptr;
  if (XAudioInsertFxViewsTableViewController* c = audioInsertFxViewsTableController()) c->draggingSessionEnded(result);
}

void XAudioInsertFxViewsTableView::validate(QDropEvent* e) {
  XAudioInsertFxViewsTableViewController* controller = audioInsertFxViewsTableController();
  const Qt::DropAction action =
      controller ? controller->validateDrop(e->mimeData(), draggingSourceTable(), proposedRow(e->position().toPoint()),
                                            asksForCopy(e->modifiers()))
                 : Qt::IgnoreAction;
  if (action == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  e->setDropAction(action);
  e->accept();
}

// A table that ignores the enter hears no moves: the enter is taken for
// every drag of rows, the place is judged on each move.
void XAudioInsertFxViewsTableView::dragEnterEvent(QDragEnterEvent* e) {
  // When the place is refused, the enter is still accepted with IgnoreAction, provided a table of
  // this process is the source and the drag type is present.
  validate(e);
  if (!e->isAccepted() && e->mimeData() && e->mimeData()->hasFormat(QString::fromLatin1(kXFxViewDragUTI)) &&
      draggingSourceTable()) {
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
  }
}
void XAudioInsertFxViewsTableView::dragMoveEvent(QDragMoveEvent* e) { validate(e); }
void XAudioInsertFxViewsTableView::dragLeaveEvent(QDragLeaveEvent* e) { e->accept(); }

void XAudioInsertFxViewsTableView::dropEvent(QDropEvent* e) {
  // Accepting the drop changes the chain, which may lead to the controller being released before
  // this handler is done.
  Ref<CfObject> keep = controllerObject_.lock();
  XAudioInsertFxViewsTableViewController* controller = audioInsertFxViewsTableController();
  const int row = proposedRow(e->position().toPoint());
  const bool copy = asksForCopy(e->modifiers());
  // The drop is judged afresh with its own position and modifiers, as these may differ from those
  // of the last move.
  if (!controller || controller->validateDrop(e->mimeData(), draggingSourceTable(), row, copy) == Qt::IgnoreAction ||
      !controller->acceptDrop(draggingSourceTable(), row, copy)) {
    e->ignore();
    return;
  }
  // Rows from another table are copied whether or not Alt is held, so a move is reported only for
  // a reorder within this table.
  e->setDropAction(copy || draggingSourceTable() != this ? Qt::CopyAction : Qt::MoveAction);
  e->accept();
}
