/*
 * Hosts one plug-in as a stage in a pull chain: a request for frames pulls input from upstream,
 * runs it through an LV2 instance or a time and pitch unit, and maps the result onto the caller's
 * channels. open() builds one of the two units, after close() has taken away the one before.
 * Renders, state changes and unit swaps share one lock, and a pull that cannot take it passes its
 * input on. Preset files, compare, clipboard and undo move one kind of state dictionary through
 * currentAUPreset() and setCurrentAUPreset(). The running positions decide when a
 * latency-compensated unit must be primed again.
 */
#include "effects/XAUPlugin.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiofile/XUndoStateValues.h"
#include "core/AlertFunctions.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "effects/XAUPluginEventListener.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XCAAUPresetFile.h"
#include "effects/XPullLock.h"
#include "midi/XMIDIClockGenerator.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIPacket.h"
#include "midi/XMIDIPort.h"
#include "platform/audiounit/LV2Instance.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SafeFileReplace.h"

namespace {

constexpr const char kPresetDataKey[] = "presetData";
constexpr const char kStatePluginKey[] = "plugin";
constexpr const char kStateTextKey[] = "state";
constexpr uint32_t kPreFillChunk = 512;
constexpr const char kPresetNameKey[] = "name";

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// One opener for all plug-ins of the process. It is atomic because it can be replaced while
// another thread opens an instance.
std::atomic<XAUPlugin::InstanceOpener> gInstanceOpener{&LV2Instance::open};

void showLoadAlert(OSStatus status) {
  const std::string message = localized("Sorry, an error happened. It was not possible to load this AU plug-in.");
  ShowAlert(message.c_str(), nullptr, status, nullptr);
}

void throwIfFailed(OSStatus status) {
  if (status != 0) ThrowCX(status);
}

// A missing key and a value that is not a string both give an empty string, which
// setCurrentAUPreset() then refuses.
std::string text(const CfDictionary& d, std::string_view key) {
  auto* s = dynamic_cast<CfString*>(d.objectForKey(key));
  return s ? s->toUTF8() : std::string();
}

// Null for empty bytes and for a property list whose root is not a dictionary.
Ref<CfDictionary> stateFromBytes(const std::vector<uint8_t>& bytes) {
  CfRef value = bytes.empty() ? CfRef() : PropertyList::parse(bytes);
  return Ref<CfDictionary>::retain(dynamic_cast<CfDictionary*>(value.get()));
}

}  // namespace

XAUPlugin::XAUPlugin(uint32_t numOfChannels) : XAudioEffect(numOfChannels) { setEffectID(kClassName); }

XAUPlugin::~XAUPlugin() = default;

// With no component loaded this counts as an effect. The answer matters to the render, which
// compensates latency for effects only.
bool XAUPlugin::isAnEffect() const noexcept {
  return !component_ || component_->component().type != kXPluginTypeInstrument;
}

// Stands in while no rate is set: a sampleRate() of 0 gives 44100, so a unit can be opened before
// the chain knows its rate.
double XAUPlugin::hostRate() {
  const double rate = sampleRate();
  return rate > 0 ? rate : 44100.0;
}

// Null brings back LV2Instance::open. Instances that are already open stay as they are.
void XAUPlugin::setInstanceOpener(InstanceOpener opener) {
  gInstanceOpener.store(opener ? opener : &LV2Instance::open);
}

// Answers 0 only with an instance in `out`. An opener that gives neither an instance nor a status
// becomes kCXErrAsrt, so a caller can rely on the status alone.
OSStatus XAUPlugin::openInstance(double rate, std::unique_ptr<LV2Instance>& out) {
  int32_t status = 0;
  out = gInstanceOpener.load()(component_->component().uri, rate, &status);
  if (!out) return status ? status : kCXErrAsrt;
  // The render depends on these limits: pullInto() keeps its input pointers in an array of
  // kMaxChannels, and the mixdown divides by the number of outputs. Zero inputs are allowed, for
  // units that only generate sound.
  if (out->numOfAudioOutputs() == 0 || out->numOfAudioOutputs() > kMaxChannels ||
      out->numOfAudioInputs() > kMaxChannels) {
    out.reset();
    return kCXErrIErr;
  }
  return 0;
}

OSStatus XAUPlugin::openTimePitchUnit(std::unique_ptr<RubberBandTimePitchUnit>& out) {
  const CAComponent& c = component_->component();
  out = RubberBandTimePitchUnit::makeForDescription(c.type, c.subType, c.manufacturer);
  if (!out) return kCXErrAsrt;
  // A chain wider than the unit's maximum gets a narrower unit; renderTimePitch() silences the
  // channels beyond it.
  const OSStatus status = out->initialize(std::min(numOfChannels(), RubberBandTimePitchUnit::kMaxChannels), hostRate());
  if (status != 0) {
    out.reset();
    return status;
  }
  out->setCompensatesStartDelay(mustCompensateLatency());
  return 0;
}

