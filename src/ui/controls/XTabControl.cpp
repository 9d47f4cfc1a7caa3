/*
 * Runs a scrolling strip of tabs fed by a data source. reloadData fetches the items, lays their
 * views side by side in a fresh document widget inside the scroll area, then takes over the
 * source's selection. Selecting and closing go through setSelectedItem and closeItem, where the
 * source can refuse. The event filter brings in resizes, hovering and, during a drag, the mouse. A
 * drag works on its own copy of the order in reorder_ and leaves items_ alone; once tabs have
 * changed places, the release ends in a reload that reads the order back from the source.
 */
#include "ui/controls/XTabControl.h"

#include <QAction>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The side buttons' images, drawn in code: an arrow or a plus sign.
QPixmap sideImage(Qt::ArrowType arrow) {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(70, 70, 70));
  QPolygonF tri;
  if (arrow == Qt::LeftArrow)
    tri << QPointF(9, 2) << QPointF(9, 10) << QPointF(3, 6);
  else if (arrow == Qt::RightArrow)
    tri << QPointF(3, 2) << QPointF(3, 10) << QPointF(9, 6);
  else if (arrow == Qt::DownArrow)
    tri << QPointF(2, 4) << QPointF(10, 4) << QPointF(6, 9);
  // An arrow type without a triangle above, such as NoArrow, ends up as the plus sign.
  if (!tri.isEmpty()) {
    p.drawPolygon(tri);
  } else {
    p.fillRect(QRectF(5, 2, 2, 8), QColor(70, 70, 70));
    p.fillRect(QRectF(2, 5, 8, 2), QColor(70, 70, 70));
  }
  return pm;
}

XButton* sideButton(QWidget* parent, const char* name, Qt::ArrowType arrow, const char* accessibleName) {
  auto* b = new XButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAccessibleName(QString::fromLatin1(accessibleName));
  b->setFlat(true);
  b->setFixedSize(22, 22);
  b->setIcon(QIcon(sideImage(arrow)));
  return b;
}

}  // namespace

// State of one drag. A non-null reorder_ is what marks a drag as running, so this lives exactly
// from press to release or reload. order is the working order, left to right, and copy is the
// floating button that follows the pointer while the real tab is hidden. The pointer values are in
// document view coordinates, so they stay comparable when the strip scrolls.
struct XTabControl::Reorder {
  XTabItemRef item;
  QPointer<XToggleButton> button;
  std::vector<XTabItemRef> order;
  std::unique_ptr<XTabButton> copy;
  int startTabX = 0;
  int startPointerX = 0;
  // Pointer x at the last move; comparing with it gives the drag's direction.
  int previousX = 0;
  bool first = true;
  bool moved = false;
};

XTabControl::XTabControl(QWidget* parent) : QWidget(parent), cell_(std::make_unique<XTabCell>()) {
  setObjectName(QStringLiteral("XTabControl"));
  configureSubviews();
}

XTabControl::~XTabControl() {
  reorder_.reset();
  // Items outlive the strip when the data source keeps them; take their views back.
  for (auto& item : items_)
    if (item && item->view()) item->view()->setParent(nullptr);
}

