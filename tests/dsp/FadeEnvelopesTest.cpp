/*
 * Tests the ready-made envelopes built from stages: a fade in, a fade out, and an
 * attack-hold-decay shape followed by silence. Gains are compared with fades rendered by sox, with
 * hand-computed stage offsets and with the envelope's own values before and after a restore. Edits
 * go through the envelope, which shifts or shrinks its stages to keep them in order and inside the
 * owner's maximum, and then tells the owner. Curve edits go through one control point that the
 * envelope maps to the two points of its fade stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundFiles.h"
#include "dsp/XAHDEnvelope.h"
#include "dsp/XFadeInEnvelope.h"
#include "dsp/XFadeOutEnvelope.h"
#include "dsp/XOneStageEnvelope.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Reads from frame 0 without gaps and insists that all n frames were delivered.
std::vector<float> Gains(const XEnvelope& env, size_t n) {
  std::vector<float> g(n);
  EXPECT_EQ(env.envelopeValue(0, g.data(), n, 1.0f), n);
  return g;
}

// Caps the total length at 5000 frames and records the change ids. It does not override the fade
// length request, so the default answer applies there.
class Owner : public CfObject, public XEnvelopeDelegate {
public:
  uint64_t envelopeTotLengthMaxValue(XEnvelope&) override { return 5000; }
  void envelopeChanged(XEnvelope&, int64_t id) override { notices.push_back(id); }
  std::vector<int64_t> notices;
};

}  // namespace

TEST(FadeEnvelopes, FadeInMatchesSoxLinearFade) {
  brevtest::TempDir dir;
  const std::string sine = dir.file("sine.wav"), faded = dir.file("faded.wav");
  // Two seconds at 44100 Hz are 88200 frames. The fade covers the first half, so the second half
  // checks the hold at unity as well.
  ASSERT_TRUE(dsptest::Sox("-n -r 44100 -c 1 -e float -b 32 " + sine + " synth 2 sine 997 vol 0.9"));
  // Shape t is sox's linear fade (its default is logarithmic).
  ASSERT_TRUE(dsptest::Sox(sine + " " + faded + " fade t 44100s"));
  dsptest::SoundFile in, ref;
  ASSERT_TRUE(dsptest::ReadSoundFile(sine, in));
  ASSERT_TRUE(dsptest::ReadSoundFile(faded, ref));
  ASSERT_EQ(in.floats.size(), ref.floats.size());
  // The largest absolute difference between the source times our gain and the faded reference. The
  // sine peaks at 0.9, so a gain error counts at most 0.9 times its size.
  auto worst = [&](const XEnvelope& env) {
    std::vector<float> g = Gains(env, in.floats.size());
    double w = 0;
    for (size_t i = 0; i < g.size(); ++i) w = std::max(w, std::fabs(double(in.floats[i]) * g[i] - ref.floats[i]));
    return w;
  };
  // The default points give a straight curve, sampled into a table whose
  // entries sit at i/4096 while they are read at i/4095: up to about 2.5/4096
  // below the line near the end of the fade.
  auto env = makeRef<XFadeInEnvelope>(0, 44100);
  EXPECT_LT(worst(*env), 3.0 / 4096);
  // The exactly linear case: exponent control 0.5 (p = 1) on the fade stage.
  ASSERT_EQ(env->envelopeFadeStage()->setTableByExponent(0.5), 0);
  EXPECT_LT(worst(*env), 2.0 / 4096);
  // With p = 1 the entry at i holds i/4095, the same position it is read at, so the sampling error
  // of the default curve disappears and the much tighter bound holds.
  EXPECT_LT(worst(*env), 1e-6);
}

TEST(FadeEnvelopes, FadeInAndOutShapes) {
  auto in = makeRef<XFadeInEnvelope>(100, 1000);
  auto out = makeRef<XFadeOutEnvelope>(100, 1000);
  // The fade runs from frame 100 to 1100, so frame 600 is its middle. Outside it the neighbouring
  // level holds: 0 before and 1 after for the fade in, the reverse for the fade out.
  EXPECT_EQ(in->envelopeValue(0), 0.0f);
  EXPECT_EQ(in->envelopeValue(100), 0.0f);
  EXPECT_NEAR(in->envelopeValue(600), 0.5, 1.5 / 4096);
  EXPECT_EQ(in->envelopeValue(1100), 1.0f);
  EXPECT_EQ(in->envelopeValue(900000), 1.0f);
  EXPECT_EQ(out->envelopeValue(50), 1.0f);
  EXPECT_NEAR(out->envelopeValue(600), 0.5, 1.5 / 4096);
  EXPECT_EQ(out->envelopeValue(2000), 0.0f);
  // The total length counts the offset, 100 + 1000; the open-ended hold adds nothing.
  EXPECT_EQ(in->envelopeTotLength(), 1100u);
  EXPECT_EQ(in->envelopeFadeLength(), 1000);
}

TEST(FadeEnvelopes, OwnerLimitsOffsetsAndLengths) {
  auto env = makeRef<XFadeInEnvelope>(0, 1000);
  auto owner = makeRef<Owner>();
  env->setDelegate(owner.get());
  // 4500 + 1000 would pass the owner's 5000, so the offset is taken and the fade is cut to the 500
  // frames that remain.
  env->setFrameOffset(4500);
  EXPECT_EQ(env->frameOffset(), 4500u);
  EXPECT_EQ(env->envelopeFadeLength(), 500);
  // The offset itself is capped at 5000, which leaves no room for a fade. Asking for 300 frames
  // afterwards therefore still gives 0.
  env->setFrameOffset(6000);
  EXPECT_EQ(env->frameOffset(), 5000u);
  EXPECT_EQ(env->envelopeFadeLength(), 0);
  env->setEnvelopeLength(300);
  EXPECT_EQ(env->envelopeFadeLength(), 0);
  // Beyond the owner's maximum a length change is refused.
  env->envelopeFadeStage()->setStageFrameOffset(6000);
  env->envelopeHoldStage()->setStageFrameOffset(6000);
  // Earlier edits have already sent notices. Clearing them makes the empty list below prove that a
  // refused change is not announced.
  owner->notices.clear();
  SystemLogCapture log;
  env->setEnvelopeLength(10);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines()[0], "[ERROR in setEnvelopeLength] failed - err:'iErr' - 1766158962");
  EXPECT_TRUE(owner->notices.empty());
  // With the end locked, the start moves and the fade ends where it did.
  auto locked = makeRef<XFadeInEnvelope>(100, 400);
  // The end is 100 + 400 = 500, so starting at 300 leaves 200 frames of fade. Starting at 900 lies
  // past that end, and the fade length stops at 0 instead of going negative.
  locked->setFrameOffset(300, true);
  EXPECT_EQ(locked->frameOffset(), 300u);
  EXPECT_EQ(locked->envelopeTotLength(), 500u);
  locked->setFrameOffset(900, true);
  EXPECT_EQ(locked->envelopeFadeLength(), 0);
}

TEST(FadeEnvelopes, GainsTextsAndCurveTypes) {
  auto env = makeRef<XFadeOutEnvelope>(0, 100);
  auto owner = makeRef<Owner>();
  env->setDelegate(owner.get());
  struct Case {
    float gain;
    const char* text;
    double lo, hi;
  };
  // The text is 20 * log10(gain), so a gain of 2 reads +6.02 and a gain of 0 has its own text. On
  // the normalized scale unity sits at 5/7, and the louder gain must land between 6/7 and 1.
  for (Case c : {Case{0.0f, "-INF", 0, 0}, Case{1.0f, "+0.00", 5.0 / 7, 5.0 / 7}, Case{2.0f, "+6.02", 6.0 / 7, 1.0}}) {
    env->setEnvelopeGainOutValue(c.gain);
    EXPECT_EQ(env->envelopeGainOutdBText()->toUTF8(), c.text);
    EXPECT_GE(env->envelopeGainOutNormalizedValue(), c.lo - 1e-6);
    EXPECT_LE(env->envelopeGainOutNormalizedValue(), c.hi + 1e-6);
    // The gain has to reach the hold stage too, or the level would jump where the fade meets it.
    EXPECT_EQ(env->envelopeHoldStage()->envelopeGain(), c.gain);
  }
  EXPECT_EQ(owner->notices, (std::vector<int64_t>{-1, -1, -1}));
  owner->notices.clear();
  // Type 1: an S-curve from the point's height.
  env->setEnvelopeFadeCurveType(1);
  // In type 1 the x of 0.9 is not used. The height y = 0.2 gives the points (1 - y, y) = (0.8,
  // 0.2) and (y, 1 - y) = (0.2, 0.8), and reading the point back gives x as 0.5.
  env->setEnvelopeCntrlPoint(0.9f, 0.2f);
  const auto& pts = env->envelopeFadeStage()->bezierEnvCntrlPoints();
  EXPECT_FLOAT_EQ(pts->cntrlPointX(0), 0.8f);
  EXPECT_FLOAT_EQ(pts->cntrlPointY(0), 0.2f);
  EXPECT_FLOAT_EQ(pts->cntrlPointX(1), 0.2f);
  EXPECT_FLOAT_EQ(pts->cntrlPointY(1), 0.8f);
  float x = 0, y = 0;
  EXPECT_EQ(env->envelopeCntrlPoint(&x, &y), 100);
  EXPECT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.2f);
  owner->notices.clear();
  // Setting the type it already has is no change, so the owner hears nothing.
  env->setEnvelopeFadeCurveType(1);
  EXPECT_TRUE(owner->notices.empty());
  // Back in type 0 both points fall on the one control point, (0.5, 0.2). A curve change is
  // announced with id 0, whereas the gain changes above used -1.
  env->setEnvelopeFadeCurveType(0);
  EXPECT_FLOAT_EQ(pts->cntrlPointX(0), 0.5f);
  EXPECT_FLOAT_EQ(pts->cntrlPointY(1), 0.2f);
  EXPECT_EQ(owner->notices, (std::vector<int64_t>{0}));
}

TEST(FadeEnvelopes, UndoStateGivesIdenticalGains) {
  auto env = makeRef<XFadeInEnvelope>(50, 3000);
  env->setEnvelopeFadeCurveType(1);
  env->setEnvelopeCntrlPoint(0.0f, 0.15f);
  env->setEnvelopeGainInValue(0.1f);
  auto state = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*state, nullptr, nullptr));
  // The fade ends at 50 + 3000 = 3050, so 4000 frames also take in part of the hold.
  const std::vector<float> saved = Gains(*env, 4000);
  // Change everything, including the curve type, then restore.
  env->setEnvelopeFadeCurveType(0);
  env->setEnvelopeCntrlPoint(0.9f, 0.9f);
  env->setEnvelopeLength(10);
  ASSERT_TRUE(env->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(Gains(*env, 4000), saved);
  EXPECT_EQ(env->envelopeFadeCurveType(), 1);
  // The fade and hold accessors must still find their stages after the list has been replaced.
  ASSERT_TRUE(env->envelopeFadeStage());
  ASSERT_TRUE(env->envelopeHoldStage());

  // Damaged: this class's entry missing, or a curve type without mapping.
  auto damaged = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*damaged, nullptr, nullptr));
  // Changing the curve after saving makes a partial restore visible. The base class's entry is
  // still sound, and if it were applied before the missing entry is noticed, the gains would fall
  // back to the saved ones.
  env->setEnvelopeCntrlPoint(0.0f, 0.9f);
  const std::vector<float> now = Gains(*env, 4000);
  damaged->removeObjectForKey("XOneStageEnvelope");
  Ref<XError> error;
  EXPECT_FALSE(env->doUndoState(*damaged, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(Gains(*env, 4000), now);
  auto badType = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*badType, nullptr, nullptr));
  dynamic_cast<CfDictionary*>(badType->objectForKey("XOneStageEnvelope"))
      ->setObject("envelopeFadeCurveType", CfNumber::fromInt64(7));
  // Again the live curve is made to differ from the saved one, so that a refused restore has
  // something to disturb.
  env->setEnvelopeCntrlPoint(0.0f, 0.4f);
  const std::vector<float> now2 = Gains(*env, 4000);
  EXPECT_FALSE(env->doUndoState(*badType, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrAsrt);
  EXPECT_EQ(Gains(*env, 4000), now2);
}

TEST(AHDEnvelope, ShapeAndLengthEdits) {
  auto env = makeRef<XAHDEnvelope>(0, 100, 200, 300);
  EXPECT_EQ(env->envelopeValue(0), 0.0f);
  EXPECT_EQ(env->envelopeValue(100), 1.0f);
  EXPECT_EQ(env->envelopeValue(250), 1.0f);
  // The stages start at 0, 100, 300 and 600, so frame 450 is halfway down the decay. From 600 the
  // fourth stage holds silence.
  EXPECT_NEAR(env->envelopeValue(450), 0.5, 2.0 / 4096);
  EXPECT_EQ(env->envelopeValue(600), 0.0f);
  EXPECT_EQ(env->envelopeValue(60000), 0.0f);

  // The four offsets stand for attack, hold, decay and the closing silence, so together they
  // describe the whole timing.
  auto offsets = [](const XAHDEnvelope& e) {
    std::vector<uint64_t> o;
    for (uint64_t k = 0; k < 4; ++k) o.push_back(e.envelopeStageByIndex(k)->stageFrameOffset());
    return o;
  };
  using V = std::vector<uint64_t>;
  struct Case {
    uint64_t a, h, d, length;
    bool lock;
    uint64_t answer;
    V expected;
  };
  // The answer is the length in effect, which need not be the one asked for. Growing to 1000 gives
  // the extra frames to the hold: 1000 - 100 - 300 = 600. With the lock, asking for 300 leaves the
  // 600 frames as they are. Shrinking uses up the hold first. With no hold, 150 splits into 75 and
  // 75, and 149 into 75 and 74, the odd frame going to the attack.
  const Case cases[] = {
      {100, 200, 300, 1000, false, 1000, V{0, 100, 700, 1000}}, {100, 200, 300, 300, true, 600, V{0, 100, 300, 600}},
      {100, 200, 300, 300, false, 300, V{0, 0, 0, 300}},        {100, 0, 100, 150, false, 150, V{0, 75, 75, 150}},
      {100, 0, 100, 149, false, 149, V{0, 75, 75, 149}},
  };
  for (const Case& c : cases) {
    auto e = makeRef<XAHDEnvelope>(0, c.a, c.h, c.d);
    EXPECT_EQ(e->setEnvelopeLength(c.length, c.lock), c.answer) << c.length;
    EXPECT_EQ(offsets(*e), c.expected) << c.length << " " << c.lock;
  }
  struct Edit {
    void (*apply)(XAHDEnvelope&);
    V expected;
  };
  // All edits start from offsets 0, 100, 300, 600. A locked attack of 400 stops at the decay's
  // start, 300, and uses up the hold; a locked decay of 700 grows back only to the attack's end,
  // giving 500. Unlocked, an attack of 150 pushes the hold along and shortens the decay to 250,
  // while a decay of 400 moves the end to 700. A locked start moves alone and stops at the
  // attack's end, so 200 becomes 100.
  const Edit edits[] = {
      {[](XAHDEnvelope& e) { e.setEnvelopeAttackLength(400, true); }, V{0, 300, 300, 600}},
      {[](XAHDEnvelope& e) { e.setEnvelopeAttackLength(150, false); }, V{0, 150, 350, 600}},
      {[](XAHDEnvelope& e) { e.setEnvelopeDecayLength(700, true); }, V{0, 100, 100, 600}},
      {[](XAHDEnvelope& e) { e.setEnvelopeDecayLength(400, false); }, V{0, 100, 300, 700}},
      {[](XAHDEnvelope& e) { e.setAttackFrameOffset(1000); }, V{1000, 1100, 1300, 1600}},
      {[](XAHDEnvelope& e) { e.setAttackFrameOffset(50, true); }, V{50, 100, 300, 600}},
      {[](XAHDEnvelope& e) { e.setAttackFrameOffset(200, true); }, V{100, 100, 300, 600}},
  };
  for (const Edit& ed : edits) {
    auto e = makeRef<XAHDEnvelope>(0, 100, 200, 300);
    ed.apply(*e);
    EXPECT_EQ(offsets(*e), ed.expected);
  }
}

TEST(AHDEnvelope, GainsCurvesAndUndo) {
  auto env = makeRef<XAHDEnvelope>(0, 100, 200, 300);
  env->setEnvelopeGain(0.5f);
  float g = 0;
  // The return value is the hold's length; the gain comes back through the pointer.
  EXPECT_EQ(env->envelopeGain(&g), 200);
  EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(env->envelopeValue(100), 0.5f);
  // The attack now rises to 0.5, so its middle is 0.25.
  EXPECT_NEAR(env->envelopeValue(50), 0.25, 1.0 / 4096);
  EXPECT_EQ(env->envelopeValue(300), 0.5f);
  EXPECT_EQ(env->envelopeGaindBText()->toUTF8(), "-6.02");

  // The decay stage stores the point mirrored in both directions, (1 - 0.3, 1 - 0.8) = (0.7, 0.2),
  // and the getter mirrors it back so the caller sees what was set.
  env->setEnvelopeDecayCntrlPoint(0.3f, 0.8f);
  const auto& dp = env->envelopeDecayStage()->bezierEnvCntrlPoints();
  EXPECT_FLOAT_EQ(dp->cntrlPointX(0), 0.7f);
  EXPECT_FLOAT_EQ(dp->cntrlPointY(1), 0.2f);
  float x = 0, y = 0;
  EXPECT_EQ(env->envelopeDecayCntrlPoint(&x, &y), 300);
  EXPECT_FLOAT_EQ(x, 0.3f);
  EXPECT_FLOAT_EQ(y, 0.8f);
  // With the same point the decay is the attack played backwards.
  env->setEnvelopeAttackCntrlPoint(0.3f, 0.8f);
  env->setEnvelopeGain(1.0f);
  auto a = env->envelopeAttackStage(), d = env->envelopeDecayStage();
  for (double u : {0.1, 0.37, 0.5, 0.8}) EXPECT_NEAR(d->shapeValue(u), 1.0 - a->shapeValue(1.0 - u), 6.0 / 4096) << u;
  env->setEnvelopeDecayFadeCurveType(1);
  // The S-curve from y = 0.2 would be (0.8, 0.2) and (0.2, 0.8). Mirrored for the decay it becomes
  // (0.2, 0.8) and (0.8, 0.2).
  env->setEnvelopeDecayCntrlPoint(0.0f, 0.2f);
  EXPECT_FLOAT_EQ(dp->cntrlPointX(0), 0.2f);
  EXPECT_FLOAT_EQ(dp->cntrlPointY(0), 0.8f);
  EXPECT_FLOAT_EQ(dp->cntrlPointX(1), 0.8f);
  env->envelopeDecayCntrlPoint(&x, &y);
  EXPECT_EQ(x, 0.5f);
  EXPECT_FLOAT_EQ(y, 0.2f);

  auto state = CfDictionary::make(true);
  ASSERT_TRUE(env->prepareUndoState(*state, nullptr, nullptr));
  const std::vector<float> saved = Gains(*env, 800);
  // The target starts with other offsets, lengths and curves, so equal gains can only come from
  // the restored state.
  auto other = makeRef<XAHDEnvelope>(10, 20, 30, 40);
  ASSERT_TRUE(other->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(Gains(*other, 800), saved);
  EXPECT_EQ(other->envelopeDecayFadeCurveType(), 1);
  // A state of the wrong stage count is refused.
  auto oneStage = makeRef<XFadeInEnvelope>(0, 10);
  auto wrong = CfDictionary::make(true);
  ASSERT_TRUE(oneStage->prepareUndoState(*wrong, nullptr, nullptr));
  Ref<XError> error;
  EXPECT_FALSE(other->doUndoState(*wrong, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrIErr);  // no "XAHDEnvelope" entry
  // Adding the missing entry gets the state past the first check. What remains wrong is the list,
  // which holds the fade's two stages instead of four.
  wrong->setObject("XAHDEnvelope", dynamic_cast<CfDictionary*>(state->objectForKey("XAHDEnvelope"))->copy());
  EXPECT_FALSE(other->doUndoState(*wrong, &error, nullptr));
  EXPECT_EQ(error->code(), kCXErrAsrt);
  EXPECT_EQ(Gains(*other, 800), saved);
}

// Whether a span's gain is 1 throughout, against the gains the envelope
// gives frame by frame: never said of a span that any fade, a gain other
// than 1 or the silence after the decay reaches, and said of the unfaded
// hold at unity away from its edges.
TEST(AHDEnvelope, UnityIsToldOnlyWhereEveryGainIsOne) {
  // The unfaded cases claim unity from one frame after the offset, since the empty attack stage
  // starts on the offset frame too. In the faded case the hold spans 1000 + 700 = 1700 to 4700. A
  // span of 0 to 0 never matches, as n is at least 1.
  struct Case {
    const char* name;
    uint64_t offset, attack, hold, decay;
    float gain;
    uint64_t unityFrom, unityTo;  // a span that must be told unity (empty: none)
  };
  const Case cases[] = {
      {"unfaded at unity", 1000, 0, 5000, 0, 1.0f, 1001, 6000},
      {"unfaded, late start", 44100, 0, 3000, 0, 1.0f, 44101, 47100},
      {"unfaded at 0.8", 1000, 0, 5000, 0, 0.8f, 0, 0},
      {"faded in and out", 1000, 700, 3000, 900, 1.0f, 1700, 4700},
      {"fades only", 0, 2000, 0, 2000, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto env = makeRef<XAHDEnvelope>(c.offset, c.attack, c.hold, c.decay);
    env->setEnvelopeGain(c.gain);
    // The extra 600 frames take the check into the silence after the decay, where unity must not
    // be reported.
    const uint64_t end = c.offset + c.attack + c.hold + c.decay + 600;
    std::vector<float> gains(512);
    for (const uint64_t n : {1u, 37u, 512u}) {
      for (uint64_t f = 0; f + n <= end; f += 29) {
        const bool unity = env->isUnityOver(f, n);
        const uint64_t w = env->envelopeValue(f, gains.data(), n, 1.0f);
        const bool allOne = w == n && std::all_of(gains.begin(), gains.begin() + n, [](float g) { return g == 1.0f; });
        // The two checks pull in opposite directions. A yes must be true for each gain read, while
        // a no is allowed anywhere except inside the case's stated span, so answering no
        // throughout would fail as well.
        if (unity) {
          ASSERT_TRUE(allOne) << "frames " << f << "+" << n;
        }
        if (f >= c.unityFrom && f + n <= c.unityTo) {
          EXPECT_TRUE(unity) << "frames " << f << "+" << n;
        }
      }
    }
  }
  // An empty envelope reads as 1 frame by frame, but it is not reported as unity over a span.
  EXPECT_FALSE(makeRef<XEnvelope>()->isUnityOver(0, 512));
}
