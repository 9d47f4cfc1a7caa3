/*
 * Shows a two-level tree of groups and items in a QTreeView and floats each item's own widget over
 * its row. The model reads the controller's group array live, so after a change to the array
 * reloadData has to follow: it frees the old cells, resets the model and builds new cells. Placing
 * is a separate step, layoutItemViews, which runs again when the outline scrolls, resizes, opens
 * or shuts a group, and moves or hides the cells that exist. Item widgets are made late and taken
 * out of a cell before it is deleted, so they outlive a reload.
 */
#include "mixer/gui/XAudioMixerStripOptionsController.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QEvent>
#include <QScrollBar>
#include <QTreeView>
#include <functional>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/XAudioGenerator.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "mixer/gui/XAudioMixerStripOutputViewController.h"
#include "ui/controls/XTableRowView.h"

namespace {

// Dynamic property that marks a widget as a cell. takeBackItemViews tests it so that a view which
// has meanwhile been given some other parent is left there.
constexpr const char kCellKey[] = "stripOptionsCell";

auto* asGroup(const CfObject* o) { return dynamic_cast<const XAudioMixerStripOptionsRootItem*>(o); }

// The view an item shows in its row once it is made, or null.
QWidget* hostedView(CfObject* o) {
  if (auto* out = dynamic_cast<XAudioMixerStripOptionsOutputItem*>(o)) {
    XAudioMixerStripOutputViewController* c = out->audioMixerStripOutputViewController();
    // The test comes first because view() would create the view, and a mere query must not do
    // that.
    return c->isViewLoaded() ? c->view() : nullptr;
  }
  if (auto* fx = dynamic_cast<XAudioMixerStripOptionsFxItem*>(o)) return fx->viewLoaded() ? fx->view() : nullptr;
  return nullptr;
}

// The view an item shows in its row, made now if need be.
QWidget* madeView(const CfObject* o) {
  if (auto* out = dynamic_cast<const XAudioMixerStripOptionsOutputItem*>(o))
    return out->audioMixerStripOutputViewController()->view();
  if (auto* fx = dynamic_cast<const XAudioMixerStripOptionsFxItem*>(o)) return fx->view();
  return nullptr;
}

// Puts the view in its cell.
void hostInCell(QWidget* cell, QWidget* v) {
  v->setParent(cell);
  cell->layout()->addWidget(v);
  // Changing the parent hides a widget in Qt, so it has to be shown again explicitly.
  v->show();
}

// Calls back when the outline is resized or shown.
class RowFollower : public QObject {
public:
  explicit RowFollower(std::function<void()> f) : f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // A filter runs before the outline's own handler; the false below passes the event on, so the
    // outline still does its normal work.
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) f_();
    return false;
  }

private:
  std::function<void()> f_;
};

}  // namespace

// Rows: the groups at the top level, their children below. Each index
// carries its object.
class XAudioMixerStripOptionsController::Model : public QAbstractItemModel {
public:
  explicit Model(XAudioMixerStripOptionsController& owner) : owner_(owner) {}

  // The pair encloses no change because the array has been changed beforehand. The reset makes the
  // outline drop its old indexes, whose internal pointers may name items that are gone, and its
  // record of open groups.
  void reset() {
    beginResetModel();
    endResetModel();
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    if (column != 0 || row < 0) return {};
    const auto& groups = owner_.itemArray_;
    // The pointer is turned into a CfObject* before createIndex stores it as void*, because the
    // readers cast it back to exactly that type. Storing a derived pointer directly could give a
    // wrong address after the round trip.
    if (!parent.isValid())
      return row < int(groups.size()) ? createIndex(row, 0, static_cast<CfObject*>(groups[size_t(row)].get()))
                                      : QModelIndex();
    auto* g = asGroup(static_cast<CfObject*>(parent.internalPointer()));
    if (!g || row >= int(g->children().size())) return {};
    return createIndex(row, 0, static_cast<CfObject*>(g->children()[size_t(row)].get()));
  }
  // The group is found by searching for the child's address. For the standard content the effects
  // item yields row 0 + 1 = 1, the "Effects" group. A group, or an item found nowhere, gets an
  // invalid parent, which Qt reads as top level.
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) return {};
    auto* o = static_cast<CfObject*>(child.internalPointer());
    if (asGroup(o)) return {};
    const auto& groups = owner_.itemArray_;
    for (size_t r = 0; r < groups.size(); ++r)
      for (const auto& c : groups[r]->children())
        if (c.get() == o) return createIndex(int(r), 0, static_cast<CfObject*>(groups[r].get()));
    return {};
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return int(owner_.itemArray_.size());
    // By Qt's convention children hang on column 0, the one column that index() serves.
    if (parent.column() != 0) return 0;
    auto* g = asGroup(static_cast<CfObject*>(parent.internalPointer()));
    return g ? int(g->children().size()) : 0;
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    auto* o = static_cast<CfObject*>(index.internalPointer());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      if (auto* g = asGroup(o)) return g->name();
    // An invalid index carries a null pointer. The casts take null as no match, so the height
    // falls back to kOutlineRowHeight. Item rows get no text, since their widget covers them.
    if (role == Qt::SizeHintRole) return QSize(0, rowHeight(o));
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

