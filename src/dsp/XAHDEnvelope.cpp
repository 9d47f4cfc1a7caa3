#include "dsp/XAHDEnvelope.h"

#include <algorithm>

#include "core/ReportError.h"
#include "dsp/EnvelopeStateSupport.h"
#include "dsp/XOneStageEnvelope.h"

namespace {
constexpr const char kAttackTypeKey[] = "envelopeAttackFadeCurveType";
constexpr const char kDecayTypeKey[] = "envelopeDecayFadeCurveType";
enum : uint64_t { kAttack = 0, kHold = 1, kDecay = 2, kHold2 = 3 };
}  // namespace

XAHDEnvelope::XAHDEnvelope(uint64_t o, uint64_t a, uint64_t h, uint64_t d) {
  setEnvelopeAttackFadeCurveType(0);
  setEnvelopeDecayFadeCurveType(0);
  setTable(XOneStageEnvelope::kDefaultGainScale, 8);
  Ref<XFadeEnvStageBezierEnvCntrlPoints> points = makeRef<XFadeEnvStageBezierEnvCntrlPoints>(2u);
  appendEnvelopeStage(XFadeEnvelopeStage::initByBezier(points.get(), 0.0f, 1.0f, o));
  appendEnvelopeStage(makeRef<XGainEnvelopeStage>(1.0f, o + a));
  appendEnvelopeStage(XFadeEnvelopeStage::initByBezier(points.get(), 1.0f, 0.0f, o + a + h));
  appendEnvelopeStage(makeRef<XGainEnvelopeStage>(0.0f, o + a + h + d));
}

Ref<XFadeEnvelopeStage> XAHDEnvelope::envelopeAttackStage() const {
  return refCast<XFadeEnvelopeStage>(envelopeStageByIndex(kAttack));
}
Ref<XGainEnvelopeStage> XAHDEnvelope::envelopeHoldStage() const {
  return refCast<XGainEnvelopeStage>(envelopeStageByIndex(kHold));
}
Ref<XFadeEnvelopeStage> XAHDEnvelope::envelopeDecayStage() const {
  return refCast<XFadeEnvelopeStage>(envelopeStageByIndex(kDecay));
}
Ref<XGainEnvelopeStage> XAHDEnvelope::envelopeHold2Stage() const {
  return refCast<XGainEnvelopeStage>(envelopeStageByIndex(kHold2));
}

void XAHDEnvelope::moveBy(uint64_t position, int64_t distance) {
  const uint64_t o = offsetOf(position);
  if (distance < 0 && uint64_t(-distance) > o)
    setOffsetOf(position, 0);
  else
    setOffsetOf(position, o + uint64_t(distance));
}

uint64_t XAHDEnvelope::attackFrameOffset() const { return offsetOf(kAttack); }

void XAHDEnvelope::setAttackFrameOffset(uint64_t o) {
  const int64_t d = int64_t(o - offsetOf(kAttack));
  for (uint64_t k = kAttack; k <= kHold2; ++k) moveBy(k, d);
}

void XAHDEnvelope::setAttackFrameOffset(uint64_t o, bool lockHoldStart) {
  if (!lockHoldStart) {
    setAttackFrameOffset(o);
    return;
  }
  setOffsetOf(kAttack, std::min(o, offsetOf(kHold)));
}

int64_t XAHDEnvelope::envelopeAttackLength() const { return int64_t(offsetOf(kHold) - offsetOf(kAttack)); }
int64_t XAHDEnvelope::envelopeHoldLength() const { return int64_t(offsetOf(kDecay) - offsetOf(kHold)); }
int64_t XAHDEnvelope::envelopeDecayLength() const { return int64_t(offsetOf(kHold2) - offsetOf(kDecay)); }
uint64_t XAHDEnvelope::envelopeTotLength() const { return offsetOf(kHold2); }
uint64_t XAHDEnvelope::envelopeLength() const { return offsetOf(kHold2) - offsetOf(kAttack); }

uint64_t XAHDEnvelope::setEnvelopeAttackLength(uint64_t length, bool lockLength) {
  const uint64_t attack = offsetOf(kAttack);
  if (lockLength) {
    const uint64_t decay = offsetOf(kDecay);
    if (decay < attack)
      length = 0;
    else if (length > decay - attack)
      length = decay - attack;
    setOffsetOf(kHold, attack + length);
  } else {
    const int64_t d = int64_t(length) - envelopeAttackLength();
    moveBy(kHold, d);
    moveBy(kDecay, d);
  }
  return uint64_t(std::max<int64_t>(envelopeAttackLength(), 0));
}

