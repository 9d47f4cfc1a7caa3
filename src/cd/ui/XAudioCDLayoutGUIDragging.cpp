/*
 * Drives drag and drop on the CD layout's region table. An event filter on the table's viewport
 * turns mouse moves into row drags and checks whatever is dragged over it, and the controller
 * keeps the dragged row in itemBeingDragged_ and itemBeingDraggedID_ while the drag runs. A drop
 * passes through dropRowAt, validateDrop and acceptDrop in that order. acceptDrop moves or copies
 * a region for a recorded row drag, and hands drops from elsewhere to performInsertWithDragInfo,
 * which loads the files through the documents list.
 */
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <string>
#include <vector>

#include "audiofile/XAudioFileFactory.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {

// One runner shared by every controller. While it is empty, beginRowDrag runs a real QDrag.
XAudioCDLayoutGUI::DragRunner& dragRunner() {
  static XAudioCDLayoutGUI::DragRunner runner;
  return runner;
}

// Drags from the region table are told apart from outside ones by this.
constexpr const char kRowDragFormat[] = "application/x-brev-cdlayout-row";

// Objects in the drag that are not audio file items are skipped, so three dragged objects with two
// files among them give two entries. The result holds its own references.
std::vector<Ref<XAudioDocsListAudioFileItem>> draggedDocsListItems(const XAudioCDLayout& layout) {
  std::vector<Ref<XAudioDocsListAudioFileItem>> out;
  Ref<XAudioDocsListController> list = layout.docsListController();
  Ref<CfArray> dragged = list ? list->currentlyDraggedObjects() : Ref<CfArray>();
  for (size_t i = 0; dragged && i < dragged->count(); ++i)
    if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(dragged->objectAt(i)))
      out.push_back(Ref<XAudioDocsListAudioFileItem>::retain(f));
  return out;
}

// True for dragged objects of whatever type. A drag without a single audio file item therefore
// still counts as a documents-list drag, and numberOfValidItems then returns 0 for it.
bool docsListIsDragging(const XAudioCDLayout& layout) {
  Ref<XAudioDocsListController> list = layout.docsListController();
  Ref<CfArray> dragged = list ? list->currentlyDraggedObjects() : Ref<CfArray>();
  return dragged && dragged->count() > 0;
}

// The region table's viewport: row drags out, drops in.
class DropFilter : public QObject {
public:
  DropFilter(XAudioCDLayoutGUI* gui, QObject* parent) : QObject(parent), gui_(gui) {}

  bool eventFilter(QObject* watched, QEvent* e) override {
    // The controller is held weakly, so once it is gone the filter lets all events through to the
    // table.
    Ref<XAudioCDLayoutGUI> gui = refCast<XAudioCDLayoutGUI>(gui_.lock());
    auto* viewport = qobject_cast<QWidget*>(watched);
    if (!gui || !viewport) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The press is only noted, not consumed, so the table still does its normal selection.
        if (m->button() == Qt::LeftButton) pressAt_ = m->position().toPoint();
        return false;
      }
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!(m->buttons() & Qt::LeftButton) || pressAt_.x() < 0) return false;
        if ((m->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return false;
        // The row comes from where the button went down, since the pointer may have crossed into a
        // neighbouring row before reaching the start distance.
        const int64_t row = gui->cdOutlets().audioRegionsListTableView->rowAt(pressAt_.y());
        // Clearing the press point limits a press to one drag: later moves with the button still
        // down fail the x test above.
        pressAt_ = QPoint(-1, -1);
        if (row < 0) return false;
        gui->beginRowDrag(row);
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* d = static_cast<QDragMoveEvent*>(e);
        const int64_t row = gui->dropRowAt(d->position().toPoint());
        const Qt::DropAction a =
            gui->validateDrop(d->mimeData(), d->mimeData()->hasFormat(kRowDragFormat), d->modifiers(), row);
        if (a == Qt::IgnoreAction) {
          d->ignore();
        } else {
          d->setDropAction(a);
          d->accept();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        const int64_t row = gui->dropRowAt(d->position().toPoint());
        const bool fromTable = d->mimeData()->hasFormat(kRowDragFormat);
        // Checked again at the drop itself, because the position and the modifier keys are read
        // afresh here.
        if (gui->validateDrop(d->mimeData(), fromTable, d->modifiers(), row) == Qt::IgnoreAction) {
          d->ignore();
          return true;
        }
        gui->acceptDrop(d->mimeData(), fromTable, d->modifiers(), row);
        d->acceptProposedAction();
        return true;
      }
      default: return false;
    }
  }

