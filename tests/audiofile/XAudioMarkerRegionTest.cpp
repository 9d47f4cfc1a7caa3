/*
 * Checks markers and regions: how they get names and IDs, what a copy, an archive and an undo
 * state each preserve, and which changes post a rename notification. A region owns a start and an
 * end marker that carry its ID and derive their names and positions from it, so the region tests
 * read results back through those markers. Identity is the recurring theme: copying assigns a new
 * ID, decoding keeps the archived one, and undo leaves the target's own in place. Refused undo
 * states must not alter the object.
 */
#include <gtest/gtest.h>

#include "AudioFileModelTestSupport.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

using namespace aftest;

namespace {
// Counts rename notifications of one marker.
struct Renames {
  // The observer filters on the given marker, and the callback captures this, so the counter has
  // to stay at the address where it was built.
  explicit Renames(const CfObject* m) {
    id = NotificationCenter::defaultCenter().addObserver(this, kXAudioMarkerNameChanged, m,
                                                         [this](const Notification&) { ++count; });
  }
  // Unregistering here keeps the notification center from calling back into a counter that has
  // gone out of scope.
  ~Renames() { NotificationCenter::defaultCenter().removeObserver(id); }
  uint64_t id;
  int count = 0;
};
}  // namespace

TEST(XAudioMarker, CreationNamesFromIDAndCopyGetsNewID) {
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(10, nullptr, 2, kXAudioMarkerTypeCDTrackStart);
  // Without a name the marker is called after its own ID, printed as a signed 32-bit number. The
  // default constructor uses the plain name "marker" instead.
  EXPECT_EQ(U(m->markerName()), "Marker-" + std::to_string(int32_t(m->markerID())));
  Ref<XAudioMarker> n = makeRef<XAudioMarker>(11, nullptr, 2, 0);
  // IDs come from a running counter, so this holds only while no other marker or region is created
  // between the two.
  EXPECT_EQ(n->markerID(), m->markerID() + 1);
  Ref<XAudioMarker> d = makeRef<XAudioMarker>();
  EXPECT_EQ(U(d->markerName()), "marker");
  EXPECT_EQ(d->channelCode(), -1);
  EXPECT_EQ(d->position(), 0u);

  m->setLockPosition(true);
  m->setSelected(true);
  // Lock and selection travel with a copy and only the ID changes. The name is copied verbatim, so
  // it still shows the number of the source marker.
  Ref<XAudioMarker> c = m->copy();
  EXPECT_NE(c->markerID(), m->markerID());
  EXPECT_EQ(U(c->markerName()), U(m->markerName()));
  EXPECT_EQ(c->position(), 10u);
  EXPECT_EQ(c->channelCode(), 2);
  EXPECT_EQ(c->markerType(), kXAudioMarkerTypeCDTrackStart);
  EXPECT_TRUE(c->isPositionLocked());
  EXPECT_TRUE(c->selected());
}

// Setting the name it already has posts as well, hence two notifications for "A" and "B".
// Listeners cannot take a post as proof that the text differs.
TEST(XAudioMarker, RenamePostsEveryTime) {
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(0, S("A"), -1, 0);
  Renames seen(m.get());
  m->setMarkerName(S("A"));
  m->setMarkerName(S("B"));
  EXPECT_EQ(seen.count, 2);
}

TEST(XAudioMarker, PlatformRecordAndSorting) {
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(48000, S("x"), 1, 0);
  // The platform record has a 32-bit marker ID, so only the low half survives: 2^32 + 5 becomes 5.
  // Two markers whose IDs differ by a multiple of 2^32 would look alike there.
  m->setMarkerID((uint64_t(1) << 32) + 5);
  AudioFileMarker rec;
  // Filled with junk beforehand to show that the conversion overwrites both fields with 0. The
  // marker's own channel, 1, does not reach the record.
  rec.mType = 9;
  rec.mChannel = 3;
  m->XAudioMarkerToAudioFileMarker(&rec);
  EXPECT_EQ(rec.mFramePosition, 48000.0);
  EXPECT_EQ(rec.mMarkerID, 5);
  EXPECT_EQ(rec.mName, m->markerName().get());
  EXPECT_EQ(rec.mType, 0u);
  EXPECT_EQ(rec.mChannel, 0u);
  m->XAudioMarkerToAudioFileMarker(nullptr);  // reported, no crash

  Ref<XAudioMarker> a = makeRef<XAudioMarker>(5, S("a"), -1, 0), b = makeRef<XAudioMarker>(0, S("b"), -1, 0),
                    c = makeRef<XAudioMarker>(5, S("c"), -1, 0),
                    big = makeRef<XAudioMarker>(~uint64_t(0), S("d"), -1, 0);
  // Positions are 5, the largest 64-bit value, 0 and 5. Under a signed comparison the largest
  // would count as -1 and sort first instead of last.
  Ref<CfArray> list = CfArray::fromObjects({a, big, b, c}, true);
  Ref<CfArray> sorted = XAudioMarker::markersListSortedByPosition(list.get());
  ASSERT_EQ(sorted->count(), 4u);
  EXPECT_EQ(sorted->objectAt(0), b.get());
  EXPECT_EQ(sorted->objectAt(3), big.get());  // compared unsigned
  // Sorting returns a new array and leaves the order of the caller's list alone. A null list gives
  // an empty array, so the result can be used without a check.
  EXPECT_EQ(list->objectAt(0), a.get());
  EXPECT_EQ(XAudioMarker::markersListSortedByPosition(nullptr)->count(), 0u);
}