void XTabControl::configureSubviews() {
  items_.clear();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  leftButtonsContainer_ = new QWidget(this);
  leftButtonsContainer_->setObjectName(QStringLiteral("leftButtonsContainer"));
  leftButtonsContainer_->setFixedWidth(0);
  headerViewContainer_ = new QWidget(this);
  headerViewContainer_->setObjectName(QStringLiteral("headerViewContainer"));
  headerViewContainer_->lower();
  scrollViewContainer_ = new QWidget(this);
  scrollViewContainer_->setObjectName(QStringLiteral("scrollViewContainer"));
  scrollViewContainer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  scrollLeftButton_ = sideButton(this, "scrollLeftButton", Qt::LeftArrow, "Scroll Tabs Left");
  scrollRightButton_ = sideButton(this, "scrollRightButton", Qt::RightArrow, "Scroll Tabs Right");
  menuButton_ = sideButton(this, "menuButton", Qt::DownArrow, "Tabs Menu");
  addButton_ = sideButton(this, "addButton", Qt::NoArrow, "Add Tab");
  row->addWidget(leftButtonsContainer_);
  row->addWidget(scrollViewContainer_, 1);
  row->addWidget(scrollLeftButton_);
  row->addWidget(scrollRightButton_);
  row->addWidget(menuButton_);
  row->addWidget(addButton_);
  setMinimumHeight(XTabItemViewController::kDefaultHeight);

  auto* inner = new QHBoxLayout(scrollViewContainer_);
  inner->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(scrollViewContainer_);
  scrollView_->setObjectName(QStringLiteral("scrollView"));
  scrollView_->setFrameShape(QFrame::NoFrame);
  scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The hidden scroll bar still holds the scroll position: visibleRect reads it, and the animation
  // moves the strip by setting its value.
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The document keeps the width reloadData gives it, the sum of its tabs. Were it resized to the
  // viewport, it could never overflow and there would be nothing to scroll.
  scrollView_->setWidgetResizable(false);
  scrollView_->setAutoFillBackground(false);
  scrollView_->viewport()->setAutoFillBackground(false);
  inner->addWidget(scrollView_);

  scrollAnimation_ = new QVariantAnimation(this);
  scrollAnimation_->setDuration(kScrollAnimationMs);
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { scrollView_->horizontalScrollBar()->setValue(v.toInt()); });

  scrollLeftButton_->setAction([this](XButton*) { goLeft(); });
  scrollRightButton_->setAction([this](XButton*) { goRight(); });
  menuButton_->setAction([this](XButton*) { showMenu(); });
  addButton_->setAction([this](XButton*) { add(); });

  // Observation of the scroll view: its size, its document's size, its scrolling.
  scrollView_->viewport()->installEventFilter(this);
  connect(scrollView_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateButtons(); });
  connect(scrollView_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateButtons(); });
  documentView_ = new QWidget;
  documentView_->resize(0, XTabItemViewController::kDefaultHeight);
  scrollView_->setWidget(documentView_);
  documentView_->installEventFilter(this);
  updateButtons();
}

void XTabControl::setDataSource(XTabDataSource* ds) {
  const bool changed = ds != dataSource_;
  dataSource_ = ds;
  // Setting the same source again does nothing; when only its contents have changed, reloadData
  // must be called directly.
  if (changed) reloadData();
}

XTabItemRef XTabControl::refFor(const XTabItemViewController* item) const {
  for (const auto& i : items_)
    if (i.get() == item) return i;
  return {};
}

