// Generic markers and regions: names, adding, removing, moving with locks,
// the selection rules, the searches, markers to regions and the clipboard.
#include <gtest/gtest.h>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/XKeyboardUtilities.h"
#include "editing/TransportTestSupport.h"
#include "editing/XGenericMarkerClipboard.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/UndoManager.h"

using brevtest::MessageLog;
using brevtest::TestTransport;

namespace {

constexpr uint64_t kShift = XKeyboardUtilities::kShiftKeyFlag;
constexpr uint64_t kCommand = XKeyboardUtilities::kCommandKeyFlag;

// Builds a transport with markers added in the order given, which need not be sorted. The title is
// set first because marker names are made from it. The tests call dispose() on the transport when
// they are done with it.
Ref<TestTransport> withMarkers(std::initializer_list<uint64_t> positions, uint64_t frames = 100000) {
  auto t = makeRef<TestTransport>(frames);
  t->setTitle(CfString::fromUTF8("Take"));
  for (uint64_t p : positions) t->addGenericMarkerAt(p);
  return t;
}

// Reads the sorted list, so the result does not depend on the order in which markers were added or
// moved past each other.
std::vector<uint64_t> positionsOf(const TestTransport& t) {
  std::vector<uint64_t> out;
  Ref<CfArray> s = t.sortedGenericMarkersArray();
  for (size_t i = 0; i < s->count(); ++i) out.push_back(static_cast<XAudioMarker*>(s->objectAt(i))->position());
  return out;
}

// Uses the same sorted order as positionsOf, so a flag and a position with the same index belong
// to the same marker.
std::vector<bool> selectedFlags(const TestTransport& t) {
  std::vector<bool> out;
  Ref<CfArray> s = t.sortedGenericMarkersArray();
  for (size_t i = 0; i < s->count(); ++i) out.push_back(static_cast<XAudioMarker*>(s->objectAt(i))->selected());
  return out;
}

}  // namespace

TEST(GenericMarkers, NamesNumbersAndClampedAdds) {
  auto t = withMarkers({});
  t->addGenericMarkerAt(10);
  EXPECT_EQ(t->genericMarkerBySortedIndex(0)->markerName()->toUTF8(), "Take - 1");
  // Takes the name the next marker would get, so the numbering has to skip it.
  t->genericMarkerBySortedIndex(0)->setMarkerName(CfString::fromUTF8("Take - 2"));
  t->addGenericMarkerAt(20);
  EXPECT_EQ(t->genericMarkerBySortedIndex(1)->markerName()->toUTF8(), "Take - 3") << "2 is taken";
  t->addGenericMarkerAt(500000);
  EXPECT_EQ(t->genericMarkerBySortedIndex(2)->position(), 99999u) << "at or past the end: the last frame";
  // Region names are numbered apart from marker names: this one starts at 1 although three markers
  // exist.
  auto r = t->newAudioRegionName();
  EXPECT_EQ(r->toUTF8(), "Take Rgn - 1");
  t->dispose();
}

