#include "effects/XBREVEffectAUWrapper.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "effects/XCAComponent.h"
#include "effects/XPullLock.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"

XBREVEffectAUWrapper::XBREVEffectAUWrapper(uint32_t numOfChannels, float sampleRate) : XBREVEffect(numOfChannels) {
  try {
    XBREVEffectAUWrapper::setSampleRate(sampleRate);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectAUWrapper::Initialize]", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectAUWrapper::~XBREVEffectAUWrapper() = default;

Ref<XCAComponent> XBREVEffectAUWrapper::xCAComponent() const {
  XLockGuard g(const_cast<XBREVEffectAUWrapper&>(*this));
  return component_;
}

OSStatus XBREVEffectAUWrapper::openUnit(uint32_t type, uint32_t subType, uint32_t manufacturer,
                                        const char* fullName) {
  auto unit = RubberBandTimePitchUnit::makeForDescription(type, subType, manufacturer);
  if (!unit) return FourCharCode("AEpn");
  const OSStatus status = unit->initialize(numOfChannels(), sampleRate());
  if (status != 0) return status;
  unit->setCompensatesStartDelay(mustCompensateLatency());
  XLockGuard g(*this);
  component_ = makeRef<XCAComponent>(CAComponent{type, subType, manufacturer, 0, 0, fullName, {}});
  ownedUnit_ = std::move(unit);
  unit_.store(ownedUnit_.get(), std::memory_order_release);
  return 0;
}

OSStatus XBREVEffectAUWrapper::setUnitParameter(uint32_t id, float value) {
  RubberBandTimePitchUnit* unit = auPlugIn();
  return unit ? unit->setParameter(id, value) : 0;
}

void XBREVEffectAUWrapper::dispose() {
  std::unique_ptr<RubberBandTimePitchUnit> closing;
  {
    XLockGuard g(*this);
    unit_.store(nullptr, std::memory_order_release);
    closing = std::move(ownedUnit_);
  }
  if (closing) closing->uninitialize();
  XBREVEffect::dispose();
}

void XBREVEffectAUWrapper::setMustCompensateLatency(bool v) {
  XBREVEffect::setMustCompensateLatency(v);
  if (RubberBandTimePitchUnit* unit = auPlugIn()) unit->setCompensatesStartDelay(v);
}

OSStatus XBREVEffectAUWrapper::cleanProcessorHistory() {
  XLockGuard g(*this);
  XBREVEffect::cleanProcessorHistory();
  if (RubberBandTimePitchUnit* unit = auPlugIn()) unit->reset();
  return 0;
}

uint32_t XBREVEffectAUWrapper::IOLatency() const {
  RubberBandTimePitchUnit* unit = auPlugIn();
  return unit ? unit->latency() : 0;
}

void XBREVEffectAUWrapper::setSampleRate(double rate) {
  if (rate == sampleRate()) return;
  XLockGuard g(*this);
  XBREVEffect::setSampleRate(rate);
  if (RubberBandTimePitchUnit* unit = auPlugIn()) {
    const OSStatus status = unit->setSampleRate(rate);
    if (status != 0) ReportError("[XBREVEffectAUWrapper setSampleRate]", status);
  }
  cleanProcessorHistory();
}

bool XBREVEffectAUWrapper::willProcessAudioBuffers() const {
  RubberBandTimePitchUnit* unit = auPlugIn();
  return XBREVEffect::willProcessAudioBuffers() && unit && unit->isInitialized();
}

uint32_t XBREVEffectAUWrapper::pullInput(void* context, float* const* buffers, uint32_t channels, uint32_t frames) {
  auto* self = static_cast<XBREVEffectAUWrapper*>(context);
  XSampleGiver* up = self->pullUpstream_;
  if (!up) return 0;
  uint32_t got = self->pullTail_
                     ? up->XSampleGiverGiveTail(self, buffers, channels, frames, self->pullPosition_, self->pullAsync_)
                     : up->XSampleGiverGive(self, buffers, channels, frames, self->pullPosition_, self->pullAsync_);
  got = std::min(got, frames);
  self->pullPosition_ += got;
  return got;
}

uint32_t XBREVEffectAUWrapper::giveThroughUnit(bool tail, float* const* buffers, uint32_t channels,
                                               uint32_t frames, uint64_t position, bool async) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return tail ? 0 : frames;
  auto passThrough = [&] {
    const uint32_t got = tail ? upstream->XSampleGiverGiveTail(this, buffers, channels, frames, position, async)
                              : upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
    setXSampleGiverLastNumOfFramesIGot(got);
    return got;
  };
  // Busy on the main thread (a rate change, a clean, dispose): the input
  // passes through for this cycle.
  if (!lockForPull(*this, async)) return passThrough();
  if (!willProcessAudioBuffers()) {
    const uint32_t got = passThrough();
    unlock();
    return got;
  }
  RubberBandTimePitchUnit* unit = auPlugIn();
  if (xSampleGiverLastOffsetValue() == kXSampleGiverNoOffset) setXSampleGiverLastOffsetValue(position);
  setCurrentPosition(position);
  pullUpstream_ = upstream;
  pullPosition_ = xSampleGiverLastOffsetValue();
  pullTail_ = tail;
  pullAsync_ = async;
  const uint32_t ch = std::min(channels, numOfChannels());
  float* at[RubberBandTimePitchUnit::kMaxChannels];
  const uint32_t mapped = std::min(ch, RubberBandTimePitchUnit::kMaxChannels);
  uint32_t made = 0;
  while (made < frames) {
    const uint32_t n = std::min(frames - made, RubberBandTimePitchUnit::kMaxFramesPerSlice);
    for (uint32_t c = 0; c < mapped; ++c) at[c] = buffers[c] + made;
    made += unit->render(at, mapped, n, &XBREVEffectAUWrapper::pullInput, this);
  }
  pullUpstream_ = nullptr;
  // Channels the unit does not make are silence, not what the caller left.
  for (uint32_t c = mapped; c < channels; ++c) std::fill(buffers[c], buffers[c] + frames, 0.0f);
  applyGain(buffers, mapped, made);
  XNumericalUtilities::clipSignalArray(buffers, mapped, made);
  setLastVMeterLevels(buffers, mapped, made);
  setCurrentPosition(position + made);
  setXSampleGiverLastOffsetValue(pullPosition_);
  // The input the output stands for: what the unit pulls includes its start
  // delay, which a render must not count as material used up.
  setXSampleGiverLastNumOfFramesIGot(tail ? made : numOfFramesToGive(made));
  unlock();
  return made;
}

