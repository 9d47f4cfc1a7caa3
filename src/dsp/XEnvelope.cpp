#include "dsp/XEnvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ReportError.h"
#include "dsp/EnvelopeStateSupport.h"

namespace {
constexpr const char kCountKey[] = "numOfEnvelopeStages";
constexpr const char kDataKey[] = "envStageData";

// The next position: a whole frame, never below 0 nor past the last frame.
uint64_t advance(uint64_t f, float stripe) noexcept {
  const double next = double(f) + double(stripe);
  if (!(next > 0.0)) return 0;
  if (next >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
  return uint64_t(next);
}
}  // namespace

XEnvelope::XEnvelope() : stages_(std::make_unique<StageList>()) {}

int32_t XEnvelope::appendEnvelopeStage(const Ref<XEnvelopeStage>& stage) {
  try {
    ThrowIfNil(stage.get());
    const StageList& old = *stages_.current();
    stage->setDelegate(this);
    if (!old.empty()) {
      const Ref<XEnvelopeStage>& last = old.back();
      if (stage->stageFrameOffset() < last->stageFrameOffset()) stage->setStageFrameOffset(last->stageFrameOffset());
      stage->setStageStartValue(last->stageEndValue());
    }
    auto next = std::make_unique<StageList>(old);
    next->push_back(stage);
    stages_.publish(std::move(next));
    return 0;
  } catch (const CXException& e) {
    ReportError("appendEnvelopeStage", e.GetCode());
    return e.GetCode();
  }
}

int32_t XEnvelope::insertEnvelopeStageAt(uint64_t, const Ref<XEnvelopeStage>&) { return 0; }
int32_t XEnvelope::removeEnvelopeStageAt(uint64_t) { return 0; }

XEnvelope::StageList XEnvelope::envelopeStages() const {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  return *r.get();
}

void XEnvelope::setEnvelopeStages(StageList stages) { stages_.publish(std::make_unique<StageList>(std::move(stages))); }

uint64_t XEnvelope::numOfEnvelopeStages() const {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  return r->size();
}

void XEnvelope::setDelegate(XEnvelopeDelegate* delegate) {
  auto* obj = dynamic_cast<const CfObject*>(delegate);
  delegate_ = WeakRef<CfObject>(obj);
  delegateIface_ = obj ? delegate : nullptr;
}

XEnvelopeDelegate* XEnvelope::delegate() const { return delegate_.expired() ? nullptr : delegateIface_; }

XEnvelopeDelegate* XEnvelope::liveDelegate(Ref<CfObject>& keep) const {
  keep = delegate_.lock();
  return keep ? delegateIface_ : nullptr;
}

Ref<XEnvelopeStage> XEnvelope::envelopeStageByIndex(uint64_t index) const {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  return index < r->size() ? (*r.get())[index] : Ref<XEnvelopeStage>();
}

const XEnvelopeStage* XEnvelope::covering(const StageList& list, uint64_t f, int64_t* index) noexcept {
  if (index) *index = 0;
  if (list.empty()) return nullptr;
  for (size_t k = 0; k < list.size(); ++k) {
    const uint64_t offset = list[k]->stageFrameOffset();
    // Frames before the first stage belong to it.
    if (k == 0 && offset >= f) return list[0].get();
    if (offset > f) {
      if (index) *index = int64_t(k) - 1;
      return list[k - 1].get();
    }
  }
  if (index) *index = int64_t(list.size()) - 1;
  return list.back().get();
}

int64_t XEnvelope::lengthAt(const StageList& list, size_t k) noexcept {
  if (k + 1 >= list.size()) return -1;
  return int64_t(list[k + 1]->stageFrameOffset() - list[k]->stageFrameOffset());
}

Ref<XEnvelopeStage> XEnvelope::envelopeStageAt(uint64_t frame, int64_t* index) const {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  return Ref<XEnvelopeStage>::retain(const_cast<XEnvelopeStage*>(covering(*r.get(), frame, index)));
}

int64_t XEnvelope::envelopeStageLength(const XEnvelopeStage* stage) const {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  const StageList& list = *r.get();
  for (size_t k = 0; k < list.size(); ++k)
    if (list[k]->isEqual(stage)) return lengthAt(list, k);
  return 0;
}

float XEnvelope::envelopeValue(uint64_t frame) const noexcept {
  RealtimeSnapshot<StageList>::Reader r(stages_);
  int64_t index = 0;
  const XEnvelopeStage* s = covering(*r.get(), frame, &index);
  if (!s) return 1.0f;
  return s->valueAtFrame(frame, lengthAt(*r.get(), size_t(index)));
}

uint64_t XEnvelope::envelopeValue(uint64_t f, float* buffer, uint64_t n, float stripe) const noexcept {
  if (!buffer || n == 0) return 0;
  RealtimeSnapshot<StageList>::Reader r(stages_);
  const StageList& list = *r.get();
  int64_t index = 0;
  const XEnvelopeStage* s = covering(list, f, &index);
  uint64_t i = 0;
  while (s) {
    const int64_t length = lengthAt(list, size_t(index));
    const uint64_t offset = s->stageFrameOffset();
    uint64_t end = length >= 0 ? offset + uint64_t(length) : uint64_t(std::numeric_limits<int64_t>::max());
    bool use = true;
    if (length == 0) {
      // A first stage that starts late still gives the frames before it.
      if (index == 0 && offset != 0)
        end = offset;
      else
        use = false;
    }
    constexpr uint64_t kExactInDouble = uint64_t(1) << 53;
    if (use && stripe == 1.0f && f < kExactInDouble && end < kExactInDouble) {
      // Whole frames: the positions advance() gives, without its conversions;
      // a constant stage is asked once.
      const uint64_t run = end > f ? std::min<uint64_t>(n - i, end - f) : 1;
      if (s->hasConstantValue()) {
        std::fill(buffer + i, buffer + i + run, s->valueAtFrame(f, length));
      } else {
        s->valuesAtFrames(f, length, buffer + i, run);
      }
      i += run;
      f += run;
    } else if (use) {
      do {
        buffer[i++] = s->valueAtFrame(f, length);
        f = advance(f, stripe);
      } while (i < n && end > f);
    }
    if (i == n) break;
    ++index;
    s = size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
  }
  return i;
}

bool XEnvelope::isUnityOver(uint64_t f, uint64_t n) const noexcept {
  if (n == 0) return false;
  RealtimeSnapshot<StageList>::Reader r(stages_);
  const StageList& list = *r.get();
  int64_t index = 0;
  const XEnvelopeStage* s = covering(list, f, &index);
  if (!s) return false;
  const uint64_t last = f + (n - 1);
  // The stages from the one covering the first frame to the one covering the last.
  for (size_t k = size_t(index); k < list.size(); ++k) {
    const XEnvelopeStage* stage = list[k].get();
    if (k > size_t(index) && stage->stageFrameOffset() > last) break;
    const int64_t length = lengthAt(list, k);
    // A stage of no length gives no frame (but a late first one gives those before it).
    if (length == 0 && !(k == 0 && stage->stageFrameOffset() != 0)) continue;
    if (!stage->hasConstantValue() || stage->valueAtFrame(f, length) != 1.0f) return false;
  }
  return true;
}

void XEnvelope::notifyChangeToDelegate(int64_t stageID) {
  Ref<CfObject> keep;
  if (XEnvelopeDelegate* d = liveDelegate(keep)) d->envelopeChanged(*this, stageID);
}

uint64_t XEnvelope::checkMaxFadeLength(int64_t stageID, uint64_t length, bool lockNextStage) {
  Ref<CfObject> keep;
  if (XEnvelopeDelegate* d = liveDelegate(keep))
    return d->envelopeWantsToSetFadeLength(*this, stageID, length, lockNextStage);
  return length;
}

Ref<XEnvelopeStage> XEnvelope::allocEnvelopeStageWithUndoState(uint64_t, const CfDictionary& stageState) {
  return XEnvelopeStage::initWithUndoState(stageState);
}

void XEnvelope::prepareEnvelopeState(CfDictionary& state, const CfDictionary* userData) {
  ThrowIf(!state.isMutable(), kCXErrParam);
  const StageList list = envelopeStages();
  Ref<CfDictionary> e = CfDictionary::make(true);
  envstate::putInt(*e, kCountKey, int64_t(list.size()));
  if (!list.empty()) {
    Ref<CfArray> data = CfArray::make(true);
    for (const Ref<XEnvelopeStage>& s : list) {
      Ref<CfDictionary> d = CfDictionary::make(true);
      ThrowIf(!s->prepareUndoState(*d, nullptr, userData), kCXErrAsrt);
      data->appendObject(d);
    }
    e->setObject(kDataKey, data);
  }
  state.setObject(kClassName, e);
}

bool XEnvelope::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  try {
    prepareEnvelopeState(state, userData);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}

void XEnvelope::restoreEnvelopeState(const CfDictionary& state) {
  const CfDictionary& e = envstate::dictionary(state, kClassName);
  const int64_t count = envstate::readInt(e, kCountKey);
  ThrowIf(count < 0, kCXErrIErr);
  StageList restored;
  if (count > 0) {
    const CfArray* data = envstate::arrayOrNull(e, kDataKey);
    ThrowIf(!data || data->count() != uint64_t(count), kCXErrIErr);
    restored.reserve(data->count());
    for (size_t k = 0; k < data->count(); ++k) {
      auto* d = dynamic_cast<CfDictionary*>(data->objectAt(k));
      ThrowIf(!d, kCXErrIErr);
      Ref<XEnvelopeStage> s = allocEnvelopeStageWithUndoState(k, *d);
      ThrowIfNil(s.get());
      // Lengths follow from the offsets: they must not decrease.
      ThrowIf(k > 0 && s->stageFrameOffset() < restored.back()->stageFrameOffset(), kCXErrAsrt);
      restored.push_back(s);
    }
  }
  validateRestoredStages(restored);
  for (const Ref<XEnvelopeStage>& s : restored) s->setDelegate(this);
  setEnvelopeStages(std::move(restored));
}

bool XEnvelope::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    restoreEnvelopeState(state);
    return true;
  } catch (const CXException& e) {
    envstate::setError(error, e.GetCode());
    return false;
  }
}
