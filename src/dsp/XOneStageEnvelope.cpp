/*
 * Keeps two stages in a fixed order, the fade at index 0 and the hold at index 1, and works on
 * them through the two stage accessors. The fade length is not stored here: it is the distance
 * between the two stage offsets, so moving either stage changes it. Setters adjust the stages
 * first and then notify the delegate, which may also cap the end of the fade. Undo state consists
 * of the base envelope's stages plus the curve type, and the two must match for later edits of the
 * control point to work.
 */
#include "dsp/XOneStageEnvelope.h"

#include <algorithm>
#include <cstdio>

#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "dsp/EnvelopeStateSupport.h"

namespace {
constexpr const char kCurveTypeKey[] = "envelopeFadeCurveType";
}  // namespace

const double XOneStageEnvelope::kDefaultGainScale[8] = {-96, -48, -24, -12, -6, 0, 6, 12};

XOneStageEnvelope::XOneStageEnvelope(uint64_t offset, uint64_t length, double gainIn, double gainOut) {
  // The field already holds 0, so this returns at once; with another type it would reach for the
  // fade stage, which does not exist yet.
  setEnvelopeFadeCurveType(0);
  setTable(kDefaultGainScale, 8);
  Ref<XFadeEnvStageBezierEnvCntrlPoints> points = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(2u);
  appendEnvelopeStage(XFadeEnvelopeStage::initByBezier(points.get(), float(gainIn), float(gainOut), offset));
  // The hold's offset is what gives the fade its length; the fade stage itself is created with
  // length 0.
  appendEnvelopeStage(makeRef<XGainEnvelopeStage>(float(gainOut), offset + length));
}

Ref<XFadeEnvelopeStage> XOneStageEnvelope::envelopeFadeStage() const {
  return refCast<XFadeEnvelopeStage>(envelopeStageByIndex(0));
}

Ref<XGainEnvelopeStage> XOneStageEnvelope::envelopeHoldStage() const {
  return refCast<XGainEnvelopeStage>(envelopeStageByIndex(1));
}

uint64_t XOneStageEnvelope::frameOffset() const { return envelopeFadeStage()->stageFrameOffset(); }

// The unsigned difference is read as signed, so a hold placed before the fade gives a negative
// length instead of a huge one.
int64_t XOneStageEnvelope::envelopeFadeLength() const {
  return int64_t(envelopeHoldStage()->stageFrameOffset() - envelopeFadeStage()->stageFrameOffset());
}

// This is the end position of the fade, not its duration: offset 100 with length 50 gives 150.
uint64_t XOneStageEnvelope::envelopeTotLength() const { return envelopeHoldStage()->stageFrameOffset(); }

// Moves the whole fade and keeps its length unless the delegate's maximum cuts it. With a maximum
// of 1000 and a length of 200, offset 900 leaves a length of 100, and offset 1200 becomes 1000
// with length 0.
void XOneStageEnvelope::setFrameOffset(uint64_t o) {
  const Ref<XFadeEnvelopeStage> fade = envelopeFadeStage();
  const Ref<XGainEnvelopeStage> hold = envelopeHoldStage();
  // Taken before either stage moves, since the length comes from their offsets; a negative one
  // counts as 0.
  uint64_t length = uint64_t(std::max<int64_t>(envelopeFadeLength(), 0));
  Ref<CfObject> keep;
  if (XEnvelopeDelegate* d = liveDelegate(keep)) {
    const uint64_t m = d->envelopeTotLengthMaxValue(*this);
    o = std::min(o, m);
    if (length > m - o) length = m - o;
  }
  fade->setStageFrameOffset(o);
  hold->setStageFrameOffset(o + length);
  notifyChangeToDelegate(-1);
}

