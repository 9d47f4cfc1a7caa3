/*
 * Drives the outline's list controller through additions, removals, look-ups and double clicks,
 * and watches it from three sides: registered clients that may veto a change, notification
 * observers, and a real outline view. The fixture holds a controller with two roots, type 1 and
 * type 2, plus the log that the clients write into. Rows in the view follow the controller's items
 * only after reloadData, so the tests call it before they look at rows. The last test works on a
 * root item alone and pins down its index rules.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "ControlsTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/model/XOutlineViewListController.h"

namespace {

// Records what it is told; refuses additions or removals on demand.
struct Client : CfObject, XOutlineViewListControllerClient {
  bool allowAdd = true, allowRemove = true;
  // Borrowed from the fixture, which must outlive the client.
  std::vector<std::string>* log;
  std::string name;
  Client(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  bool outlineViewListControllerWantsAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) override {
    log->push_back(name + " wants add");
    return allowAdd;
  }
  void outlineViewListControllerWillAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) override {
    log->push_back(name + " will add");
  }
  void outlineViewListControllerDidAddItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) override {
    log->push_back(name + " did add");
  }
  // Answers without writing to the log, so the log holds additions only.
  bool outlineViewListControllerWantsRemoveItem(XOutlineViewListController*, int32_t, XOutlineViewListItem*) override {
    return allowRemove;
  }
};

// Knows which root an item lives under, as the real lists do.
struct Controller : XOutlineViewListController {
  // Finds the type through the item's parent root; an item that is under no root gives -1.
  int32_t itemType(const CfObject* item) const override {
    XOutlineViewRootItem* r = parentOf(item);
    return r ? r->type() : -1;
  }
};

// The log is declared first and so destroyed last, after the controller that may still hold
// clients pointing to it.
struct Fixture {
  std::vector<std::string> log;
  Ref<Controller> c = makeRef<Controller>();
  Ref<XOutlineViewRootItem> files = makeRef<XOutlineViewRootItem>("Files", 1);
  Ref<XOutlineViewRootItem> regions = makeRef<XOutlineViewRootItem>("Regions", 2);
  Fixture() { c->setItems({files, regions}); }
  // Ignores the answer of addItem, so it is meant for additions that no client refuses. The item
  // is returned either way.
  Ref<XOutlineViewListItem> add(const char* name, int32_t type = 1) {
    auto item = makeRef<XOutlineViewListItem>(name);
    c->addItem(type, item);
    return item;
  }
};

}  // namespace

TEST(XOutlineViewListController, VetoedChangeKeepsListSelectionAndIsNeverAnnounced) {
  brevtest::app();
  Fixture f;
  XOutlineViewControllerOutlineView view;
  f.c->setOutlineTable(&view);
  auto a = f.add("a");
  auto b = f.add("b");
  // Brings the two new items into the view: row 0 is the "Files" root, row 1 is "a" and row 2 is
  // "b".
  f.c->reloadData();
  view.resize(300, 200);
  view.show();
  // The person selects "a".
  const QModelIndex aIndex = view.indexForRow(1);
  // The model index carries the item's own address, which lets the tests identify a row without
  // comparing names.
  ASSERT_EQ(aIndex.internalPointer(), a.get());
  // Item views take mouse events on their viewport, and visualRect is in viewport coordinates too.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(aIndex).center());
  ASSERT_EQ(view.currentIndex(), aIndex);

  auto first = makeRef<Client>(&f.log, "first");
  auto second = makeRef<Client>(&f.log, "second");
  f.c->addOutlineViewListControllerClient(first);
  f.c->addOutlineViewListControllerClient(second);
  f.c->addOutlineViewListControllerClient(first);                // no duplicates
  f.c->addOutlineViewListControllerClient(makeRef<CfObject>());  // not a client
  EXPECT_EQ(f.c->outlineViewListControllerClients().size(), 2u);

  int posted = 0;
  auto& nc = NotificationCenter::defaultCenter();
  // The centre is shared by the whole process and the callback refers to a local counter, so the
  // observer has to be removed before the test ends.
  uint64_t obs = nc.addObserver(&f, kXOutlineViewListControllerAddItemNotificationID, nullptr,
                                [&](const Notification&) { ++posted; });
  first->allowAdd = false;
  EXPECT_FALSE(f.c->addItem(1, makeRef<XOutlineViewListItem>("refused")));
  // The first refusal ends the questioning: "second" is not even asked, and no client gets a "will
  // add".
  EXPECT_EQ(f.log, std::vector<std::string>{"first wants add"});  // nobody told it would happen
  EXPECT_EQ(f.c->numOfItems(1), 2);
  EXPECT_EQ(posted, 0);
  // Reloading after the veto must leave both the rows and the person's selection on the same item.
  f.c->reloadData();
  EXPECT_EQ(view.indexForRow(1).internalPointer(), a.get());
  EXPECT_EQ(view.currentIndex().internalPointer(), a.get());

  first->allowAdd = true;
  f.log.clear();
  auto c3 = makeRef<XOutlineViewListItem>("c");
  EXPECT_TRUE(f.c->addItem(1, c3));
  // The phases do not interleave: every client is asked before any is told, and all hear "will"
  // before the first "did".
  EXPECT_EQ(f.log, (std::vector<std::string>{"first wants add", "second wants add", "first will add", "second will add",
                                             "first did add", "second did add"}));
  EXPECT_EQ(posted, 1);
  nc.removeObserver(obs);
  (void)b;
}

TEST(XOutlineViewListController, NotificationsCarryItemAndSenderAtTheRightMoment) {
  brevtest::app();
  Fixture f;
  auto& nc = NotificationCenter::defaultCenter();
  std::vector<int64_t> countsSeen;
  // The count is taken inside the callback, which shows whether the list had already changed when
  // the notification went out.
  uint64_t o1 = nc.addObserver(&f, "", nullptr, [&](const Notification& n) {
    auto* d = dynamic_cast<CfDictionary*>(n.object.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectForKey("sender"), f.c.get());
    ASSERT_TRUE(d->objectForKey("item"));
    countsSeen.push_back(f.c->numOfItems(1));
  });
  auto a = f.add("a");
  EXPECT_TRUE(f.c->removeItem(1, a));
  // The addition is posted with the item in the list, count 1. The removal is posted while it is
  // still there, again count 1; only afterwards does the count fall to 0.
  EXPECT_EQ(countsSeen, (std::vector<int64_t>{1, 1}));  // added: in; removing: still in
  EXPECT_EQ(f.c->numOfItems(1), 0);
  f.c->doubleClickOnItem(f.regions);
  f.c->doubleClickOnItem(makeRef<CfObject>());  // neither root nor item: nothing
  // The double click on the root adds the third entry, and the plain object adds none.
  EXPECT_EQ(countsSeen.size(), 3u);
  nc.removeObserver(o1);
}

TEST(XOutlineViewListController, LookUpsAndRows) {
  brevtest::app();
  Fixture f;
  EXPECT_EQ(f.c->lastItemRow(1), XOutlineViewListController::kNotFound);  // no view
  XOutlineViewControllerOutlineView view;
  f.c->setOutlineTable(&view);
  EXPECT_EQ(f.c->lastItemRow(1), XOutlineViewListController::kNotFound);  // empty root
  auto a = f.add("a");
  auto b = f.add("b");
  auto r = f.add("r", 2);
  f.c->reloadData();
  // With both roots open the rows are Files 0, a 1, b 2, Regions 3, r 4, so the last items sit at
  // rows 2 and 4.
  EXPECT_EQ(f.c->lastItemRow(1), 2);
  EXPECT_EQ(f.c->lastItemRow(2), 4);
  view.collapse(view.indexForRow(0));
  // The item still exists, but a collapsed root leaves it without a visible row.
  EXPECT_EQ(f.c->lastItemRow(1), -1);
  EXPECT_EQ(f.c->itemIndex(b.get()), 1);
  EXPECT_EQ(f.c->rootItem(r.get()), f.regions);
  // Type 1 has two items, so index 2 is one past the end; that and a negative index give null. An
  // unknown type counts as empty.
  EXPECT_EQ(f.c->itemByType(1, 2), nullptr);
  EXPECT_EQ(f.c->itemByType(1, -1), nullptr);
  EXPECT_EQ(f.c->itemByType(1, 0), a);
  EXPECT_EQ(f.c->numOfItems(9), 0);
  EXPECT_EQ(f.c->outlineViewHeightOfRowByItem(f.files.get()), f.c->outlineViewHeightOfRowByItem(a.get()) + 5);
  EXPECT_TRUE(f.c->outlineViewIsGroupItem(f.files.get()));
  EXPECT_FALSE(f.c->outlineViewIsItemExpandable(a.get()));
  EXPECT_NE(a->uniqueID(), b->uniqueID());
}

TEST(XOutlineViewRootItem, ChildOperations) {
  auto root = makeRef<XOutlineViewRootItem>();
  EXPECT_EQ(root->name(), "Unknown");
  EXPECT_EQ(root->type(), -1);
  std::vector<Ref<XOutlineViewListItem>> it;
  for (const char* n : {"0", "1", "2", "3"}) {
    it.push_back(makeRef<XOutlineViewListItem>(n));
    root->addChild(it.back());
  }
  auto names = [&] {
    std::string s;
    for (auto& c : root->children()) s += c->name();
    return s;
  };
  root->moveChildFromIndex(0, 3);
  // The target index refers to the list before the child is taken out: "0" lands in front of "3",
  // not after it.
  EXPECT_EQ(names(), "1203");
  root->moveChildFromIndex(3, 0);
  EXPECT_EQ(names(), "3120");
  auto front = makeRef<XOutlineViewListItem>();
  EXPECT_EQ(front->name(), "Untitled");
  // Indexes outside the list are pulled to the nearest end: -5 inserts at the front, 99 at the
  // back.
  root->addChild(front, -5);
  root->addChild(makeRef<XOutlineViewListItem>("E"), 99);
  EXPECT_EQ(names(), "Untitled3120E");
  // Puts "1" into the list a second time, so the removal has to find two places.
  root->addChild(it[1]);
  root->removeChild(it[1].get());  // every occurrence
  EXPECT_EQ(names(), "Untitled320E");
}
