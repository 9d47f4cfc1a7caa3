// The keyed archive (read back by us and by Python's plistlib), damaged
// archives, the undo sub-dictionary and the project-restore form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "core/XError.h"
#include "editing/TransportTestSupport.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TempDir.h"

using brevtest::TestTransport;

namespace {

// Registers the class first, since the unarchiver builds the root from its archived class name. A
// null result means failure, and the reason is then in error.
Ref<XAudioTransportUser> decode(const std::vector<uint8_t>& bytes, std::string* error) {
  XAudioTransportUser::registerArchiveClass();
  return refCast<XAudioTransportUser>(KeyedUnarchiver::unarchive(bytes, {XAudioTransportUser::kClassName}, error));
}

// A full transport: two markers (one selected), a hidden region, a locked
// loop and a selection.
Ref<TestTransport> richTransport() {
  auto t = makeRef<TestTransport>(1u << 20);
  t->addGenericMarkerAt(1000);
  t->addGenericMarkerAt(70000);
  // Sorted index 1 is the marker at 70000; the one at 1000 stays unselected, so a decoded count of
  // 1 is a real check.
  t->selectGenericMarker(t->genericMarkerBySortedIndex(1), true, 0);
  t->addAudioFileRegion(5000, 300, CfString::fromUTF8("Verse"), false);
  t->setAudioLoop(true, 20000, 4000);
  t->setLockAudioLoopStart(true);
  t->setLockAudioLoopLength(true);
  t->setAudioSelection(30000, 1234);
  t->setPreRollON(true);
  // Off here while pre-roll is on, so swapping the two flags in an archive would show.
  t->setCycleON(false);
  t->setCurrentPitchRatio(0.5f);
  return t;
}

// Writes the generator's part of a real transport, then what the case says,
// under the transport's class name.
class ForgedTransport : public CfObject, public ArchiveCoding {
public:
  explicit ForgedTransport(std::function<void(KeyedArchiver&)> body) : body_(std::move(body)) {}
  // Borrowing the transport's name sends the forged archive through the real transport decoder.
  const char* archiveClassName() const override { return XAudioTransportUser::kClassName; }
  std::vector<std::string> archiveSuperclassNames() const override { return {"XAudioGenerator", "XController"}; }
  void encodeWithCoder(KeyedArchiver& c) const override {
    // The qualified call bypasses virtual dispatch and writes the generator's keys alone. A
    // virtual call would add the transport's own keys, and a missing or damaged key could no
    // longer be staged.
    base_->XAudioGenerator::encodeWithCoder(c);
    body_(c);
  }

private:
  Ref<TestTransport> base_ = makeRef<TestTransport>();
  std::function<void(KeyedArchiver&)> body_;
};

}  // namespace