// Answers 0 or the status of the failure, which has by then been logged and shown. After a failure
// there is no unit, so XSampleGiverGive() passes the audio through. The steps after the swap read
// the new unit and must stay behind it.
OSStatus XAUPlugin::open(const Ref<XCAComponent>& component) {
  close();
  OSStatus status = 0;
  try {
    ThrowIf(!component, kCXErrNilP);
    const CAComponent& c = component->component();
    const bool timePitch = RubberBandTimePitchUnit::isOwnDescription(c.type, c.subType, c.manufacturer);
    ThrowIf(!timePitch && c.uri.empty(), kCXErrNilP);
    // Made outside the lock and swapped in: no pull waits for the opening.
    component_ = component;
    // Both openers read component_, so it is set before they run. The new unit stays local until
    // it has opened without error.
    std::unique_ptr<LV2Instance> unit;
    std::unique_ptr<RubberBandTimePitchUnit> timePitchUnit;
    status = timePitch ? openTimePitchUnit(timePitchUnit) : openInstance(hostRate(), unit);
    throwIfFailed(status);
    {
      // The unit, its channel count and the initialized flag change in one locked step, so a
      // render sees either no unit or a complete one. A position of -1 means that nothing has been
      // rendered yet.
      XLockGuard g(*this);
      unit_ = std::move(unit);
      timePitch_ = std::move(timePitchUnit);
      numOfIOChannels_ = unit_ ? unit_->numOfAudioOutputs() : timePitch_->numOfChannels();
      auInitialized_ = true;
      currentPosition_ = -1;
      auSampleTime_ = 0;
    }
    setWantsMidi(c.type == kXPluginTypeMusicEffect || c.type == kXPluginTypeInstrument);
    const std::string& man = component->manufacturerName();
    const std::string& name = component->unitName();
    audioEffectName_ =
        !name.empty() ? name : (!component->component().fullName.empty() ? component->component().fullName : "Unknown");
    manufactoryName_ = man.empty() ? "Unknown" : man;
    // The plug-in starts at its ports' defaults, its own first program: the
    // factory presets, sorted by label, need not begin with it.
    setCurrentPresetIndex(0);
    setCurrentPresetName(numOfInternalPresets() > 0 ? presetName(0) : std::string());
    // Takes the freshly opened state as the reference for comparing, which is why unit_ must
    // already be in place.
    resetComparePreset();
    if (!timePitch) presetFile_ = std::make_unique<XCAAUPresetFile>(man, name);
    listener_ = std::make_unique<XAUPluginEventListener>(*this);
    // A time and pitch unit reads its input from where its consumer first asks.
    setXSampleGiverLastOffsetValue(timePitch ? kXSampleGiverNoOffset : 0);
    return 0;
  } catch (const CXException& e) {
    status = e.GetCode();
    ReportError("XAUPlugin open", status);
    if (status != 0) showLoadAlert(status);
    return status;
  }
}

// Can be called with nothing open. The listener refers to this object and its unit, so it goes
// first.
void XAUPlugin::close() {
  listener_.reset();
  presetFile_.reset();
  // Declared outside the locked block: the units are moved out under the lock but destroyed after
  // it is released, so a render does not wait for their teardown.
  std::unique_ptr<LV2Instance> old;
  std::unique_ptr<RubberBandTimePitchUnit> oldTimePitch;
  {
    XLockGuard g(*this);
    old = std::move(unit_);
    oldTimePitch = std::move(timePitch_);
    auInitialized_ = false;
    numOfIOChannels_ = 0;
    component_ = {};
  }
  old.reset();
  if (oldTimePitch) oldTimePitch->uninitialize();
  setWantsMidi(false);
  comparePreset_ = {};
  lastPreset_ = {};
  canComparePreset_ = isComparingPreset_ = false;
  audioEffectName_ = "Unknown";
  manufactoryName_ = "Unknown";
}

void XAUPlugin::dispose() {
  close();
  XAudioEffect::dispose();
}

// Moves the plug-in to a new rate. A time and pitch unit changes in place, while an LV2 instance
// is replaced by a new one opened at that rate. On failure the plug-in is marked as not
// initialized and the render passes its input through.
void XAUPlugin::setSampleRate(double rate) {
  XAudioEffect::setSampleRate(rate);
  if (timePitch_) {
    // An equal rate is skipped only while the unit runs; after a failed change the same rate is
    // tried again.
    if (timePitch_->sampleRate() == hostRate() && auInitialized_) return;
    // The unit rebuilds its stretcher under its own lock; the render passes
    // its input through meanwhile.
    const OSStatus status = timePitch_->setSampleRate(hostRate());
    {
      XLockGuard g(*this);
      auInitialized_ = status == 0;
    }
    if (status != 0) {
      ReportError("XAUPlugin setSampleRate", status);
      // A run of failures shows one alert. The flag is cleared by the next success, so a later
      // failure is shown again.
      if (!reinitAlertShown_) {
        reinitAlertShown_ = true;
        showLoadAlert(status);
      }
    } else {
      reinitAlertShown_ = false;
    }
    cleanProcessorHistory();
    return;
  }
  if (!unit_ || !component_) return;
  if (unit_->sampleRate() == hostRate()) {
    // Back at the rate of the instance kept through a failed change: it runs again.
    if (!auInitialized_) {
      {
        XLockGuard g(*this);
        auInitialized_ = true;
      }
      reinitAlertShown_ = false;
      cleanProcessorHistory();
    }
    return;
  }
  try {
    // The new instance takes the old one's state before it is swapped in.
    std::string state;
    {
      XLockGuard g(*this);
      state = unit_->saveState();
    }
    std::unique_ptr<LV2Instance> fresh;
    const OSStatus status = openInstance(hostRate(), fresh);
    // The old instance stays in unit_ but is marked as down, so a return to its rate can start it
    // again. The throw leaves this block and so frees the lock before the alert is shown.
    if (status != 0) {
      XLockGuard g(*this);
      auInitialized_ = false;
      throwIfFailed(status);
    }
    if (!state.empty()) fresh->restoreState(state);
    {
      XLockGuard g(*this);
      // After the swap `fresh` owns the old instance, which is destroyed at the end of the try
      // block, outside the lock.
      fresh.swap(unit_);
      numOfIOChannels_ = unit_->numOfAudioOutputs();
      auInitialized_ = true;
    }
    reinitAlertShown_ = false;
  } catch (const CXException& e) {
    // Reported once; the audio passes through while the unit is down.
    ReportError("XAUPlugin setSampleRate", e.GetCode());
    if (!reinitAlertShown_) {
      reinitAlertShown_ = true;
      showLoadAlert(e.GetCode());
    }
  }
  // Reached after success and failure alike: positions from before the change no longer fit the
  // unit.
  cleanProcessorHistory();
}

