/*
 * Puts a hosted time-pitch unit between the consumer and this effect's upstream. The consumer's
 * pull takes the lock and has the plug-in render in slices; the plug-in then pulls the same
 * wrapper for input, is recognised as the asker and is answered straight from upstream. Where the
 * unit cannot run, the input passes through instead. The sample offset is handed to the plug-in
 * before each slice and taken back after it, so input reading continues across slices and pulls. A
 * subclass must call openUnit before parameters have any unit to reach.
 */
#include "effects/XBREVEffectAUWrapper.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XCAComponent.h"
#include "effects/XPullLock.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"

// The atomic pointer is published before setSampleRate, which finds the plug-in through it. If
// creation throws, the pointer may stay null, and the methods here treat that as having no
// plug-in.
XBREVEffectAUWrapper::XBREVEffectAUWrapper(uint32_t numOfChannels, float sampleRate) : XBREVEffect(numOfChannels) {
  try {
    plugin_ = makeRef<XAUPlugin>(numOfChannels);
    plugin_->setCurrentSampleRateDelegate(this);
    pluginPtr_.store(plugin_.get(), std::memory_order_release);
    XBREVEffectAUWrapper::setSampleRate(sampleRate);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectAUWrapper::Initialize]", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectAUWrapper::~XBREVEffectAUWrapper() = default;

Ref<XCAComponent> XBREVEffectAUWrapper::xCAComponent() const {
  XAUPlugin* plugin = auPlugIn();
  return plugin ? plugin->component() : Ref<XCAComponent>();
}

bool XBREVEffectAUWrapper::isUnitOpen() const noexcept {
  XAUPlugin* plugin = auPlugIn();
  return plugin && plugin->timePitchUnit();
}

// Rate and latency mode are set before opening. The sample giver and the ON state follow a
// successful open, so a failed one leaves this method without connecting the plug-in to the
// wrapper.
OSStatus XBREVEffectAUWrapper::openUnit(uint32_t type, uint32_t subType, uint32_t manufacturer) {
  XAUPlugin* plugin = auPlugIn();
  if (!plugin) return kCXErrNilP;
  Ref<XCAComponent> component = XAUPluginsManager::findComponent(type, subType, manufacturer);
  if (!component) return kXAudioEffectPlugInNotInstalled;
  plugin->setSampleRate(sampleRate());
  plugin->setMustCompensateLatency(mustCompensateLatency());
  const OSStatus status = plugin->open(component);
  if (status != 0) return status;
  // The plug-in's input is this effect's upstream, reached through the wrapper.
  plugin->setSampleGiver(CfRef::retain(this));
  // From here the wrapper holds the plug-in and the plug-in has a retained reference back, so the
  // pair relies on dispose to be taken apart.
  plugin->setIsON(true);
  return 0;
}

OSStatus XBREVEffectAUWrapper::setUnitParameter(uint32_t id, float value) {
  XAUPlugin* plugin = auPlugIn();
  return plugin && isUnitOpen() ? plugin->setUnitParameter(id, value) : 0;
}

// 7.9 becomes 7 and 40 becomes 32. A non-finite value is dropped first, since NaN passes the clamp
// and has no defined conversion to an integer. The value is stored and remembered even with no
// unit open.
void XBREVEffectAUWrapper::setOverlap(float overlap) {
  if (!std::isfinite(overlap)) return;
  const auto o = static_cast<uint32_t>(std::clamp(overlap, 3.0f, 32.0f));
  overlap_.store(o);
  rememberOverlap(o);
  if (!isUnitOpen()) return;
  setUnitParameter(RubberBandTimePitchUnit::kOverlap, float(o));
  notifyBREVEffectParameterChanged();
}

void XBREVEffectAUWrapper::setPeakLocking(bool on) {
  peakLocking_.store(on);
  if (!isUnitOpen()) return;
  peakLockingStatus(setUnitParameter(RubberBandTimePitchUnit::kPeakLocking, on ? 1.0f : 0.0f));
  notifyBREVEffectParameterChanged();
}

// Taking the lock waits for a render in progress, and a later pull finds a null pointer and passes
// its input through. The plug-in is closed after the lock is released, so the pull is not held up
// by it. On a second call there is no plug-in left and just the base's dispose runs.
void XBREVEffectAUWrapper::dispose() {
  Ref<XAUPlugin> closing;
  {
    XLockGuard g(*this);
    pluginPtr_.store(nullptr, std::memory_order_release);
    closing = std::move(plugin_);
  }
  if (closing) closing->dispose();
  XBREVEffect::dispose();
}

void XBREVEffectAUWrapper::setMustCompensateLatency(bool v) {
  XBREVEffect::setMustCompensateLatency(v);
  if (XAUPlugin* plugin = auPlugIn()) plugin->setMustCompensateLatency(v);
}

OSStatus XBREVEffectAUWrapper::cleanProcessorHistory() {
  XLockGuard g(*this);
  XBREVEffect::cleanProcessorHistory();
  if (XAUPlugin* plugin = auPlugIn()) plugin->cleanProcessorHistory();
  return 0;
}

uint32_t XBREVEffectAUWrapper::IOLatency() const {
  XAUPlugin* plugin = auPlugIn();
  return plugin ? plugin->IOLatency() : 0;
}

// An unchanged rate returns early and keeps the history. Otherwise cleanProcessorHistory takes the
// same lock again inside this one, so the lock must allow re-entry by its own thread.
void XBREVEffectAUWrapper::setSampleRate(double rate) {
  if (rate == sampleRate()) return;
  XLockGuard g(*this);
  XBREVEffect::setSampleRate(rate);
  if (XAUPlugin* plugin = auPlugIn()) plugin->setSampleRate(rate);
  cleanProcessorHistory();
}

bool XBREVEffectAUWrapper::willProcessAudioBuffers() const {
  XAUPlugin* plugin = auPlugIn();
  return XBREVEffect::willProcessAudioBuffers() && plugin && plugin->isON() && plugin->isInitialized() &&
         plugin->timePitchUnit();
}

// Answers two different askers. The consumer gets rendered output under the lock; the plug-in,
// pulling in the middle of that render, gets upstream input without locking again. With no
// upstream a normal pull reports all frames and leaves the buffers as they were, while a tail
// reports 0.
uint32_t XBREVEffectAUWrapper::giveThroughUnit(XSampleGiver* asker, bool tail, float* const* buffers, uint32_t channels,
                                               uint32_t frames, uint64_t position, bool async) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return tail ? 0 : frames;
  // The unit pulling its input: answered from upstream, under the lock the
  // wrapper already holds for the render in progress.
  XAUPlugin* plugin = auPlugIn();
  if (plugin && asker == static_cast<XSampleGiver*>(plugin))
    return pullTail_ ? upstream->XSampleGiverGiveTail(this, buffers, channels, frames, position, async)
                     : upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
  // Without the unit, input and output match one to one, so the frames received are also recorded
  // as the input used.
  auto passThrough = [&] {
    const uint32_t got = tail ? upstream->XSampleGiverGiveTail(this, buffers, channels, frames, position, async)
                              : upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
    setXSampleGiverLastNumOfFramesIGot(got);
    return got;
  };
  // Busy on the main thread (a rate change, a clean, dispose): the input
  // passes through for this cycle.
  if (!lockForPull(*this, async)) return passThrough();
  // Checked with the lock held, because dispose or a switch-off may have come before it was taken.
  // From here on each return must unlock first.
  if (!willProcessAudioBuffers()) {
    const uint32_t got = passThrough();
    unlock();
    return got;
  }
  // Read again under the lock: dispose may have taken it meanwhile.
  plugin = auPlugIn();
  // On the first pull no offset exists yet, so input reading starts at the requested position.
  if (xSampleGiverLastOffsetValue() == kXSampleGiverNoOffset) setXSampleGiverLastOffsetValue(position);
  setCurrentPosition(position);
  // The loop below always calls the plug-in's ordinary give, so this flag is what tells the nested
  // pull to ask upstream for its tail. It must be cleared before unlocking.
  pullTail_ = tail;
  const uint32_t mapped = std::min({channels, numOfChannels(), XAUPlugin::kMaxChannels});
  float* at[XAUPlugin::kMaxChannels];
  uint32_t made = 0;
  // A short slice moves on by what was made and the rest is asked for again; 0 ends the loop,
  // which would otherwise never finish. If the slice limit were 4096, 10000 frames would be asked
  // for as 4096, 4096 and 1808.
  while (made < frames) {
    const uint32_t n = std::min(frames - made, XAUPlugin::kMaxFramesPerSlice);
    for (uint32_t c = 0; c < mapped; ++c) at[c] = buffers[c] + made;
    // The plug-in reads its input from where the wrapper's last pull ended.
    plugin->setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue());
    const uint32_t got = plugin->XSampleGiverGive(this, at, mapped, n, position + made, async);
    // Taken back so that the next slice, or the next pull, reads input from where this one
    // stopped.
    setXSampleGiverLastOffsetValue(plugin->xSampleGiverLastOffsetValue());
    if (got == 0) break;
    made += got;
  }
  pullTail_ = false;
  // Channels the unit does not make, and frames it did not, are silence.
  for (uint32_t c = 0; c < channels; ++c) {
    // With 4 channels, 2 of them mapped, and 300 of 512 frames made, the first two are silent from
    // frame 300 and the other two throughout.
    const uint32_t from = c < mapped ? made : 0;
    std::fill(buffers[c] + from, buffers[c] + frames, 0.0f);
  }
  // Gain comes before the clip, so boosted peaks are caught, and the meters read the result that
  // leaves the effect.
  applyGain(buffers, mapped, made);
  XNumericalUtilities::clipSignalArray(buffers, mapped, made);
  setLastVMeterLevels(buffers, mapped, made);
  // The position moves in output frames, while the count recorded next is in input frames: 512
  // made at a stretch rate of 0.5 counts as 256.
  setCurrentPosition(position + made);
  // The input the output stands for: what the unit pulls includes its start
  // delay, which a render must not count as material used up.
  setXSampleGiverLastNumOfFramesIGot(tail ? made : numOfFramesToGive(made));
  unlock();
  return made;
}