// The selection rules: one table of clicks with modifiers on six markers.
TEST(GenericMarkers, SelectionRulesTable) {
  // One click: a sorted index, whether it selects or deselects, and the modifier keys held.
  struct Click {
    int index;
    bool select;
    uint64_t mods;
  };
  // The flags and the count are both listed because they come from different calls and must agree
  // after the clicks.
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<bool> expect;
    uint64_t expectCount;
  };
  // In the backwards case the anchor is 4: shift on 1 selects 1 to 4, then shift on 5 selects 4 to
  // 5. The first range stays, which leaves 1 to 5 selected, five markers.
  const Case cases[] = {
      {"plain click selects one", {{1, true, 0}, {3, true, 0}}, {0, 0, 0, 1, 0, 0}, 1},
      {"command adds", {{1, true, 0}, {3, true, kCommand}}, {0, 1, 0, 1, 0, 0}, 2},
      {"shift selects the range", {{2, true, 0}, {5, true, kShift}}, {0, 0, 1, 1, 1, 1}, 4},
      {"shift range backwards keeps the anchor",
       {{4, true, 0}, {1, true, kShift}, {5, true, kShift}},
       {0, 1, 1, 1, 1, 1},
       5},
      {"shift without anchor selects one", {{3, true, kShift}}, {0, 0, 0, 1, 0, 0}, 1},
      {"command deselects one", {{1, true, 0}, {2, true, kCommand}, {1, false, kCommand}}, {0, 0, 1, 0, 0, 0}, 1},
      {"plain deselect clears all", {{1, true, 0}, {2, true, kCommand}, {2, false, 0}}, {0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Added out of order: the indices are sorted ones.
    auto t = withMarkers({600, 100, 500, 200, 400, 300});
    auto log = makeRef<MessageLog>();
    t->addReceiver(log);
    for (const Click& k : c.clicks) t->selectGenericMarker(t->genericMarkerBySortedIndex(k.index), k.select, k.mods);
    EXPECT_EQ(selectedFlags(*t), c.expect);
    EXPECT_EQ(t->numOfSelectedGenericMarkers(), c.expectCount);
    // One message per click, deselecting clicks included.
    EXPECT_EQ(log->count(kXAudioTransportUserGenericMarkerSelected), c.clicks.size());
    // Looks at the last message alone, and below just at whether its keys are present, not at
    // their values.
    auto* d = dynamic_cast<CfDictionary*>(log->params.back().get());
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->objectForKey("genericMarker") && d->objectForKey("genericMarkerSelected") &&
                d->objectForKey("genericMarkerKeyModifiersSel") && d->objectForKey("sender"));
    t->dispose();
  }
}

TEST(GenericMarkers, RemovalsRecountTheSelection) {
  auto t = withMarkers({100, 200, 300, 400});
  t->selectAllGenericMarkers(true);
  EXPECT_TRUE(t->validateAction("genericMarkerRemoveSelected:"));
  // The answer is YES when nothing selected remains, so it does not tell whether any marker was
  // removed; the call on the second transport answers the same with nothing selected.
  EXPECT_TRUE(t->removeSelectedGenericMarkers()) << "all removed answers YES";
  EXPECT_EQ(t->numOfGenericMarkers(), 0);
  EXPECT_EQ(t->numOfSelectedGenericMarkers(), 0u);
  EXPECT_FALSE(t->validateAction("genericMarkerRemoveSelected:")) << "nothing selected is left";
  EXPECT_EQ(t->lastSelectedGenericMarkerIndex(), kXNoMarkerIndex);

  auto u = withMarkers({100, 200, 300});
  u->selectGenericMarker(u->genericMarkerBySortedIndex(1), true, 0);
  // Removing a marker directly must also lower the selection count, or the lock action would stay
  // enabled with nothing to act on.
  EXPECT_TRUE(u->removeGenericMarkerByIndex(1));
  EXPECT_EQ(u->numOfSelectedGenericMarkers(), 0u);
  EXPECT_FALSE(u->validateAction("genericMarkerLockSelected:"));
  EXPECT_TRUE(u->removeSelectedGenericMarkers()) << "nothing selected: YES, no change";
  EXPECT_EQ(u->numOfGenericMarkers(), 2);
  // Index 7 is past the two markers left, and no marker has the ID 0. Both are refused without a
  // change.
  EXPECT_FALSE(u->removeGenericMarkerByIndex(7));
  EXPECT_FALSE(u->removeGenericMarkerByMarkerID(0));

  Ref<CfArray> replacement = CfArray::make(true);
  auto sel = makeRef<XAudioMarker>(50, CfString::fromUTF8("x"), -1, kXAudioMarkerTypeGeneric);
  // Selected before it enters the transport, so the count has to be taken from the new list;
  // resetting it to 0 would be wrong.
  sel->setSelected(true);
  replacement->appendObject(sel);
  u->replaceGenericMarkersByList(replacement.get(), false);
  EXPECT_EQ(u->numOfSelectedGenericMarkers(), 1u) << "a replacement recounts";
  t->dispose();
  u->dispose();
}