TEST(XAudioMarker, CodingKeepsIDAndPostsOneRename) {
  XAudioMarker::registerArchiveClass();
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(uint64_t(1) << 36, S("Verse"), 3, kXAudioMarkerTypeLoopEnd);
  m->setLockPosition(true);
  int renames = 0;
  // Observes all markers, since the one the decoder will create does not exist yet and cannot be
  // named as the sender.
  uint64_t obs = NotificationCenter::defaultCenter().addObserver(&renames, kXAudioMarkerNameChanged, nullptr,
                                                                 [&](const Notification&) { ++renames; });
  Ref<XAudioMarker> back = roundTrip<XAudioMarker>(m, {XAudioMarker::kClassName});
  // Removed before the first ASSERT, which would leave the test early with a callback still
  // referring to the local counter.
  NotificationCenter::defaultCenter().removeObserver(obs);
  ASSERT_TRUE(back);
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(back->markerID(), m->markerID());
  EXPECT_EQ(U(back->markerName()), "Verse");
  EXPECT_EQ(back->position(), uint64_t(1) << 36);
  EXPECT_EQ(back->channelCode(), 3);
  EXPECT_EQ(back->markerType(), kXAudioMarkerTypeLoopEnd);
  EXPECT_TRUE(back->isPositionLocked());
  EXPECT_FALSE(back->selected());
  // The marker type is archived as its plain number, 5 for a loop end, so renumbering the type
  // constants would change the meaning of existing archives.
  EXPECT_EQ(inspectArchive(m, "print(C(root), R(root['markerName']), root['markerType'], root['lockPosition'])\n"),
            "XAudioMarker Verse 5 True\n");
}

