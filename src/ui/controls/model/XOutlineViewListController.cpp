/*
 * Serves a two-level list, root items with their children, to an outline view through a Qt item
 * model. OutlineModel holds no data of its own: it asks the controller for counts, children and
 * heights, and its indexes carry plain pointers to the items. Adding and removing go through the
 * clients, who may refuse, are told before and after the change, and are followed by a
 * notification for other observers. addItem and removeItem do not reset the model themselves;
 * reloadData does. The list is archived under the key "items".
 */
#include "ui/controls/model/XOutlineViewListController.h"

#include <QSize>
#include <mutex>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Item model over the controller's answers; the internal pointer is the item.
class OutlineModel : public QAbstractItemModel {
public:
  explicit OutlineModel(XOutlineViewListController* c) : c_(c) {}
  void reset() {
    beginResetModel();
    endResetModel();
  }
  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    // An invalid parent stands for the invisible top level, which the controller knows as a null
    // item.
    const CfObject* p = parent.isValid() ? static_cast<CfObject*>(parent.internalPointer()) : nullptr;
    if (row < 0 || column != 0 || row >= c_->outlineViewNumberOfChildrenOfItem(p)) return {};
    // The index keeps a bare pointer and no reference, so the item has to stay alive for as long
    // as the index is used.
    return createIndex(row, column, c_->outlineViewChildOfItem(row, p));
  }
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid()) return {};
    auto* o = static_cast<CfObject*>(child.internalPointer());
    // A root answers null here and so becomes a top-level row. For a child, the row of the parent
    // index is the root's position in items_.
    XOutlineViewRootItem* root = c_->parentOf(o);
    if (!root) return {};
    const auto& roots = c_->items();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == root) return createIndex(static_cast<int>(i), 0, root);
    return {};
  }
  int rowCount(const QModelIndex& parent) const override {
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0) return 0;
    const CfObject* p = parent.isValid() ? static_cast<CfObject*>(parent.internalPointer()) : nullptr;
    return static_cast<int>(c_->outlineViewNumberOfChildrenOfItem(p));
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& parent) const override {
    if (!parent.isValid()) return !c_->items().empty();
    return c_->outlineViewIsItemExpandable(static_cast<CfObject*>(parent.internalPointer())) && rowCount(parent) > 0;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    auto* o = static_cast<CfObject*>(index.internalPointer());
    // A name the row's buttons cut short is read whole from its tool tip.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
      if (auto* r = dynamic_cast<XOutlineViewRootItem*>(o)) return QString::fromStdString(r->name());
      if (auto* i = dynamic_cast<XOutlineViewListItem*>(o)) return QString::fromStdString(i->name());
    } else if (role == Qt::SizeHintRole) {
      // The width of -1 leaves the width unspecified; only the height is meant.
      return QSize(-1, c_->outlineViewHeightOfRowByItem(o));
    }
    return {};
  }
  QVariant headerData(int, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("itemName");
    return {};
  }

private:
  XOutlineViewListController* c_;
};

// Builds the payload the three notifications share. The dictionary takes a reference to both the
// item and the controller, so they live at least as long as it does.
Ref<CfDictionary> noteObject(const CfObject* item, XOutlineViewListController* sender) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("item", Ref<CfObject>::retain(const_cast<CfObject*>(item)));
  d->setObject("sender", Ref<CfObject>::retain(sender));
  return d;
}

}  // namespace

// The model points back to the controller without owning it, which works because the controller
// owns the model.
XOutlineViewListController::XOutlineViewListController() : model_(std::make_unique<OutlineModel>(this)) {}

XOutlineViewListController::~XOutlineViewListController() {
  // The outline still refers to model_, which is destroyed with this object, so it is detached
  // first.
  if (outlineTable_) outlineTable_->attachOutlineController(nullptr, nullptr);
}

void XOutlineViewListController::setItems(std::vector<Ref<XOutlineViewRootItem>> items) {
  items_ = std::move(items);
  reloadData();
}