private:
  WeakRef<XAudioGeneratorGUI> gui_;
  QPoint pressAt_{-1, -1};
};

}  // namespace

void XAudioCDLayoutGUI::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

void XAudioCDLayoutGUI::installDropFilter() {
  XTableView* t = cd_.audioRegionsListTableView;
  // The filter is a child of the viewport and dies with it. dropFilter_ then reads null, so a
  // later call can install a new one, while a repeated call on the same table does nothing.
  if (!t || dropFilter_) return;
  t->setDragEnabled(false);  // rows leave through the filter's own drag
  t->setAcceptDrops(true);
  t->viewport()->setAcceptDrops(true);
  dropFilter_ = new DropFilter(this, t->viewport());
  t->viewport()->installEventFilter(dropFilter_);
}

void XAudioCDLayoutGUI::beginRowDrag(int64_t row) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  XTableView* t = cd_.audioRegionsListTableView;
  if (!layout || !t) return;
  Ref<XAudioCDAudioRegion> region = layout->audioCDRegionAtIndex(row);
  if (!region) return;
  // Recorded before the drag runs, because a drop onto this same table arrives while the drag is
  // still running and acceptDrop reads both fields. The ID is the row index.
  itemBeingDragged_ = region;
  itemBeingDraggedID_ = row;
  auto* data = new QMimeData;
  region->writeToMimeData(*data);
  data->setData(kRowDragFormat, QByteArray::number(qlonglong(row)));
  // A runner leaves the data to be deleted here, whereas QDrag takes ownership in setMimeData.
  if (dragRunner()) {
    dragRunner()(t->viewport(), data);
    delete data;
  } else {
    auto* drag = new QDrag(t->viewport());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  }
  endRowDrag();
}

void XAudioCDLayoutGUI::endRowDrag() {
  itemBeingDragged_ = {};
  itemBeingDraggedID_ = -1;
}

// Splits a row into an upper band, a middle and a lower band. With row 2 spanning y 40 to 59, the
// quarter is 5: y below 45 gives gap 2, y from 54 gives gap 3, and 45 to 53 gives -1, which
// validateDrop refuses.
int64_t XAudioCDLayoutGUI::dropRowAt(const QPoint& p) const {
  XTableView* t = cd_.audioRegionsListTableView;
  if (!t || !t->model()) return -1;
  const int rows = t->model()->rowCount();
  const int row = t->rowAt(p.y());
  if (row < 0) return rows;  // below the last row: the end
  const QRect r = t->visualRect(t->model()->index(row, 0));
  // At least 2 pixels, so that very low rows keep a band at both edges.
  const int quarter = std::max(2, r.height() / 4);
  if (p.y() < r.top() + quarter) return row;
  if (p.y() >= r.bottom() - quarter) return row + 1;
  return -1;  // onto the row
}

bool XAudioCDLayoutGUI::containsAcceptableURLsFromPasteboard(const QMimeData* data) const {
  if (!data) return false;
  if (data->hasFormat(kAudioDocsListAudioFileItemPasteboardType)) return true;
  return !XAudioDocsListController::acceptableURLsFromPasteboard(data).empty();
}

int64_t XAudioCDLayoutGUI::numberOfValidItems(const QMimeData* data) const {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !data) return 0;
  // A documents-list drag is counted by its items rather than by URLs, matching the way
  // performInsertWithDragInfo will load it.
  if (docsListIsDragging(*layout)) return int64_t(draggedDocsListItems(*layout).size());
  int64_t n = 0;
  for (const Ref<CfURL>& url : XAudioDocsListController::acceptableURLsFromPasteboard(data))
    n += XAudioFileFactory::isAcceptableAudioFile(url.get());
  return n;
}

