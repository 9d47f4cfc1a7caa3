/*
 * Connects the outline's drag and drop to the documents list. For an incoming drag, dropTargetAt
 * turns the pointer position into an item and child index, validate asks the list what it would do
 * there, and dropEvent repeats both before passing the files on. For an outgoing drag, the
 * selected audio-file items are wrapped in mime data and registered with the list as the dragged
 * objects while the drag runs. The view shows the list through its own proxy model, whose
 * controller pointer is also where docsList gets the list.
 */
#include "project/gui/XAudioDocsListOutlineView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QPointer>

#include "core/ReportError.h"
#include "platform/corefoundation/CfArray.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/gui/XAudioDocsListCellDelegate.h"
#include "project/gui/XAudioDocsListDragMimeData.h"
#include "project/gui/XAudioDocsListOutlineModel.h"
#include "ui/waveform/XWaveformContainerView.h"

XAudioDocsListOutlineView::XAudioDocsListOutlineView(QWidget* parent)
    : XOutlineViewControllerOutlineView(parent),
      outlineModel_(std::make_unique<XAudioDocsListOutlineModel>()),
      cellDelegate_(std::make_unique<XAudioDocsListCellDelegate>(outlineModel_.get())) {
  setItemDelegate(cellDelegate_.get());
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDragEnabled(true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDefaultDropAction(Qt::CopyAction);
}

XAudioDocsListOutlineView::~XAudioDocsListOutlineView() {
  // The base detaches the list; the models go after the view lets them go.
  if (controller()) controller()->setOutlineTable(nullptr);
  setModel(nullptr);
}

void XAudioDocsListOutlineView::attachOutlineController(XOutlineViewListController* controller,
                                                        QAbstractItemModel* model) {
  auto* list = dynamic_cast<XAudioDocsListController*>(controller);
  // The proxy takes its rows from the list's own model; the model argument just tells attaching
  // from detaching. The proxy is set up before the base receives it, so the view starts with its
  // rows in place and expandAll has something to open.
  outlineModel_->setDocsListController(model ? list : nullptr);
  XOutlineViewControllerOutlineView::attachOutlineController(controller, model ? outlineModel_.get() : nullptr);
  if (model) expandAll();
}

XAudioDocsListController* XAudioDocsListOutlineView::docsList() const { return outlineModel_->docsListController(); }

void XAudioDocsListOutlineView::dropTargetAt(const QPoint& pos, CfObject** item, int64_t* childIndex) const {
  *item = nullptr;
  *childIndex = -1;
  const QModelIndex at = indexAt(pos);
  if (!at.isValid()) return;
  const QRect r = visualRect(at);
  // Example: a 20-pixel row from y 100 to 119 has a band of 5. For the child at row 2, y 100 to
  // 104 means before it (index 2), 115 to 119 after it (index 3), and 105 to 114 onto the item.
  // The minimum of 2 keeps the edges reachable in very low rows.
  const int band = std::max(2, r.height() / 4);
  auto* o = static_cast<CfObject*>(at.internalPointer());
  // A root has no parent item to insert into, so its upper edge counts as onto it. The lower band
  // means index 0 only while the root is expanded, when its first child lies just below.
  if (!at.parent().isValid()) {
    // A root: onto it, or before its first child in its lower band.
    *item = o;
    if (pos.y() > r.bottom() - band && isExpanded(at)) *childIndex = 0;
    return;
  }
  auto* root = static_cast<CfObject*>(at.parent().internalPointer());
  if (pos.y() < r.top() + band) {
    *item = root;
    *childIndex = at.row();
  } else if (pos.y() > r.bottom() - band) {
    *item = root;
    *childIndex = at.row() + 1;
  } else {
    *item = o;
  }
}

Qt::DropAction XAudioDocsListOutlineView::validate(const QMimeData* data, QObject* source, const QPoint& pos) const {
  XAudioDocsListController* list = docsList();
  if (!list) return Qt::IgnoreAction;
  CfObject* item = nullptr;
  int64_t child = -1;
  dropTargetAt(pos, &item, &child);
  // The list answers with a number: 1 becomes a copy, 16 a move, and other values refuse the drop.
  switch (list->outlineViewValidateDrop(data, isOwnDrag(data, source), item, child)) {
    case 1: return Qt::CopyAction;
    case 16: return Qt::MoveAction;
    default: return Qt::IgnoreAction;
  }
}

bool XAudioDocsListOutlineView::isOwnDrag(const QMimeData* data, QObject* source) const {
  // Only this outline makes the items' drag data, and it lives in this process.
  return source == this || dynamic_cast<const XAudioDocsListDragMimeData*>(data) != nullptr;
}

void XAudioDocsListOutlineView::dragEnterEvent(QDragEnterEvent* e) {
  // The row under the pointer decides in the moves; entering needs only a
  // drag the outline could take somewhere.
  if (XAudioDocsListController::containsAcceptableURLsFromPasteboard(e->mimeData()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void XAudioDocsListOutlineView::dragMoveEvent(QDragMoveEvent* e) {
  const Qt::DropAction a = validate(e->mimeData(), e->source(), e->position().toPoint());
  if (a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  e->setDropAction(a);
  e->accept();
}

void XAudioDocsListOutlineView::dropEvent(QDropEvent* e) {
  XAudioDocsListController* list = docsList();
  const QPoint pos = e->position().toPoint();
  // Asked again for the final position, so a refused drop ends here before the list is touched.
  const Qt::DropAction a = validate(e->mimeData(), e->source(), pos);
  if (!list || a == Qt::IgnoreAction) {
    e->ignore();
    return;
  }
  try {
    CfObject* item = nullptr;
    int64_t child = -1;
    dropTargetAt(pos, &item, &child);
    XAudioDocsListDragInfo info;
    info.fromOutline = isOwnDrag(e->mimeData(), e->source());
    info.urls = XAudioDocsListController::acceptableURLsFromPasteboard(e->mimeData());
    if (auto* wave = dynamic_cast<XWaveformContainerView*>(e->source())) {
      // The list may call back after the waveform view is gone; the guarded pointer then makes the
      // call do nothing.
      QPointer<XWaveformContainerView> w(wave);
      info.waveformAcceptedDrag = [w](int64_t id) {
        if (w) w->dragDestinationAcceptedDrag(id);
      };
    }
    list->outlineViewAcceptDrop(info, item, child);
  } catch (const CXException& ex) {
    ReportError("XAudioDocsListOutlineView dropEvent", ex.status());
  }
  e->setDropAction(a);
  e->accept();
}

QMimeData* XAudioDocsListOutlineView::mimeDataForSelection() const {
  XAudioDocsListController* list = docsList();
  if (!list || !selectionModel()) return nullptr;
  std::vector<Ref<XAudioDocsListAudioFileItem>> items;
  // Selected roots and instruments are passed over, so a mixed selection drags its audio files.
  // Each item is retained and outlives its row if the list changes during the drag.
  for (int64_t row : selectedRowIndexes())
    if (auto* f = dynamic_cast<XAudioDocsListAudioFileItem*>(itemAtRow(row)))
      items.push_back(Ref<XAudioDocsListAudioFileItem>::retain(f));
  if (items.empty()) return nullptr;
  return new XAudioDocsListDragMimeData(std::move(items));
}

void XAudioDocsListOutlineView::startDrag(Qt::DropActions) {
  XAudioDocsListController* list = docsList();
  // The static cast holds because mimeDataForSelection creates no other type; it returns null when
  // there is no list or no audio file selected.
  auto* data = static_cast<XAudioDocsListDragMimeData*>(mimeDataForSelection());
  if (!list || !data) return;
  // exec() runs a nested event loop in which the list could be released, so this reference keeps
  // it alive for the call after it.
  Ref<XAudioDocsListController> keep = Ref<XAudioDocsListController>::retain(list);
  Ref<CfArray> dragged = CfArray::make();
  for (const auto& f : data->items()) dragged->appendObject(f);
  // Registered before exec(), because the drop is handled inside that call, and cleared afterwards
  // whether the drag was dropped or cancelled.
  keep->setCurrentlyDraggedObjects(dragged);
  auto* drag = new QDrag(this);
  // The QDrag takes ownership of the data here, so it is not deleted in this method.
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
  keep->setCurrentlyDraggedObjects({});
}