void XTabControl::reloadData() {
  if (reorder_) {
    // A reload in the middle of a drag ends the drag; the new tabs stand.
    if (documentView_) documentView_->releaseMouse();
    if (reorder_->item && reorder_->item->view()) reorder_->item->view()->show();
    reorder_.reset();
  }
  for (auto& item : items_)
    if (item && item->view()) {
      // The views have to leave the old document before it is deleted below, since a QWidget
      // deletes its children and the items may live on in the data source.
      item->view()->removeEventFilter(this);
      item->view()->setParent(nullptr);
    }
  items_.clear();

  auto* doc = new QWidget;
  doc->setObjectName(QStringLiteral("documentView"));
  doc->resize(scrollView_->viewport()->size());
  float x = 0;
  int lastHeight = -1;
  const int64_t n = dataSource_ ? dataSource_->tabControlNumberOfTabs(this) : 0;
  for (int64_t i = 0; i < n; ++i) {
    XTabItemRef item = dataSource_->tabControlItemAtIndex(this, i);
    if (!item) continue;
    QString title = dataSource_->tabControlTitleForItem(this, i);
    // A title of 24 or more characters gets eight spaces in front: 23 characters stay as they are,
    // 24 become 32. tabWithItem trims the title again for the dragging copy.
    if (title.size() >= 24) title = QStringLiteral("        %1").arg(title);
    item->setTitle(title);
    item->setTabItemViewControllerDelegate(this);
    item->closeButton()->hide();
    items_.push_back(item);
    QWidget* v = item->view();
    v->setParent(doc);
    v->move(static_cast<int>(x), 0);
    // Changing a widget's parent hides it, so each view has to be shown again.
    v->show();
    v->installEventFilter(this);
    x += static_cast<float>(v->width());
    lastHeight = v->height();
  }
  // Three tabs of 198 make the document 594 wide. The height is that of the last tab, or the
  // viewport's when there are no tabs.
  doc->resize(static_cast<int>(x), lastHeight >= 0 ? lastHeight : doc->height());
  // takeWidget hands the old document back, where setWidget alone would delete it at once. It has
  // to outlive the next two lines: setting the new widget can change the scroll range and so run
  // updateButtons, which reads documentView_, still the old one at that moment.
  QWidget* old = scrollView_->takeWidget();
  scrollView_->setWidget(doc);
  documentView_ = doc;
  doc->installEventFilter(this);
  delete old;
  updateButtons();
  // Selects without notifying, so the source isn't told of a selection it has just supplied.
  if (dataSource_) syncSelectItemToDataSource(dataSource_->tabControlSelectedItem(this));
}

XTabItemRef XTabControl::selectedItem() const {
  // The selection has no field of its own; the checked button is the record of it.
  for (const auto& i : items_)
    if (i->itemButton() && i->itemButton()->isChecked()) return i;
  return {};
}

int64_t XTabControl::selectedItemIndex() const {
  XTabItemRef s = selectedItem();
  return s ? tabItemIndex(s.get()) : kNotFound;
}

void XTabControl::setSelectedItem(const XTabItemRef& item, bool notify) {
  const int64_t index = item ? tabItemIndex(item.get()) : kNotFound;
  // The source is asked before anything changes, so a refusal leaves buttons and scroll position
  // as they were. A null item is asked about as kNotFound; if allowed, it unchecks all tabs and
  // reports no change.
  if (notify && dataSource_ && !dataSource_->tabControlCanSelectItem(this, index)) return;
  for (const auto& i : items_) i->itemButton()->setChecked(i == item);
  if (item) {
    const QRect r = item->view()->geometry();
    const QRect vis = visibleRect();
    // Scrolls just far enough to bring the tab in. QRect::right() is left + width - 1, hence the +
    // 1: a tab from 396 to 593 in a 500 wide viewport scrolls to 593 + 1 - 500 = 94, which puts
    // its last pixel on the right edge.
    if (r.left() < vis.left())
      scrollToX(r.left());
    else if (r.right() > vis.right())
      scrollToX(r.right() + 1 - vis.width());
    // Sent for each allowed selection, also when the item was selected already.
    if (notify && dataSource_) dataSource_->tabControlDidChangeSelection(this, index);
  }
}

void XTabControl::syncSelectItemToDataSource(int64_t index) { setSelectedItem(tabItemWithIndex(index), false); }

void XTabControl::closeItem(const XTabItemRef& item) {
  if (!dataSource_ || !item) return;
  const int64_t index = tabItemIndex(item.get());
  if (!dataSource_->tabControlCanCloseItem(this, index)) return;
  // Permission and closing are separate calls, and the strip drops the tab only by reloading after
  // the source reports success.
  if (dataSource_->tabControlCloseItem(this, index)) reloadData();
}

XTabItemRef XTabControl::tabItemWithIndex(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(items_.size())) return {};
  return items_[static_cast<size_t>(index)];
}

XTabItemRef XTabControl::tabItemWithTag(int64_t tag) const {
  for (const auto& i : items_)
    if (i->tag() == tag) return i;
  return {};
}

