/*
 * Keeps a split view together with the collapse state and remembered thickness of its panes. The
 * first view() call creates the widgets and then calls viewDidLoad(), where a subclass adds its
 * panes with addPane(). From then on setPaneCollapsed() changes the state from code and
 * paneMovedByUser() reads it back from the splitter. The three vectors share the split view's pane
 * index, so they must grow together.
 */
#include "cd/ui/XAudioCDLayoutSplitViewController.h"

#include <QVBoxLayout>
#include <algorithm>

XAudioCDLayoutSplitViewController::XAudioCDLayoutSplitViewController(Qt::Orientation orientation,
                                                                     const char* objectName)
    : orientation_(orientation), objectName_(objectName) {}

XAudioCDLayoutSplitViewController::~XAudioCDLayoutSplitViewController() {
  // A view with a parent is left for that parent to delete; if it has already gone, the QPointer
  // is null.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioCDLayoutSplitViewController::view(QWidget* parent) {
  if (view_) {
    if (parent && view_->parentWidget() != parent) view_->setParent(parent);
    return view_;
  }
  view_ = new QWidget(parent);
  view_->setObjectName(QString::fromLatin1(objectName_));
  auto* fill = new QVBoxLayout(view_);
  fill->setContentsMargins(0, 0, 0, 0);
  splitView_ = new XSplitView(orientation_, view_);
  splitView_->setObjectName(QString::fromLatin1(objectName_) + QStringLiteral("SplitView"));
  splitView_->setHandleWidth(3);
  fill->addWidget(splitView_);
  QObject::connect(splitView_, &QSplitter::splitterMoved, view_, [this](int, int) { paneMovedByUser(); });
  // Called last, because addPane() does nothing until splitView_ is set.
  viewDidLoad();
  return view_;
}

void XAudioCDLayoutSplitViewController::addPane(QWidget* pane, const Pane& behaviour) {
  if (!splitView_ || !pane) return;
  const bool across = orientation_ == Qt::Horizontal;
  if (across) {
    pane->setMinimumWidth(behaviour.minThickness);
    pane->setMaximumWidth(behaviour.maxThickness);
  } else {
    pane->setMinimumHeight(behaviour.minThickness);
    pane->setMaximumHeight(behaviour.maxThickness);
  }
  splitView_->addWidget(pane);
  const int index = splitView_->indexOf(pane);
  splitView_->setCollapsible(index, behaviour.canCollapse);
  // A holding pane gets stretch 0 and the others 1, so a resize goes to the panes that do not
  // hold.
  splitView_->setStretchFactor(index, behaviour.holds ? 0 : 1);
  panes_.push_back(behaviour);
  collapsed_.push_back(false);
  expandedThickness_.push_back(std::max(behaviour.thickness, behaviour.minThickness));
}

bool XAudioCDLayoutSplitViewController::isPaneCollapsed(int index) const {
  if (index < 0 || index >= static_cast<int>(collapsed_.size())) return true;
  return collapsed_[static_cast<size_t>(index)];
}

void XAudioCDLayoutSplitViewController::setPaneCollapsed(int index, bool collapsed) {
  XSplitView* sv = splitView_;
  if (!sv || index < 0 || index >= sv->count() || !panes_[static_cast<size_t>(index)].canCollapse) return;
  const auto k = static_cast<size_t>(index);
  QWidget* pane = sv->widget(index);
  // The thickness is saved on the step from expanded to collapsed, so collapsing twice does not
  // replace it with 0.
  if (collapsed && !collapsed_[k] && !pane->isHidden() && sv->paneLength(index) > 0)
    expandedThickness_[k] = sv->paneLength(index);
  collapsed_[k] = collapsed;
  const bool last = index + 1 == sv->count();
  const int bounds = sv->boundsLength();
  if (!sv->isVisible() || bounds <= 0 || (index != 0 && !last)) {
    // Not on screen: the pane takes its state at once.
    pane->setHidden(collapsed);
    if (!collapsed && bounds > 0 && sv->count() == 2) {
      const int thickness = std::min(expandedThickness_[k], bounds);
      // With bounds 500, a handle of 3 and a thickness of 200, the neighbour gets 297.
      const int rest = std::max(0, bounds - thickness - sv->handleWidth());
      sv->setSizes(index == 0 ? QList<int>{thickness, rest} : QList<int>{rest, thickness});
    }
    return;
  }
  const int thickness = std::min(expandedThickness_[k], bounds);
  // The first pane is measured from the start and the last from the end: with bounds 500, handle 3
  // and thickness 200 the divider goes to 200 or to 297. Collapsed, it goes to 0 or 500.
  double divider;
  if (index == 0)
    divider = collapsed ? 0 : thickness;
  else
    divider = collapsed ? bounds : bounds - thickness - sv->handleWidth();
  sv->setPositions({divider}, {index == 0 ? 0 : index - 1});
}

void XAudioCDLayoutSplitViewController::paneMovedByUser() {
  if (!splitView_) return;
  const QList<int> sizes = splitView_->sizes();
  for (int i = 0; i < sizes.size() && i < static_cast<int>(collapsed_.size()); ++i) {
    const auto k = static_cast<size_t>(i);
    if (!panes_[k].canCollapse) continue;
    // A pane dragged to 0 counts as collapsed and keeps its last positive size for the next
    // expansion.
    collapsed_[k] = sizes[i] == 0;
    if (sizes[i] > 0) expandedThickness_[k] = sizes[i];
  }
}