// With the end locked, the hold stays put and the start moves, so the length changes instead. With
// the hold at 1000, offset 400 asks for 600 frames; if the check grants 500, the fade starts at
// 500.
void XOneStageEnvelope::setFrameOffset(uint64_t o, bool lockEnvelopeEnd) {
  if (!lockEnvelopeEnd) {
    setFrameOffset(o);
    return;
  }
  const uint64_t h = envelopeHoldStage()->stageFrameOffset();
  o = std::min(o, h);
  // Both limits keep the unsigned subtractions from wrapping: the offset never exceeds h, and
  // neither does the granted length.
  const uint64_t length = std::min(checkMaxFadeLength(0, h - o, true), h);
  envelopeFadeStage()->setStageFrameOffset(h - length);
  notifyChangeToDelegate(-1);
}

void XOneStageEnvelope::setEnvelopeLength(uint64_t length) {
  const uint64_t offset = frameOffset();
  Ref<CfObject> keep;
  if (XEnvelopeDelegate* d = liveDelegate(keep)) {
    const uint64_t m = d->envelopeTotLengthMaxValue(*this);
    // Must come before m - offset is formed, which would wrap to a huge length and lift the cap.
    if (offset > m) {
      ReportError("ERROR in setEnvelopeLength", kCXErrIErr);
      return;
    }
    if (length > m - offset) length = m - offset;
  }
  envelopeHoldStage()->setStageFrameOffset(offset + length);
  notifyChangeToDelegate(-1);
}

float XOneStageEnvelope::envelopeGainInValue() const { return float(envelopeFadeStage()->stageStartValue()); }

void XOneStageEnvelope::setEnvelopeGainInValue(float gain) {
  envelopeFadeStage()->setStageStartValue(gain);
  notifyChangeToDelegate(0);
}

float XOneStageEnvelope::envelopeGainOutValue() const { return float(envelopeFadeStage()->stageEndValue()); }

// The hold has to follow the fade's end value, or the gain would jump where the fade hands over.
void XOneStageEnvelope::setEnvelopeGainOutValue(float gain) {
  envelopeFadeStage()->setStageEndValue(gain);
  envelopeHoldStage()->setEnvelopeGain(gain);
  notifyChangeToDelegate(-1);
}

float XOneStageEnvelope::normalizedGain(const CXTableValueUser* table, float gain) {
  if (!table) return gain;
  // Written as a negated test so that NaN also ends here, before the logarithm.
  if (!(gain > 0.0f)) return 0.0f;
  return float(table->PositionFromValue(float(XNumericalUtilities::ampTodB(gain))));
}

Ref<CfString> XOneStageEnvelope::gaindBText(float gain) {
  if (!(gain > 0.0f)) return CfString::fromUTF8("-INF");
  char text[64];
  std::snprintf(text, sizeof text, "%+02.2f", XNumericalUtilities::ampTodB(gain));
  return CfString::fromUTF8(text);
}

// A null array is reported even when the count is 0; a non-null array with count 0 returns success
// and leaves the table as it was. The table object is created on first use, and CXException
// failures come back as a code after being reported.
int32_t XOneStageEnvelope::setGainTable(std::unique_ptr<CXTableValueUser>& table, const double* values, uint32_t count,
                                        const char* where) {
  try {
    ThrowIfNil(values);
    if (count == 0) return 0;
    if (!table) table = std::make_unique<CXTableValueUser>();
    const OSStatus st = table->SetLogTable(values, count);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
    return e.GetCode();
  }
}

int32_t XOneStageEnvelope::setTable(const double* values, uint32_t count) {
  return setGainTable(tableValueUser_, values, count, "[XOneStageEnvelope setTable]");
}

// Type 0 puts both Bezier points on the user point, which pulls the curve towards it. Type 1
// ignores x and mirrors the points about the centre: y = 0.8 gives (0.2, 0.8) and (0.8, 0.2). For
// another type p is left unwritten.
bool XOneStageEnvelope::curvePoints(int32_t type, float x, float y, float p[4]) {
  if (type == 0) {
    p[0] = p[2] = x;
    p[1] = p[3] = y;
    return true;
  }
  if (type == 1) {
    p[0] = 1.0f - y;
    p[1] = y;
    p[2] = y;
    p[3] = 1.0f - y;
    return true;
  }
  return false;
}

