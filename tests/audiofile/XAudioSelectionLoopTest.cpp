/*
 * Checks how selections and loops keep their start and length in range, and that their values
 * survive copying, archiving and undo. A selection takes its upper limit from a delegate it does
 * not own, so the tests keep the delegate in a local reference for as long as the cap has to
 * apply. Setters cap what they store, while the constructors and the undo and project restore take
 * values as given. Undo data is a dictionary nested under the class's name, and a refused one must
 * leave the object as it was.
 */
#include <gtest/gtest.h>

#include "AudioFileModelTestSupport.h"
#include "audiofile/XAudioLoop.h"
#include "audiofile/XAudioSelection.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

using namespace aftest;

namespace {

// Answers with `max` whichever selection asks. The field is public so that a test can move the
// limit after binding, without the selection being told.
class Cap : public CfObject, public XAudioSelectionDelegate {
public:
  explicit Cap(uint64_t m) : max(m) {}
  uint64_t audioSelectionMaxValue(const XAudioSelection&) override { return max; }
  uint64_t max;
};

struct Range {
  uint64_t start, length;
};

}  // namespace

TEST(XAudioSelection, InitialisersStoreWithoutCapping) {
  Ref<XAudioSelection> s = makeRef<XAudioSelection>();
  EXPECT_EQ(s->channelCode(), -1);
  EXPECT_EQ(s->start(), 0u);
  EXPECT_EQ(s->length(), 0u);
  // The last two arguments are start and end, so 40 to 100 gives 60. An end of 30 before the start
  // gives 0, not the huge number an unsigned 30 - 40 would wrap to.
  EXPECT_EQ(XAudioSelection::initStartEnd(0, 40, 100)->length(), 60u);
  EXPECT_EQ(XAudioSelection::initStartEnd(0, 40, 30)->length(), 0u);
  Ref<XAudioSelection> same = XAudioSelection::initStartEnd(1, 40, 40);
  EXPECT_EQ(same->start(), 40u);
  EXPECT_EQ(same->length(), 0u);
}

TEST(XAudioSelection, DelegateCapsRangeAtOnce) {
  struct Case {
    Range before;
    Range after;
  } cases[] = {{{1200, 300}, {1000, 0}}, {{800, 700}, {800, 200}}, {{100, 50}, {100, 50}}};
  // With a cap of 1000, a start of 1200 is pulled to 1000 and no length is left; 800 + 700 ends at
  // 1500, so the length drops to 200; 100 + 50 fits and stays. Binding alone does this, before any
  // setter runs.
  for (const Case& c : cases) {
    Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, c.before.start, c.before.length);
    Ref<Cap> cap = makeRef<Cap>(1000);
    s->setAudioSelectionDelegate(cap);
    EXPECT_EQ(s->start(), c.after.start) << c.before.start;
    EXPECT_EQ(s->length(), c.after.length) << c.before.start;
  }
}

TEST(XAudioSelection, CappedSetters) {
  Ref<Cap> cap = makeRef<Cap>(1000);
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 500, 800);  // beyond the cap, stored as given
  s->setAudioSelectionDelegate(nullptr);
  s->setAudioSelectionDelegate(CfRef());
  // Bind without capping at once by storing through an undo state later; here
  // check each setter under a bound delegate.
  s = makeRef<XAudioSelection>(-1, 500, 100);
  s->setAudioSelectionDelegate(cap);
  s->setStart(950);  // end would be 1050: cut to the cap
  EXPECT_EQ(s->start(), 950u);
  EXPECT_EQ(s->length(), 50u);
  s->setLength(5000);
  EXPECT_EQ(s->length(), 50u);
  // The start stays at 950, so the new length is 960 - 950 = 10.
  s->setEnd(960);
  EXPECT_EQ(s->length(), 10u);
  s->setStart(2000);
  EXPECT_EQ(s->start(), 1000u);
  EXPECT_EQ(s->length(), 0u);
  s->setLength(10);  // start already at the cap
  EXPECT_EQ(s->length(), 0u);

  // Same start: the length is not re-capped.
  cap->max = 5000;
  // The range ends at 4100, within the raised cap. Lowering the cap to 1000 changes nothing until
  // a setter runs, and setting the start it already has skips the capping; a start of 101 applies
  // it and leaves 899 frames.
  s->setStartLength(100, 4000);
  cap->max = 1000;
  s->setStart(100);
  EXPECT_EQ(s->length(), 4000u);
  s->setStart(101);
  EXPECT_EQ(s->end(), 1000u);

  // The delegate does not outlive its owner.
  cap.reset();
  // Dropping the test's reference ends the delegate, since the selection does not keep it alive.
  // With no delegate there is no limit, and 7000 is stored whole.
  s->setLength(7000);
  EXPECT_EQ(s->length(), 7000u);
  EXPECT_FALSE(s->audioSelectionDelegate());
}

