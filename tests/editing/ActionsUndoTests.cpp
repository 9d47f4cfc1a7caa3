// Action validation, the undo steps of the actions, and the undo adapter.
#include <gtest/gtest.h>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/XError.h"
#include "editing/TransportTestSupport.h"
#include "engine/XUndoRedoClient.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/UndoManager.h"

using brevtest::TestTransport;

// Checks each action against two transports: `full` has a selection, a loop, a selected marker and
// a region, `bare` has none of these. `full` must accept every row, while `bare` accepts only rows
// with an empty `needs`. So "selectAll:" passes on both, and "loopSelection:" passes on `full`
// alone. An unknown name such as "noSuchAction:" counts as valid on both.
TEST(ActionValidation, TableOfConditions) {
  struct Case {
    const char* action;
    // Only whether this is empty enters the check. The word tells the reader which part of the
    // setup the action depends on.
    const char* needs;  // "", "selection", "loop", "selected", "markers", "regions"
  };
  const Case cases[] = {
      {"genericMarkerAtPlayback:", ""},
      {"selectAll:", ""},
      {"playbackToNextMarker:", ""},
      {"loopTurnOnOff:", ""},
      {"loopSelection:", "selection"},
      {"unselect:", "selection"},
      {"regionFromSelection:", "selection"},
      {"genericMarkerAtSelectionEnd:", "selection"},
      {"selectLoop:", "loop"},
      {"loopLockLength:", "loop"},
      {"genericMarkerAtLoopBounds:", "loop"},
      {"playbackToLoopEnd:", "loop"},
      {"genericMarkerRemoveSelected:", "selected"},
      {"genericMarkersSelectedToRegions:", "selected"},
      {"genericMarkerRemoveAll:", "markers"},
      {"genericMarkersToRegions:", "markers"},
      {"regionRemoveAll:", "regions"},
      {"hideAllAudioFileRegions:", "regions"},
      {"noSuchAction:", ""},
      {"toggleLoopWindowTool:", ""},
  };
  auto bare = makeRef<TestTransport>();
  auto full = makeRef<TestTransport>();
  full->setAudioSelection(10, 10);
  full->setAudioLoopOn(true);
  full->addGenericMarkerAt(5);
  // Must follow the adding of the marker, or there would be nothing to select and the "selected"
  // rows would fail on `full`.
  full->selectAllGenericMarkers(true);
  full->addAudioFileRegion(1, 2, {}, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_TRUE(full->validateAction(c.action));
    EXPECT_EQ(bare->validateAction(c.action), std::string(c.needs).empty());
  }
  bare->dispose();
  full->dispose();
}