void XAUPlugin::setMustCompensateLatency(bool v) {
  XAudioEffect::setMustCompensateLatency(v);
  if (timePitch_) timePitch_->setCompensatesStartDelay(v);
}

uint32_t XAUPlugin::IOLatency() const {
  if (timePitch_) return timePitch_->latency();
  return unit_ ? unit_->latency() : 0;
}

// Forgets the audio held in the units and the running position. With -1 no requested position
// matches, so the next compensated render primes the unit again, and one without compensation
// restarts the sample time at 0.
OSStatus XAUPlugin::cleanProcessorHistory() {
  XLockGuard g(*this);
  XAudioEffect::cleanProcessorHistory();
  if (unit_ && auInitialized_) unit_->reset();
  if (timePitch_) timePitch_->reset();
  currentPosition_ = -1;
  return 0;
}

// For an LV2 unit the id is the index into its controls, and one past the end answers kCXErrParam.
// With no unit open the value is dropped and the answer is 0.
OSStatus XAUPlugin::setUnitParameter(uint32_t id, float value) {
  if (timePitch_) return timePitch_->setParameter(id, value);
  if (!unit_) return 0;
  if (id >= unit_->controls().size()) return kCXErrParam;
  unit_->setControlValue(id, value);
  return 0;
}

float XAUPlugin::unitParameter(uint32_t id) const {
  if (timePitch_) return timePitch_->parameter(id);
  return unit_ ? unit_->controlValue(id) : 0.0f;
}

// Called back by the time and pitch unit from inside render(), possibly several times for one
// block. Each call goes on where the last one stopped, through pullPosition_, and pullGot_ sums up
// the input used. Outside a render pullUpstream_ is null and the answer is 0 frames.
uint32_t XAUPlugin::pullTimePitchInput(void* context, float* const* buffers, uint32_t channels, uint32_t frames) {
  auto* self = static_cast<XAUPlugin*>(context);
  XSampleGiver* up = self->pullUpstream_;
  if (!up) return 0;
  const uint32_t got =
      std::min(up->XSampleGiverGive(self, buffers, channels, frames, self->pullPosition_, self->pullAsync_), frames);
  self->pullPosition_ += got;
  self->pullGot_ += got;
  return got;
}

// Stretching uses a different number of input frames than it makes, so two positions are kept:
// currentPosition_ counts output and the last offset counts input. If the first request is 512
// frames at 1000 and the unit pulls 700, output stands at 1512 and input at 1700. The next
// request, at 1512, then reads on from 1700. The caller must hold the lock.
uint32_t XAUPlugin::renderTimePitch(XSampleGiver* upstream, float* const* buffers, uint32_t channels, uint32_t frames,
                                    uint64_t position, bool async) {
  RubberBandTimePitchUnit& u = *timePitch_;
  const uint32_t n = std::min(channels, u.numOfChannels());
  // Only the first render after opening takes its input offset from the request. Later ones must
  // not, because the requested position follows the output.
  if (xSampleGiverLastOffsetValue() == kXSampleGiverNoOffset) setXSampleGiverLastOffsetValue(position);
  pullUpstream_ = upstream;
  pullPosition_ = xSampleGiverLastOffsetValue();
  pullGot_ = 0;
  pullAsync_ = async;
  const uint32_t made = std::min(u.render(buffers, n, frames, &XAUPlugin::pullTimePitchInput, this), frames);
  pullUpstream_ = nullptr;
  // Channels the unit does not make are silence, not what the caller left.
  for (uint32_t c = n; c < channels; ++c) std::memset(buffers[c], 0, frames * sizeof(float));
  if (currentPosition_ < 0) currentPosition_ = static_cast<int64_t>(position);
  currentPosition_ += made;
  auSampleTime_ += pullGot_;
  setXSampleGiverLastNumOfFramesIGot(pullGot_);
  setXSampleGiverLastOffsetValue(pullPosition_);
  return made;
}