int64_t XTabControl::tabItemIndex(const XTabItemViewController* item) const {
  for (size_t k = 0; k < items_.size(); ++k)
    if (items_[k].get() == item) return static_cast<int64_t>(k);
  return kNotFound;
}

QRect XTabControl::visibleRect() const {
  const QSize vp = scrollView_->viewport()->size();
  // In document view coordinates, the same as the geometry of the tabs, so the two can be compared
  // directly.
  return QRect(scrollView_->horizontalScrollBar()->value(), 0, vp.width(), vp.height());
}

void XTabControl::updateButtons() {
  // The room the tabs have with the arrows hidden, from the strip's own width:
  // the scroll view's follows the arrows' visibility only once the layout has
  // run, and judged by it, tabs that fit without the arrows would never lose them.
  int room = width() - leftButtonsContainer_->width();
  for (QWidget* b : {static_cast<QWidget*>(menuButton_), static_cast<QWidget*>(addButton_)})
    if (!b->isHidden()) room -= b->width();
  // With an empty left container, a 600 wide strip showing both 22 wide buttons has room for 556:
  // two 198 wide tabs (396) fit, three (594) bring up the arrows.
  const bool overflow = documentView_ && documentView_->width() > room;
  scrollLeftButton_->setVisible(overflow);
  scrollRightButton_->setVisible(overflow);
}

XTabItemRef XTabControl::firstTabLeftOutsideVisibleRect() const {
  const int vx = visibleRect().x();
  for (const auto& i : items_) {
    const QRect f = i->view()->geometry();
    // Also takes a tab that ends exactly at the left edge, so that goLeft can move on from an
    // aligned position. With 198 wide tabs, a view at 198 yields tab 0, and one at 200 yields tab
    // 1, which is cut.
    if (f.x() < vx && vx <= f.x() + f.width()) return i;
  }
  return {};
}

XTabItemRef XTabControl::firstTabRightOutsideVisibleRect() const {
  const QRect v = visibleRect();
  const int edge = v.x() + v.width();
  for (const auto& i : items_) {
    const QRect f = i->view()->geometry();
    // A tab starting exactly at the right edge counts as outside, and one ending there doesn't:
    // with 198 wide tabs and the edge at 396 this finds tab 2.
    if (f.x() <= edge && edge < f.x() + f.width()) return i;
  }
  return {};
}

void XTabControl::scrollToX(int x) {
  QScrollBar* bar = scrollView_->horizontalScrollBar();
  const int target = std::clamp(x, bar->minimum(), bar->maximum());
  // A new request replaces a running scroll and starts from wherever the strip has got to, so
  // quick repeated clicks don't make it jump.
  scrollAnimation_->stop();
  scrollAnimation_->setStartValue(bar->value());
  scrollAnimation_->setEndValue(target);
  scrollAnimation_->start();
}

void XTabControl::goLeft() {
  if (items_.empty()) return;
  XTabItemRef target = firstTabLeftOutsideVisibleRect();
  // Nothing lies to the left any more, so this goes to the very start.
  if (!target) target = items_.front();
  scrollToX(target->view()->x());
}

void XTabControl::goRight() {
  if (items_.empty()) return;
  XTabItemRef cut = firstTabLeftOutsideVisibleRect();
  // The tab after the cut one is the first whole tab in view, and + 2 goes one past it. With 198
  // wide tabs and the view at 198, the cut tab is 0 and the target is tab 2 at 396. At the start
  // nothing is cut and the target is tab 1. The next line holds the index to the last tab.
  int64_t index = cut ? tabItemIndex(cut.get()) + 2 : 1;
  index = std::min<int64_t>(index, static_cast<int64_t>(items_.size()) - 1);
  scrollToX(items_[static_cast<size_t>(index)]->view()->x());
}