void XOneStageEnvelope::setEnvelopeCntrlPoint(float x, float y) {
  float p[4];
  if (!curvePoints(envelopeFadeCurveType_, x, y, p)) return;
  const Ref<XFadeEnvelopeStage> fade = envelopeFadeStage();
  fade->setEnvFadeControlPoint(0, p[0], p[1]);
  fade->setEnvFadeControlPoint(1, p[2], p[3]);
  notifyChangeToDelegate(0);
}

int64_t XOneStageEnvelope::envelopeCntrlPoint(float* x, float* y) const {
  const Ref<XFadeEnvelopeStage> fade = envelopeFadeStage();
  float px = 0.5f, py = 0.5f;
  fade->envFadeControlPoint(0, &px, &py);
  // For type 1 the first Bezier point has x = 1 - y, which is not the user's x, so the centre is
  // answered instead.
  if (x) *x = envelopeFadeCurveType_ == 1 ? 0.5f : px;
  if (y) *y = py;
  return fade->stageLength();
}

// Carries the height over to the new type and rebuilds both points. From type 0 at (0.3, 0.7),
// type 1 gives (0.3, 0.7) and (0.7, 0.3); going back puts both points at (0.5, 0.7), as the old x
// is not kept.
void XOneStageEnvelope::setEnvelopeFadeCurveType(int32_t type) {
  if (type == envelopeFadeCurveType_) return;
  envelopeFadeCurveType_ = type;
  float x = 0.5f, y = 0.5f;
  envelopeCntrlPoint(&x, &y);
  // After a switch from type 1 the value read is 1 - y, which must not be taken for a user x.
  if (type == 0) x = 0.5f;
  setEnvelopeCntrlPoint(x, y);
}

// Sets one Bezier point directly, without the curve type's mapping, so the pair may afterwards fit
// neither type.
void XOneStageEnvelope::setEnvelopeCntrlPoint(uint64_t index, float x, float y) {
  if (index > 1) return;
  envelopeFadeStage()->setEnvFadeControlPoint(int64_t(index), x, y);
  notifyChangeToDelegate(0);
}

// The position decides the class, matching the order in which the constructor appends the stages
// and the casts in the accessors.
Ref<XEnvelopeStage> XOneStageEnvelope::allocEnvelopeStageWithUndoState(uint64_t position,
                                                                       const CfDictionary& stageState) {
  if (position == 0) return XFadeEnvelopeStage::initWithUndoState(stageState);
  if (position == 1) return XGainEnvelopeStage::initWithUndoState(stageState);
  return {};
}

// The accessors use indices 0 and 1 without checking, so any other number of stages is refused.
void XOneStageEnvelope::validateRestoredStages(const StageList& stages) const {
  ThrowIf(stages.size() != 2, kCXErrAsrt);
}

bool XOneStageEnvelope::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    ThrowIf(!XEnvelope::prepareUndoState(state, nullptr, userData), kCXErrAsrt);
    Ref<CfDictionary> e = CfDictionary::make(true);
    envstate::putInt(*e, kCurveTypeKey, envelopeFadeCurveType_);
    state.setObject(kClassName, e);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

bool XOneStageEnvelope::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    // Read this class's entry before anything is restored.
    const int64_t type = envstate::readInt(envstate::dictionary(state, kClassName), kCurveTypeKey);
    // An unknown type is refused before the base restores its stages, because curvePoints has no
    // mapping for it.
    ThrowIf(type != 0 && type != 1, kCXErrAsrt);
    ThrowIf(!XEnvelope::doUndoState(state, nullptr, userData), kCXErrAsrt);
    // The restored stages already carry the points of that type: mapping
    // the point again would change the restored curve.
    envelopeFadeCurveType_ = int32_t(type);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}