bool XBREVEffectAUWrapper::rendersWholeRange() const {
  const XAUPlugin* plugin = auPlugIn();
  return plugin && plugin->timePitchUnit() && plugin->timePitchUnit()->isInitialized() && willProcessAudioBuffers();
}

// Holds the lock for the whole render, so both callbacks run under it and other lock users wait
// until the end. Unlike the block pull, it updates neither the meters nor the current position.
OSStatus XBREVEffectAUWrapper::renderWholeRange(uint64_t length, const RangeReader& read, const RangeWriter& write) {
  XLockGuard g(*this);
  XAUPlugin* plugin = auPlugIn();
  RubberBandTimePitchUnit* unit = plugin ? plugin->timePitchUnit() : nullptr;
  if (!unit) return kCXErrNilP;
  const uint32_t channels = std::min(numOfChannels(), unit->numOfChannels());
  auto in = [&](float* const* buffers, uint64_t offset, uint32_t frames) {
    return read(buffers, channels, offset, frames);
  };
  // The wrapper's own gain and clip, as on the block-by-block pull.
  auto out = [&](float* const* buffers, uint32_t frames) {
    applyGain(buffers, channels, frames);
    XNumericalUtilities::clipSignalArray(buffers, channels, frames);
    return write(buffers, channels, frames);
  };
  return unit->renderOffline(length, in, out);
}