TEST(TransportArchive, SurvivesArchiveAndDecodeUnchanged) {
  auto t = richTransport();
  std::string err;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(t, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  Ref<XAudioTransportUser> d = decode(bytes, &err);
  ASSERT_TRUE(d) << err;
  ASSERT_EQ(d->numOfGenericMarkers(), 2);
  EXPECT_EQ(d->genericMarkerBySortedIndex(0)->position(), 1000u);
  EXPECT_EQ(d->genericMarkerBySortedIndex(1)->position(), 70000u);
  EXPECT_EQ(d->genericMarkerBySortedIndex(1)->markerName()->toUTF8(),
            t->genericMarkerBySortedIndex(1)->markerName()->toUTF8());
  EXPECT_EQ(d->genericMarkerBySortedIndex(1)->markerID(), t->genericMarkerBySortedIndex(1)->markerID());
  EXPECT_EQ(d->numOfSelectedGenericMarkers(), 1u);
  ASSERT_EQ(d->numOfAudioFileRegions(), 1u);
  auto* g = static_cast<XAudioRegion*>(d->audioFileRegionsList()->objectAt(0));
  EXPECT_EQ(g->start(), 5000u);
  EXPECT_EQ(g->length(), 300u);
  EXPECT_EQ(g->regionName()->toUTF8(), "Verse");
  EXPECT_TRUE(g->audioFileRegionHidden());
  EXPECT_EQ(d->audioLoopStart(), 20000u);
  EXPECT_EQ(d->audioLoopEnd(), 24000u);
  EXPECT_TRUE(d->isAudioLoopStartLocked());
  // Start and length are locked but the end is not, so a decoder that inferred the end lock from
  // the other two would fail here.
  EXPECT_FALSE(d->isAudioLoopEndLocked());
  EXPECT_TRUE(d->isAudioLoopLengthLocked());
  EXPECT_EQ(d->audioSelectionStart(), 30000u);
  EXPECT_EQ(d->audioSelectionLength(), 1234u);
  EXPECT_TRUE(d->isPreRollON());
  EXPECT_FALSE(d->isCycleON());
  EXPECT_FLOAT_EQ(d->currentPitchRatio(), 0.5f);
  EXPECT_EQ(d->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(d->playbackDirection(), 0) << "no direction until the first play";
  // The selected flag of the marker survives, but the index of the last selection does not; the
  // decoded transport starts without one.
  EXPECT_EQ(d->lastSelectedGenericMarkerIndex(), kXNoMarkerIndex);
  // The decoded transport observes again: a sample-rate change stops it.
  d->doPlay(1);
  NotificationCenter::defaultCenter().post("kXAudioDriverSampleRateWillChange");
  EXPECT_EQ(d->playingState(), kXAudioTransportUserStopped);
  d->dispose();
  t->dispose();
}

TEST(TransportArchive, PlistlibSeesTheKeysAndClassNames) {
  auto t = richTransport();
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(t);
  brevtest::TempDir dir;
  const std::string path = dir.file("transport.plist");
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string script = dir.file("check.py");
  // The script follows the archive by hand: each UID is an index into $objects, from $top to the
  // root and from an object to its class. The class list must name the transport first and then
  // its superclasses in order.
  std::ofstream(script) << R"(import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
objs = a['$objects']
def cls(o):
    return objs[o['$class'].data]
root = objs[a['$top']['root'].data]
c = cls(root)
assert c['$classname'] == 'XAudioTransportUser', c
assert c['$classes'][:3] == ['XAudioTransportUser', 'XAudioGenerator', 'XController'], c['$classes']
for k in ['loopStartMarker', 'loopEndMarker', 'audioSelection', 'genericMarkersList', 'audioFileRegionsList',
          'currentPitchRatio', 'lockAudioLoopLength', 'preRollON', 'syncMode', 'cycleON']:
    assert k in root, k
assert root['preRollON'] is True and root['cycleON'] is False and root['syncMode'] == 0
assert abs(root['currentPitchRatio'] - 0.5) < 1e-9
names = {cls(o)['$classname'] for o in objs if isinstance(o, dict) and '$class' in o}
for n in ['XAudioMarker', 'XAudioRegion', 'XAudioSelection']:
    assert n in names, (n, names)
assert cls(objs[root['audioSelection'].data])['$classname'] == 'XAudioSelection'
markers = objs[root['genericMarkersList'].data]
assert len(markers['NS.objects']) == 2
print('ok')
)";
  // stderr is merged into the output, so a failed Python assert appears in the test's message; it
  // also means that any stray warning breaks the exact match with ok.
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  std::string out;
  while (fgets(buf, sizeof buf, p)) out += buf;
  // pclose waits for the script and gives its exit status, which is 0 only if no assert fired. The
  // pipe has been read to its end by then, so the script cannot block on a full pipe.
  EXPECT_EQ(pclose(p), 0) << out;
  EXPECT_EQ(out, "ok\n");
  t->dispose();
}

// Damaged archives: one table; each gives a clear error or the documented
// default, never a crash (run under the sanitizers too).
TEST(TransportArchive, DamagedArchivesTable) {
  // Builds a new marker per call; the cases that use it capture it by reference, so it must
  // outlive the loop that runs them.
  auto marker = [] { return makeRef<XAudioMarker>(5, CfString::fromUTF8("m"), -1, kXAudioMarkerTypeGeneric); };
  struct Case {
    const char* name;
    std::function<void(KeyedArchiver&)> body;
    const char* errorPart;  // null: decodes
  };
  const Case cases[] = {
      {"everything missing: fresh markers, empty lists", [](KeyedArchiver&) {}, nullptr},
      {"marker list is a number", [](KeyedArchiver& c) { c.encodeInt32("genericMarkersList", 3); },
       "not an object reference"},
      {"marker list is a string",
       [](KeyedArchiver& c) { c.encodeObject("genericMarkersList", CfString::fromUTF8("x")); }, "genericMarkersList"},
      {"marker list holds a region",
       [](KeyedArchiver& c) {
         // The list itself has the right type, so the error has to come from checking its
         // elements.
         Ref<CfArray> a = CfArray::make(true);
         a->appendObject(makeRef<XAudioRegion>());
         c.encodeObject("genericMarkersList", a);
       },
       ""},
      {"region list holds a marker",
       [&](KeyedArchiver& c) {
         Ref<CfArray> a = CfArray::make(true);
         a->appendObject(marker());
         c.encodeObject("audioFileRegionsList", a);
       },
       ""},
      {"selection is a marker", [&](KeyedArchiver& c) { c.encodeObject("audioSelection", marker()); }, ""},
      {"selection is a region", [](KeyedArchiver& c) { c.encodeObject("audioSelection", makeRef<XAudioRegion>()); },
       "XAudioRegion"},
      {"loop marker is a selection",
       [](KeyedArchiver& c) { c.encodeObject("loopStartMarker", makeRef<XAudioSelection>()); }, ""},
      {"pitch ratio is not a number", [](KeyedArchiver& c) { c.encodeFloat("currentPitchRatio", NAN); },
       "currentPitchRatio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(makeRef<ForgedTransport>(c.body), &err);
    ASSERT_FALSE(bytes.empty()) << err;
    // Empties the text so that a message left by archiving cannot pass for a decode error.
    err.clear();
    Ref<XAudioTransportUser> d = decode(bytes, &err);
    // A null errorPart marks the one case that decodes: with every transport key absent, the loop
    // markers are made anew with their own types and names, and the lists are empty.
    if (!c.errorPart) {
      ASSERT_TRUE(d) << err;
      EXPECT_EQ(d->numOfGenericMarkers(), 0);
      EXPECT_EQ(d->numOfAudioFileRegions(), 0u);
      ASSERT_TRUE(d->loopStartMarker());
      EXPECT_EQ(d->loopStartMarker()->markerType(), kXAudioMarkerTypeLoopStart);
      EXPECT_EQ(d->loopEndMarker()->markerName()->toUTF8(), "Loop End");
      EXPECT_FALSE(d->isThereAudioSelection());
      d->dispose();
    } else {
      EXPECT_FALSE(d);
      EXPECT_FALSE(err.empty());
      EXPECT_NE(err.find(c.errorPart), std::string::npos) << err;
    }
  }
  // Truncated data at every eighth of a good archive.
  std::vector<uint8_t> good = KeyedArchiver::archivedData(richTransport());
  // Runs from 1 to 7, since 8 would be the whole archive, which decodes.
  for (size_t k = 1; k < 8; ++k) {
    // Multiplying before dividing keeps the cut accurate: 1003 bytes at k = 3 give 376, where
    // dividing first would give 375.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * k / 8));
    std::string err;
    EXPECT_FALSE(decode(cut, &err)) << k;
    EXPECT_FALSE(err.empty());
  }
}

TEST(TransportUndoState, SubDictionaryKeysAndFailures) {
  auto t = richTransport();
  // The mode is off but the start and length are not zero, so the stored length of 0 checked below
  // comes from the mode and not from the input.
  t->setCycle(kXAudioTransportUserCycleOff, 10, 20);
  Ref<CfDictionary> state = CfDictionary::make();
  ASSERT_TRUE(t->prepareUndoState(*state, nullptr, nullptr));
  auto* s = dynamic_cast<CfDictionary*>(state->objectForKey(XAudioTransportUser::kStateKey));
  ASSERT_TRUE(s);
  EXPECT_TRUE(state->objectForKey("XAudioGenerator")) << "the base writes into the outer dictionary";
  for (const char* k :
       {"audioLoopStart", "audioLoopEnd", "audioLoopMode", "isAudioLoopLengthLocked", "isAudioLoopStartLocked",
        "isAudioLoopEndLocked", "XAudioSelection", "preRollON", "syncMode", "numOfAudioRegions", "regionsData",
        "numOfGenericMarkers", "genericMarkersData", "cycleStart", "cycleLength", "cycleMode", "cycleON"})
    EXPECT_TRUE(s->objectForKey(k)) << k;
  EXPECT_EQ(static_cast<CfNumber*>(s->objectForKey("cycleLength"))->int64Value(), 0) << "cycle mode 0 stores 0";
  EXPECT_EQ(static_cast<CfNumber*>(s->objectForKey("numOfGenericMarkers"))->int64Value(), 2);

  // A state without the transport's part restores the base and recounts.
  auto u = richTransport();
  Ref<CfDictionary> baseOnly = state->mutableCopy();
  baseOnly->removeObjectForKey(XAudioTransportUser::kStateKey);
  // Set on the marker directly, not through the transport's own selection call. The marker at
  // 70000 is already selected, so the recount during the restore must find 2.
  u->genericMarkerBySortedIndex(0)->setSelected(true);
  EXPECT_TRUE(u->doUndoState(*baseOnly, nullptr, nullptr));
  EXPECT_EQ(u->numOfSelectedGenericMarkers(), 2u);

  // A damaged marker fails the restore with or without an error place,
  // with a non-zero status, and changes nothing.
  Ref<CfDictionary> damaged = state->mutableCopy();
  // The inner dictionary is copied as well, so damaging it leaves the one in state as it was.
  Ref<CfDictionary> sub = s->mutableCopy();
  Ref<CfArray> data = CfArray::make(true);
  data->appendObject(CfString::fromUTF8("not a marker"));
  sub->setObject("genericMarkersData", data);
  damaged->setObject(XAudioTransportUser::kStateKey, sub);
  const int64_t markersBefore = u->numOfGenericMarkers();
  // With a null error place the failure is told by the return value alone; nothing may be written
  // through the pointer.
  EXPECT_FALSE(u->doUndoState(*damaged, nullptr, nullptr));
  Ref<XError> err;
  EXPECT_FALSE(u->doUndoState(*damaged, &err, nullptr));
  ASSERT_TRUE(err);
  EXPECT_NE(err->code(), 0);
  // Compared after two failed restores: the data has to be checked before any marker is replaced.
  EXPECT_EQ(u->numOfGenericMarkers(), markersBefore);
  // Here the list itself has the wrong type, not one of its elements.
  sub->setObject("genericMarkersData", CfNumber::fromInt64(1));
  EXPECT_FALSE(u->doUndoState(*damaged, nullptr, nullptr)) << "data of the wrong type";
  t->dispose();
  u->dispose();
}

TEST(TransportProjectRestore, EmptyEntryAndTheRestoreNotification) {
  auto t = makeRef<TestTransport>();
  Ref<CfDictionary> d = CfDictionary::make();
  ASSERT_TRUE(t->prepareProjectRestore(*d, nullptr));
  auto* mine = dynamic_cast<CfDictionary*>(d->objectForKey(XAudioTransportUser::kStateKey));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->count(), 0u);
  int posted = 0;
  // The local's address serves as the observer key, and the transport given here limits the
  // handler to its own posts. The handler writes to posted, so it has to be removed before the
  // test returns.
  NotificationCenter::defaultCenter().addObserver(&posted, kXAudioProjectClientUpdateAfterProjectRestore, t.get(),
                                                  [&](const Notification&) { ++posted; });
  EXPECT_TRUE(t->projectRestore(*d, nullptr));
  EXPECT_EQ(posted, 1);
  Ref<XError> err;
  // An empty entry is enough for the restore, but a missing one fails it with the four-character
  // code 'asrt'. The count, still 1 afterwards, shows that a failed restore posts nothing.
  EXPECT_FALSE(t->projectRestore(*CfDictionary::make(), &err));
  ASSERT_TRUE(err);
  EXPECT_EQ(err->code(), 'asrt');
  EXPECT_EQ(posted, 1);
  NotificationCenter::defaultCenter().removeObserversOf(&posted);
  t->dispose();
}
