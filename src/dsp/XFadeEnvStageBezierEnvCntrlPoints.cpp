/*
 * Keeps a bounded set of x/y pairs and moves it in and out of an undo dictionary. Two fixed arrays
 * share one count, and the single-point accessors accept an index only below that count, whatever
 * the arrays could hold. Bulk changes take the object's lock, while single-point access leaves
 * locking to the caller. Coordinates are stored as given; limiting them to the unit square is also
 * up to the caller.
 */
#include "dsp/XFadeEnvStageBezierEnvCntrlPoints.h"

#include "core/ReportError.h"
#include "dsp/EnvelopeStateSupport.h"

namespace {
constexpr const char kCountKey[] = "numOfCntrlPoints";
constexpr const char kArrayKey[] = "cntrlPointsArray";
}  // namespace

// With the two fixed ends, two points make a cubic curve.
XFadeEnvStageBezierEnvCntrlPoints::XFadeEnvStageBezierEnvCntrlPoints() : XFadeEnvStageBezierEnvCntrlPoints(2) {}

XFadeEnvStageBezierEnvCntrlPoints::XFadeEnvStageBezierEnvCntrlPoints(uint32_t count)
    : XFadeEnvStageBezierEnvCntrlPoints(count, nullptr, nullptr) {}

XFadeEnvStageBezierEnvCntrlPoints::XFadeEnvStageBezierEnvCntrlPoints(uint32_t count, const float* x, const float* y) {
  setCntrlPoints(count, x, y);
}

int32_t XFadeEnvStageBezierEnvCntrlPoints::setCntrlPoints(uint32_t count, const float* x, const float* y) {
  if (count > kMaxCntrlPoints) return kCXErrParam;
  XLockGuard guard(*this);
  numOfCntrlPoints_ = count;
  for (uint32_t i = 0; i < count; ++i) {
    // Element by element: the source may be this set's own arrays.
    xc_[i] = (x && y) ? x[i] : 0.5f;
    yc_[i] = (x && y) ? y[i] : 0.5f;
  }
  return 0;
}

float XFadeEnvStageBezierEnvCntrlPoints::cntrlPointX(uint32_t index) const {
  // With 2 points in use index 2 is refused, although the array has 64 slots.
  if (index >= numOfCntrlPoints_) {
    ReportError("cntrlPointsX", kCXErrIErr);
    return 0.0f;
  }
  return xc_[index];
}

float XFadeEnvStageBezierEnvCntrlPoints::cntrlPointY(uint32_t index) const {
  if (index >= numOfCntrlPoints_) {
    ReportError("cntrlPointsY", kCXErrIErr);
    return 0.0f;
  }
  return yc_[index];
}

int32_t XFadeEnvStageBezierEnvCntrlPoints::setCntrlPointX(uint32_t index, float value) {
  if (index >= numOfCntrlPoints_) {
    ReportError("setCntrlPointX", kCXErrIErr);
    return kCXErrIErr;
  }
  xc_[index] = value;
  return 0;
}

int32_t XFadeEnvStageBezierEnvCntrlPoints::setCntrlPointY(uint32_t index, float value) {
  if (index >= numOfCntrlPoints_) {
    ReportError("setCntrlPointY", kCXErrIErr);
    return kCXErrIErr;
  }
  yc_[index] = value;
  return 0;
}

bool XFadeEnvStageBezierEnvCntrlPoints::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> entry = CfDictionary::make(true);
    envstate::putInt(*entry, kCountKey, numOfCntrlPoints_);
    Ref<CfArray> points = CfArray::make(true);
    // Coordinates are interleaved: two points are saved as x0, y0, x1, y1, and restoreFrom() reads
    // pair i from positions 2i and 2i + 1.
    for (uint32_t i = 0; i < numOfCntrlPoints_; ++i) {
      points->appendObject(CfNumber::fromDouble(xc_[i], CfNumberType::Float32));
      points->appendObject(CfNumber::fromDouble(yc_[i], CfNumberType::Float32));
    }
    entry->setObject(kArrayKey, points);
    state.setObject(kClassName, entry);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

void XFadeEnvStageBezierEnvCntrlPoints::restoreFrom(const CfDictionary& state) {
  const CfDictionary& entry = envstate::dictionary(state, kClassName);
  const int64_t count = envstate::readInt(entry, kCountKey);
  // The arrays hold 64 points: a larger count must never be stored.
  ThrowIf(count < 0 || count > int64_t(kMaxCntrlPoints), kCXErrAsrt);
  // The coordinates go to local arrays first, so a bad number halfway through throws while the
  // members still hold the old set.
  float x[kMaxCntrlPoints], y[kMaxCntrlPoints];
  if (count > 0) {
    const CfArray* points = envstate::arrayOrNull(entry, kArrayKey);
    ThrowIf(!points, kCXErrNilP);
    // Two numbers per point: a count of 3 needs 6. The range check above keeps the doubling small,
    // and surplus numbers are ignored.
    ThrowIf(points->count() < size_t(2 * count), kCXErrAsrt);
    for (int64_t i = 0; i < count; ++i) {
      x[i] = float(envstate::finiteDouble(points->objectAt(size_t(2 * i))));
      y[i] = float(envstate::finiteDouble(points->objectAt(size_t(2 * i + 1))));
    }
  }
  XLockGuard guard(*this);
  // The count goes first, because the setters below refuse an index that is not below it; growing
  // from 2 to 5 points would otherwise lose points 2 to 4.
  numOfCntrlPoints_ = uint32_t(count);
  for (int64_t i = 0; i < count; ++i) {
    setCntrlPointX(uint32_t(i), x[i]);
    setCntrlPointY(uint32_t(i), y[i]);
  }
}

bool XFadeEnvStageBezierEnvCntrlPoints::doUndoState(const CfDictionary& state, Ref<XError>* error,
                                                    const CfDictionary*) {
  try {
    restoreFrom(state);
    return true;
  } catch (const CXException& e) {
    ReportError("XFadeEnvelopeStage doUndoState", e.GetCode());
    envstate::setError(error, e.GetCode());
    return false;
  }
}