// Hands the caller's own buffers upstream, so the input arrives in place and no unit is involved.
void XAUPlugin::passThrough(XSampleGiver* upstream, float* const* buffers, uint32_t channels, uint32_t frames,
                            uint64_t position, bool async, uint32_t* answer) {
  *answer = upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
  setXSampleGiverLastNumOfFramesIGot(*answer);
}

// Fills the unit's input buffers and answers the frames that upstream really gave. A unit without
// inputs asks nothing of upstream and counts as fully served.
uint32_t XAUPlugin::pullInto(XSampleGiver* upstream, uint32_t frames, uint64_t position, bool async) {
  LV2Instance& u = *unit_;
  const uint32_t in = u.numOfAudioInputs();
  if (in == 0) return frames;
  // The number of channels asked of upstream. A mono chain before a unit with 2 inputs gives 1,
  // and a 6-channel chain before the same unit gives 2.
  const uint32_t k = std::min(in, std::max<uint32_t>(numOfChannels(), 1));
  float* to[kMaxChannels];
  for (uint32_t c = 0; c < in; ++c) to[c] = u.inputBuffer(c);
  const uint32_t got = std::min(upstream->XSampleGiverGive(this, to, k, frames, position, async), frames);
  // The unit always runs over the whole block, so frames that upstream did not give must be zeroed
  // or it would hear leftovers of an earlier pull. This comes before the copy below so that the
  // copied inputs are padded too.
  for (uint32_t c = 0; c < k; ++c)
    if (got < frames) std::memset(to[c] + got, 0, (frames - got) * sizeof(float));
  // A mono stage under a stereo unit feeds each of its inputs.
  for (uint32_t c = k; c < in; ++c) std::memcpy(to[c], to[k - 1], frames * sizeof(float));
  return got;
}

// Runs the unit over the first `latency` frames from `position` and drops the output, so that the
// next output belongs to `position`. With a latency of 1200 the chunks are 512, 512 and 176, and
// the following render pulls from position + 1200. The caller must hold the lock.
void XAUPlugin::preFillLocked(XSampleGiver* upstream, uint64_t position) {
  const uint32_t latency = XSampleGiverNumOfRequiredFrames(this);
  if (latency > 0 && unit_ && auInitialized_) {
    unit_->reset();
    uint64_t at = position;
    uint32_t owed = latency;
    while (owed > 0) {
      const uint32_t chunk = std::min(kPreFillChunk, owed);
      const uint32_t got = pullInto(upstream, chunk, at, false);
      unit_->run(chunk);
      // At the end of the input nothing more arrives and `owed` would stop shrinking, so the loop
      // ends here.
      if (got == 0) break;
      at += got;
      owed -= std::min(owed, got);
    }
    auSampleTime_ = at;
  }
  // Input has been read ahead, but the next output is still the one for `position`, and
  // XSampleGiverGive() compares the request with this value.
  setXSampleGiverLastOffsetValue(position);
  currentPosition_ = static_cast<int64_t>(position);
}

void XAUPlugin::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  CfRef keep;
  XSampleGiver* upstream = sampleGiver(keep);
  // A time and pitch unit primes itself on its first render.
  if (timePitch_ || XSampleGiverNumOfRequiredFrames(this) == 0 || !upstream) {
    if (upstream) upstream->XSampleGiverPreFill(this, position);
    setXSampleGiverLastOffsetValue(position);
    currentPosition_ = static_cast<int64_t>(position);
    return;
  }
  XLockGuard g(*this);
  preFillLocked(upstream, position);
}