uint64_t XAHDEnvelope::setEnvelopeHoldLength(uint64_t length) {
  setOffsetOf(kDecay, offsetOf(kHold) + length);
  return length;
}

uint64_t XAHDEnvelope::setEnvelopeDecayLength(uint64_t length, bool lockLength) {
  if (lockLength) {
    const uint64_t hold = offsetOf(kHold), hold2 = offsetOf(kHold2);
    if (hold2 < hold)
      length = 0;
    else if (length > hold2 - hold)
      length = hold2 - hold;
    setOffsetOf(kDecay, hold2 - length);
  } else {
    setOffsetOf(kHold2, offsetOf(kDecay) + length);
  }
  return length;
}

uint64_t XAHDEnvelope::setEnvelopeLength(uint64_t length, bool lockAttackDecay) {
  const int64_t a = envelopeAttackLength(), h = envelopeHoldLength(), d = envelopeDecayLength();
  if (a < 0 || h < 0 || d < 0) {
    ReportError("XAHDEnvelope setEnvelopeLength", kCXErrIErr);
    return 0;
  }
  const int64_t l = int64_t(length);
  if (a + d < l) {
    const int64_t s = l - (a + h + d);
    moveBy(kDecay, s);
    moveBy(kHold2, s);
    return length;
  }
  if (lockAttackDecay) return uint64_t(a + h + d);
  setEnvelopeHoldLength(0);
  const int64_t d2 = d + h;
  const int64_t e = a + d2 - l;
  int64_t half = e / 2;
  int64_t newAttack;
  if (half >= a) {
    newAttack = 0;
    half = a;
  } else {
    newAttack = a - half;
  }
  const int64_t newDecay = std::max<int64_t>(d2 - (e - half), 0);
  setEnvelopeAttackLength(uint64_t(newAttack), false);
  setEnvelopeDecayLength(uint64_t(newDecay), false);
  return length;
}

int64_t XAHDEnvelope::envelopeGain(float* gainOut) const {
  if (gainOut) *gainOut = envelopeGainValue();
  return envelopeHoldLength();
}

float XAHDEnvelope::envelopeGainValue() const { return envelopeHoldStage()->envelopeGain(); }

void XAHDEnvelope::setEnvelopeGain(float gain) {
  envelopeAttackStage()->setStageEndValue(gain);
  envelopeHoldStage()->setEnvelopeGain(gain);
  envelopeDecayStage()->setStageStartValue(gain);
}

float XAHDEnvelope::envAttackStartGain() const { return float(envelopeAttackStage()->stageStartValue()); }
void XAHDEnvelope::setEnvAttackStartGain(float gain) { envelopeAttackStage()->setStageStartValue(gain); }
float XAHDEnvelope::envDecayEndGain() const { return envelopeHold2Stage()->envelopeGain(); }

void XAHDEnvelope::setEnvDecayEndGain(float gain) {
  envelopeDecayStage()->setStageEndValue(gain);
  envelopeHold2Stage()->setEnvelopeGain(gain);
}

float XAHDEnvelope::envelopeGainNormalizedValue() const {
  return XOneStageEnvelope::normalizedGain(tableValueUser_.get(), envelopeGainValue());
}

Ref<CfString> XAHDEnvelope::envelopeGaindBText() const { return XOneStageEnvelope::gaindBText(envelopeGainValue()); }

int32_t XAHDEnvelope::setTable(const double* values, uint32_t count) {
  try {
    ThrowIfNil(values);
    if (count == 0) return 0;
    if (!tableValueUser_) tableValueUser_ = std::make_unique<CXTableValueUser>();
    const OSStatus st = tableValueUser_->SetLogTable(values, count);
    ThrowIf(st != 0, st);
    return 0;
  } catch (const CXException& e) {
    ReportError("[XAHDEnvelope setTable]", e.GetCode());
    return e.GetCode();
  }
}

void XAHDEnvelope::setEnvelopeAttackCntrlPoint(float x, float y) {
  float p[4];
  if (!XOneStageEnvelope::curvePoints(attackCurveType_, x, y, p)) return;
  const Ref<XFadeEnvelopeStage> s = envelopeAttackStage();
  s->setEnvFadeControlPoint(0, p[0], p[1]);
  s->setEnvFadeControlPoint(1, p[2], p[3]);
}