Qt::DropAction XAudioCDLayoutGUI::validateDrop(const QMimeData* data, bool fromTable, Qt::KeyboardModifiers mods,
                                               int64_t row) const {
  if (!audioCDLayout() || row < 0 || !data) return Qt::IgnoreAction;
  if (fromTable) return (mods & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
  return containsAcceptableURLsFromPasteboard(data) && numberOfValidItems(data) > 0 ? Qt::CopyAction : Qt::IgnoreAction;
}

bool XAudioCDLayoutGUI::acceptDrop(const QMimeData* data, bool fromTable, Qt::KeyboardModifiers mods, int64_t row) {
  try {
    Ref<XAudioCDLayout> layout = audioCDLayout();
    if (!layout || !data || row < 0) return true;  // nothing is inserted without a layout
    // The recorded drag decides here, not fromTable, so both fields must still be set when the
    // drop arrives.
    if (itemBeingDragged_ && itemBeingDraggedID_ >= 0) {
      if (mods & Qt::ControlModifier) {
        layout->copyAudioCDRegion(itemBeingDraggedID_, row);
        selectRow(cd_.audioRegionsListTableView, row);
      } else {
        // The target counts rows as if the dragged one had already left. Row 1 dropped in gap 4
        // goes to index 3, row 4 dropped in gap 1 goes to index 1, and row 1 dropped in gap 1 or 2
        // stays at 1.
        layout->moveAudioCDRegion(itemBeingDraggedID_, itemBeingDraggedID_ < row ? row - 1 : row);
      }
      return true;
    }
    // Row data without a recorded drag in this controller inserts nothing.
    if (fromTable) return true;
    // Handled at once, because the insertion reads the list's currently dragged objects.
    if (docsListIsDragging(*layout)) {
      performInsertWithDragInfo(data, row);
      return true;
    }
    // Files from outside load after the drop has returned.
    auto copy = std::make_shared<QMimeData>();
    // The event's mime data lasts only for the drop, so the deferred call works on its own copy,
    // which the timer's lambda keeps alive.
    for (const QString& f : data->formats()) copy->setData(f, data->data(f));
    copy->setUrls(data->urls());
    // A weak reference, so a controller that goes away before the timer fires turns the insertion
    // into a no-op.
    WeakRef<XAudioGeneratorGUI> weak = weakSelf();
    QTimer::singleShot(0, [weak, copy, row] {
      if (Ref<XAudioCDLayoutGUI> me = refCast<XAudioCDLayoutGUI>(weak.lock()))
        me->performInsertWithDragInfo(copy.get(), row);
    });
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutGUI acceptDrop]", e.GetCode());
  }
  return true;
}

void XAudioCDLayoutGUI::performInsertWithDragInfo(const QMimeData* data, int64_t row) {
  Ref<XAudioCDLayout> layout = audioCDLayout();
  if (!layout || !data || data->hasFormat(kRowDragFormat)) return;
  Ref<XAudioDocsListController> list = layout->docsListController();
  if (!list) return;
  // The next insertion row. It advances on success only, so a refused file leaves no gap: with
  // three files dropped at row 2 and the second refused, the others go to rows 2 and 3.
  int64_t c = row;
  // The documents list tells each refusal in its own alert and sets the
  // stop flag: a drop of several goes on with the next one, in order, and
  // names at the end the ones that did not go in.
  std::vector<std::string> refused;
  auto inserted = [&](bool ok, const std::string& name) {
    if (!ok) {
      refused.push_back(name);
      return;
    }
    selectRow(cd_.audioRegionsListTableView, c);
    ++c;
  };
  if (docsListIsDragging(*layout)) {
    for (const Ref<XAudioDocsListAudioFileItem>& item : draggedDocsListItems(*layout)) {
      bool stop = false;
      // The item loader reports success as 0, while the URL loader below returns something that is
      // true on success.
      inserted(list->loadItemIntoAudioCDLayout(item, &stop, c) == 0, item->name());
    }
  } else {
    for (const Ref<CfURL>& url : XAudioDocsListController::acceptableURLsFromPasteboard(data)) {
      bool stop = false;
      inserted(static_cast<bool>(list->loadAudioFileIntoAudioCDLayoutByURL(url.get(), &stop, c)),
               XFileUtilities::fileName(url.get()));
    }
  }
  // A drop of one file has had its alert.
  if (refused.empty() || refused.size() + size_t(c - row) < 2) return;
  // Reached when something was refused and at least two files were tried, tried being the refused
  // ones plus c - row. One refused and two inserted make three, so the summary is shown.
  std::string names;
  for (const std::string& n : refused) names += (names.empty() ? "" : "\n") + n;
  layout->showAlert(refused.size() == 1 ? "This file was not inserted into the AudioCD Layout:"
                                        : "These files were not inserted into the AudioCD Layout:",
                    0, names, nullptr);
}