TEST(XAudioSelection, MoveSetAndReset) {
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(2, 300, 100);
  // 300 - 500 would be negative: the start stops at 0 and the length is kept.
  s->moveByOffset(-500);
  EXPECT_EQ(s->start(), 0u);
  EXPECT_EQ(s->length(), 100u);
  s->moveByOffset(250);
  EXPECT_EQ(s->start(), 250u);
  s->moveByOffset(INT64_MAX);  // no wrap to a small start
  EXPECT_GT(s->start(), 250u);
  s->set(5, 10, 20);
  EXPECT_EQ(s->channelCode(), 5);
  EXPECT_EQ(s->start(), 10u);
  EXPECT_EQ(s->length(), 20u);
  s->resetAudioSelection();
  EXPECT_EQ(s->channelCode(), -1);
  EXPECT_EQ(s->end(), 0u);
}

TEST(XAudioSelection, CopyIsPlainAndWithoutDelegate) {
  Ref<Cap> cap = makeRef<Cap>(1000);
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(3, 10, 20);
  s->setAudioSelectionDelegate(cap);
  Ref<XAudioSelection> c = s->copy();
  EXPECT_EQ(c->channelCode(), 3);
  EXPECT_EQ(c->start(), 10u);
  EXPECT_EQ(c->length(), 20u);
  // The cap of 1000 stays with the original; a copy needs a delegate of its own to be limited.
  EXPECT_FALSE(c->audioSelectionDelegate());
}

TEST(XAudioSelection, KeyedCodingKeepsValuesAndClassName) {
  XAudioSelection::registerArchiveClass();
  // A start of 2^40 does not fit in 32 bits, so a narrowed field would lose it.
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, uint64_t(1) << 40, 12345);
  Ref<XAudioSelection> back = roundTrip<XAudioSelection>(s, {XAudioSelection::kClassName});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channelCode(), -1);
  EXPECT_EQ(back->start(), uint64_t(1) << 40);
  EXPECT_EQ(back->length(), 12345u);
  // Reads the archive by key name, outside the class's own decoder. A key renamed in both encoder
  // and decoder would pass the round trip but fail here.
  EXPECT_EQ(inspectArchive(s, "print(C(root), root['channelCode'], root['start'], root['length'])\n"),
            "XAudioSelection -1 1099511627776 12345\n");
}

TEST(XAudioSelection, UndoAndProjectStateRoundTrip) {
  Ref<XAudioSelection> s = makeRef<XAudioSelection>(1, 70, 30);
  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(s->prepareUndoState(*state, nullptr, nullptr));
  ASSERT_TRUE(state->objectForKey("XAudioSelection"));
  Ref<Cap> cap = makeRef<Cap>(50);
  Ref<XAudioSelection> t = makeRef<XAudioSelection>();
  t->setAudioSelectionDelegate(cap);
  // The cap is 50 and the restored range runs from 70 to 100, so a restore that went through the
  // capping setters would lose it.
  ASSERT_TRUE(t->projectRestore(*state, nullptr));  // restored beyond the cap
  EXPECT_EQ(t->channelCode(), 1);
  EXPECT_EQ(t->start(), 70u);
  EXPECT_EQ(t->length(), 30u);
  Ref<CfDictionary> project = CfDictionary::make(true);
  ASSERT_TRUE(t->prepareProjectRestore(*project, nullptr));
  // Equality shows that undo and project state share one layout, and that nothing was lost on the
  // way through `t`.
  EXPECT_TRUE(project->isEqual(state.get()));
}

