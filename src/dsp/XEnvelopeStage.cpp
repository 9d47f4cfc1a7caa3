/*
 * Computes the gain along one straight ramp and converts the ramp to and from an undo dictionary.
 * Both evaluators take the length as an argument, so asking the delegate stays in stageLength()
 * and the arithmetic needs no lock. Each gain passes through finish() last, which rounds it and
 * mirrors an inverted stage. A restore reads the whole entry into a StageState before it stores
 * the first value.
 */
#include "dsp/XEnvelopeStage.h"

#include "core/ReportError.h"
#include "dsp/EnvelopeStateSupport.h"

namespace {
constexpr const char kStartKey[] = "stageStartValue";
constexpr const char kEndKey[] = "stageEndValue";
constexpr const char kOffsetKey[] = "stageFrameOffset";
constexpr const char kLengthKey[] = "stageLength";
constexpr const char kInvertedKey[] = "inverted";
constexpr const char kSymmetricKey[] = "symmetricInvValue";
}  // namespace

XEnvelopeStage::XEnvelopeStage() : XEnvelopeStage(1.0f, 1.0f, 0, 0) {}

XEnvelopeStage::XEnvelopeStage(float stageStartValue, float stageEndValue, uint64_t stageFrameOffset,
                               uint64_t stageLength) {
  setStageStartValue(stageStartValue);
  setStageEndValue(stageEndValue);
  setStageFrameOffset(stageFrameOffset);
  stageFramesLength_.store(int64_t(stageLength), std::memory_order_relaxed);
}

Ref<XEnvelopeStage> XEnvelopeStage::initWithUndoState(const CfDictionary& state) {
  if (!state.objectForKey(kClassName)) return {};
  Ref<XEnvelopeStage> s = makeRef<XEnvelopeStage>();
  if (!s->doUndoState(state, nullptr, nullptr)) return {};
  return s;
}

// The end value is read through the virtual getter, so the copy gets a subclass's answer rather
// than the stored field.
Ref<XEnvelopeStage> XEnvelopeStage::copy() const {
  Ref<XEnvelopeStage> c =
      makeRef<XEnvelopeStage>(float(stageStartValue()), float(stageEndValue()), stageFrameOffset(), 0);
  c->setInverted(isInverted());
  c->setSymmetricInvValue(symmetricInvValue());
  return c;
}

void XEnvelopeStage::setDelegate(XEnvelopeStageDelegate* delegate) {
  // The cast finds the CfObject behind the interface, which the weak reference needs. A delegate
  // that is no CfObject counts as none, and delegateIface_ is then null too.
  auto* obj = dynamic_cast<const CfObject*>(delegate);
  delegate_ = WeakRef<CfObject>(obj);
  delegateIface_ = obj ? delegate : nullptr;
}

XEnvelopeStageDelegate* XEnvelopeStage::delegate() const { return delegate_.expired() ? nullptr : delegateIface_; }

int64_t XEnvelopeStage::stageLength() const {
  // The strong reference keeps the owner alive until its answer is back; delegateIface_ alone
  // would not, and may dangle once the owner is gone.
  if (Ref<CfObject> d = delegate_.lock()) return delegateIface_->envelopeStageLength(this);
  return stageFramesLength_.load(std::memory_order_relaxed);
}

float XEnvelopeStage::valueAtFrame(uint64_t f, int64_t length) const noexcept {
  const double start = stageStartValue(), end = stageEndValue();
  const uint64_t offset = stageFrameOffset();
  double v;
  // The order of the tests matters: a frame before the offset must be caught before the unsigned f
  // - offset, and a negative length before its cast to unsigned. From 1.0 to 0.0 at offset 100
  // with length 50, frame 110 gives 0.8, frame 150 gives 0.0 on the line itself, and later frames
  // hold the end value.
  if (offset > f || length < 0)
    v = start;
  else if (offset + uint64_t(length) < f || length == 0)
    v = end;
  else
    v = start + (end - start) * double(f - offset) / double(length);
  return finish(v);
}

void XEnvelopeStage::valuesAtFrames(uint64_t f, int64_t length, float* out, uint64_t n) const noexcept {
  for (uint64_t k = 0; k < n; ++k) out[k] = valueAtFrame(f + k, length);
}

float XEnvelopeStage::valueAtStagePosition(uint64_t p, int64_t length) const noexcept {
  const double start = stageStartValue(), end = stageEndValue();
  double v;
  if (length < 0)
    v = start;
  else if (uint64_t(length) < p || length == 0)
    v = end;
  else
    v = start + (end - start) * double(p) / double(length);
  return finish(v);
}

bool XEnvelopeStage::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    ThrowIf(!state.isMutable(), kCXErrParam);
    Ref<CfDictionary> e = CfDictionary::make(true);
    envstate::putDouble(*e, kStartKey, stageStartValue());
    envstate::putDouble(*e, kEndKey, stageEndValue());
    envstate::putInt(*e, kOffsetKey, int64_t(stageFrameOffset()));
    // Saves the length in effect, which is the delegate's answer while there is one, not the own
    // field.
    envstate::putInt(*e, kLengthKey, stageLength());
    envstate::putBool(*e, kInvertedKey, isInverted());
    envstate::putDouble(*e, kSymmetricKey, symmetricInvValue(), CfNumberType::Float32);
    state.setObject(kClassName, e);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

XEnvelopeStage::StageState XEnvelopeStage::readStageState(const CfDictionary& state) {
  const CfDictionary& e = envstate::dictionary(state, kClassName);
  StageState s;
  s.start = envstate::readDouble(e, kStartKey);
  s.end = envstate::readDouble(e, kEndKey);
  s.offset = uint64_t(envstate::readInt(e, kOffsetKey));
  s.length = envstate::readInt(e, kLengthKey);
  s.inverted = envstate::readBool(e, kInvertedKey);
  s.symmetricInvValue = float(envstate::readDouble(e, kSymmetricKey));
  return s;
}

// Stores into the fields directly, past the virtual setters, so an override cannot alter or drop a
// restored value.
void XEnvelopeStage::applyStageState(const StageState& s) noexcept {
  startValue_.store(s.start, std::memory_order_relaxed);
  endValue_.store(s.end, std::memory_order_relaxed);
  frameOffset_.store(s.offset, std::memory_order_relaxed);
  stageFramesLength_.store(s.length, std::memory_order_relaxed);
  inverted_.store(s.inverted, std::memory_order_relaxed);
  symmetricInvValue_.store(s.symmetricInvValue, std::memory_order_relaxed);
}

bool XEnvelopeStage::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    applyStageState(readStageState(state));
    return true;
  } catch (const CXException& e) {
    ReportError("XEnvelopeStage doUndoState", e.GetCode());
    envstate::setError(error, e.GetCode());
    return false;
  }
}