void XTabControl::scrollToMakeItemWithTagVisible(int64_t tag) {
  XTabItemRef item = tabItemWithTag(tag);
  if (!item) return;
  const QRect r = item->view()->geometry();
  const QRect vis = visibleRect();
  if (r.left() < vis.left())
    scrollToX(r.left());
  else if (r.right() > vis.right())
    scrollToX(r.right() + 1 - vis.width());
}

void XTabControl::showMenu() {
  QMenu* menu = nullptr;
  auto action = [this](QAction* a) { menuButtonAction(a); };
  // A menu supplied by the source takes precedence; its actions are expected to carry the tab
  // index as data, which is what menuButtonAction reads.
  if (dataSource_) menu = dataSource_->tabControlMenu(this, action);
  if (!menu) {
    menu = new QMenu(QStringLiteral("Menu Title"), this);
    // popup() returns while the menu is still open, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QFont f = menu->font();
    f.setPointSize(11);
    menu->setFont(f);
    if (items_.empty()) {
      menu->addAction(QStringLiteral("Empty"));
    } else {
      const XTabItemRef sel = selectedItem();
      for (size_t k = 0; k < items_.size(); ++k) {
        QAction* a = menu->addAction(items_[k]->title());
        a->setData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(k)));
        a->setCheckable(true);
        a->setChecked(items_[k] == sel);
        connect(a, &QAction::triggered, this, [this, a] { menuButtonAction(a); });
      }
    }
  }
  shownMenu_ = menu;
  menu->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height())));
}

void XTabControl::menuButtonAction(QAction* sender) {
  if (!sender) return;
  bool ok = false;
  const qlonglong index = sender->data().toLongLong(&ok);
  // An action without data leaves ok false; without that test it would read as 0 and select the
  // first tab.
  if (ok) setSelectedItem(tabItemWithIndex(index));
}

void XTabControl::add() {
  if (addAction_) addAction_(this);
}

void XTabControl::setAddAction(std::function<void(XTabControl*)> action) {
  addAction_ = std::move(action);
  updateButtons();
}

void XTabControl::mouseEnteredItem(XTabItemViewController* item) {
  if (!dataSource_) return;
  const int64_t index = tabItemIndex(item);
  // The close button appears on hover only for a tab the source lets go; reloadData and
  // mouseExitedItem hide it.
  if (index != kNotFound && dataSource_->tabControlCanCloseItem(this, index)) item->closeButton()->show();
}

void XTabControl::mouseExitedItem(XTabItemViewController* item) { item->closeButton()->hide(); }

void XTabControl::XTabItemViewControllerSelectItem(XTabItemViewController* item) { setSelectedItem(refFor(item)); }

void XTabControl::XTabItemViewControllerCloseItem(XTabItemViewController* item) { closeItem(refFor(item)); }

bool XTabControl::eventFilter(QObject* watched, QEvent* event) {
  // A running drag gets the document view's events first, and those it uses stop here. Everything
  // below only observes and passes the event on.
  if (reorder_ && watched == documentView_ && reorderEvent(event)) return true;
  const QEvent::Type t = event->type();
  if (t == QEvent::Resize && (watched == scrollView_->viewport() || watched == documentView_)) {
    updateButtons();
  } else if (t == QEvent::Enter || t == QEvent::Leave) {
    for (const auto& i : items_)
      if (i->view() == watched) {
        if (t == QEvent::Enter)
          mouseEnteredItem(i.get());
        else
          mouseExitedItem(i.get());
        break;
      }
  }
  return QWidget::eventFilter(watched, event);
}