// Renders one block at `position` and answers the frames in `buffers`. The block is tried against
// a chain of reasons to pass through or stop, then goes either to the time and pitch unit or to
// the LV2 path below.
uint32_t XAUPlugin::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                     uint64_t position, bool async) {
  CfRef keep;
  XSampleGiver* upstream = sampleGiver(keep);
  // Decided before the unit is looked at: with no upstream the buffers stay as they are, even for
  // a unit without inputs.
  if (!upstream) return frames;
  uint32_t answer = 0;
  // A busy plug-in (a state or preset being applied) passes its input through.
  if (!lockForPull(*this, async)) {
    passThrough(upstream, buffers, channels, frames, position, async, &answer);
    return answer;
  }
  // From here on the lock is held, and every way out has to call unlock() itself.
  if ((!unit_ && !timePitch_) || !auInitialized_ || !isON() || efxBypass()) {
    passThrough(upstream, buffers, channels, frames, position, async, &answer);
    unlock();
    return answer;
  }
  if (frames > kMaxFramesPerSlice || channels > kMaxChannels) {
    // More than a slice: the unit cannot render it (logged off the audio thread).
    if (!async) ReportError("[XAUPlugin processAudioBuffers] _audioUnit.Render() ERROR", kCXErrParam);
    unlock();
    return 0;
  }
  if (timePitch_) {
    answer = renderTimePitch(upstream, buffers, channels, frames, position, async);
    unlock();
    return answer;
  }
  const uint32_t latency = XSampleGiverNumOfRequiredFrames(this);
  // An instrument plays from MIDI: nothing of its input to align.
  const bool compensate = mustCompensateLatency() && isAnEffect();
  // A request that does not follow the previous one, such as after a seek, resets and primes the
  // unit. Blocks in sequence match currentPosition_ and skip this.
  if (compensate && latency > 0) {
    if (currentPosition_ != static_cast<int64_t>(position)) preFillLocked(upstream, position);
  } else if (currentPosition_ < 0) {
    currentPosition_ = static_cast<int64_t>(position);
    auSampleTime_ = 0;
  }
  // Reading ahead by the latency cancels the unit's delay. With a latency of 256 and a request at
  // 1000, priming has fed frames 1000 to 1255 and this pull starts at 1256, so the output begins
  // with frame 1000. After 512 frames the next request, at 1512, pulls from 1768.
  const uint64_t pullAt = compensate ? position + latency : position;
  LV2Instance& u = *unit_;
  const uint32_t got = pullInto(upstream, frames, pullAt, async);
  // The unit gets its position before it runs, so that it applies to this block.
  if (u.takesTimePosition()) deliverPosition(u);
  u.run(frames);

  // The unit's N outputs into the caller's C channels: equal counts copy, one
  // output feeds every channel, many into one average; otherwise what maps is
  // copied and the rest is silenced.
  const uint32_t n = u.numOfAudioOutputs();
  if (n == channels || n == 1) {
    for (uint32_t c = 0; c < channels; ++c)
      std::memcpy(buffers[c], u.outputBuffer(n == 1 ? 0 : c), frames * sizeof(float));
  } else if (channels == 1) {
    // Averaging keeps the level in range: 4 outputs are each scaled by 0.25, so samples within -1
    // to 1 stay there after summing.
    const float scale = 1.0f / static_cast<float>(n);
    for (uint32_t i = 0; i < frames; ++i) {
      float sum = 0.0f;
      for (uint32_t c = 0; c < n; ++c) sum += u.outputBuffer(c)[i];
      buffers[0][i] = sum * scale;
    }
  } else {
    // A unit with 2 outputs under 6 channels fills the first 2 and silences 4; one with 6 outputs
    // under 2 channels has its last 4 left out.
    const uint32_t m = std::min(n, channels);
    for (uint32_t c = 0; c < m; ++c) std::memcpy(buffers[c], u.outputBuffer(c), frames * sizeof(float));
    for (uint32_t c = m; c < channels; ++c) std::memset(buffers[c], 0, frames * sizeof(float));
  }
  // Counts the whole block, short input or not, so that the next request in sequence matches.
  currentPosition_ += frames;
  const bool hasInput = u.numOfAudioInputs() > 0;
  auSampleTime_ += hasInput ? got : frames;
  setXSampleGiverLastNumOfFramesIGot(hasInput ? got : frames);
  // Where upstream reading stopped. With compensation this runs ahead of currentPosition_ by the
  // latency.
  setXSampleGiverLastOffsetValue(pullAt + got);
  unlock();
  // The unit made a full block even if upstream ran short, since the gap was padded. The smaller
  // input count is kept only in the last number of frames got.
  return frames;
}

// ---------------------------------------------------------------------------
// Host callbacks

OSStatus XAUPlugin::getBeatAndTempo(double* outCurrentBeat, double* outCurrentTempo) {
  // Without a running clock source the answer is kNoTempoClock and the outputs stay untouched.
  // Each output may be null and is then skipped, as in the two functions that follow.
  Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::trySharedXMIDIClockGenerator();
  if (!clock || !clock->hasClock()) return kNoTempoClock;
  if (outCurrentBeat) *outCurrentBeat = clock->currentTime(kAudioClockTimeFormat_Beats).value;
  if (outCurrentTempo) *outCurrentTempo = clock->currentBPM();
  return 0;
}

OSStatus XAUPlugin::musicalTimeLocation(uint32_t* outDeltaSampleOffsetToNextBeat, float* outTimeSigNumerator,
                                        uint32_t* outTimeSigDenominator, double* outCurrentMeasureDownBeat) {
  Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::trySharedXMIDIClockGenerator();
  if (!clock || !clock->hasClock()) return kNoTempoClock;
  if (outDeltaSampleOffsetToNextBeat) *outDeltaSampleOffsetToNextBeat = 0;
  // The time signature is fixed at 4/4; it is not taken from the clock.
  if (outTimeSigNumerator) *outTimeSigNumerator = 4.0f;
  if (outTimeSigDenominator) *outTimeSigDenominator = 4;
  if (outCurrentMeasureDownBeat) *outCurrentMeasureDownBeat = clock->currentTime(kAudioClockTimeFormat_Beats).value;
  return 0;
}

