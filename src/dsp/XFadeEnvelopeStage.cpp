/*
 * Shapes a stage's ramp by a lookup table built from an exponent or a Bezier curve. The setters
 * complete a table under the object's lock and then publish it as a snapshot; the evaluators map
 * the position in the stage through the current table, or go straight when there is none or the
 * type is linear. Setters call each other with the lock already held, so it must be re-entrant.
 * Undo saves the exponent and control points, not the table, and a restore builds the table anew.
 */
#include "dsp/XFadeEnvelopeStage.h"

#include <cmath>
#include <map>
#include <mutex>

#include "core/ReportError.h"
#include "dsp/EnvelopeStateSupport.h"

namespace {
constexpr const char kFadeTypeKey[] = "fadeType";
constexpr const char kExponentKey[] = "envCurveExponent";
constexpr const char kCountKey[] = "numOfCntrlPoints";
constexpr uint32_t kCurveSamples = 4097;

// Control points stay in the unit square; a value that is not a number
// counts as 0 so that no table ever holds one.
float clampUnit(float v) noexcept {
  // The negated test is what catches a NaN: an ordered comparison with it is false, so v <= 0.0f
  // would let it through.
  if (!(v > 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}
}  // namespace

XFadeEnvelopeStage::XFadeEnvelopeStage() : XEnvelopeStage() {}

XFadeEnvelopeStage::XFadeEnvelopeStage(float start, float end, uint64_t offset, uint64_t length)
    : XEnvelopeStage(start, end, offset, length) {}

Ref<XFadeEnvelopeStage> XFadeEnvelopeStage::initByExponent(double exponent, float start, float end, uint64_t offset,
                                                           uint64_t length) {
  Ref<XFadeEnvelopeStage> s = Ref<XFadeEnvelopeStage>::adopt(new XFadeEnvelopeStage(start, end, offset, length));
  s->setTableByExponent(exponent);
  return s;
}

Ref<XFadeEnvelopeStage> XFadeEnvelopeStage::initByBezier(const XFadeEnvStageBezierEnvCntrlPoints* points, float start,
                                                         float end, uint64_t offset, uint64_t length) {
  Ref<XFadeEnvelopeStage> s = Ref<XFadeEnvelopeStage>::adopt(new XFadeEnvelopeStage(start, end, offset, length));
  s->setTableByBezier(points);
  return s;
}

Ref<XFadeEnvelopeStage> XFadeEnvelopeStage::initWithUndoState(const CfDictionary& state) {
  if (!state.objectForKey(XEnvelopeStage::kClassName)) return {};
  Ref<XFadeEnvelopeStage> s = makeRef<XFadeEnvelopeStage>();
  if (!s->doUndoState(state, nullptr, nullptr)) return {};
  return s;
}

int32_t XFadeEnvelopeStage::setTableByExponent(double x) {
  XLockGuard guard(*this);
  try {
    ThrowIf(std::isnan(x), kCXErrParam);
    envCurveExponent_.store(x, std::memory_order_relaxed);
    // Must come before the test for x <= 0, which would take -1 as a fade at the start. Without a
    // table the evaluators follow the straight line.
    if (x == -1.0) {
      fadeType_.store(kFadeLinear, std::memory_order_relaxed);
      table_.publish(nullptr);
      return 0;
    }
    std::vector<double> w(kTableSize);
    int32_t type;
    if (x >= 1.0) {
      std::fill(w.begin(), w.end(), 1.0);
      type = kFadeAtEnd;
      envCurveExponent_.store(1.0, std::memory_order_relaxed);
    } else if (x <= 0.0) {
      // All weights are 0 but the last, which is set to 1 below, so the table reaches the end
      // value only in its final entry.
      std::fill(w.begin(), w.end(), 0.0);
      type = kFadeAtStart;
      envCurveExponent_.store(0.0, std::memory_order_relaxed);
    } else {
      // Maps x to a power whose two halves meet at 1: x = 0.5 gives 1, a straight line, while 0.25
      // gives 0.505 and 0.75 gives its reciprocal, about 1.98. The 0.01 keeps the power above zero
      // and the divisor away from it.
      const double p = x <= 0.5 ? 1.98 * x + 0.01 : 1.0 / (1.98 * (1.0 - x) + 0.01);
      // A larger x moves the change earlier: halfway through the table the weight is about 0.295
      // for x = 0.25 and 0.747 for x = 0.75.
      for (uint32_t i = 0; i < kTableSize; ++i) w[i] = 1.0 - std::pow(1.0 - double(i) / double(kTableSize - 1), p);
      type = kFadeExponent;
    }
    w[kTableSize - 1] = 1.0;
    auto table = std::make_unique<CXTableValueUser>();
    const OSStatus st = table->SetLogTable(w.data(), kTableSize);
    ThrowIf(st != 0, st);
    table_.publish(std::move(table));
    fadeType_.store(type, std::memory_order_relaxed);
    return 0;
  } catch (const CXException& e) {
    // With the type linear the evaluators ignore whatever table is published.
    fadeType_.store(kFadeLinear, std::memory_order_relaxed);
    table_.publish(std::make_unique<CXTableValueUser>());
    ReportError("XFadeEnvelopeStage setTableByExponent", e.GetCode());
    return e.GetCode();
  }
}

void XFadeEnvelopeStage::makeEvaluator(uint32_t degree) {
  // The evaluators of the degrees in use, made once and only read after.
  static std::mutex guard;
  static std::map<uint32_t, std::shared_ptr<const CBSpline>> made;
  // The cache is shared by all stages, so it needs its own lock; the object's lock covers one
  // stage.
  std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<const CBSpline>& found = made[degree];
  if (!found) {
    auto spline = std::make_shared<CBSpline>(int32_t(degree));
    std::vector<double> t(kCurveSamples);
    for (uint32_t i = 0; i < kCurveSamples; ++i) t[i] = double(i) / double(kCurveSamples - 1);
    spline->SetParameters(t.data(), int32_t(kCurveSamples));
    found = std::move(spline);
  }
  spline_ = found;
}

// A curve of degree d has d + 1 points, two of them the fixed ends, so it gets d - 1 control
// points: degree 3 gives 2, and degree 65 is the highest accepted. The new points start at (0.5,
// 0.5) and replace the earlier set.
int32_t XFadeEnvelopeStage::initBezier(uint32_t degree) {
  XLockGuard guard(*this);
  try {
    ThrowIf(degree == 0, kCXErrParam);
    spline_.reset();
    // At most 64 control points between the two fixed ends.
    ThrowIf(degree >= XFadeEnvStageBezierEnvCntrlPoints::kMaxCntrlPoints + 2, kCXErrAsrt);
    makeEvaluator(degree);
    points_ = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(degree - 1);
    return 0;
  } catch (const CXException& e) {
    spline_.reset();
    ReportError("initBezier", e.GetCode());
    return e.GetCode();
  }
}

// Takes the points from S, or with a null S rebuilds from the stage's own set, as after a moved
// point. With neither an evaluator nor S it starts at degree 1, a straight line without control
// points.
void XFadeEnvelopeStage::buildBezierTable(const XFadeEnvStageBezierEnvCntrlPoints* S) {
  if (!spline_) {
    const int32_t st = initBezier(S ? S->numOfCntrlPoints() + 1 : 1);
    ThrowIf(st != 0, st);
  } else if (S && (!points_ || S->numOfCntrlPoints() != points_->numOfCntrlPoints())) {
    const int32_t st = initBezier(S->numOfCntrlPoints() + 1);
    ThrowIf(st != 0, st);
  }
  ThrowIfNil(spline_.get());
  if (!points_) points_ = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(uint32_t(spline_->Degree() - 1));
  if (S) points_->setCntrlPoints(S->numOfCntrlPoints(), S->cntrlPointsX(), S->cntrlPointsY());
  const uint32_t n = points_->numOfCntrlPoints();
  // The set's count can be changed directly; the evaluator must match it.
  if (spline_->Degree() != int32_t(n + 1)) makeEvaluator(n + 1);

  std::vector<double> px(n + 2), py(n + 2);
  px[0] = py[0] = 0.0;
  for (uint32_t j = 0; j < n; ++j) {
    px[j + 1] = points_->cntrlPointsX()[j];
    py[j + 1] = points_->cntrlPointsY()[j];
  }
  px[n + 1] = py[n + 1] = 1.0;
  std::vector<double> X(kCurveSamples), Y(kCurveSamples);
  spline_->Evaluate2D(px.data(), py.data(), X.data(), Y.data());
  // The ends are set exactly, whatever rounding the evaluator leaves. The 0 in front also keeps j
  // - 1 below from going under index 0.
  X[0] = Y[0] = 0.0;
  X[kCurveSamples - 1] = Y[kCurveSamples - 1] = 1.0;

  // For each x, the y of the last curve sample at or before it.
  std::vector<double> w(kTableSize, 1.0);
  w[0] = 0.0;
  // The wanted x only grows, so each search resumes at the sample found last. For xi = 10/4096
  // between neighbouring samples at 9.5/4096 and 10.5/4096, the weight is the y of the former,
  // without interpolation. An entry whose search finds nothing keeps 1.
  uint32_t c = 1;
  for (uint32_t i = 1; i < kTableSize; ++i) {
    const double xi = double(i) / double(kCurveSamples - 1);
    for (uint32_t j = c; j < kCurveSamples; ++j) {
      if (X[j] >= xi) {
        const uint32_t k = X[j] == xi ? j : j - 1;
        w[i] = Y[k];
        c = k;
        break;
      }
    }
  }
  auto table = std::make_unique<CXTableValueUser>();
  const OSStatus st = table->SetLogTable(w.data(), kTableSize);
  ThrowIf(st != 0, st);
  table_.publish(std::move(table));
  // Stored after the table, so a stage that was linear stays straight until the curve is in place.
  fadeType_.store(kFadeBezier, std::memory_order_relaxed);
}

int32_t XFadeEnvelopeStage::setTableByBezier(const XFadeEnvStageBezierEnvCntrlPoints* points) {
  XLockGuard guard(*this);
  // The caller's set may be replaced below: keep it alive.
  Ref<XFadeEnvStageBezierEnvCntrlPoints> keep =
      Ref<XFadeEnvStageBezierEnvCntrlPoints>::retain(const_cast<XFadeEnvStageBezierEnvCntrlPoints*>(points));
  try {
    buildBezierTable(points);
    return 0;
  } catch (const CXException& e) {
    table_.publish(std::make_unique<CXTableValueUser>());
    ReportError("setTableByBezier", e.GetCode());
    return e.GetCode();
  }
}

int32_t XFadeEnvelopeStage::setEnvFadeControlPoint(int64_t index, float x, float y) {
  XLockGuard guard(*this);
  y = clampUnit(y);
  // In an exponent fade y is the new exponent, and x and index play no part; a y of 0 or 1 turns
  // it into a fade at the start or end. Those types and the linear one take no control point.
  switch (fadeType()) {
    case kFadeExponent: setTableByExponent(y); break;
    case kFadeBezier:
      if (!points_ || index < 0 || index >= int64_t(points_->numOfCntrlPoints())) {
        ReportError("setEnvFadeControlPoint", kCXErrIErr);
        break;
      }
      points_->setCntrlPointX(uint32_t(index), clampUnit(x));
      points_->setCntrlPointY(uint32_t(index), y);
      setTableByBezier(nullptr);
      break;
    default: break;
  }
  return 0;
}

int32_t XFadeEnvelopeStage::envFadeControlPoint(int64_t index, float* x, float* y) {
  try {
    // Fades shaped by the exponent answer x = 0.5 and a y that stands for the exponent, whatever
    // the index.
    float px = 0.5f, py = 0.0f;
    switch (fadeType()) {
      case kFadeAtEnd: py = 1.0f; break;
      case kFadeAtStart: py = 0.0f; break;
      case kFadeExponent: py = float(envCurveExponent()); break;
      case kFadeBezier: {
        XLockGuard guard(*this);
        ThrowIf(!points_ || index < 0 || index >= int64_t(points_->numOfCntrlPoints()), kCXErrAsrt);
        px = points_->cntrlPointsX()[index];
        py = points_->cntrlPointsY()[index];
        break;
      }
      // A linear stage has no point: x and y are left untouched.
      default: return 0;
    }
    if (x) *x = px;
    if (y) *y = py;
    return 0;
  } catch (const CXException& e) {
    ReportError(" XFadeEnvelopeStage::GetEnvFadeControlPoint failed", e.GetCode());
    return e.GetCode();
  }
}

int32_t XFadeEnvelopeStage::setEnvFadeControlPoint(const XEnvFadeControlPoint* point) {
  try {
    ThrowIfNil(point);
    return setEnvFadeControlPoint(point->cntrlPointID(), point->cntrlPointX(), point->cntrlPointY());
  } catch (const CXException& e) {
    ReportError("setEnvFadeControlPoint", e.GetCode());
    return e.GetCode();
  }
}

int32_t XFadeEnvelopeStage::setEnvFadeControlPoints(const std::vector<Ref<XEnvFadeControlPoint>>* points) {
  try {
    ThrowIfNil(points);
    ThrowIf(points->empty(), kCXErrAsrt);
    // One lock spans the batch, so another edit that takes it cannot fall between two points. A
    // null entry is reported by the overload and the rest still apply.
    XLockGuard guard(*this);
    for (const Ref<XEnvFadeControlPoint>& p : *points) setEnvFadeControlPoint(p.get());
    return 0;
  } catch (const CXException& e) {
    ReportError(" XFadeEnvelopeStage::SetEnvFadeControlPoint failed", e.GetCode());
    return e.GetCode();
  }
}

// From 1.0 to 0.2, a table weight of 0.75 gives 1.0 + 0.75 * -0.8 = 0.4. The clamp applies to the
// straight line only; the table gets u as it is.
double XFadeEnvelopeStage::shaped(double start, double end, double u, bool clamp) const noexcept {
  RealtimeSnapshot<CXTableValueUser>::Reader table(table_);
  if (table.get() && fadeType() != kFadeLinear) return start + table->ValueFromPosition(u) * (end - start);
  if (clamp) u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
  return start + u * (end - start);
}

double XFadeEnvelopeStage::shapeValue(double u) const noexcept { return shaped(0.0, 1.0, u, true); }

float XFadeEnvelopeStage::valueAtFrame(uint64_t f, int64_t length) const noexcept {
  float v;
  // The qualified name skips virtual dispatch, so a subclass whose valuesAtFrames() calls this
  // method cannot recurse endlessly.
  XFadeEnvelopeStage::valuesAtFrames(f, length, &v, 1);
  return v;
}

void XFadeEnvelopeStage::valuesAtFrames(uint64_t f, int64_t length, float* out, uint64_t n) const noexcept {
  // One reader and one read of type, start, end and offset serve all n frames, so an edit during
  // the block does not change the curve partway.
  RealtimeSnapshot<CXTableValueUser>::Reader table(table_);
  const CXTableValueUser* curve = table.get() && fadeType() != kFadeLinear ? table.get() : nullptr;
  const double start = stageStartValue(), end = stageEndValue();
  const uint64_t offset = stageFrameOffset();
  for (uint64_t k = 0; k < n; ++k, ++f) {
    double v;
    if (offset > f || length < 0) {
      v = start;
    } else if (offset + uint64_t(length) < f || length == 0) {
      v = end;
    } else {
      const double u = double(f - offset) / double(length);
      v = curve ? start + curve->ValueFromPosition(u) * (end - start)
                : start + (u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u)) * (end - start);
    }
    out[k] = finish(v);
  }
}

float XFadeEnvelopeStage::valueAtStagePosition(uint64_t p, int64_t length) const noexcept {
  const double start = stageStartValue(), end = stageEndValue();
  double v;
  if (length < 0)
    v = start;
  else if (uint64_t(length) < p || length == 0)
    v = end;
  else
    v = shaped(start, end, double(p) / double(length), false);
  return finish(v);
}

bool XFadeEnvelopeStage::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    // The base entry and this class's entry lie side by side in state; the control points are
    // nested in the latter.
    ThrowIf(!XEnvelopeStage::prepareUndoState(state, nullptr, userData), kCXErrAsrt);
    Ref<CfDictionary> e = CfDictionary::make(true);
    envstate::putInt(*e, kFadeTypeKey, fadeType());
    envstate::putDouble(*e, kExponentKey, envCurveExponent());
    if (points_) {
      envstate::putInt(*e, kCountKey, points_->numOfCntrlPoints());
      ThrowIf(!points_->prepareUndoState(*e, error, userData), kCXErrAsrt);
    }
    state.setObject(kClassName, e);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

bool XFadeEnvelopeStage::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    StageState base;
    try {
      // A failure in the base entry becomes 'asrt' here, whatever its own code.
      base = readStageState(state);
    } catch (const CXException&) {
      ThrowCX(kCXErrAsrt);
    }
    const CfDictionary& e = envstate::dictionary(state, kClassName);
    const int64_t type = envstate::readInt(e, kFadeTypeKey);
    ThrowIf(type < kFadeLinear || type > kFadeBezier, kCXErrAsrt);
    const double exponent = envstate::readDouble(e, kExponentKey);
    Ref<XFadeEnvStageBezierEnvCntrlPoints> restored;
    if (type == kFadeBezier) {
      const int64_t count = envstate::readInt(e, kCountKey);
      ThrowIf(count < 0 || count > int64_t(XFadeEnvStageBezierEnvCntrlPoints::kMaxCntrlPoints), kCXErrAsrt);
      restored = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(uint32_t(count));
      restored->restoreFrom(e);
      // The count is saved twice, here and in the nested entry, and both must agree.
      ThrowIf(restored->numOfCntrlPoints() != uint32_t(count), kCXErrAsrt);
    }
    // Everything is read: from here on the state is applied.
    XLockGuard guard(*this);
    applyStageState(base);
    fadeType_.store(int32_t(type), std::memory_order_relaxed);
    envCurveExponent_.store(exponent, std::memory_order_relaxed);
    // For types other than Bezier the exponent decides the final type: 1.0 ends as a fade at the
    // end, whatever type was saved.
    const int32_t st = type == kFadeBezier ? setTableByBezier(restored.get()) : setTableByExponent(exponent);
    ThrowIf(st != 0, st);
    return true;
  } catch (const CXException& e) {
    ReportError("XFadeEnvelopeStage doUndoState", e.GetCode());
    envstate::setError(error, e.GetCode());
    return false;
  }
}