// Every undoable action records its named step before it changes anything,
// and undo then redo bring the state back.
TEST(ActionUndo, EachActionUndoesAndRedoes) {
  struct Case {
    const char* action;
    const char* undoName;
  };
  const Case cases[] = {
      {"genericMarkerAtPlayback:", "Add Generic Marker"},
      {"genericMarkerAtSelectionBounds:", "New Generic Markers On Selection"},
      {"genericMarkerAtLoopStart:", "New Generic Markers At Loop Start"},
      {"genericMarkerRemoveSelected:", "Remove Generic Markers"},
      {"genericMarkerRemoveAll:", "Remove All Generic Markers"},
      {"genericMarkerLockSelected:", "Lock Generic Markers"},
      {"genericMarkersToRegions:", "Generic Markers to Regions"},
      {"regionFromSelection:", "New Audio Region at Selection"},
      {"regionFromLoop:", "New Audio Region at Loop"},
      {"regionRemoveSelected:", "Remove Visible Audio Regions"},
      {"regionRemoveAll:", "Remove All Audio Regions"},
      {"loopTurnOnOff:", "Turn Loop ON/OFF"},
      {"loopLockLength:", "Lock Loop Length"},
  };
  // Holds plain values copied out of the transport, so later edits to the markers or regions can't
  // alter an earlier snapshot. The defaulted comparison covers every member. Playback position and
  // marker selection are not recorded, so an action that changes only those would count as having
  // changed nothing.
  struct Snapshot {
    std::vector<uint64_t> markers;
    std::vector<bool> locks;
    std::vector<std::pair<uint64_t, uint64_t>> regions;
    bool loopOn, lengthLocked;
    uint64_t loopStart, loopEnd, selStart, selLength, cycleStart, cycleLength;
    bool operator==(const Snapshot&) const = default;
  };
  auto snap = [](const TestTransport& t) {
    Snapshot s{};
    Ref<CfArray> m = t.sortedGenericMarkersArray();
    for (size_t i = 0; i < m->count(); ++i) {
      // The casts here and for the regions are unchecked: the lists must hold only XAudioMarker
      // and XAudioRegion objects.
      s.markers.push_back(static_cast<XAudioMarker*>(m->objectAt(i))->position());
      s.locks.push_back(static_cast<XAudioMarker*>(m->objectAt(i))->isPositionLocked());
    }
    Ref<CfArray> r = t.audioFileRegionsList();
    for (size_t i = 0; i < r->count(); ++i)
      s.regions.push_back(
          {static_cast<XAudioRegion*>(r->objectAt(i))->start(), static_cast<XAudioRegion*>(r->objectAt(i))->end()});
    s.loopOn = t.isAudioLoopOn();
    s.lengthLocked = t.isAudioLoopLengthLocked();
    s.loopStart = t.audioLoopStart();
    s.loopEnd = t.audioLoopEnd();
    s.selStart = t.audioSelectionStart();
    s.selLength = t.audioSelectionLength();
    s.cycleStart = t.cycleStart();
    s.cycleLength = t.cycleLength();
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // A new transport for each row keeps the edits and undo steps of one action out of the next.
    auto t = makeRef<TestTransport>(100000);
    // With grouping by event off, the begin and end calls below set the bounds of the step, so a
    // single undo() covers exactly one action.
    t->undoManager()->setGroupsByEvent(false);
    // The third argument is a length, so the loop runs from 2000 to 5000. Loop, selection,
    // markers, region and playback position are all at different places, so that a marker or
    // region made from one of them shows up as a new value in the snapshot.
    t->setAudioLoop(true, 2000, 3000);
    t->setAudioSelection(7000, 1000);
    t->addGenericMarkerAt(100);
    t->addGenericMarkerAt(900);
    // Selects only the marker at 900. Removing the selected markers therefore has to leave the one
    // at 100, unlike removing all.
    t->selectGenericMarker(t->genericMarkerBySortedIndex(1), true, 0);
    t->addAudioFileRegion(40000, 500, {}, true);
    t->setPlaybackPosition(7500);
    const Snapshot before = snap(*t);

    t->undoManager()->beginUndoGrouping();
    ASSERT_TRUE(t->doKeyAction(c.action));
    t->undoManager()->endUndoGrouping();
    const Snapshot after = snap(*t);
    // Without this check, an action that did nothing would also pass the undo and redo
    // comparisons.
    EXPECT_FALSE(after == before) << "the action changed nothing";
    EXPECT_EQ(t->undoManager()->undoActionName(), c.undoName);

    ASSERT_TRUE(t->undoManager()->undo());
    EXPECT_TRUE(snap(*t) == before);
    EXPECT_EQ(t->undoManager()->redoActionName(), c.undoName) << "the redo step has the undone step's name";
    ASSERT_TRUE(t->undoManager()->redo());
    EXPECT_TRUE(snap(*t) == after);
    t->dispose();
  }
}