void XOutlineViewListController::setOutlineTable(XOutlineViewListOutline* view) {
  if (outlineTable_ == view) return;
  // The old outline lets go before the new one is attached, so that one outline at a time is
  // served.
  if (outlineTable_) outlineTable_->attachOutlineController(nullptr, nullptr);
  outlineTable_ = view;
  if (view) view->attachOutlineController(this, model_.get());
}

void XOutlineViewListController::reloadData() {
  // The view keeps what the person selected across the reset.
  static_cast<OutlineModel*>(model_.get())->reset();
  if (outlineTable_) outlineTable_->outlineModelWasReset();
}

void XOutlineViewListController::addOutlineViewListControllerClient(const CfRef& client) {
  // Null, an object that is not a client and a client already listed are all ignored without a
  // message. The duplicate check keeps a client from being asked and told twice.
  if (!client || !dynamic_cast<XOutlineViewListControllerClient*>(client.get())) return;
  for (const CfRef& c : clients_)
    if (c == client) return;
  clients_.push_back(client);
}

void XOutlineViewListController::removeOutlineViewListControllerClient(const CfObject* client) {
  std::erase_if(clients_, [client](const CfRef& c) { return c.get() == client; });
}

// Answers -1 whatever the item, so with this implementation rootItem looks for a root of type -1.
int32_t XOutlineViewListController::itemType(const CfObject*) const { return -1; }

Ref<XOutlineViewRootItem> XOutlineViewListController::rootItem(const CfObject* item) const {
  return rootItemByType(itemType(item));
}

// If two roots share a type, the first in the list is found and the second is out of reach here.
Ref<XOutlineViewRootItem> XOutlineViewListController::rootItemByType(int32_t type) const {
  for (const auto& r : items_)
    if (r->type() == type) return r;
  return {};
}

Ref<XOutlineViewListItem> XOutlineViewListController::itemByType(int32_t type, int64_t index) const {
  // numOfItems is 0 for a type without a root, so this test also guarantees that the root on the
  // next line exists.
  if (index < 0 || index >= numOfItems(type)) return {};
  return rootItemByType(type)->children()[static_cast<size_t>(index)];
}

// Searches only the root of the item's own type. An item of that type that is not among its
// children gives kNotFound.
int64_t XOutlineViewListController::itemIndex(const XOutlineViewListItem* item) const {
  Ref<XOutlineViewRootItem> root = rootItem(item);
  if (!root) return kNotFound;
  const auto& ch = root->children();
  for (size_t i = 0; i < ch.size(); ++i)
    if (ch[i].get() == item) return static_cast<int64_t>(i);
  return kNotFound;
}

int64_t XOutlineViewListController::numOfItems(int32_t type) const {
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  return root ? static_cast<int64_t>(root->children().size()) : 0;
}

int64_t XOutlineViewListController::lastItemRow(int32_t type) const {
  Ref<XOutlineViewRootItem> root = rootItemByType(type);
  // Without an outline there are no rows to ask for, so the answer is kNotFound even when the root
  // has children.
  if (!root || root->children().empty() || !outlineTable_) return kNotFound;
  return outlineTable_->rowForItem(root->children().back().get());
}

// Goes through the clients in the order they were added until f answers false. The copied list
// holds references, so a client removed during the pass stays alive and is still called.
template <class F>
void XOutlineViewListController::forEachClient(F f) {
  // A copy: a client may remove itself while being told.
  const std::vector<CfRef> clients = clients_;
  for (const CfRef& c : clients)
    if (auto* client = dynamic_cast<XOutlineViewListControllerClient*>(c.get()))
      if (!f(client)) return;
}

bool XOutlineViewListController::outlineViewListControllerClientsWantsAddItem(int32_t type,
                                                                              XOutlineViewListItem* item) {
  // Stays true when there are no clients. The first refusal ends the round: if the second of three
  // clients says no, the third is not asked.
  bool wants = true;
  forEachClient([&](XOutlineViewListControllerClient* c) {
    wants = c->outlineViewListControllerWantsAddItem(this, type, item);
    return wants;
  });
  return wants;
}