private:
  XAudioMixerStripOptionsController& owner_;
};

// Group rows: the kit's root row with a disclosure mark and the group's
// name; item rows: device white 0.4 when selected, else 0.5, under the view.
class XAudioMixerStripOptionsController::Delegate : public QStyledItemDelegate {
public:
  explicit Delegate(QTreeView* outline) : outline_(outline) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return QSize(0, rowHeight(static_cast<CfObject*>(index.internalPointer())));
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    auto* o = static_cast<CfObject*>(index.internalPointer());
    const QRect r = option.rect;
    p->save();
    if (auto* g = asGroup(o)) {
      XTableRootRowView row(r, QStringLiteral("RootRowView"));
      row.drawBackgroundInRect(*p, r);
      // The mark fills the left 18 pixels and the name starts at 22, which leaves a gap of 4.
      p->fillRect(QRect(r.left(), r.top(), 18, r.height()), QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f));
      p->setPen(QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
      // Whether a group is open is known to the outline, not to the model, which is why the
      // delegate holds a pointer to it.
      const bool open = outline_ && outline_->isExpanded(index);
      p->drawText(QRect(r.left(), r.top(), 18, r.height()), Qt::AlignCenter,
                  open ? QStringLiteral("\u25be") : QStringLiteral("\u25b8"));
      p->drawText(r.adjusted(22, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, g->name());
    } else {
      const bool selected = option.state & QStyle::State_Selected;
      const float w = selected ? 0.4f : 0.5f;
      p->fillRect(r, QColor::fromRgbF(w, w, w, 1.0f));
    }
    p->restore();
  }

private:
  // Turns null when Qt deletes the outline; paint then draws the closed mark.
  QPointer<QTreeView> outline_;
};

// The groups go in before the items because addItem finds its group by type and drops the item
// when there is none. Model keeps just a reference here, so it can be made while the array is
// still empty.
XAudioMixerStripOptionsController::XAudioMixerStripOptionsController() : model_(std::make_unique<Model>(*this)) {
  using Root = XAudioMixerStripOptionsRootItem;
  itemArray_.push_back(makeRef<Root>(QStringLiteral("Outputs"), Root::kOutputsType));
  itemArray_.push_back(makeRef<Root>(QStringLiteral("Effects"), Root::kEffectsType));
  addItem(Root::kOutputsType, makeRef<XAudioMixerStripOptionsOutputItem>(QStringLiteral("OUTPUT item")));
  addItem(Root::kEffectsType, makeRef<XAudioMixerStripOptionsFxItem>(QStringLiteral("FX item")));
}

// The order matters. The filter comes off first so that no event starts a layout during teardown,
// then the views leave their cells, and last the outline lets go of the model and delegate, which
// it does not own and which are freed with the members. A scroll signal in between finds no cells
// to lay out.
XAudioMixerStripOptionsController::~XAudioMixerStripOptionsController() {
  if (outline_ && follower_) outline_->removeEventFilter(follower_.get());
  takeBackItemViews();
  if (outline_) {
    outline_->setModel(nullptr);
    outline_->setItemDelegate(nullptr);
  }
}

