/*
 * Exercises the envelope as an ordered list of stages that is read one frame at a time or into a
 * buffer. Appending links a stage to the envelope as its delegate, and from then on the stage's
 * length follows from the next stage's offset instead of its own stored length. The tests hold
 * both ways of reading to the same values, then save the list to a dictionary, restore it into
 * another envelope and feed it damaged dictionaries. The last test covers the owner, which can
 * limit fade lengths and hears of changes, and which may go away before the envelope does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/CXException.h"
#include "dsp/XEnvelope.h"
#include "dsp/XGainEnvelopeStage.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

Ref<XEnvelopeStage> Line(float a, float b, uint64_t offset) { return makeRef<XEnvelopeStage>(a, b, offset); }

// The buffer starts at -7, a value no stage here produces, so a frame that was counted but not
// written shows up in the comparisons.
std::vector<float> Fill(const XEnvelope& env, uint64_t first, size_t n, float stripe) {
  std::vector<float> out(n, -7.0f);
  EXPECT_EQ(env.envelopeValue(first, out.data(), n, stripe), n);
  return out;
}

}  // namespace

TEST(EnvelopeModel, EmptyEnvelopeIsUnityAndWritesNothing) {
  auto env = makeRef<XEnvelope>();
  // A single read of an empty envelope gives gain 1, while a buffer read reports 0 frames written.
  // A caller using buffers has to look at the count and must not take the buffer as filled with
  // ones.
  EXPECT_EQ(env->envelopeValue(123), 1.0f);
  float b[4] = {};
  EXPECT_EQ(env->envelopeValue(0, b, 4, 1.0f), 0u);
  EXPECT_EQ(env->envelopeValue(0, nullptr, 4, 1.0f), 0u);
  EXPECT_EQ(env->envelopeStageAt(5), nullptr);
}

TEST(EnvelopeModel, LinearStageValuesAndLengthsFromNeighbours) {
  auto env = makeRef<XEnvelope>();
  ASSERT_EQ(env->appendEnvelopeStage(Line(0.0f, 1.0f, 100)), 0);
  ASSERT_EQ(env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.5f, 200)), 0);
  auto first = env->envelopeStageByIndex(0);
  auto last = env->envelopeStageByIndex(1);
  // The length is the distance to the next offset, 200 - 100 = 100. The last stage has no
  // successor and reports -1, meaning open-ended.
  EXPECT_EQ(first->stageLength(), 100);
  EXPECT_EQ(last->stageLength(), -1);
  // Appending set the hold's start value to the line's end.
  EXPECT_EQ(last->stageStartValue(), 1.0);
  EXPECT_EQ(env->envelopeValue(0), 0.0f);  // before the first stage: its start
  // Frame 150 is 50 of 100 frames into the line from 0 to 1.
  EXPECT_EQ(env->envelopeValue(150), 0.5f);
  EXPECT_EQ(env->envelopeValue(200), 1.0f);  // the constant stage now holds 1.0 (start of hold)
  EXPECT_EQ(env->envelopeValue(1u << 30), 1.0f);
  // A stage the envelope does not hold gets 0 from it.
  auto stranger = Line(1, 1, 0);
  EXPECT_EQ(env->envelopeStageLength(stranger.get()), 0);
  // Single and buffer evaluation agree frame by frame.
  std::vector<float> b = Fill(*env, 0, 300, 1.0f);
  for (uint64_t f = 0; f < 300; ++f) ASSERT_EQ(b[f], env->envelopeValue(f)) << f;
  // A null stage is refused with an error code and the list keeps its two stages.
  EXPECT_EQ(env->appendEnvelopeStage(nullptr), kCXErrNilP);
  EXPECT_EQ(env->numOfEnvelopeStages(), 2u);
}

TEST(EnvelopeModel, AppendRaisesOffsetAndChainsValues) {
  auto env = makeRef<XEnvelope>();
  env->appendEnvelopeStage(Line(0.2f, 0.7f, 50));
  auto late = Line(9.0f, 0.1f, 10);
  env->appendEnvelopeStage(late);
  // Offsets may not run backwards: the requested 10 is raised to the previous stage's 50. The
  // start value 9.0 likewise gives way to the previous end, 0.7, so that the curve has no jump.
  EXPECT_EQ(late->stageFrameOffset(), 50u);
  EXPECT_FLOAT_EQ(float(late->stageStartValue()), 0.7f);
  EXPECT_EQ(late->delegate(), static_cast<XEnvelopeStageDelegate*>(env.get()));
}

TEST(EnvelopeModel, StripeWalksStagesWithoutSearching) {
  // Stages at 0, 10 and 12; the second is 2 frames long.
  auto env = makeRef<XEnvelope>();
  env->appendEnvelopeStage(Line(0.0f, 1.0f, 0));
  env->appendEnvelopeStage(Line(1.0f, 3.0f, 10));
  env->appendEnvelopeStage(Line(3.0f, 5.0f, 12));
  // Starting at 9 with a stripe of 4, the frames read are 9, 13, 17 and 21. Frame 13 already lies
  // past the third stage's offset of 12, yet the second stage answers it.
  std::vector<float> b = Fill(*env, 9, 4, 4.0f);
  EXPECT_FLOAT_EQ(b[0], 0.9f);  // frame 9 of the first stage
  EXPECT_FLOAT_EQ(b[1], 3.0f);  // frame 13 taken from the second stage: its end value
  EXPECT_FLOAT_EQ(b[2], 3.0f);  // the last stage holds its start value
  EXPECT_FLOAT_EQ(b[3], 3.0f);
}

TEST(EnvelopeModel, WholeFrameArraysEqualTheFrameByFrameValues) {
  // A fade, a held gain, a fade out and a gain held for ever, read in
  // windows that start before, inside and across the stages.
  auto env = makeRef<XEnvelope>();
  env->appendEnvelopeStage(Line(0.0f, 0.8f, 100));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.8f, 400));
  env->appendEnvelopeStage(Line(0.8f, 0.0f, 1000));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.0f, 1300));
  // Exact equality is asked for, so the buffer path has to give the same float as the single read
  // at each frame. The starts sit on and beside the stage borders at 100, 400 and 1300, and the
  // longest window reaches far into the open-ended last stage.
  for (const uint64_t first :
       {uint64_t(0), uint64_t(99), uint64_t(399), uint64_t(400), uint64_t(950), uint64_t(1299)}) {
    for (const size_t n : {size_t(1), size_t(7), size_t(512), size_t(1500)}) {
      const std::vector<float> b = Fill(*env, first, n, 1.0f);
      for (size_t k = 0; k < n; ++k)
        ASSERT_EQ(b[k], env->envelopeValue(first + k)) << first << " + " << k << " of " << n;
    }
  }
}

TEST(EnvelopeModel, ZeroLengthStages) {
  // Two stages at the same late offset: the empty first one gives the frames
  // before it, at its start value (frames before a stage take its start).
  auto env = makeRef<XEnvelope>();
  env->appendEnvelopeStage(Line(0.0f, 0.25f, 8));
  env->appendEnvelopeStage(Line(0.25f, 0.75f, 8));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.75f, 16));
  int64_t index = -1;
  // The search gives frame 8 itself to the empty first stage and only frame 9 to the second. The
  // buffer walk below already has the second stage's start value at frame 8.
  EXPECT_EQ(env->envelopeStageAt(8, &index), env->envelopeStageByIndex(0));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(env->envelopeStageAt(9, &index), env->envelopeStageByIndex(1));
  EXPECT_EQ(index, 1);
  std::vector<float> b = Fill(*env, 0, 20, 1.0f);
  for (int f = 0; f < 8; ++f) EXPECT_EQ(b[f], 0.0f) << f;
  EXPECT_EQ(b[8], 0.25f);  // from the second stage
  // Frame 12 is 4 of 8 frames into the second stage: 0.25 + 0.5 * 4 / 8 = 0.5.
  EXPECT_EQ(b[12], 0.5f);
  EXPECT_EQ(b[19], 0.75f);
  // At offset 0 the empty first stage is skipped.
  auto env0 = makeRef<XEnvelope>();
  env0->appendEnvelopeStage(Line(9.0f, 0.0f, 0));
  env0->appendEnvelopeStage(Line(0.0f, 1.0f, 0));
  env0->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(1.0f, 4));
  std::vector<float> c = Fill(*env0, 0, 3, 1.0f);
  EXPECT_EQ(c, (std::vector<float>{0.0f, 0.25f, 0.5f}));
}

TEST(EnvelopeModel, StageOperations) {
  auto s = makeRef<XEnvelopeStage>(0.0f, 1.0f, 10, 10);
  EXPECT_EQ(s->stageLength(), 10);  // no delegate: the own length
  // The stage covers frames 10 to 20. Earlier frames take its start value and later ones its end
  // value, so nothing is extrapolated.
  EXPECT_EQ(s->envelopeValueWAbsoluteOffset(5), 0.0f);
  EXPECT_EQ(s->envelopeValueWAbsoluteOffset(15), 0.5f);
  EXPECT_EQ(s->envelopeValueWAbsoluteOffset(25), 1.0f);
  EXPECT_EQ(s->envelopeValueWStageOffset(2), 0.2f);
  EXPECT_EQ(s->envelopeValueWStageOffset(11), 1.0f);
  s->setInverted(true);
  s->setSymmetricInvValue(2.0f);
  // Inversion subtracts from the symmetric value: 2.0 - 0.5 = 1.5.
  EXPECT_EQ(s->envelopeValueWAbsoluteOffset(15), 1.5f);
  // A copy is a plain line, own length 0, no delegate.
  auto gain = makeRef<XGainEnvelopeStage>(0.3f, 7);
  Ref<XEnvelopeStage> c = gain->copy();
  EXPECT_EQ(dynamic_cast<XGainEnvelopeStage*>(c.get()), nullptr);
  EXPECT_EQ(c->stageLength(), 0);
  EXPECT_EQ(c->stageFrameOffset(), 7u);
  EXPECT_FLOAT_EQ(float(c->stageEndValue()), 0.3f);
  // The constant stage ignores position and inversion.
  gain->setInverted(true);
  EXPECT_FLOAT_EQ(gain->envelopeValueWAbsoluteOffset(1000), 0.3f);
  // Setting the gain moves the start value as well, which keeps the stage constant.
  gain->setEnvelopeGain(0.8f);
  EXPECT_FLOAT_EQ(float(gain->stageStartValue()), 0.8f);
}

TEST(EnvelopeModel, UndoStateRoundTripAndDamagedStatesChangeNothing) {
  auto env = makeRef<XEnvelope>();
  env->appendEnvelopeStage(Line(0.0f, 1.0f, 10));
  env->appendEnvelopeStage(Line(1.0f, 0.2f, 30));
  env->appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.2f, 60));
  // One inverted stage makes the round trip depend on the flag being saved along with values and
  // offsets.
  env->envelopeStageByIndex(1)->setInverted(true);
  auto state = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*state, nullptr, nullptr));
  auto copy = makeRef<XEnvelope>();
  ASSERT_TRUE(copy->doUndoState(*state, nullptr, nullptr));
  ASSERT_EQ(copy->numOfEnvelopeStages(), 3u);
  EXPECT_EQ(Fill(*copy, 0, 100, 1.0f), Fill(*env, 0, 100, 1.0f));
  // Restored stages must point to the envelope that now holds them, not to the one that was saved;
  // their lengths are asked from that delegate.
  EXPECT_EQ(copy->envelopeStageByIndex(0)->delegate(), static_cast<XEnvelopeStageDelegate*>(copy.get()));

  auto before = Fill(*copy, 0, 100, 1.0f);
  // Each case edits the envelope's entry in a freshly saved state, so exactly one thing is wrong
  // at a time.
  struct Damage {
    const char* what;
    void (*apply)(CfDictionary& envEntry);
  };
  const Damage damages[] = {
      {"count disagrees with data",
       [](CfDictionary& e) { e.setObject("numOfEnvelopeStages", CfNumber::fromInt64(5)); }},
      {"count is text", [](CfDictionary& e) { e.setObject("numOfEnvelopeStages", CfString::fromUTF8("3")); }},
      {"data missing", [](CfDictionary& e) { e.removeObjectForKey("envStageData"); }},
      {"stage value mistyped",
       [](CfDictionary& e) {
         // The stage data is an array with one dictionary per stage, and a stage's values sit one
         // level deeper under its class name.
         auto* data = dynamic_cast<CfArray*>(e.objectForKey("envStageData"));
         auto* stage = dynamic_cast<CfDictionary*>(data->objectAt(1));
         auto* entry = dynamic_cast<CfDictionary*>(stage->objectForKey("XEnvelopeStage"));
         entry->setObject("stageEndValue", CfString::fromUTF8("loud"));
       }},
  };
  for (const Damage& d : damages) {
    auto damaged = CfDictionary::make(true);
    ASSERT_TRUE(env->prepareUndoState(*damaged, nullptr, nullptr));
    d.apply(*dynamic_cast<CfDictionary*>(damaged->objectForKey("XEnvelope")));
    SystemLogCapture log;
    Ref<XError> error;
    EXPECT_FALSE(copy->doUndoState(*damaged, &error, nullptr)) << d.what;
    ASSERT_TRUE(error) << d.what;
    EXPECT_EQ(error->domain(), "com.BREV.app.ErrorDomain");
    EXPECT_EQ(error->localizedDescription(), "Unknown Error");
    // Which of the two codes comes back depends on the damage, so either is accepted.
    EXPECT_TRUE(error->code() == kCXErrIErr || error->code() == kCXErrNilP) << d.what << " " << error->code();
    // Even damage in the second stage must leave the target as it was, so a restore may not
    // replace stages while it is still reading the rest.
    EXPECT_EQ(Fill(*copy, 0, 100, 1.0f), before) << d.what;
  }
  Ref<XError> error;
  // A dictionary without the envelope's entry is an error too, and the three stages stay.
  EXPECT_FALSE(copy->doUndoState(*CfDictionary::make(true), &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(copy->numOfEnvelopeStages(), 3u);

  // A count of 0 empties the list even with stage data present.
  auto empty = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*empty, nullptr, nullptr));
  dynamic_cast<CfDictionary*>(empty->objectForKey("XEnvelope"))
      ->setObject("numOfEnvelopeStages", CfNumber::fromInt64(0));
  EXPECT_TRUE(copy->doUndoState(*empty, nullptr, nullptr));
  EXPECT_EQ(copy->numOfEnvelopeStages(), 0u);
}

namespace {
// An owner whose answers are easy to recognise: it halves the requested fade length and records
// the id of each change.
class LimitOwner : public CfObject, public XEnvelopeDelegate {
public:
  uint64_t envelopeTotLengthMaxValue(XEnvelope&) override { return 5000; }
  uint64_t envelopeWantsToSetFadeLength(XEnvelope&, int64_t, uint64_t l, bool) override { return l / 2; }
  void envelopeChanged(XEnvelope&, int64_t id) override { changes.push_back(id); }
  std::vector<int64_t> changes;
};
}  // namespace

TEST(EnvelopeModel, DelegateIsWeakAndAnswersLimits) {
  auto env = makeRef<XEnvelope>();
  EXPECT_EQ(env->checkMaxFadeLength(0, 800, true), 800u);
  {
    // The inner scope releases the owner's only reference while the envelope still has it set as
    // delegate.
    auto owner = makeRef<LimitOwner>();
    env->setDelegate(owner.get());
    EXPECT_EQ(env->checkMaxFadeLength(0, 800, true), 400u);
    env->notifyChangeToDelegate(-1);
    EXPECT_EQ(owner->changes, (std::vector<int64_t>{-1}));
  }
  EXPECT_EQ(env->delegate(), nullptr);
  // With the owner gone the request passes unlimited again, as before one was set. The
  // notification after it only has to return without reaching for the dead owner.
  EXPECT_EQ(env->checkMaxFadeLength(0, 800, true), 800u);
  env->notifyChangeToDelegate(0);
}