TEST(XAudioSelection, DamagedUndoStatesAreRefused) {
  auto withInner = [](const char* key, const CfRef& value) {
    Ref<CfDictionary> inner = CfDictionary::make(true);
    // A valid start of 5 sits beside the bad entry. A restore that stored values while still
    // reading would leave 5 where the test expects the old 9.
    inner->setObject("start", CfNumber::fromInt64(5));
    inner->setObject(key, value);
    Ref<CfDictionary> outer = CfDictionary::make(true);
    outer->setObject("XAudioSelection", inner);
    return outer;
  };
  Ref<CfDictionary> notADict = CfDictionary::make(true);
  notADict->setObject("XAudioSelection", CfString::fromUTF8("x"));
  Ref<CfDictionary> cases[] = {
      CfDictionary::make(true),
      notADict,
      withInner("length", CfString::fromUTF8("long")),
      withInner("channelCode", CfNumber::fromInt64(int64_t(1) << 40)),
      withInner("length", CfNumber::fromDouble(1.5)),
  };
  for (auto& state : cases) {
    Ref<XAudioSelection> s = makeRef<XAudioSelection>(2, 9, 8);
    Ref<XError> error;
    EXPECT_FALSE(s->doUndoState(*state, &error, nullptr));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kCXErrIErr);
    EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
    EXPECT_EQ(error->localizedDescription(), "Unknown Error");
    EXPECT_EQ(s->channelCode(), 2);
    EXPECT_EQ(s->start(), 9u);
    EXPECT_EQ(s->length(), 8u);
  }
}

TEST(XAudioLoop, DefaultsEndAndSetters) {
  Ref<XAudioLoop> l = makeRef<XAudioLoop>();
  EXPECT_EQ(l->loopEnd(), 0u);
  EXPECT_EQ(l->loopType(), kXAudioLoopTypeOff);
  EXPECT_FALSE(l->isOn());
  l->setLoop(100, 50, kXAudioLoopTypeForward);
  EXPECT_TRUE(l->isOn());
  EXPECT_EQ(l->loopEnd(), 150u);
  // An end before the start empties the loop and leaves the start at 100.
  l->setLoopEnd(40);
  EXPECT_EQ(l->loopStart(), 100u);
  EXPECT_EQ(l->loopLength(), 0u);
  Ref<XAudioLoop> other = makeRef<XAudioLoop>(7, 8, kXAudioLoopTypeBackward);
  l->setLoop(*other);
  EXPECT_EQ(l->loopStart(), 7u);
  EXPECT_EQ(l->loopLength(), 8u);
  EXPECT_EQ(l->loopType(), kXAudioLoopTypeBackward);
}

TEST(XAudioLoop, CodingAndUndoKeepValues) {
  XAudioLoop::registerArchiveClass();
  Ref<XAudioLoop> l = makeRef<XAudioLoop>(uint64_t(1) << 33, 4410, kXAudioLoopTypeAlternating);
  Ref<XAudioLoop> back = roundTrip<XAudioLoop>(l, {XAudioLoop::kClassName});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->loopStart(), uint64_t(1) << 33);
  EXPECT_EQ(back->loopLength(), 4410u);
  EXPECT_EQ(back->loopType(), kXAudioLoopTypeAlternating);
  // The type is stored as a number, 1 for alternating, so renumbering the constants would change
  // the meaning of saved archives.
  EXPECT_EQ(inspectArchive(l, "print(C(root), root['loopType'], root['loopStart'], root['loopLength'])\n"),
            "XAudioLoop 1 8589934592 4410\n");

  Ref<CfDictionary> state = CfDictionary::make(true);
  ASSERT_TRUE(l->prepareUndoState(*state, nullptr, nullptr));
  Ref<XAudioLoop> t = makeRef<XAudioLoop>();
  ASSERT_TRUE(t->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(t->loopStart(), l->loopStart());
  EXPECT_EQ(t->loopLength(), 4410u);
  EXPECT_EQ(t->loopType(), kXAudioLoopTypeAlternating);

  // Without "loopType" the restored loop is a forward loop.
  auto* inner = static_cast<CfDictionary*>(state->objectForKey("XAudioLoop"));
  inner->removeObjectForKey("loopType");
  ASSERT_TRUE(t->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(t->loopType(), kXAudioLoopTypeForward);

  // 9 is no loop type: the restore is refused and the forward type set just before remains.
  inner->setObject("loopType", CfNumber::fromInt64(9));
  Ref<XError> error;
  EXPECT_FALSE(t->doUndoState(*state, &error, nullptr));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(t->loopType(), kXAudioLoopTypeForward);
  // The error pointer is optional, also when the restore fails.
  EXPECT_FALSE(t->doUndoState(*CfDictionary::make(true), nullptr, nullptr));
}