// A missing or empty group is skipped, so this also works after removeOutputOptions.
void XAudioMixerStripOptionsController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  for (int32_t type : {XAudioMixerStripOptionsRootItem::kOutputsType, XAudioMixerStripOptionsRootItem::kEffectsType})
    if (Ref<XAudioMixerStripOptionsRootItem> g = rootItemByType(type); g && !g->children().empty())
      g->children().front()->setAudioGenerator(source);
}

Ref<XAudioMixerStripOptionsRootItem> XAudioMixerStripOptionsController::rootItemByType(int32_t type) const {
  for (const auto& g : itemArray_)
    if (g->type() == type) return g;
  return {};
}

// Neither this nor removeItem signals the model; the outline learns of the change at the next
// reloadData. A type without a group is ignored.
void XAudioMixerStripOptionsController::addItem(int32_t type, const Ref<XAudioMixerStripOptionsItem>& item) {
  if (Ref<XAudioMixerStripOptionsRootItem> g = rootItemByType(type)) g->addChild(item);
}

void XAudioMixerStripOptionsController::removeItem(int32_t type, const XAudioMixerStripOptionsItem* item) {
  if (Ref<XAudioMixerStripOptionsRootItem> g = rootItemByType(type)) g->removeChild(item);
}

void XAudioMixerStripOptionsController::removeOutputOptions() {
  if (itemArray_.empty()) return;
  // Goes by position, not by type: after one call "Effects" is the front group, and a second call
  // would drop it. The local reference keeps the group alive until the function returns.
  Ref<XAudioMixerStripOptionsRootItem> first = itemArray_.front();
  // Its views leave the outline with the group.
  for (const auto& c : first->children())
    if (QWidget* v = hostedView(c.get())) v->hide();
  itemArray_.erase(itemArray_.begin());
}

// This and rowHeight differ on purpose for the output item. With both groups open the container
// counts 30 + 78 + 30 + 464 = 602, while the outline's rows add up to 30 + 74 + 30 + 464 = 598.
double XAudioMixerStripOptionsController::itemHeight(const CfObject* item) {
  if (asGroup(item)) return kGroupHeight;
  if (dynamic_cast<const XAudioMixerStripOptionsOutputItem*>(item)) return kOutputItemHeight;
  if (dynamic_cast<const XAudioMixerStripOptionsFxItem*>(item)) return kFxItemHeight;
  return 0;
}

int XAudioMixerStripOptionsController::rowHeight(const CfObject* item) {
  if (asGroup(item)) return kOutlineRowHeight + 5;
  if (dynamic_cast<const XAudioMixerStripOptionsOutputItem*>(item)) return kOutputRowHeight;
  if (dynamic_cast<const XAudioMixerStripOptionsFxItem*>(item)) return kFxRowHeight;
  return kOutlineRowHeight;
}

void XAudioMixerStripOptionsController::attachOutline(QTreeView* outline) {
  outline_ = outline;
  // With a null outline the pointer is cleared and nothing else happens; later placing and layout
  // calls then return early.
  if (!outline) return;
  delegate_ = std::make_unique<Delegate>(outline);
  outline->setModel(model_.get());
  outline->setItemDelegate(delegate_.get());
  // The cells follow their rows whenever the rows move.
  follower_ = std::make_unique<RowFollower>([this] { layoutItemViews(); });
  outline->installEventFilter(follower_.get());
  // The follower is the context object of these connections, so they end when it is destroyed with
  // this controller, and the captured this cannot be used afterwards.
  QObject::connect(outline, &QTreeView::expanded, follower_.get(), [this] { layoutItemViews(); });
  QObject::connect(outline, &QTreeView::collapsed, follower_.get(), [this] { layoutItemViews(); });
  QObject::connect(outline->verticalScrollBar(), &QScrollBar::valueChanged, follower_.get(),
                   [this] { layoutItemViews(); });
  reloadData();
}

// The three steps depend on their order: a view left in a cell would be deleted with it, and new
// cells need the rows of the reset model. As a reset shuts the groups, the cells stay hidden until
// a group opens.
void XAudioMixerStripOptionsController::reloadData() {
  takeBackItemViews();
  model_->reset();
  placeItemViews();
}

