/*
 * Drives an undo manager through a small model whose setter registers its own inverse, so the same
 * code serves undo and redo. Most tests turn off grouping by event and open and close groups by
 * hand; one leaves it on to check the group that opens by itself.
 */
#include "platform/foundation/UndoManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"

namespace {
// A value whose every change registers its inverse, as model setters do.
struct Model {
  Ref<UndoManager> um;
  int value = 0;
  void set(int v) {
    int old = value;
    value = v;
    // Running the inverse calls set again, which registers the next inverse. Going from 1 to 2
    // registers set(1); when undo runs that, set(2) is registered and becomes the redo step.
    um->registerUndo(this, [this, old] { set(old); });
  }
};
}  // namespace

TEST(UndoManager, UndoRedoRoundTripWithActionNames) {
  auto um = makeRef<UndoManager>();
  Model m{um};
  um->setGroupsByEvent(false);
  um->beginUndoGrouping();
  m.set(1);
  m.set(2);
  um->setActionName("Set Two");
  um->endUndoGrouping();
  EXPECT_TRUE(um->canUndo());
  EXPECT_EQ(um->undoActionName(), "Set Two");

  EXPECT_TRUE(um->undo());
  EXPECT_EQ(m.value, 0);  // both steps of the group, newest first
  EXPECT_FALSE(um->canUndo());
  EXPECT_TRUE(um->canRedo());
  EXPECT_EQ(um->redoActionName(), "Set Two");

  EXPECT_TRUE(um->redo());
  EXPECT_EQ(m.value, 2);
  EXPECT_TRUE(um->canUndo());
  EXPECT_FALSE(um->canRedo());
  EXPECT_TRUE(um->undo());
  EXPECT_EQ(m.value, 0);
  EXPECT_FALSE(um->undo());
}

TEST(UndoManager, NewRegistrationClearsRedoAndNestedGroupsUndoAsOne) {
  auto um = makeRef<UndoManager>();
  Model m{um};
  um->setGroupsByEvent(false);
  um->beginUndoGrouping();
  m.set(1);
  um->beginUndoGrouping();
  m.set(2);
  um->endUndoGrouping();
  EXPECT_FALSE(um->undo()) << "undo inside an open group";
  um->endUndoGrouping();
  EXPECT_EQ(um->undoCount(), 1u);
  um->undo();
  EXPECT_EQ(m.value, 0);
  EXPECT_TRUE(um->canRedo());
  um->beginUndoGrouping();
  m.set(5);
  um->endUndoGrouping();
  EXPECT_FALSE(um->canRedo());
  EXPECT_FALSE(um->registerUndo(this, [] {})) << "outside a group without groupsByEvent";
}

TEST(UndoManager, EventGroupCollectsUntilClosedOrUndone) {
  auto um = makeRef<UndoManager>();
  Model m{um};
  m.set(1);
  m.set(2);
  EXPECT_EQ(um->groupingLevel(), 1);
  // Values 1 and 2 end up in one closed group and set(3) opens another, so the first undo goes
  // from 3 to 2 and the second from 2 to 0.
  um->endEventGroup();
  m.set(3);
  EXPECT_TRUE(um->undo());  // closes the open event group first
  EXPECT_EQ(m.value, 2);
  EXPECT_TRUE(um->undo());
  EXPECT_EQ(m.value, 0);
}

TEST(UndoManager, DisableLevelsAndTargets) {
  auto um = makeRef<UndoManager>();
  um->setGroupsByEvent(false);
  int a = 0, b = 0;
  auto step = [&](const void* target, int* counter) {
    um->beginUndoGrouping();
    um->registerUndo(target, [counter] { ++*counter; });
    um->endUndoGrouping();
  };
  um->disableUndoRegistration();
  um->beginUndoGrouping();
  EXPECT_FALSE(um->registerUndo(&a, [] {}));
  um->endUndoGrouping();
  um->enableUndoRegistration();
  // A group closed with no registration in it leaves nothing to undo.
  EXPECT_FALSE(um->canUndo());

  for (int i = 0; i < 3; ++i) step(&a, &a);
  step(&b, &b);
  um->removeAllActionsWithTarget(&a);
  EXPECT_EQ(um->undoCount(), 1u);
  um->undo();
  EXPECT_EQ(b, 1);
  EXPECT_EQ(a, 0);

  um->removeAllActions();
  um->setLevelsOfUndo(2);
  // Five closed groups against a limit of two leave a count of 2.
  for (int i = 0; i < 5; ++i) step(&a, &a);
  EXPECT_EQ(um->undoCount(), 2u);
}

TEST(UndoManager, StateDuringUndoAndNotifications) {
  auto um = makeRef<UndoManager>();
  um->setGroupsByEvent(false);
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  std::vector<std::string> names;
  int owner;
  nc.addObserver(&owner, "", um.get(), [&](const Notification& n) { names.push_back(n.name); });
  bool sawUndoing = false, reentered = true;
  um->beginUndoGrouping();
  um->registerUndo(this, [&] {
    sawUndoing = um->isUndoing() && !um->isRedoing();
    // An undo asked for while another is running is refused.
    reentered = um->undo();
  });
  um->endUndoGrouping();
  // Drops the names posted while the group was built, so the list compared below holds those of
  // the undo alone.
  names.clear();
  um->undo();
  // The observer writes to locals of this test while the center is shared by the process, so it
  // must go before the test returns.
  nc.removeObserversOf(&owner);
  EXPECT_TRUE(sawUndoing);
  EXPECT_FALSE(reentered);
  EXPECT_FALSE(um->isUndoing());
  EXPECT_EQ(names,
            (std::vector<std::string>{kUndoManagerWillUndoChange, kUndoManagerDidUndoChange, kUndoManagerDidChange}));
}
