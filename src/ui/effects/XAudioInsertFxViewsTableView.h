#pragma once
// The table of an insert chain: one row per slot, each row's view an index
// widget. Rows are dragged out of it (a press on a row and a move past the
// start distance) with the drag type as a marker; drops of that type are
// validated and accepted by the table's controller, which works from the
// dragging table's own record of its rows. Alt asks for a copy.
//
// Main thread only. The controller is held weakly.

#include <QPointer>
#include <functional>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTableView.h"

class QDrag;
class XAudioInsertFxViewsTableViewController;

class XAudioInsertFxViewsTableView : public XTableView {
public:
  explicit XAudioInsertFxViewsTableView(QWidget* parent = nullptr);

  XAudioInsertFxViewsTableViewController* audioInsertFxViewsTableController() const;
  void setAudioInsertFxViewsTableController(XAudioInsertFxViewsTableViewController* controller);
  bool acceptsFirstMouse() const { return true; }

  // The table a drag of rows in this process came from, while it lasts.
  static XAudioInsertFxViewsTableView* draggingSourceTable();
  // Runs a drag to its end; by default QDrag::exec with Copy and Move.
  // Tests deliver the drag's events from their runner.
  using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
  static void setDragRunner(DragRunner runner);

  // The insertion row a point of the viewport proposes: the row under it,
  // or the one after when the point is in the lower half; the row count
  // below the last row.
  int proposedRow(const QPoint& viewportPos) const;

  // A press on a row's view: selection as a list of rows takes it (Ctrl
  // toggles, Shift extends); the drag starts once the mouse has moved past
  // the start distance, on the next turn of the event loop.
  void rowPressed(int row, const QPoint& globalPos, Qt::KeyboardModifiers modifiers);
  void rowMoved(int row, const QPoint& globalPos);
  void rowReleased(int row, Qt::KeyboardModifiers modifiers);

  // Drags the selected rows (the pressed one when none is selected).
  void startRowDrag();

protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void startDrag(Qt::DropActions supportedActions) override;

private:
  void validate(QDropEvent* e);

  WeakRef<CfObject> controllerObject_;
  XAudioInsertFxViewsTableViewController* controller_ = nullptr;
  QPoint pressPos_;
  int pressedRow_ = -1;
  bool dragPending_ = false;
  bool dragStarted_ = false;
};