OSStatus XAUPlugin::getTransportState(bool* outIsPlaying, bool* outTransportStateChanged,
                                      double* outCurrentSampleInTimeLine, bool* outIsCycling, double* outCycleStartBeat,
                                      double* outCycleEndBeat) {
  Ref<XMIDIClockGenerator> clock = XMIDIClockGenerator::trySharedXMIDIClockGenerator();
  if (!clock || !clock->hasClock()) return kNoTempoClock;
  const bool playing = clock->isPlaying();
  if (outIsPlaying) *outIsPlaying = playing;
  if (outTransportStateChanged) *outTransportStateChanged = playing != lastTransportState();
  if (outCurrentSampleInTimeLine) *outCurrentSampleInTimeLine = static_cast<double>(auSampleTime_);
  if (outIsCycling) *outIsCycling = false;
  if (outCycleStartBeat) *outCycleStartBeat = 0;
  if (outCycleEndBeat) *outCycleEndBeat = 0;
  // Stored after the comparison above, and by each call that finds a clock, so the change flag
  // always refers to the call before, whoever made it.
  lastTransportState_.store(playing, std::memory_order_relaxed);
  return 0;
}

// Gathers one position from the three callbacks above. If one of them has no clock the position is
// cleared, so the unit is not left with the one from an earlier block. The frame comes from
// auSampleTime_, which counts input frames, not the requested position.
void XAUPlugin::deliverPosition(LV2Instance& unit) {
  LV2Position p;
  double beat = 0, tempo = 0, sample = 0;
  float numerator = 4.0f;
  uint32_t denominator = 4;
  bool playing = false;
  if (getBeatAndTempo(&beat, &tempo) != 0 ||
      getTransportState(&playing, nullptr, &sample, nullptr, nullptr, nullptr) != 0 ||
      musicalTimeLocation(nullptr, &numerator, &denominator, nullptr) != 0) {
    unit.clearPosition();
    return;
  }
  p.frame = static_cast<int64_t>(sample);
  p.playing = playing;
  p.beat = beat;
  p.beatsPerMinute = tempo;
  p.beatsPerBar = numerator;
  p.beatUnit = static_cast<int32_t>(denominator);
  unit.setPosition(p);
}

// Splits a packet into single messages for the unit. The bytes 90 3C 40 80 3C 00 become two
// messages of 3 bytes. Splitting stops at an incomplete message or at a byte that does not start a
// channel message, and the rest is dropped.
void XAUPlugin::queueMidi(const uint8_t* bytes, uint32_t size) {
  if (!unit_ || !bytes || size == 0) return;
  const uint8_t status = bytes[0];
  if (status < 0x80) return;  // no status byte: dropped
  if (status >= 0xF0) {
    // Real-time messages, from 0xF8 up, are one byte long; other system messages are passed on
    // with the whole packet.
    unit_->queueMidi(bytes, status >= 0xF8 ? 1 : size);
    return;
  }
  uint32_t i = 0;
  while (i < size && bytes[i] >= 0x80 && bytes[i] < 0xF0) {
    const uint8_t kind = bytes[i] & 0xF0;
    const uint32_t len = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (i + len > size) break;
    uint8_t msg[3] = {bytes[i], bytes[i + 1], len == 3 ? bytes[i + 2] : uint8_t(0)};
    // In MIDI a note-on with velocity 0 means note-off, so 93 3C 00 is queued as 83 3C 00 and the
    // unit sees one form only.
    if (kind == 0x90 && msg[2] == 0) msg[0] = static_cast<uint8_t>(0x80 | (bytes[i] & 0x0F));
    unit_->queueMidi(msg, len);
    i += len;
  }
}

OSStatus XAUPlugin::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                  const CfRef& prms) {
  if (message == kXMIDIEventMsg) {
    Ref<XMIDIInPort> port = midiInPort();
    auto* packet = dynamic_cast<const XMIDIPacket*>(prms.get());
    // Only packets from this plug-in's own input port are played. The same message from another
    // sender, or before a unit is open, goes to the base class.
    if (port && controller.get() == port.get() && packet && unit_) {
      queueMidi(packet->midiPacket()->data, packet->midiPacket()->length);
      return 0;
    }
  }
  return XAudioEffect::listenToMessageFromController(controller, message, prms);
}

// ---------------------------------------------------------------------------
// Factory presets and whole state

uint32_t XAUPlugin::numOfInternalPresets() const { return unit_ ? static_cast<uint32_t>(unit_->presets().size()) : 0; }

std::string XAUPlugin::presetName(int64_t index) const {
  if (!unit_ || index < 0 || static_cast<uint64_t>(index) >= unit_->presets().size()) return {};
  return unit_->presets()[static_cast<size_t>(index)].label;
}

void XAUPlugin::loadInternalPreset(int64_t index) {
  try {
    const uint32_t count = numOfInternalPresets();
    if (count == 0) return;
    // Out-of-range indexes are clamped: with 5 presets, -3 loads the first and 9 the last. The
    // early return for no presets keeps count - 1 from wrapping.
    const uint32_t i = index < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(index, count - 1));
    lastPreset_ = currentAUPreset();
    bool ok = false;
    {
      XLockGuard g(*this);
      ok = unit_->applyPreset(i);
    }
    // A failed preset leaves before the index, the name and the broadcast, so listeners hear only
    // of presets that were applied.
    ThrowIf(!ok, kCXErrNilP);
    setCanComparePreset(true);
    setCurrentPresetIndex(i);
    setCurrentPresetName(presetName(i));
    broadcastMessageToReceivers(kXAudioEffectCurrentPresetChanged);
  } catch (const CXException& e) {
    ReportError("XAUPlugin loadInternalPreset", e.GetCode());
  }
}