// Tries four ways for an action to be turned down: a locked loop start, failed validation, no
// region to remove and no loop. The last two call the method directly, past the validation in
// doKeyAction, so the method's own guard has to stop them.
TEST(ActionUndo, DisabledOrGuardedActionsRecordNothing) {
  auto t = makeRef<TestTransport>(100000);
  t->setAudioSelection(100, 100);
  t->setAudioLoopOn(true);
  t->setLockAudioLoopStart(true);
  // Read after the setup, so that only steps added by the calls below count. Adding canUndo means
  // a change in either answer alone breaks the comparison at the end.
  const uint64_t before = t->undoManager()->undoCount() + (t->undoManager()->canUndo() ? 1 : 0);
  EXPECT_TRUE(t->doKeyAction("loopSelection:")) << "valid: there is a selection";
  EXPECT_FALSE(t->doKeyAction("genericMarkerRemoveAll:")) << "no markers";
  t->regionRemoveSelected({});  // no visible region: the guard fails
  // The lock is taken off again so that the loop being off is the only thing left to stop
  // genericMarkerAtLoopBounds.
  t->setLockAudioLoopStart(false);
  t->setAudioLoopOn(false);
  t->genericMarkerAtLoopBounds({});
  EXPECT_EQ(t->undoManager()->undoCount() + (t->undoManager()->canUndo() ? 1 : 0), before);
  EXPECT_EQ(t->numOfGenericMarkers(), 0);
  // The selection starts at 100, so a loopSelection that had gone through would have moved the
  // loop start away from 0.
  EXPECT_EQ(t->audioLoopStart(), 0u);
  t->dispose();
}

TEST(ActionUndo, UndoRestoresLockedLoopSelectionAndCycle) {
  auto t = makeRef<TestTransport>(100000);
  t->undoManager()->setGroupsByEvent(false);
  t->setAudioLoop(true, 1000, 1000);
  t->setLockAudioLoopStart(true);
  t->setAudioSelection(5000, 100);
  t->undoManager()->beginUndoGrouping();
  // Only records the state and changes nothing itself. The edits that follow are made outside the
  // group, and one undo has to take them all back.
  t->setupUndo("Change", nullptr);
  t->undoManager()->endUndoGrouping();
  // Unlocked for the move and locked again after it, so that undo meets a locked start at 30000
  // and still has to put 1000 back.
  t->setLockAudioLoopStart(false);
  t->setAudioLoop(true, 30000, 10);
  t->setLockAudioLoopStart(true);
  t->cleanAudioSelection();
  t->setCycleON(false);
  // The saved state has sync mode 0. Changing it and then playing makes the undo restore a
  // different mode on a running transport, which is the case that stops it.
  t->setSyncMode(1);
  t->doPlay(1);
  ASSERT_TRUE(t->undoManager()->undo());
  EXPECT_EQ(t->audioLoopStart(), 1000u) << "restored although the start is locked now";
  EXPECT_EQ(t->audioLoopEnd(), 2000u);
  EXPECT_EQ(t->audioSelectionStart(), 5000u);
  EXPECT_EQ(t->audioSelectionLength(), 100u);
  EXPECT_EQ(t->cycleStart(), 5000u);
  EXPECT_EQ(t->cycleLength(), 100u);
  EXPECT_TRUE(t->isCycleON());
  EXPECT_EQ(t->syncMode(), 0);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped) << "a different sync mode stops";
  t->dispose();
}

// ---------------------------------------------------------------------------
// The adapter with a delegate of its own

namespace {

// A delegate whose whole undoable state is one integer. prepareUndoState writes it into the state
// dictionary and doUndoState reads it back, so a test can follow each step by looking at `value`.
class CountingDelegate : public CfObject, public XUndoRedoClientDelegate {
public:
  Ref<UndoManager> undoManager() override { return manager; }
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) override {
    if (failPrepare) {
      // Callers may pass no error pointer, so it is tested before the write. On failure the state
      // dictionary is left untouched.
      if (error) *error = XError::make(1234, "Unknown Error");
      return false;
    }
    state.setObject("value", CfNumber::fromInt64(value));
    return true;
  }
  bool doUndoState(const CfDictionary& state, const CfDictionary* userData) override {
    // Relies on the entry that prepareUndoState wrote under the same key.
    value = static_cast<CfNumber*>(state.objectForKey("value"))->int64Value();
    // Retains the very object passed in, with no copy, so that tests can compare pointers. Null
    // becomes an empty Ref, which marks a step without user data.
    lastUserData = userData ? Ref<CfDictionary>::retain(const_cast<CfDictionary*>(userData)) : Ref<CfDictionary>();
    ++restores;
    return true;
  }
  Ref<UndoManager> manager = makeRef<UndoManager>();
  int64_t value = 0;
  int restores = 0;
  bool failPrepare = false;
  Ref<CfDictionary> lastUserData;
};

}  // namespace