void XAHDEnvelope::setEnvelopeDecayCntrlPoint(float x, float y) {
  // The falling curve is stored mirrored through the centre of the square.
  float p[4];
  if (!XOneStageEnvelope::curvePoints(decayCurveType_, x, y, p)) return;
  if (decayCurveType_ == 0) {
    for (float& v : p) v = 1.0f - v;
  } else {
    std::swap(p[0], p[2]);
    std::swap(p[1], p[3]);
  }
  const Ref<XFadeEnvelopeStage> s = envelopeDecayStage();
  s->setEnvFadeControlPoint(0, p[0], p[1]);
  s->setEnvFadeControlPoint(1, p[2], p[3]);
}

int64_t XAHDEnvelope::envelopeAttackCntrlPoint(float* x, float* y) const {
  const Ref<XFadeEnvelopeStage> s = envelopeAttackStage();
  float px = 0.5f, py = 0.5f;
  s->envFadeControlPoint(0, &px, &py);
  if (x) *x = attackCurveType_ == 1 ? 0.5f : px;
  if (y) *y = py;
  return envelopeAttackLength();
}

int64_t XAHDEnvelope::envelopeDecayCntrlPoint(float* x, float* y) const {
  const Ref<XFadeEnvelopeStage> s = envelopeDecayStage();
  float px = 0.5f, py = 0.5f;
  s->envFadeControlPoint(0, &px, &py);
  if (x) *x = decayCurveType_ == 1 ? 0.5f : 1.0f - px;
  if (y) *y = 1.0f - py;
  return envelopeDecayLength();
}

void XAHDEnvelope::setEnvelopeAttackFadeCurveType(int32_t type) {
  if (type == attackCurveType_) return;
  attackCurveType_ = type;
  if (numOfEnvelopeStages() != 4) return;
  float x = 0.5f, y = 0.5f;
  envelopeAttackCntrlPoint(&x, &y);
  if (type == 0) x = 0.5f;
  setEnvelopeAttackCntrlPoint(x, y);
}

void XAHDEnvelope::setEnvelopeDecayFadeCurveType(int32_t type) {
  if (type == decayCurveType_) return;
  decayCurveType_ = type;
  if (numOfEnvelopeStages() != 4) return;
  float x = 0.5f, y = 0.5f;
  envelopeDecayCntrlPoint(&x, &y);
  if (type == 0) x = 0.5f;
  setEnvelopeDecayCntrlPoint(x, y);
}

void XAHDEnvelope::setEnvelopeAttackCntrlPoint(uint64_t index, float x, float y) {
  if (index <= 1) envelopeAttackStage()->setEnvFadeControlPoint(int64_t(index), x, y);
}

void XAHDEnvelope::setEnvelopeDecayCntrlPoint(uint64_t index, float x, float y) {
  if (index <= 1) envelopeDecayStage()->setEnvFadeControlPoint(int64_t(index), x, y);
}

void XAHDEnvelope::setEnvelopeAttack(uint64_t length, bool lockLength, float x, float y) {
  setEnvelopeAttackLength(length, lockLength);
  setEnvelopeAttackCntrlPoint(x, y);
}

void XAHDEnvelope::setEnvelopeDecay(uint64_t length, bool lockLength, float x, float y) {
  setEnvelopeDecayLength(length, lockLength);
  setEnvelopeDecayCntrlPoint(x, y);
}

Ref<XEnvelopeStage> XAHDEnvelope::allocEnvelopeStageWithUndoState(uint64_t position, const CfDictionary& stageState) {
  if (position == kAttack || position == kDecay) return XFadeEnvelopeStage::initWithUndoState(stageState);
  if (position == kHold || position == kHold2) return XGainEnvelopeStage::initWithUndoState(stageState);
  return {};
}

void XAHDEnvelope::validateRestoredStages(const StageList& stages) const { ThrowIf(stages.size() != 4, kCXErrAsrt); }

bool XAHDEnvelope::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    ThrowIf(!XEnvelope::prepareUndoState(state, nullptr, userData), kCXErrAsrt);
    Ref<CfDictionary> e = CfDictionary::make(true);
    envstate::putInt(*e, kAttackTypeKey, attackCurveType_);
    envstate::putInt(*e, kDecayTypeKey, decayCurveType_);
    state.setObject(kClassName, e);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

bool XAHDEnvelope::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    const CfDictionary& e = envstate::dictionary(state, kClassName);
    const int64_t attack = envstate::readInt(e, kAttackTypeKey);
    const int64_t decay = envstate::readInt(e, kDecayTypeKey);
    ThrowIf((attack != 0 && attack != 1) || (decay != 0 && decay != 1), kCXErrAsrt);
    ThrowIf(!XEnvelope::doUndoState(state, nullptr, userData), kCXErrAsrt);
    // The restored stages carry their points already; see XOneStageEnvelope.
    attackCurveType_ = int32_t(attack);
    decayCurveType_ = int32_t(decay);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}