// Builds a new dictionary on each call, with the plug-in's URI beside its state text, so a stored
// result is not changed by later edits. Null with no LV2 unit, which includes the time and pitch
// case, and for an empty state. The lock covers only the reading of the state.
Ref<CfDictionary> XAUPlugin::currentAUPreset() {
  if (!unit_) return {};
  std::string state;
  {
    XLockGuard g(*this);
    state = unit_->saveState();
  }
  if (state.empty()) return {};
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject(kStatePluginKey, CfString::fromUTF8(unit_->uri()));
  d->setObject(kStateTextKey, CfString::fromUTF8(state));
  return d;
}

OSStatus XAUPlugin::setCurrentAUPreset(const CfDictionary* state) {
  if (!state) return kCXErrParam;
  if (!unit_) return kCXErrNilP;
  const std::string plugin = text(*state, kStatePluginKey);
  const std::string body = text(*state, kStateTextKey);
  // The URI ties a state to the plug-in that saved it. A state from another plug-in is refused
  // here, before the lock and before the unit is touched.
  if (plugin != unit_->uri() || body.empty()) return kXAudioEffectPresetNotCompatible;
  XLockGuard g(*this);
  return unit_->restoreState(body) ? 0 : kXAudioEffectPresetNotCompatible;
}

// Packs the state as a binary property list inside a data value, which loadPresetFromDictionary()
// unpacks in reverse. Failures are only logged, so a caller that needs the data has to look for
// the key afterwards.
void XAUPlugin::savePresetToDictionary(CfDictionary& preset) {
  try {
    Ref<CfDictionary> state = currentAUPreset();
    if (!state) return;
    std::vector<uint8_t> bytes = PropertyList::serialize(state.get(), PropertyList::Format::Binary);
    ThrowIf(bytes.empty(), kCXErrIErr);
    preset.setObject(kPresetDataKey, CfData::fromVector(std::move(bytes)));
  } catch (const CXException&) {
    ReportError("XAUPlugin savePresetToDictionary", kCXErrIErr);
  }
}

bool XAUPlugin::loadPresetFromDictionary(const CfDictionary& preset) {
  try {
    auto* data = dynamic_cast<CfData*>(preset.objectForKey(kPresetDataKey));
    ThrowIf(!data, kCXErrNilP);
    Ref<CfDictionary> state = stateFromBytes(data->bytes());
    ThrowIf(!state, kCXErrNilP);
    // Turns the status into a throw, so an incompatible state ends in the same false answer as
    // missing or unreadable data.
    throwIfFailed(setCurrentAUPreset(state.get()));
    return true;
  } catch (const CXException&) {
    ReportError("XAUPlugin loadPresetFromDictionary", kCXErrIErr);
    return false;
  }
}