TEST(UndoRedoClient, UserDataTravelsAndRedoGetsAMutableCopy) {
  auto d = makeRef<CountingDelegate>();
  auto client = makeRef<XUndoRedoClient>();
  client->setUndoRedoClientDelegate(d.get());
  Ref<CfDictionary> u = CfDictionary::make();
  u->setObject("undoMustSaveSampleData", CfNumber::fromInt64(1));
  d->value = 5;
  EXPECT_TRUE(client->prepareUndoState("Step", false, nullptr, u.get()));
  // The step holds 5 and the live value is now 9. Undo has to save the 9 for redo before it
  // restores the 5, otherwise the redo below could not bring 9 back.
  d->value = 9;
  ASSERT_TRUE(d->manager->undo());
  EXPECT_EQ(d->value, 5);
  EXPECT_EQ(d->lastUserData.get(), u.get()) << "the delegate gets the registered user data";
  ASSERT_TRUE(d->manager->canRedo());
  ASSERT_TRUE(d->manager->redo());
  EXPECT_EQ(d->value, 9);
  ASSERT_TRUE(d->lastUserData);
  EXPECT_NE(d->lastUserData.get(), u.get()) << "the redo carries a copy";
  EXPECT_TRUE(d->lastUserData->objectForKey("undoMustSaveSampleData"));

  // Without user data, no entry and nil on undo.
  d->value = 1;
  client->prepareUndoState("Plain", true, nullptr, nullptr);
  EXPECT_TRUE(client->lastRegistrationDiscardable());
  d->value = 2;
  d->manager->undo();
  // The redo above left a dictionary here, so an empty Ref shows that this undo did reach the
  // delegate and passed null.
  EXPECT_FALSE(d->lastUserData);
  // A failing preparation registers nothing and leaves its error.
  d->failPrepare = true;
  Ref<XError> err;
  // Counted just before the failing call, since the earlier steps of this test may still be on the
  // stack.
  const size_t count = d->manager->undoCount();
  EXPECT_FALSE(client->prepareUndoState("Fails", false, &err, nullptr));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code(), 1234);
  EXPECT_EQ(d->manager->undoCount(), count);
}

TEST(UndoRedoClient, WithoutDelegateOrManager) {
  auto client = makeRef<XUndoRedoClient>();
  EXPECT_FALSE(client->prepareUndoState("x", false, nullptr, nullptr)) << "'iErr' without a delegate";
  auto d = makeRef<CountingDelegate>();
  client->setUndoRedoClientDelegate(d.get());
  // A second reference keeps the manager and its registered step alive while the delegate's own
  // reference is cleared, and later when the delegate itself is gone.
  Ref<UndoManager> manager = d->manager;
  d->value = 3;
  client->prepareUndoState("Step", false, nullptr, nullptr);
  d->manager = {};
  EXPECT_FALSE(client->registerUndoState(CfDictionary::make(), "y", false, nullptr)) << "no manager";
  d->manager = manager;
  d = {};  // the delegate goes away
  // The step still runs and undo() answers true, but nobody is left to restore the value or to
  // supply a state for redo.
  EXPECT_TRUE(manager->undo());
  EXPECT_FALSE(manager->canRedo()) << "no redo without a delegate";
}