TEST(GenericMarkers, GroupDragClampsAndLocks) {
  // At this size single-precision values lie 32 apart, so a move by one frame would be lost if a
  // position passed through a float.
  const uint64_t big = (uint64_t(1) << 28) + 3;  // far past single precision
  auto t = withMarkers({big, big + 1000, big + 5000}, big + 10000);
  // Command adds to the selection. The third marker stays unselected and shows that a drag leaves
  // it alone.
  for (int i = 0; i < 2; ++i) t->selectGenericMarker(t->genericMarkerBySortedIndex(i), true, kCommand);
  Ref<XAudioMarker> lead = t->genericMarkerBySortedIndex(0);
  auto log = makeRef<MessageLog>();
  t->addReceiver(log);
  // Moving the lead by 1 moves the other selected marker by 1 as well, so the gap of 1000 is kept.
  EXPECT_TRUE(t->moveGenericMarker(lead, big + 1));
  EXPECT_EQ(positionsOf(*t), (std::vector<uint64_t>{big + 1, big + 1001, big + 5000})) << "exact frames";
  ASSERT_EQ(log->count(kXAudioTransportUserGenericMarkersMoved), 1u);
  auto* d = dynamic_cast<CfDictionary*>(log->params.back().get());
  auto* moved = dynamic_cast<CfArray*>(d->objectForKey("selGenericMarkerArray"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->count(), 2u);
  // The marker that was dragged comes first in the message's list.
  EXPECT_EQ(moved->objectAt(0), lead.get());

  // Against the end: the group stops when its last member reaches numOfFrames.
  t->moveGenericMarker(lead, big + 100000);
  EXPECT_EQ(positionsOf(*t), (std::vector<uint64_t>{big + 5000, big + 9000, big + 10000}));
  // Against the start.
  auto s = withMarkers({300, 1000});
  s->selectAllGenericMarkers(true);
  // The lead asks for -1000, but the member at 300 can go back just 300, so both move by -300.
  s->moveGenericMarker(s->genericMarkerBySortedIndex(1), 0);
  EXPECT_EQ(positionsOf(*s), (std::vector<uint64_t>{0, 700}));
  // A locked member holds the group; a locked lead does not move at all.
  s->lockGenericMarker(s->genericMarkerBySortedIndex(0)->markerID(), true);
  s->moveGenericMarker(s->genericMarkerBySortedIndex(1), 5000);
  EXPECT_EQ(positionsOf(*s), (std::vector<uint64_t>{0, 700}));
  EXPECT_FALSE(s->moveGenericMarker(s->genericMarkerBySortedIndex(0), 10));
  t->dispose();
  s->dispose();
}

TEST(GenericMarkers, PreviousAndNextSearch) {
  auto t = withMarkers({1000, 5000, 9000});
  // With no marker before the position the search answers the start of the source, as the next
  // search answers its end.
  EXPECT_EQ(t->prevMarkerPosition(0, true, true), 0u);
  EXPECT_EQ(t->nextMarkerPosition(9000, true, false), 100000u) << "after the last: the end";
  EXPECT_EQ(t->prevMarkerPosition(5000, false, false), 1000u) << "equal to p is not before it";
  EXPECT_EQ(t->nextMarkerPosition(5000, false, false), 9000u);
  t->setPlaybackPosition(6000);
  // The third argument lets the play head count as a stop: 6000 is nearer than the marker at 9000.
  // With false it is passed over.
  EXPECT_EQ(t->nextMarkerPosition(5000, false, true), 6000u) << "the nearer of play head and marker";
  EXPECT_EQ(t->nextMarkerPosition(5000, false, false), 9000u);
  t->addAudioFileRegion(5500, 100, {}, false);
  // The second argument brings in region edges. Both ends count: 5500 is found going forward and
  // 5600 going back.
  EXPECT_EQ(t->nextMarkerPosition(5000, true, false), 5500u);
  EXPECT_EQ(t->prevMarkerPosition(9000, true, false), 5600u);
  t->setAudioLoop(true, 5100, 10);
  // The loop's start at 5100 is now nearer than the region's at 5500.
  EXPECT_EQ(t->nextMarkerPosition(5000, true, false), 5100u);
  // The flag decides whether a marker exactly at the position counts as the next one.
  EXPECT_EQ(t->nextGenericMarker(1000, true)->position(), 1000u);
  EXPECT_EQ(t->nextGenericMarker(1000, false)->position(), 5000u);
  // The next marker after 1000 sits at 5000, exactly on the limit, and is not answered.
  EXPECT_FALSE(t->nextGenericMarker(1000, 5000, false)) << "the first beyond ends the search";
  EXPECT_EQ(t->genericMarkerAt(5000)->position(), 5000u);
  EXPECT_FALSE(t->genericMarkerAt(5001));
  t->dispose();
}

TEST(Regions, MarkersToRegionsAndLockedEdges) {
  auto t = withMarkers({3000, 1000, 6000});
  // Each region runs from its marker to the next one, and the last to the end of the source: 1000
  // to 3000, 3000 to 6000, 6000 to 100000.
  Ref<CfArray> regions = t->markerListToRegionList(t->sortedGenericMarkersArray().get());
  ASSERT_EQ(regions->count(), 3u);
  auto* last = static_cast<XAudioRegion*>(regions->objectAt(2));
  EXPECT_EQ(static_cast<XAudioRegion*>(regions->objectAt(0))->start(), 1000u) << "nothing before the first marker";
  EXPECT_EQ(last->start(), 6000u);
  EXPECT_EQ(last->end(), 100000u);
  EXPECT_FALSE(last->audioFileRegionHidden());
  EXPECT_EQ(last->regionName()->toUTF8(), t->genericMarkerBySortedIndex(2)->markerName()->toUTF8());
  EXPECT_EQ(t->markerListToRegionList(CfArray::make(true).get())->count(), 0u);

  // This call puts the regions into the transport and names an undo action, whereas the one above
  // just returned a list.
  t->genericMarkerListToRegionList(false);
  ASSERT_EQ(t->numOfAudioFileRegions(), 3u);
  EXPECT_EQ(t->undoManager()->undoActionName(), "Generic Markers to Regions");

  // A plain pointer borrowed from the region list. It must not be used once the region is removed
  // near the end of the test; the ID still can be.
  auto g = static_cast<XAudioRegion*>(t->audioFileRegionsList()->objectAt(1));  // 3000..6000
  const uint64_t id = g->regionID();
  // Each edge move answers whether that edge moved.
  struct EdgeMove {
    bool start, lockStart, lockEnd;
    uint64_t to;
    bool answer;
    uint64_t wantStart, wantEnd;
    const char* why;
  };
  // The first row asks for end 10 while the start is locked at 3000: the end stops there, the
  // region has length 0, and the answer is true because the end did move from 6000. In the last
  // row the start goes to 8000 and takes the free end along from 6000.
  const EdgeMove moves[] = {
      {false, true, false, 10, true, 3000, 3000, "a locked start holds the end on it"},
      {true, true, false, 0, false, 3000, 3000, "a locked start does not move"},
      {false, false, false, 6000, true, 3000, 6000, "a free end moves"},
      {true, false, true, 7000, true, 6000, 6000, "not past a locked end"},
      {false, false, true, 9000, false, 6000, 6000, "a locked end does not move"},
      {true, false, false, 3000, true, 3000, 6000, "a free start moves back"},
      {true, false, false, 8000, true, 8000, 8000, "a free start pushes a free end along"},
  };
  for (const EdgeMove& m : moves) {
    // Both locks are set again for each row, so none is left over from the row before.
    g->audioRegionStartMarker()->setLockPosition(m.lockStart);
    g->audioRegionEndMarker()->setLockPosition(m.lockEnd);
    EXPECT_EQ(m.start ? t->setAudioFileRegionStart(id, m.to) : t->setAudioFileRegionEnd(id, m.to), m.answer) << m.why;
    EXPECT_EQ(g->start(), m.wantStart) << m.why;
    EXPECT_EQ(g->end(), m.wantEnd) << m.why;
  }
  // Unlocks both edges so that the calls below are not held back by a lock.
  g->audioRegionStartMarker()->setLockPosition(false);
  g->audioRegionEndMarker()->setLockPosition(false);
  EXPECT_FALSE(t->setAudioFileRegionStart(12345678, 0)) << "no such region";
  // Brings the region back from the 8000 to 8000 the last row left to its first range, 3000 to
  // 6000.
  EXPECT_TRUE(t->setAudioFileRegionStart(id, 3000));
  EXPECT_TRUE(t->setAudioFileRegionEnd(id, 6000));
  EXPECT_TRUE(t->setAudioFileRegionLength(id, 50));
  // A missing name is accepted and stored as an empty one.
  EXPECT_TRUE(t->renameAudioFileRegion(id, {}));
  EXPECT_EQ(g->regionName()->toUTF8(), "");
  EXPECT_FALSE(t->renameAudioFileRegion(12345678, {}));
  // An unknown ID is answered as hidden, not as an error.
  EXPECT_TRUE(t->isAudioFileRegionHidden(12345678));
  t->setAllAudioFileRegionsHidden(true);
  EXPECT_EQ(t->numOfVisibleAudioFileRegions(), 0u);
  // Hidden regions can still be selected: all three count although none is visible.
  t->selectAllAudioFileRegions(true);
  EXPECT_EQ(t->numOfSelectedAudioRegions(), 3u);
  // The removed region was selected, so the selection count drops with it.
  EXPECT_TRUE(t->removeAudioFileRegionByID(id));
  EXPECT_EQ(t->numOfSelectedAudioRegions(), 2u);
  EXPECT_FALSE(t->removeAudioFileRegionByID(id));
  t->dispose();
}

TEST(MarkerClipboard, PasteAddsCopiesAtTheMarkersCurrentPlaces) {
  // The clipboard is shared by all transports, so it is created before the first copy and released
  // at the end.
  XGenericMarkerClipboard::createCommonGenericMarkerClipboard();
  auto a = withMarkers({100, 200, 300});
  auto b = withMarkers({});
  a->copySelectedGenericMarkersIntoClipboard();
  EXPECT_TRUE(XGenericMarkerClipboard::commonGenericMarkerClipboard()->isClipboardEmpty()) << "nothing selected";
  a->selectGenericMarker(a->genericMarkerBySortedIndex(1), true, 0);
  a->copySelectedGenericMarkersIntoClipboard();
  EXPECT_EQ(XGenericMarkerClipboard::commonGenericMarkerClipboard()->clipboardLength(), 1u);
  // Moves the marker after it was copied. The paste lands on 250, not 200, so the clipboard holds
  // the marker itself and its position is read when pasting.
  a->moveGenericMarker(a->genericMarkerBySortedIndex(1), 250);
  b->pasteGenericMarkersFromClipboard();
  ASSERT_EQ(b->numOfGenericMarkers(), 1);
  Ref<XAudioMarker> pasted = b->genericMarkerBySortedIndex(0);
  EXPECT_EQ(pasted->position(), 250u);
  EXPECT_NE(pasted->markerID(), a->genericMarkerBySortedIndex(1)->markerID()) << "a copy, not the marker";
  // Copies all markers whatever is selected, and replaces the single one held before.
  a->copyGenericMarkersIntoClipboard();
  a->dispose();
  // Drops this test's reference to the transport, so the markers have to be held by the clipboard
  // to survive.
  a = {};
  EXPECT_EQ(XGenericMarkerClipboard::commonGenericMarkerClipboard()->clipboardLength(), 3u)
      << "the clipboard keeps its markers alive";
  XGenericMarkerClipboard::deallocCommonGenericMarkerClipboard();
  // The accessor can still be used after the release and then reports an empty clipboard.
  EXPECT_TRUE(XGenericMarkerClipboard::commonGenericMarkerClipboard()->isClipboardEmpty());
  b->dispose();
}

TEST(GenericMarkers, SelfMovesStayInsideTheSource) {
  auto t = withMarkers({500}, 1000);
  Ref<XAudioMarker> m = t->genericMarkerBySortedIndex(0);
  // A step is signed while positions are not: 500 - 499 gives 1, and a further -1 gives 0 without
  // wrapping round.
  EXPECT_TRUE(t->moveMarkerSelfBy(m.get(), -499));
  EXPECT_EQ(m->position(), 1u);
  EXPECT_TRUE(t->moveMarkerSelfBy(m.get(), -1));
  EXPECT_EQ(m->position(), 0u) << "a sum below 1 lands on 0";
  // A self move may reach numOfFrames, here 1000, one past the last frame at 999.
  EXPECT_TRUE(t->moveMarkerSelf(m.get(), 5000));
  EXPECT_EQ(m->position(), 1000u) << "limited to numOfFrames";
  m->setLockPosition(true);
  EXPECT_TRUE(t->moveMarkerSelf(m.get(), 10)) << "locks play no part in a self move";
  // This marker was never added to the transport, so the move is refused and its position stays as
  // it was.
  auto stranger = makeRef<XAudioMarker>(5, CfString::fromUTF8("s"), -1, kXAudioMarkerTypeGeneric);
  EXPECT_FALSE(t->moveMarkerSelf(stranger.get(), 7));
  EXPECT_EQ(stranger->position(), 5u);
  t->dispose();
}