// Reading can throw while applying answers a status; both come out as a status, with no alert.
// loadPreset() adds the alert.
OSStatus XAUPlugin::restoreAUStateFromPresetFile(const CfURL* url) {
  if (!url) return kCXErrParam;
  try {
    Ref<CfDictionary> state = XCAAUPresetFile::readPresetFile(url->path());
    return state ? setCurrentAUPreset(state.get()) : -4960;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

OSStatus XAUPlugin::loadPreset(const CfURL* url) {
  if (!url) return kCXErrParam;
  const OSStatus status = restoreAUStateFromPresetFile(url);
  if (status != 0) {
    // Nothing was applied.
    ReportError("XAUPlugin loadPreset", status);
    showAlert(localized("ERROR: it was not possible to load this fx preset. Please check if the file contains a "
                        "compatible preset."),
              kXAudioEffectPresetNotCompatible, nullptr);
  }
  return status;
}

// Null before open() and for a time and pitch unit, which gets no preset file object.
std::shared_ptr<const XAUPresetNode> XAUPlugin::presetTree(int32_t domain) const {
  return presetFile_ ? presetFile_->presetTree(domain) : nullptr;
}

OSStatus XAUPlugin::savePreset(const CfURL* url) {
  if (!url) return kCXErrParam;
  OSStatus status = 0;
  try {
    Ref<CfDictionary> state = currentAUPreset();
    ThrowIf(!state, kCXErrNilP);
    // The preset is named after its file: a path ending in Warm.aupreset stores the name Warm.
    // Loading reads only the plug-in and state entries, so this extra one does no harm there.
    state->setObject(kPresetNameKey, CfString::fromUTF8(std::filesystem::path(url->path()).stem().string()));
    std::vector<uint8_t> bytes = PropertyList::serialize(state.get(), PropertyList::Format::XML);
    ThrowIf(bytes.empty(), kCXErrIErr);
    status = SafeFileReplace::writeFile(url->path(), bytes.data(), bytes.size());
  } catch (const CXException& e) {
    status = e.GetCode();
  }
  if (status != 0) {
    ReportError("XAUPlugin savePreset", status);
    showAlert(localized("ERROR: it was not possible to save this fx preset."), kXAudioEffectPresetNotCompatible,
              nullptr);
    return status;
  }
  // Sent only once the file has been written.
  broadcastMessageToReceivers(kXAudioEffectCurrentPresetSaved);
  return 0;
}

// ---------------------------------------------------------------------------
// Compare and clipboard

void XAUPlugin::setCanComparePreset(bool v) {
  canComparePreset_ = v;
  // A new change to compare becomes the current sound, so the plug-in is no longer on the
  // reference side.
  if (v) isComparingPreset_ = false;
}

// Switches between the live sound and the reference. With reference A and edited sound B, the
// first call keeps B in lastPreset_ and applies A, and the second brings B back. The flags change
// only after the state was applied, so a failure leaves them as they were.
void XAUPlugin::toggleComparePreset() {
  try {
    if (isComparingPreset_) {
      if (!lastPreset_) return;
      throwIfFailed(setCurrentAUPreset(lastPreset_.get()));
      isComparingPreset_ = false;
      canComparePreset_ = true;
    } else {
      lastPreset_ = currentAUPreset();
      if (!comparePreset_) return;
      throwIfFailed(setCurrentAUPreset(comparePreset_.get()));
      isComparingPreset_ = true;
      canComparePreset_ = false;
    }
  } catch (const CXException& e) {
    ReportError("XAUPlugin toggleComparePreset", e.GetCode());
  }
}

// The present state becomes the reference, and there is nothing to compare until the next change.
void XAUPlugin::resetComparePreset() {
  comparePreset_ = currentAUPreset();
  isComparingPreset_ = canComparePreset_ = false;
}

void XAUPlugin::cleanComparePreset() {
  comparePreset_ = {};
  isComparingPreset_ = canComparePreset_ = false;
}

void XAUPlugin::copyCurrentPresetToClipboard() {
  try {
    Ref<CfDictionary> state = currentAUPreset();
    ThrowIf(!state, kCXErrNilP);
    if (XAUPluginsManager* m = XAUPluginsManager::defaultAUPluginsManager()) m->setClipboardPreset(state);
  } catch (const CXException& e) {
    ReportError("XAUPlugin copyCurrentPresetToClipboard", e.GetCode());
  }
}

// An empty clipboard is ignored silently. A state copied from a different plug-in fails the URI
// check in setCurrentAUPreset() and leads to the alert.
void XAUPlugin::pasteClipboardToCurrentPreset() {
  XAUPluginsManager* m = XAUPluginsManager::defaultAUPluginsManager();
  if (!m || m->isPresetClipboardEmpty()) return;
  auto* state = dynamic_cast<const CfDictionary*>(m->clipboardPreset().get());
  const OSStatus status = state ? setCurrentAUPreset(state) : kXAudioEffectPresetNotCompatible;
  if (status != 0)
    showAlert(localized("ERROR: it was not possible to paste the fx preset in the clipboard. Please check if you "
                        "copied into the clipboard a compatible preset."),
              status, nullptr);
}

// ---------------------------------------------------------------------------
// Parameters and undo

uint32_t XAUPlugin::numOfParameters() const { return unit_ ? static_cast<uint32_t>(unit_->controls().size()) : 0; }

OSStatus XAUPlugin::parameterInfo(uint32_t index, LV2ControlInfo* info, uint32_t* paramID) const {
  if (!info) return kCXErrParam;
  const uint32_t count = numOfParameters();
  // With no parameters the answer is 0 and `info` stays untouched, so a caller should check
  // numOfParameters() before using it.
  if (count == 0) return 0;
  if (index >= count) return kCXErrParam;
  *info = unit_->controls()[index];
  if (paramID) *paramID = index;
  return 0;
}

float XAUPlugin::parameterValue(uint32_t index) const { return unit_ ? unit_->controlValue(index) : 0.0f; }

std::string XAUPlugin::parameterName(uint32_t index) const {
  return unit_ && index < unit_->controls().size() ? unit_->controls()[index].name : std::string();
}

void XAUPlugin::setParameterValueSelf(uint32_t index, float value) {
  if (unit_) unit_->setControlValue(index, value);
}

// Adds this class's part under its own key, beside what the base class stored. doUndoState() looks
// it up under the same key.
bool XAUPlugin::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioEffect::prepareUndoState(state, error, userData)) return false;
  try {
    Ref<CfDictionary> mine = CfDictionary::make();
    savePresetToDictionary(*mine);
    // savePresetToDictionary() swallows its errors, so a missing entry is the only sign that no
    // state was saved. The undo step is then refused instead of being stored without the plug-in's
    // settings.
    ThrowIf(!mine->objectForKey(kPresetDataKey), kCXErrNilP);
    state.setObject(kClassName, mine);
    return true;
  } catch (const CXException& e) {
    ReportError("XAUPlugin prepareUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}

bool XAUPlugin::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) {
  if (!XAudioEffect::doUndoState(state, error, userData)) {
    xundostate::fail(error, 0, xundostate::kUnknownError);
    return false;
  }
  try {
    const CfDictionary* mine = xundostate::entry(state, kClassName);
    // A missing entry and a state that cannot be applied are both treated as a failed undo and
    // reach the caller through `error`.
    ThrowIf(!mine || !loadPresetFromDictionary(*mine), kCXErrNilP);
    return true;
  } catch (const CXException& e) {
    ReportError("XAUPlugin doUndoState", kCXErrIErr);
    xundostate::fail(error, e.GetCode(), xundostate::kUnknownError);
    return false;
  }
}