bool XOutlineViewListController::outlineViewListControllerClientsWantsRemoveItem(int32_t type,
                                                                                 XOutlineViewListItem* item) {
  // The same vote as for adding: one refusal is enough, and no clients means yes.
  bool wants = true;
  forEachClient([&](XOutlineViewListControllerClient* c) {
    wants = c->outlineViewListControllerWantsRemoveItem(this, type, item);
    return wants;
  });
  return wants;
}

void XOutlineViewListController::outlineViewListControllerClientsWillAddItem(int32_t type, XOutlineViewListItem* item) {
  forEachClient([&](XOutlineViewListControllerClient* c) {
    c->outlineViewListControllerWillAddItem(this, type, item);
    // Unlike the votes, this goes on to the next client whatever happens.
    return true;
  });
}

void XOutlineViewListController::outlineViewListControllerClientsDidAddItem(int32_t type, XOutlineViewListItem* item) {
  forEachClient([&](XOutlineViewListControllerClient* c) {
    c->outlineViewListControllerDidAddItem(this, type, item);
    return true;
  });
}

void XOutlineViewListController::outlineViewListControllerClientsWillRemoveItem(int32_t type,
                                                                                XOutlineViewListItem* item) {
  forEachClient([&](XOutlineViewListControllerClient* c) {
    c->outlineViewListControllerWillRemoveItem(this, type, item);
    return true;
  });
}

void XOutlineViewListController::outlineViewListControllerClientsDidRemoveItem(int32_t type,
                                                                               XOutlineViewListItem* item) {
  forEachClient([&](XOutlineViewListControllerClient* c) {
    c->outlineViewListControllerDidRemoveItem(this, type, item);
    return true;
  });
}

// The order is vote, will-add, change, did-add, notification, so observers of the notification
// come after the clients. True means that no client refused; it does not tell whether a root of
// that type was there to take the item.
bool XOutlineViewListController::addItem(int32_t type, const Ref<XOutlineViewListItem>& item) {
  if (!outlineViewListControllerClientsWantsAddItem(type, item.get())) return false;
  outlineViewListControllerClientsWillAddItem(type, item.get());
  if (Ref<XOutlineViewRootItem> root = rootItemByType(type)) root->addChild(item);
  outlineViewListControllerClientsDidAddItem(type, item.get());
  NotificationCenter::defaultCenter().post(kXOutlineViewListControllerAddItemNotificationID,
                                           noteObject(item.get(), this));
  return true;
}

bool XOutlineViewListController::removeItem(int32_t type, const Ref<XOutlineViewListItem>& item) {
  if (!outlineViewListControllerClientsWantsRemoveItem(type, item.get())) return false;
  outlineViewListControllerClientsWillRemoveItem(type, item.get());
  // Posted before the child is taken out, the reverse of addItem, so the item is still under its
  // root at this point. The did-remove call to the clients follows the removal.
  NotificationCenter::defaultCenter().post(kXOutlineViewListControllerRemoveItemNotificationID,
                                           noteObject(item.get(), this));
  if (Ref<XOutlineViewRootItem> root = rootItemByType(type)) root->removeChild(item.get());
  outlineViewListControllerClientsDidRemoveItem(type, item.get());
  return true;
}

void XOutlineViewListController::doubleClickOnItem(const CfRef& item) {
  // A null item fails both casts, so it is ignored like any other foreign object.
  if (!dynamic_cast<XOutlineViewRootItem*>(item.get()) && !dynamic_cast<XOutlineViewListItem*>(item.get())) return;
  NotificationCenter::defaultCenter().post(kXOutlineViewListControllerDoubleClickOnItemNotificationID,
                                           noteObject(item.get(), this));
}

QMenu* XOutlineViewListController::defaultMenuForRow(int64_t) { return nullptr; }

XOutlineViewRootItem* XOutlineViewListController::parentOf(const CfObject* item) const {
  // Roots sit at the top and have no parent. Anything else is looked up by identity among the
  // children of all roots, so the cost grows with the whole list.
  if (!item || dynamic_cast<const XOutlineViewRootItem*>(item)) return nullptr;
  for (const auto& r : items_)
    for (const auto& c : r->children())
      if (c.get() == item) return r.get();
  return nullptr;
}