XTabButton* XTabControl::tabWithItem(const XTabItemRef& item) {
  // Has no parent, so the caller must take ownership, as reorderTab does by putting it into the
  // drag's unique_ptr.
  auto* b = new XTabButton;
  auto c = std::make_unique<XTabCell>(*cell_);
  c->setRepresentedObject(item);
  c->setImagePosition(0);
  c->setBorderMask(XTabCell::kLeftBorder | XTabCell::kRightBorder | XTabCell::kBottomBorder);
  // The cell goes in before the title, because setTitle writes into the cell the button holds at
  // that time.
  b->setCell(std::move(c));
  if (item) b->setTitle(item->title().trimmed());
  connect(b, &QAbstractButton::released, this, [this, b] { selectTab(b); });
  return b;
}

void XTabControl::layoutTabs(const std::vector<QWidget*>& tabs, QWidget* view) {
  if (!view) return;
  int x = 0;  // -0.5 from the leading edge, in whole pixels
  for (size_t i = 0; i < tabs.size(); ++i) {
    QWidget* t = tabs[i];
    // Neighbours overlap by one pixel, so that their touching borders fall on the same column:
    // three 198 wide tabs start at 0, 197 and 394.
    if (i > 0) x -= 1;
    t->setGeometry(x, 0, t->width(), view->height());
    x += t->width();
  }
}

std::vector<XTabItemRef> XTabControl::orderedItems() const { return reorder_ ? reorder_->order : items_; }

XTabButton* XTabControl::reorderDraggingCopy() const { return reorder_ ? reorder_->copy.get() : nullptr; }

void XTabControl::reorderTab(XToggleButton* pressedButton, QMouseEvent* press) {
  // A press during a running drag is ignored, as its state would be overwritten.
  if (!pressedButton || !press || reorder_ || !documentView_) return;
  XTabItemRef item;
  for (const auto& i : items_)
    if (i->itemButton() == pressedButton) item = i;
  if (!item) return;
  auto r = std::make_unique<Reorder>();
  r->item = item;
  r->button = pressedButton;
  // Left to right as shown, so that "before" is the left neighbour.
  r->order = items_;
  QWidget* tab = item->view();
  r->startTabX = tab->x();
  // The press arrives in the button's coordinates, so it goes through global ones to reach those
  // of the document view, which the later moves use.
  r->startPointerX = documentView_->mapFromGlobal(press->globalPosition().toPoint()).x();
  r->previousX = r->startPointerX;
  r->copy.reset(tabWithItem(item));
  r->copy->setChecked(pressedButton->isChecked());
  r->copy->setParent(documentView_);
  r->copy->setGeometry(tab->x(), 0, tab->width(), documentView_->height());
  // tabWithItem gave the copy the cell's width limits, and those also bound setGeometry. They are
  // lifted and the size set once more, so that the copy is as wide as the real tab.
  r->copy->setMinimumWidth(0);
  r->copy->setMaximumWidth(QWIDGETSIZE_MAX);
  r->copy->resize(tab->width(), documentView_->height());
  r->copy->show();
  r->copy->raise();
  // The hidden tab keeps its geometry and its place in the order; reorderDrag reads it as the slot
  // the copy would drop into.
  tab->hide();
  reorder_ = std::move(r);
  // The pressed button is hidden now, so the document view takes the mouse
  // until the release.
  documentView_->installEventFilter(this);
  documentView_->grabMouse();
}

bool XTabControl::reorderEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    auto* m = static_cast<QMouseEvent*>(event);
    if (!(m->buttons() & Qt::LeftButton)) return false;
    const bool first = reorder_->first;
    reorder_->first = false;
    reorderDrag(documentView_->mapFromGlobal(m->globalPosition().toPoint()).x(), first);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    reorderEnd();
    return true;
  }
  return false;
}

