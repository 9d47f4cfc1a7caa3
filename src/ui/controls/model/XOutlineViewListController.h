#pragma once
// Model and data source of a two-level outline list: fixed roots, one per
// type, and the items under them. Additions and removals are first offered
// to the registered clients, any of which may refuse them.

#include <QAbstractItemModel>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/controls/model/XOutlineViewListItem.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

class QMenu;
class XOutlineViewListController;

inline constexpr const char kXOutlineViewListControllerAddItemNotificationID[] =
    "kXOutlineViewListControllerAddItemNotificationID";
inline constexpr const char kXOutlineViewListControllerRemoveItemNotificationID[] =
    "kXOutlineViewListControllerRemoveItemNotificationID";
inline constexpr const char kXOutlineViewListControllerDoubleClickOnItemNotificationID[] =
    "kXOutlineViewListControllerDoubleClickOnItemNotificationID";

// Every method is optional: the defaults neither refuse nor act.
class XOutlineViewListControllerClient {
public:
  virtual ~XOutlineViewListControllerClient() = default;
  virtual bool outlineViewListControllerWantsAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {
    return true;
  }
  virtual void outlineViewListControllerWillAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {}
  virtual void outlineViewListControllerDidAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {}
  virtual bool outlineViewListControllerWantsRemoveItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {
    return true;
  }
  virtual void outlineViewListControllerWillRemoveItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {}
  virtual void outlineViewListControllerDidRemoveItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) {}
};

class XOutlineViewListController : public CfObject, public ArchiveCoding {
public:
  static constexpr const char kClassName[] = "XOutlineViewListController";

  static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();
  static constexpr int kRootExtraHeight = 5;

  XOutlineViewListController();

  // Keyed coding: "items" (the list of roots). Subclasses add their keys.
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XOutlineViewListController> initWithCoder(KeyedUnarchiver& coder);
  // Registers the controller, root and item classes with the archive.
  static void registerArchiveClasses();
  // The classes an archive of this controller may hold.
  static std::set<std::string> archiveClasses();

  const std::vector<Ref<XOutlineViewRootItem>>& items() const { return items_; }
  void setItems(std::vector<Ref<XOutlineViewRootItem>> items);

  XOutlineViewListOutline* outlineTable() const { return outlineTable_; }
  // Attaches the view (not owned) and makes this its data source; a view
  // that goes away detaches itself.
  void setOutlineTable(XOutlineViewListOutline* view);
  QAbstractItemModel* model() const { return model_.get(); }
  // Tells attached views that the items changed.
  void reloadData();

  int64_t rowOfDefaultMenu() const { return rowOfDefaultMenu_; }
  void setRowOfDefaultMenu(int64_t row) { rowOfDefaultMenu_ = row; }

  // Clients are held strongly; objects that are not clients are ignored.
  void addOutlineViewListControllerClient(const CfRef& client);
  void removeOutlineViewListControllerClient(const CfObject* client);
  const std::vector<CfRef>& outlineViewListControllerClients() const { return clients_; }

  virtual int32_t itemType(const CfObject* item) const;
  Ref<XOutlineViewRootItem> rootItem(const CfObject* item) const;
  Ref<XOutlineViewRootItem> rootItemByType(int32_t type) const;
  Ref<XOutlineViewListItem> itemByType(int32_t type, int64_t index) const;
  int64_t itemIndex(const XOutlineViewListItem* item) const;
  int64_t numOfItems(int32_t type) const;
  int64_t lastItemRow(int32_t type) const;

  bool addItem(int32_t type, const Ref<XOutlineViewListItem>& item);
  virtual bool removeItem(int32_t type, const Ref<XOutlineViewListItem>& item);
  virtual void doubleClickOnItem(const CfRef& item);
  // The context menu of a row; null lets the view show its own menu.
  virtual QMenu* defaultMenuForRow(int64_t row);

  bool outlineViewListControllerClientsWantsAddItem(int32_t type, XOutlineViewListItem* item);
  bool outlineViewListControllerClientsWantsRemoveItem(int32_t type, XOutlineViewListItem* item);
  void outlineViewListControllerClientsWillAddItem(int32_t type, XOutlineViewListItem* item);
  void outlineViewListControllerClientsDidAddItem(int32_t type, XOutlineViewListItem* item);
  void outlineViewListControllerClientsWillRemoveItem(int32_t type, XOutlineViewListItem* item);
  void outlineViewListControllerClientsDidRemoveItem(int32_t type, XOutlineViewListItem* item);

  // Answers to the outline view; a null item is the top level.
  int64_t outlineViewNumberOfChildrenOfItem(const CfObject* item) const;
  CfObject* outlineViewChildOfItem(int64_t index, const CfObject* item) const;
  bool outlineViewIsItemExpandable(const CfObject* item) const;
  bool outlineViewIsGroupItem(const CfObject* item) const;
  int outlineViewHeightOfRowByItem(const CfObject* item) const;

  // The root holding a list item, or null.
  XOutlineViewRootItem* parentOf(const CfObject* item) const;

protected:
  ~XOutlineViewListController() override;
  // For subclasses' decoders: logs, then reads "items"; false (and the
  // coder failed) on a bad archive.
  bool decodeFromCoder(KeyedUnarchiver& coder);

private:
  template <class F>
  void forEachClient(F f);

  std::vector<Ref<XOutlineViewRootItem>> items_;
  XOutlineViewListOutline* outlineTable_ = nullptr;
  int64_t rowOfDefaultMenu_ = -1;
  std::vector<CfRef> clients_;
  std::unique_ptr<QAbstractItemModel> model_;
};
