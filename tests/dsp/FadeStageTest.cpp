/*
 * Tests a single fade stage, whose shape is read from a table built either from an exponent or
 * from Bezier control points, and the set that stores those points. Setting a point or an exponent
 * rebuilds the table, and an evaluation scales the shape between the start and end values and may
 * then invert it. The expected values come from the closed formulas, from a state that was saved
 * and restored, or from the single-frame read that the block read has to match. One test rebuilds
 * the table while a second thread reads it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

#include "dsp/XEnvFadeControlPoint.h"
#include "dsp/XFadeEnvStageBezierEnvCntrlPoints.h"
#include "dsp/XFadeEnvelopeStage.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/SystemLog.h"

namespace {
using Points = XFadeEnvStageBezierEnvCntrlPoints;

// Looks for the text anywhere in a line, so callers need not spell out the whole message.
bool Logged(const SystemLogCapture& log, const std::string& text) {
  for (const std::string& l : log.lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}
}  // namespace

TEST(FadeStage, ExponentTablesMatchTheFormula) {
  for (double x : {0.25, 0.75}) {
    auto s = XFadeEnvelopeStage::initByExponent(x, 0.0f, 1.0f, 0, 4095);
    ASSERT_EQ(s->fadeType(), XFadeEnvelopeStage::kFadeExponent);
    // The two branches mirror each other: x = 0.25 gives p = 0.505, and x = 0.75 gives 1 / 0.505,
    // about 1.98. At x = 0.5 p is 1, a straight line.
    const double p = x <= 0.5 ? 1.98 * x + 0.01 : 1.0 / (1.98 * (1.0 - x) + 0.01);
    // Positions i/4095 fall exactly on table entries, so no interpolation error enters and 1e-12
    // can be asked for.
    for (int i : {1, 1024, 2048, 3071, 4000}) {
      const double expected = 1.0 - std::pow(1.0 - i / 4095.0, p);
      EXPECT_NEAR(s->shapeValue(i / 4095.0), expected, 1e-12) << x << " " << i;
      // The stage at frame i of a 4095-frame stage reads the same entry.
      EXPECT_NEAR(s->envelopeValueWAbsoluteOffset(uint64_t(i)), expected, 1e-6);
    }
  }
  // Published figures for entries 1024, 2048, 3071.
  auto a = XFadeEnvelopeStage::initByExponent(0.25, 0.0f, 1.0f, 0);
  auto b = XFadeEnvelopeStage::initByExponent(0.75, 0.0f, 1.0f, 0);
  const double ea[3] = {0.1353, 0.2954, 0.5034}, eb[3] = {0.4344, 0.7467, 0.9357};
  const int idx[3] = {1024, 2048, 3071};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a->shapeValue(idx[k] / 4095.0), ea[k], 6e-5);
    EXPECT_NEAR(b->shapeValue(idx[k] / 4095.0), eb[k], 6e-5);
  }
  auto line = XFadeEnvelopeStage::initByExponent(0.5, 0.0f, 1.0f, 0);
  EXPECT_NEAR(line->shapeValue(2048 / 4095.0), 2048 / 4095.0, 1e-15);
}

TEST(FadeStage, DegenerateExponents) {
  struct Case {
    double control;
    int32_t type;
    double stored;
  };
  // A control of -1 gives the straight line, 1 or more jumps to the end value at once, and 0 or
  // other negatives stay at the start until the stage ends. Outside that, the stored control is
  // brought into range, so 3.0 becomes 1.0 and -0.4 becomes 0.0.
  for (Case c : {Case{-1.0, -1, -1.0}, Case{1.0, 0, 1.0}, Case{3.0, 0, 1.0}, Case{0.0, 1, 0.0}, Case{-0.4, 1, 0.0}}) {
    auto s = XFadeEnvelopeStage::initByExponent(c.control, 0.0f, 1.0f, 100, 4095);
    EXPECT_EQ(s->fadeType(), c.type) << c.control;
    EXPECT_EQ(s->envCurveExponent(), c.stored) << c.control;
    const float mid = s->envelopeValueWAbsoluteOffset(100 + 2000);
    EXPECT_EQ(mid, c.type == -1 ? float(2000.0 / 4095) : (c.type == 0 ? 1.0f : 0.0f)) << c.control;
    // Before and after the stage, whatever the type.
    EXPECT_EQ(s->envelopeValueWAbsoluteOffset(50), 0.0f);
    EXPECT_EQ(s->envelopeValueWAbsoluteOffset(100000), 1.0f);
  }
  auto atStart = XFadeEnvelopeStage::initByExponent(0.0, 0.0f, 1.0f, 0, 4095);
  // The jump comes exactly at offset + length: frame 4094 still has the start value and 4095 the
  // end value.
  EXPECT_EQ(atStart->envelopeValueWAbsoluteOffset(4094), 0.0f);
  EXPECT_EQ(atStart->envelopeValueWAbsoluteOffset(4095), 1.0f);
  float x = 0, y = 0;
  auto atEnd = XFadeEnvelopeStage::initByExponent(1.0, 0.0f, 1.0f, 0);
  // An exponent stage has no real point, so it reports its control as y with x fixed at 0.5.
  ASSERT_EQ(atEnd->envFadeControlPoint(0, &x, &y), 0);
  EXPECT_EQ(x, 0.5f);
  EXPECT_EQ(y, 1.0f);
  // A point given to an exponent stage sets the exponent from y alone.
  auto curve = XFadeEnvelopeStage::initByExponent(0.2, 0.0f, 1.0f, 0);
  // Neither the index 7 nor the x matters here. A y of 0.5 gives p = 1, so the shape returns its
  // input.
  curve->setEnvFadeControlPoint(7, 0.9f, 0.5f);
  EXPECT_EQ(curve->fadeType(), XFadeEnvelopeStage::kFadeExponent);
  EXPECT_NEAR(curve->shapeValue(0.3), 0.3, 1e-12);
}

TEST(FadeStage, BezierDefaultIsStraightAndPointsReshape) {
  auto set = makeRef<Points>();
  auto s = XFadeEnvelopeStage::initByBezier(set.get(), 0.0f, 1.0f, 0, 4095);
  ASSERT_EQ(s->fadeType(), XFadeEnvelopeStage::kFadeBezier);
  ASSERT_NE(s->bezierEnvCntrlPoints(), set);  // copied, not kept
  // The sampled table may lag a little behind the line i/4096 but must not rise above it.
  for (int i = 1; i < 4095; i += 37) {
    const double entry = s->shapeValue(i / 4095.0);
    EXPECT_LE(entry, i / 4096.0 + 1e-12) << i;
    EXPECT_GT(entry, i / 4096.0 - 1.5 / 4096) << i;
  }
  // A point bent upwards raises the middle; clamping keeps it in the square.
  SystemLogCapture log;
  // Both coordinates are clamped into 0 to 1, so the stored point is (0, 1).
  EXPECT_EQ(s->setEnvFadeControlPoint(0, -0.2f, 1.7f), 0);
  float x = 9, y = 9;
  ASSERT_EQ(s->envFadeControlPoint(0, &x, &y), 0);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 1.0f);
  EXPECT_GT(s->shapeValue(0.5), 0.6);
  // The curve of (0,0), (0,1), (0.5,0.5), (1,1) sampled at t = 0.5.
  const double bx = 3 * 0.125 * 0.0 + 3 * 0.125 * 0.5 + 0.125, by = 3 * 0.125 * 1.0 + 3 * 0.125 * 0.5 + 0.125;
  EXPECT_NEAR(s->shapeValue(bx), by, 2e-3);
  // An index outside the set is logged and changes nothing.
  const double before = s->shapeValue(0.3);
  // The setter returns 0 even for a bad index and only logs it, while the getter returns an error
  // code. A caller cannot rely on the setter's result to learn that nothing was stored.
  EXPECT_EQ(s->setEnvFadeControlPoint(2, 0.1f, 0.1f), 0);
  EXPECT_TRUE(Logged(log, "[setEnvFadeControlPoint] failed - err:'iErr'"));
  EXPECT_EQ(s->shapeValue(0.3), before);
  EXPECT_EQ(s->envFadeControlPoint(2, &x, &y), kCXErrAsrt);
  // Inversion mirrors about the symmetric value.
  auto inv = XFadeEnvelopeStage::initByExponent(0.25, 0.0f, 1.0f, 0, 4095);
  const float plain = inv->envelopeValueWAbsoluteOffset(1000);
  inv->setInverted(true);
  // The mirrored value is 1.0 minus the plain one, as the symmetric value is 1 unless set.
  EXPECT_EQ(inv->envelopeValueWAbsoluteOffset(1000), 1.0f - plain);
}

TEST(FadeStage, ControlPointObjects) {
  auto s = XFadeEnvelopeStage::initByBezier(nullptr, 0.0f, 1.0f, 0, 100);
  // No set given: a straight line of degree 1 without points.
  EXPECT_EQ(s->bezierEnvCntrlPoints()->numOfCntrlPoints(), 0u);
  // Degree 3 makes room for two inner points, and setTableByBezier with null then rebuilds the
  // table from the stage's own set.
  s->initBezier(3);
  s->setTableByBezier(nullptr);
  std::vector<Ref<XEnvFadeControlPoint>> list{makeRef<XEnvFadeControlPoint>(0, 0.1f, 0.9f),
                                              makeRef<XEnvFadeControlPoint>(1, 0.2f, 0.8f)};
  // Each object carries the index of the point it replaces.
  EXPECT_EQ(s->setEnvFadeControlPoints(&list), 0);
  EXPECT_EQ(s->bezierEnvCntrlPoints()->cntrlPointX(1), 0.2f);
  EXPECT_EQ(s->bezierEnvCntrlPoints()->cntrlPointY(0), 0.9f);
  SystemLogCapture log;
  std::vector<Ref<XEnvFadeControlPoint>> none;
  // An empty list and a null list give different codes. An index outside the set, as in the list
  // below, is only logged and the call still returns 0.
  EXPECT_EQ(s->setEnvFadeControlPoints(&none), kCXErrAsrt);
  EXPECT_EQ(s->setEnvFadeControlPoints(nullptr), kCXErrNilP);
  std::vector<Ref<XEnvFadeControlPoint>> bad{makeRef<XEnvFadeControlPoint>(5, 0.5f, 0.5f)};
  EXPECT_EQ(s->setEnvFadeControlPoints(&bad), 0);
  EXPECT_TRUE(Logged(log, "'iErr'"));
  // The degree must be at least 1. Degree 66 would need 65 inner points, one more than a set can
  // hold.
  EXPECT_EQ(s->initBezier(0), kCXErrParam);
  EXPECT_EQ(s->initBezier(66), kCXErrAsrt);
}

TEST(FadeControlPoints, SetAccessAndLimits) {
  auto set = makeRef<Points>();
  EXPECT_EQ(set->numOfCntrlPoints(), 2u);
  EXPECT_EQ(set->cntrlPointX(1), 0.5f);
  EXPECT_EQ(makeRef<Points>(0u)->numOfCntrlPoints(), 0u);
  // A count over the limit of 64 leaves the new set empty; it is not cut down to 64.
  EXPECT_EQ(makeRef<Points>(65u, nullptr, nullptr)->numOfCntrlPoints(), 0u);
  // Full-size arrays, because the call with 64 reads that many values from each; entries after the
  // second are 0.
  const float xs[64] = {0.1f, 0.3f}, ys[64] = {0.2f, 0.4f};
  EXPECT_EQ(set->setCntrlPoints(65, xs, ys), kCXErrParam);
  EXPECT_EQ(set->numOfCntrlPoints(), 2u);
  EXPECT_EQ(set->setCntrlPoints(64, xs, ys), 0);
  // Both arrays are needed. With y missing, the given x values are not used either and x returns
  // to the default 0.5.
  EXPECT_EQ(set->setCntrlPoints(2, xs, nullptr), 0);
  EXPECT_EQ(set->cntrlPointX(0), 0.5f);
  SystemLogCapture log;
  // A read outside the set gives 0 and a log message followed by an empty line.
  EXPECT_EQ(set->cntrlPointX(2), 0.0f);
  ASSERT_GE(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "[cntrlPointsX] failed - err:'iErr' - 1766158962");
  EXPECT_EQ(log.lines()[1], "");
  EXPECT_EQ(set->setCntrlPointY(2, 0.1f), kCXErrIErr);
}

TEST(FadeControlPoints, UndoStateIsValidatedBeforeStoring) {
  auto set = makeRef<Points>();
  const float xs[2] = {0.1f, 0.3f}, ys[2] = {0.2f, 0.4f};
  set->setCntrlPoints(2, xs, ys);
  auto state = CfDictionary::make(true);
  ASSERT_TRUE(set->prepareUndoState(*state, nullptr, nullptr));
  auto* entry = dynamic_cast<CfDictionary*>(state->objectForKey("XFadeEnvStageBezierEnvCntrlPoints"));
  auto* arr = dynamic_cast<CfArray*>(entry->objectForKey("cntrlPointsArray"));
  // Two points make four numbers in the order x0, y0, x1, y1, so index 2 is the second point's x.
  ASSERT_EQ(arr->count(), 4u);
  EXPECT_EQ(float(dynamic_cast<CfNumber*>(arr->objectAt(2))->doubleValue()), 0.3f);

  // Starting with three points shows that a restore can also lower the count.
  auto target = makeRef<Points>(3u);
  ASSERT_TRUE(target->doUndoState(*state, nullptr, nullptr));
  EXPECT_EQ(target->numOfCntrlPoints(), 2u);
  EXPECT_EQ(target->cntrlPointY(1), 0.4f);

  // Counts past the 64 slots and short arrays are refused; nothing changes.
  SystemLogCapture log;
  for (int64_t count : {3, 65, 1000000}) {
    // The entry is edited in place inside the state. The array keeps its 4 numbers, so a count of
    // 3, which needs 6, is already too many.
    entry->setObject("numOfCntrlPoints", CfNumber::fromInt64(count));
    Ref<XError> error;
    EXPECT_FALSE(target->doUndoState(*state, &error, nullptr)) << count;
    EXPECT_EQ(error->code(), kCXErrAsrt) << count;
    EXPECT_EQ(target->numOfCntrlPoints(), 2u);
    EXPECT_EQ(target->cntrlPointX(0), 0.1f);
  }
  EXPECT_TRUE(Logged(log, "[XFadeEnvelopeStage doUndoState] failed - err:'asrt'"));
}

TEST(FadeStage, UndoStateRestoresShapeAndRefusesDamage) {
  auto src = XFadeEnvelopeStage::initByBezier(nullptr, 0.2f, 0.9f, 10, 500);
  // Degree 4 gives three inner points, which makes index 2 valid below.
  src->initBezier(4);
  src->setTableByBezier(nullptr);
  src->setEnvFadeControlPoint(0, 0.1f, 0.7f);
  src->setEnvFadeControlPoint(2, 0.6f, 0.95f);
  auto exp = XFadeEnvelopeStage::initByExponent(0.3, 1.0f, 0.0f, 0, 500);
  for (const Ref<XFadeEnvelopeStage>& s : {src, exp}) {
    auto state = CfDictionary::make(true);
    ASSERT_TRUE(s->prepareUndoState(*state, nullptr, nullptr));
    auto r = XFadeEnvelopeStage::initWithUndoState(*state);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fadeType(), s->fadeType());
    // 600 frames run past the ends at 510 and 500, so the values after each stage are compared
    // too.
    for (uint64_t f = 0; f < 600; ++f)
      ASSERT_EQ(r->envelopeValueWAbsoluteOffset(f), s->envelopeValueWAbsoluteOffset(f));
    // A fade type outside the five is refused and leaves the stage alone.
    dynamic_cast<CfDictionary*>(state->objectForKey("XFadeEnvelopeStage"))
        ->setObject("fadeType", CfNumber::fromInt64(9));
    SystemLogCapture log;
    Ref<XError> error;
    EXPECT_FALSE(r->doUndoState(*state, &error, nullptr));
    EXPECT_EQ(error->code(), kCXErrAsrt);
    EXPECT_EQ(r->fadeType(), s->fadeType());
    // The factory gives null for the same damaged state, not a half-filled stage.
    EXPECT_FALSE(XFadeEnvelopeStage::initWithUndoState(*state));
  }
}

TEST(FadeStage, ReshapingWhileAnotherThreadEvaluates) {
  // Every value read during rebuilds comes from a complete table.
  auto s = XFadeEnvelopeStage::initByBezier(nullptr, 0.0f, 1.0f, 0, 1000);
  s->initBezier(3);
  s->setTableByBezier(nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // Control points are clamped to the unit square and the stage runs from 0 to 1, so each correct
  // value lies in that range. Writing the test as a negated condition also counts a NaN as bad.
  std::thread reader([&] {
    while (!stop.load()) {
      for (uint64_t f = 0; f <= 1000; f += 7) {
        const float v = s->envelopeValueWAbsoluteOffset(f);
        if (!(v >= 0.0f && v <= 1.0f)) bad.fetch_add(1);
      }
    }
  });
  // Most rounds only move a point. Every fiftieth switches to an exponent table and the round
  // after it goes back to Bezier, so the reader also meets changes of curve type.
  for (int i = 0; i < 200; ++i) {
    s->setEnvFadeControlPoint(i % 2, float(i % 10) / 10.0f, float((i * 7) % 10) / 10.0f);
    if (i % 50 == 0) s->setTableByExponent(0.3);
    if (i % 50 == 1) s->setTableByBezier(makeRef<XFadeEnvStageBezierEnvCntrlPoints>(2u).get());
  }
  // The reader loops until this flag is set, so it has to come before the join. After the join no
  // more counts can arrive.
  stop.store(true);
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(FadeStage, ARunOfFramesEqualsTheFrameByFrameValues) {
  // Each kind of curve, inverted or not, read from before its start to past
  // its end.
  auto bent = makeRef<Points>(2u);
  struct Case {
    const char* name;
    Ref<XFadeEnvelopeStage> stage;
  };
  // The first stage is built with defaults and gets its offset and length below, so all four run
  // from frame 100 to 800 inside the 1000-frame window.
  const Case cases[] = {
      {"straight", makeRef<XFadeEnvelopeStage>()},
      {"exponent", XFadeEnvelopeStage::initByExponent(0.3, 1.0f, 0.2f, 100, 700)},
      {"bezier", XFadeEnvelopeStage::initByBezier(bent.get(), 0.1f, 0.9f, 100, 700)},
      {"at end", XFadeEnvelopeStage::initByExponent(0.0, 0.0f, 1.0f, 100, 700)},
  };
  cases[0].stage->setStageFrameOffset(100);
  cases[0].stage->setStageLength(700);
  // The default points draw a straight line, so one is moved to give this case a real curve.
  cases[2].stage->setEnvFadeControlPoint(0, 0.2f, 0.7f);
  for (const Case& c : cases) {
    for (const bool inverted : {false, true}) {
      c.stage->setInverted(inverted);
      // The length is passed in and does not come from the stage: 700 is the normal case, 0 an
      // empty stage, and -1 the length an envelope reports for its open-ended last stage.
      for (const int64_t length : {int64_t(700), int64_t(0), int64_t(-1)}) {
        // All values here lie between 0 and 1, inverted or not, so a -7 left behind marks a frame
        // that was not written.
        std::vector<float> run(1000, -7.0f);
        c.stage->valuesAtFrames(0, length, run.data(), run.size());
        for (uint64_t f = 0; f < run.size(); ++f)
          ASSERT_EQ(run[f], c.stage->valueAtFrame(f, length)) << c.name << " " << inverted << " " << length << " " << f;
      }
    }
  }
}