// Null counts the roots, a root counts its children, and a list item has none because the tree is
// two levels deep.
int64_t XOutlineViewListController::outlineViewNumberOfChildrenOfItem(const CfObject* item) const {
  if (!item) return static_cast<int64_t>(items_.size());
  if (auto* r = dynamic_cast<const XOutlineViewRootItem*>(item)) return static_cast<int64_t>(r->children().size());
  return 0;
}

// An index out of range gives null at either level.
CfObject* XOutlineViewListController::outlineViewChildOfItem(int64_t index, const CfObject* item) const {
  if (index < 0) return nullptr;
  const auto i = static_cast<size_t>(index);
  if (!item) return i < items_.size() ? items_[i].get() : nullptr;
  if (auto* r = dynamic_cast<const XOutlineViewRootItem*>(item))
    return i < r->children().size() ? r->children()[i].get() : nullptr;
  return nullptr;
}

bool XOutlineViewListController::outlineViewIsItemExpandable(const CfObject* item) const {
  return dynamic_cast<const XOutlineViewRootItem*>(item) != nullptr;
}

bool XOutlineViewListController::outlineViewIsGroupItem(const CfObject* item) const {
  return dynamic_cast<const XOutlineViewRootItem*>(item) != nullptr;
}

int XOutlineViewListController::outlineViewHeightOfRowByItem(const CfObject* item) const {
  const int rowHeight = 20;
  // An ordinary row is 20 high; a root, drawn as a group, gets kRootExtraHeight on top.
  return rowHeight + (outlineViewIsGroupItem(item) ? kRootExtraHeight : 0);
}

void XOutlineViewListController::encodeWithCoder(KeyedArchiver& coder) const {
  Ref<CfArray> list = CfArray::make(true);
  for (const auto& r : items_) list->appendObject(r);
  coder.encodeObject("items", list);
}

// Collects the roots in a local list and hands them over only when all have passed, so a failure
// leaves the controller's items as they were. An archive without the key "items" is accepted and
// gives an empty list.
bool XOutlineViewListController::decodeFromCoder(KeyedUnarchiver& coder) {
  SystemLog("XOutlineViewListController initWithCoder");
  std::vector<Ref<XOutlineViewRootItem>> roots;
  if (coder.containsValueForKey("items")) {
    CfRef obj = coder.decodeObject("items");
    // Checked before the cast, so that the decoder's own error is not replaced by the "not a list"
    // message.
    if (coder.failed()) return false;
    auto list = refCast<CfArray>(obj);
    if (!list) {
      coder.failWithError("XOutlineViewListController: \"items\" is not a list");
      return false;
    }
    for (size_t i = 0; i < list->count(); ++i) {
      auto* root = dynamic_cast<XOutlineViewRootItem*>(list->objectAt(i));
      if (!root) {
        coder.failWithError("XOutlineViewListController: \"items\" holds an object that is not a root item");
        return false;
      }
      // Takes a reference of its own, because the decoded list goes out of scope before the roots
      // are used.
      roots.push_back(Ref<XOutlineViewRootItem>::retain(root));
    }
  }
  setItems(std::move(roots));
  return true;
}

Ref<XOutlineViewListController> XOutlineViewListController::initWithCoder(KeyedUnarchiver& coder) {
  // adopt takes over the reference that new starts with. After a failed decode, leaving the
  // function releases the half-built controller and the caller gets null.
  Ref<XOutlineViewListController> c = Ref<XOutlineViewListController>::adopt(new XOutlineViewListController);
  if (!c->decodeFromCoder(coder)) return {};
  return c;
}

void XOutlineViewListController::registerArchiveClasses() {
  // These two calls run each time; the once flag below covers only the controller's own class.
  XOutlineViewListItem::registerArchiveClass();
  XOutlineViewRootItem::registerArchiveClass();
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName,
                                        [](KeyedUnarchiver& coder) -> CfRef { return initWithCoder(coder); });
  });
}

// Names the controller and the two item classes, matching what registerArchiveClasses registers. A
// further class stored in the archive would need adding in both places.
std::set<std::string> XOutlineViewListController::archiveClasses() {
  return {kClassName, XOutlineViewRootItem::kClassName, XOutlineViewListItem::kClassName};
}