void XTabControl::reorderDrag(int x, bool first) {
  Reorder& r = *reorder_;
  XTabButton* copy = r.copy.get();
  if (first) copy->setBorderMask(copy->borderMask() | XTabCell::kLeftBorder | XTabCell::kRightBorder);
  // Keeps the pointer on the spot where it took hold: a tab at 198 pressed at 250 stands at 300 -
  // 250 + 198 = 248 once the pointer is at 300.
  copy->move(x - r.startPointerX + r.startTabX, 0);
  QWidget* tab = r.item->view();
  auto it = std::find(r.order.begin(), r.order.end(), r.item);
  const size_t index = static_cast<size_t>(it - r.order.begin());
  const double copyMid = copy->x() + copy->width() / 2.0;
  bool exchanged = false;
  // An exchange needs the copy's middle to leave the tab's slot: for a slot from 198 to 396, below
  // 198 going left or above 396 going right. The direction test matters when widths differ. A 50
  // wide tab dragged right past a 300 wide one changes places at a middle of 51 and its slot moves
  // to 299; by position alone the next move would swap it straight back.
  if (r.previousX > x && index > 0 && tab->x() > copyMid) {
    std::swap(r.order[index], r.order[index - 1]);
    exchanged = true;
  } else if (x > r.previousX && index + 1 < r.order.size() && copyMid > tab->x() + tab->width()) {
    std::swap(r.order[index], r.order[index + 1]);
    exchanged = true;
  }
  if (exchanged) {
    std::vector<QWidget*> views;
    for (const auto& i : r.order) views.push_back(i->view());
    // Also moves the hidden tab's view to its new slot, against which the next move is measured.
    layoutTabs(views, documentView_);
    copy->raise();
    r.moved = true;
    if (notifiesOnPartialReorder_ && dataSource_) dataSource_->tabControlDidReorderItems(this, r.order);
  }
  // Scrolls the strip along when the copy is dragged past an edge of the view.
  scrollView_->ensureWidgetVisible(copy, 0, 0);
  r.previousX = x;
}

void XTabControl::reorderEnd() {
  // Taken out of reorder_ first, so that the source's callback and reloadData below find no drag
  // in progress.
  std::unique_ptr<Reorder> r = std::move(reorder_);
  if (documentView_) documentView_->releaseMouse();
  // The document view had the mouse grabbed, so the button never saw the release and would stay
  // pressed.
  if (r->button) r->button->setDown(false);
  r->copy.reset();
  r->item->view()->show();
  // Without an exchange the views still stand where they were, so showing the tab again is enough.
  if (!r->moved) return;
  // With partial notification on, the source has already heard of each exchange.
  if (!notifiesOnPartialReorder_ && dataSource_) dataSource_->tabControlDidReorderItems(this, r->order);
  // Rebuilds the strip from the source, so the new order lasts only if the source has adopted it.
  // It also replaces the overlapping layout of the drag.
  reloadData();
}

XTabItemRef XTabControl::makeTitledItem(int64_t tag, const QString& title) {
  auto item = std::make_shared<XTabItemViewController>();
  item->viewDidLoad();
  item->setTag(tag);
  if (XToggleButton* b = item->itemButton()) {
    b->setTitleTextColor(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
    item->setTitle(title);
  }
  return item;
}

std::unique_ptr<QMenu> XTabControl::makeTabsMenu(const std::vector<QString>& titles, int64_t current,
                                                 const std::function<void(QAction*)>& itemAction) {
  auto menu = std::make_unique<QMenu>(QStringLiteral("Menu Title"));
  for (int64_t tab = 0; tab < static_cast<int64_t>(titles.size()); ++tab) {
    QAction* a = menu->addAction(titles[static_cast<size_t>(tab)]);
    a->setData(qlonglong(tab));
    a->setProperty("tag", qlonglong(tab));
    a->setCheckable(true);
    // A current outside the titles, such as -1, leaves all entries unchecked.
    a->setChecked(tab == current);
    a->setEnabled(true);
    // The menu is the connection's context and owns the action, so the captured pointer is good
    // for as long as the connection exists. itemAction is captured by value, as the caller's
    // function may be gone by the time an entry is chosen.
    QObject::connect(a, &QAction::triggered, menu.get(), [itemAction, a] {
      if (itemAction) itemAction(a);
    });
  }
  return menu;
}