void XAudioMixerStripOptionsController::takeBackItemViews() {
  // A reload makes new cells; the hosted views leave the old ones first.
  for (const auto& g : itemArray_)
    for (const auto& c : g->children())
      if (QWidget* v = hostedView(c.get()); v && v->parentWidget() && v->parentWidget()->property(kCellKey).toBool()) {
        v->hide();
        // Without a parent the view is no longer the cell's child, so the deletion below spares it
        // and placeItemViews can host it again.
        v->setParent(nullptr);
      }
  // A cell already deleted along with its host reads as null here, and deleting null does nothing.
  for (auto& cell : cells_) delete cell.first.data();
  cells_.clear();
}

void XAudioMixerStripOptionsController::placeItemViews() {
  if (!outline_ || !outline_->parentWidget()) return;
  // The cells lie over their rows as children of the outline's host, not of
  // its viewport, so that the hosted controls stay reachable by
  // accessibility (an item view hides its viewport's children).
  // A view not made yet is made and put in its cell when the cell first shows.
  for (const auto& g : itemArray_)
    for (const auto& c : g->children()) {
      const bool fx = dynamic_cast<XAudioMixerStripOptionsFxItem*>(c.get()) != nullptr;
      QWidget* v = hostedView(c.get());
      if (!v && !fx && !dynamic_cast<XAudioMixerStripOptionsOutputItem*>(c.get())) continue;
      auto* cell = new QWidget(outline_->parentWidget());
      cell->setObjectName(fx ? QStringLiteral("fxItem") : QStringLiteral("itemName"));
      cell->setProperty(kCellKey, true);
      auto* layout = new QVBoxLayout(cell);
      layout->setContentsMargins(0, 0, 0, 0);
      if (v) hostInCell(cell, v);
      // The item pointer is a plain key with no ownership; the group holds the item.
      cells_.push_back({cell, c.get()});
    }
  layoutItemViews();
}

void XAudioMixerStripOptionsController::layoutItemViews() {
  if (!outline_) return;
  QWidget* host = outline_->parentWidget();
  for (auto& [cell, item] : cells_) {
    if (!cell) continue;
    // The index is looked up afresh on each pass, so it fits the current rows. An item no longer
    // in a group gives an invalid index, and its cell is hidden.
    const QModelIndex i = indexOf(item);
    const bool shown = i.isValid() && outline_->isExpanded(i.parent());
    QRect r = shown ? outline_->visualRect(i) : QRect();
    if (!shown || r.isEmpty()) {
      cell->hide();
      continue;
    }
    // An empty layout means that the view was not there when the cell was built. It is made here,
    // once the row is really visible, so a group that stays shut costs nothing.
    if (cell->layout()->isEmpty())
      if (QWidget* v = madeView(item)) hostInCell(cell, v);
    // Runs on each pass while the row is visible, and after the view has been made.
    if (auto* fx = dynamic_cast<const XAudioMixerStripOptionsFxItem*>(item)) fx->bindAudioGenerator();
    // visualRect answers in viewport coordinates, but the cell is a child of the host, so the
    // corner has to be mapped.
    r = QRect(outline_->viewport()->mapTo(host, r.topLeft()), QSize(outline_->viewport()->width(), r.height()));
    cell->setGeometry(r);
    cell->show();
    // Cells are siblings of the outline and would otherwise be able to lie beneath it.
    cell->raise();
  }
}

QAbstractItemModel* XAudioMixerStripOptionsController::model() const { return model_.get(); }

CfObject* XAudioMixerStripOptionsController::itemAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<CfObject*>(index.internalPointer()) : nullptr;
}

// The pointer is compared and not followed, so it may name an item that no longer exists. The
// effects item of the standard content gives row 0 under the index of row 1.
QModelIndex XAudioMixerStripOptionsController::indexOf(const CfObject* item) const {
  for (size_t r = 0; r < itemArray_.size(); ++r) {
    if (itemArray_[r].get() == item) return model_->index(int(r), 0, {});
    const auto& kids = itemArray_[r]->children();
    for (size_t c = 0; c < kids.size(); ++c)
      if (kids[c].get() == item) return model_->index(int(c), 0, model_->index(int(r), 0, {}));
  }
  return {};
}