uint32_t XBREVEffectAUWrapper::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                uint32_t frames, uint64_t position, bool async) {
  return giveThroughUnit(false, buffers, channels, frames, position, async);
}

uint32_t XBREVEffectAUWrapper::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                    uint32_t frames, uint64_t position, bool async) {
  return giveThroughUnit(true, buffers, channels, frames, position, async);
}

void XBREVEffectAUWrapper::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return;
  XLockGuard g(*this);
  // The unit primes itself (its start pad and delay) on its first render.
  upstream->XSampleGiverPreFill(this, position);
  setXSampleGiverLastOffsetValue(position);
}

void XBREVEffectAUWrapper::writeUnitPreset(CfDictionary& preset, const char* valueKey, float value,
                                           uint32_t overlap, bool peak) {
  preset.setObject(valueKey, CfNumber::fromDouble(value, CfNumberType::Float32));
  preset.setObject("overlap", CfNumber::fromDouble(double(overlap), CfNumberType::Float32));
  preset.setObject("peakLocking", CfNumber::fromDouble(peak ? 1.0 : 0.0, CfNumberType::Float32));
}

bool XBREVEffectAUWrapper::readUnitPreset(const CfDictionary& preset, const char* valueKey, const char* where,
                                          float& value, float& overlap, bool& peak) {
  try {
    const auto v = float(xundostate::real(preset, valueKey));
    const auto o = float(xundostate::real(preset, "overlap"));
    const auto p = float(xundostate::real(preset, "peakLocking"));
    value = v;
    overlap = std::trunc(o);
    peak = static_cast<int64_t>(p) != 0;
    return true;
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
    return false;
  }
}

uint32_t XBREVEffectAUWrapper::clipOverlap(float overlap) noexcept {
  return static_cast<uint32_t>(std::clamp(overlap, 3.0f, 32.0f));
}