TEST(XAudioMarker, UndoStateKeepsIdentityAndRefusesDamage) {
  Ref<XAudioMarker> m = makeRef<XAudioMarker>(700, S("Chorus"), 1, kXAudioMarkerTypeGeneric);
  m->setSelected(true);
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(m->prepareUndoState(*state, nullptr, nullptr));
  m->setPosition(1);
  m->setMarkerName(S("Other"));
  // Gives the marker an ID different from the recorded one, so the check after the undo can tell
  // which of the two survives.
  m->assignNewMarkerID();
  uint64_t newID = m->markerID();
  ASSERT_TRUE(m->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(m->position(), 700u);
  EXPECT_EQ(U(m->markerName()), "Chorus");
  EXPECT_TRUE(m->selected());
  EXPECT_EQ(m->markerID(), newID);

  // Rebuilding a marker from a state takes over the recorded ID, while doUndoState on an existing
  // marker restores the contents but not the ID.
  Ref<XAudioMarker> rebuilt = XAudioMarker::initWithUndoState(*state);
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(rebuilt->markerID(), newID);  // the state's ID
  EXPECT_EQ(rebuilt->position(), 700u);

  // Marker fields sit at the top level of the state, without the nested class-name entry that
  // region states use. 99 is not a known marker type.
  state->setObject("markerType", CfNumber::fromInt64(99));
  Ref<XError> error;
  EXPECT_FALSE(m->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  state->setObject("markerType", CfNumber::fromInt64(0));
  state->setObject("markerName", CfNumber::fromInt64(3));
  // The state says 700, so a position still at 5 shows that the wrongly typed name was noticed
  // before anything was stored.
  m->setPosition(5);
  EXPECT_FALSE(m->doUndoState(*state, &error, nullptr));
  EXPECT_EQ(m->position(), 5u);
  EXPECT_FALSE(XAudioMarker::initWithUndoState(*state));
}

TEST(XAudioRegion, DefaultsNamesAndMarkers) {
  Ref<XAudioRegion> r = makeRef<XAudioRegion>();
  EXPECT_EQ(r->channelCode(), -1);
  EXPECT_EQ(U(r->regionName()), "New Audio Region");
  EXPECT_TRUE(r->audioFileRegionHidden());
  Ref<XAudioMarker> s = r->audioRegionStartMarker(), e = r->audioRegionEndMarker();
  EXPECT_EQ(U(s->markerName()), "New Audio Region - start");
  EXPECT_EQ(U(e->markerName()), "New Audio Region - end");
  // Both edge markers share the region's ID, so the marker type is what tells start from end.
  EXPECT_EQ(s->markerID(), r->regionID());
  EXPECT_EQ(e->markerID(), r->regionID());
  EXPECT_EQ(s->markerType(), kXAudioMarkerTypeRegionStart);
  EXPECT_EQ(e->markerType(), kXAudioMarkerTypeRegionEnd);

  Ref<XAudioRegion> u1 = makeRef<XAudioRegion>(0, 0, 0, nullptr);
  Ref<XAudioRegion> named = makeRef<XAudioRegion>(0, 0, 0, S("Intro"));
  Ref<XAudioRegion> u2 = makeRef<XAudioRegion>(0, 0, 0, nullptr);
  // Strips the seven characters of "Region-" to get the number. The counter advances for unnamed
  // regions only: the region named Intro in between leaves no gap.
  int n1 = std::stoi(U(u1->regionName()).substr(7));
  EXPECT_EQ(U(u1->regionName()).substr(0, 7), "Region-");
  EXPECT_EQ(U(u2->regionName()), "Region-" + std::to_string(n1 + 1));
  EXPECT_EQ(U(named->audioRegionEndMarker()->markerName()), "Intro - end");

  EXPECT_EQ(XAudioRegion::initStartEnd(0, 40, 100, S("a"))->length(), 60u);
  // An end before the start gives length 0. The unsigned difference 30 - 40 would otherwise wrap
  // to a huge length.
  EXPECT_EQ(XAudioRegion::initStartEnd(0, 40, 30, S("a"))->length(), 0u);
  EXPECT_EQ(U(XAudioRegion::initWithSelection(nullptr, S("unused"))->regionName()), "New Audio Region");
}

TEST(XAudioRegion, EdgesMoveMarkersAndRenamesPost) {
  Ref<XAudioRegion> r = makeRef<XAudioRegion>(-1, 0, 100, S("A"));
  // Moving the start keeps the length, so the end marker shifts from 100 to 600. Changing the
  // length moves the end marker alone, to 500 + 50.
  r->setStart(500);
  EXPECT_EQ(r->audioRegionStartMarker()->position(), 500u);
  EXPECT_EQ(r->audioRegionEndMarker()->position(), 600u);
  r->setLength(50);
  EXPECT_EQ(r->audioRegionStartMarker()->position(), 500u);
  EXPECT_EQ(r->audioRegionEndMarker()->position(), 550u);
  // A marker moved directly does not go through the region's setters. syncRegionToMarkers then
  // derives the region from its markers: 900 - 500 = 400.
  r->audioRegionEndMarker()->setPosition(900);
  r->syncRegionToMarkers();
  EXPECT_EQ(r->start(), 500u);
  EXPECT_EQ(r->length(), 400u);

  Renames s(r->audioRegionStartMarker().get()), e(r->audioRegionEndMarker().get());
  r->setRegionName(S("Intro"));
  EXPECT_EQ(s.count + e.count, 2);
  EXPECT_EQ(U(r->audioRegionStartMarker()->markerName()), "Intro - start");

  r->setSelected(true);
  EXPECT_TRUE(r->audioRegionStartMarker()->selected());
  EXPECT_TRUE(r->audioRegionEndMarker()->selected());
  r->setAudioFileRegionHidden(false);
  EXPECT_TRUE(r->audioRegionEndMarker()->selected());

  // The copy gets its own markers, renumbered to its new ID, and keeps the hidden flag. Unlike a
  // copied marker, it does not take over the selection.
  Ref<XAudioRegion> c = r->copy();
  EXPECT_NE(c->regionID(), r->regionID());
  EXPECT_EQ(c->audioRegionStartMarker()->markerID(), c->regionID());
  EXPECT_NE(c->audioRegionStartMarker().get(), r->audioRegionStartMarker().get());
  EXPECT_FALSE(c->audioFileRegionHidden());
  EXPECT_FALSE(c->selected());
  EXPECT_EQ(c->end(), r->end());
  // The selection's copy operation, reached through the base, is a region.
  EXPECT_TRUE(refCast<XAudioRegion>(static_cast<XAudioSelection*>(r.get())->copy()));
}

TEST(XAudioRegion, CodingKeepsMarkersAndID) {
  XAudioRegion::registerArchiveClass();
  Ref<XAudioRegion> r = makeRef<XAudioRegion>(1, 1000, 2000, S("Bridge"));
  r->setAudioFileRegionHidden(false);
  // The list has to name the base class and the marker class too, because the archive contains
  // objects or class chains of all three.
  std::set<std::string> allowed = {XAudioRegion::kClassName, XAudioSelection::kClassName, XAudioMarker::kClassName};
  Ref<XAudioRegion> back = roundTrip<XAudioRegion>(r, allowed);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->regionID(), r->regionID());
  EXPECT_EQ(back->channelCode(), 1);
  EXPECT_EQ(back->start(), 1000u);
  EXPECT_EQ(back->end(), 3000u);
  EXPECT_EQ(U(back->regionName()), "Bridge");
  EXPECT_FALSE(back->audioFileRegionHidden());
  EXPECT_EQ(back->audioRegionEndMarker()->position(), 3000u);
  EXPECT_EQ(back->audioRegionEndMarker()->markerID(), r->regionID());
  EXPECT_EQ(inspectArchive(r, "print(C(root), R(root['$class'])['$classes'], C(R(root['audioRegionStartMarker'])))\n"),
            "XAudioRegion ['XAudioRegion', 'XAudioSelection', 'NSObject'] XAudioMarker\n");
  // A region whose archive names a foreign class for a marker is refused.
  std::string error;
  // These bytes are the same kind that decoded above. Only the missing marker class in the list
  // makes the decoder reject the whole region.
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(r, &error);
  EXPECT_FALSE(KeyedUnarchiver::unarchive(bytes, {XAudioRegion::kClassName, XAudioSelection::kClassName}, &error));
}

TEST(XAudioRegion, UndoStateRestoresAllButID) {
  Ref<XAudioRegion> r = makeRef<XAudioRegion>(2, 100, 50, S("Take"));
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(r->prepareUndoState(*state, nullptr, nullptr));
  Ref<XAudioRegion> t = makeRef<XAudioRegion>(-1, 9, 9, S("Else"));
  uint64_t id = t->regionID();
  ASSERT_TRUE(t->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(t->regionID(), id);
  EXPECT_EQ(t->channelCode(), 2);
  EXPECT_EQ(t->start(), 100u);
  EXPECT_EQ(t->length(), 50u);
  EXPECT_EQ(U(t->regionName()), "Take");
  EXPECT_EQ(t->audioRegionEndMarker()->position(), 150u);
  EXPECT_TRUE(t->audioFileRegionHidden());

  Ref<XError> error;
  // An empty state answers kCXErrIErr with a generic message here, unlike the parameter objects,
  // which use code 0 for the same situation.
  EXPECT_FALSE(t->doUndoState(*CfDictionary::make(true), &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(error->localizedDescription(), "Unknown Error");

  // A damaged end-marker state: refused, nothing changed.
  auto* d = static_cast<CfDictionary*>(state->objectForKey("XAudioRegion"));
  static_cast<CfDictionary*>(d->objectForKey("audioRegionEndMarker"))->setObject("position", S("far"));
  Ref<XAudioRegion> u = makeRef<XAudioRegion>(-1, 9, 9, S("Keep"));
  EXPECT_FALSE(u->doUndoState(*state, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(U(u->regionName()), "Keep");
  EXPECT_EQ(u->start(), 9u);
  // A damaged selection part answers code 0.
  static_cast<CfDictionary*>(d->objectForKey("XAudioSelection"))->setObject("start", S("bad"));
  // The end marker is still damaged from the step before, yet the code is now 0, so the failure of
  // the selection part takes precedence over that of the marker.
  EXPECT_FALSE(u->doUndoState(*state, &error, nullptr));
  EXPECT_EQ(error->code(), 0);
  EXPECT_EQ(u->start(), 9u);
}