uint32_t XBREVEffectAUWrapper::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                uint32_t frames, uint64_t position, bool async) {
  return giveThroughUnit(asker, false, buffers, channels, frames, position, async);
}

uint32_t XBREVEffectAUWrapper::XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                    uint32_t frames, uint64_t position, bool async) {
  return giveThroughUnit(asker, true, buffers, channels, frames, position, async);
}

// Moves the read offset to the new position, so the next pull does not go on from the old place.
void XBREVEffectAUWrapper::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return;
  XLockGuard g(*this);
  // The unit primes itself (its start pad and delay) on its first render.
  upstream->XSampleGiverPreFill(this, position);
  setXSampleGiverLastOffsetValue(position);
}

void XBREVEffectAUWrapper::writeUnitPreset(CfDictionary& preset, const char* valueKey, float value, uint32_t overlap,
                                           bool peak) {
  preset.setObject(valueKey, CfNumber::fromDouble(value, CfNumberType::Float32));
  preset.setObject("overlap", CfNumber::fromDouble(double(overlap), CfNumberType::Float32));
  preset.setObject("peakLocking", CfNumber::fromDouble(peak ? 1.0 : 0.0, CfNumberType::Float32));
}

// The entries are read into locals first, so a throw on the third leaves the caller's variables
// untouched.
bool XBREVEffectAUWrapper::readUnitPreset(const CfDictionary& preset, const char* valueKey, const char* where,
                                          float& value, float& overlap, bool& peak) {
  try {
    const auto v = float(xundostate::real(preset, valueKey));
    const auto o = float(xundostate::real(preset, "overlap"));
    const auto p = float(xundostate::real(preset, "peakLocking"));
    value = v;
    overlap = std::trunc(o);
    // The fraction is dropped before the test: 0.5 reads as off, 1.0 as on.
    peak = static_cast<int64_t>(p) != 0;
    return true;
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
    return false;
  }
}
