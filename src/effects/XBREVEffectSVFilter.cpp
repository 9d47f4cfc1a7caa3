/*
 * Filters each channel in place through a cascade of state-variable stages, of which the slope
 * says how many run. Setters store atomics, mark them pending and notify with the parameter's
 * index; the next processed buffer takes all the settings together under the effect's lock. Four
 * stages per channel are made up front, so a slope change allocates nothing. Slope and resonance
 * also share a gain in dB: slope changes add to it, a resonance change zeroes it.
 */
#include "effects/XBREVEffectSVFilter.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "dsp/CStateVariableFilter.h"
#include "effects/XBREVEffectPresetValues.h"
#include "effects/XPullLock.h"

namespace {
constexpr const char kCutOffKey[] = "kXDSPSVFilterCutOffID";
constexpr const char kResonanceKey[] = "kXDSPSVFilterResonanceID";
constexpr const char kSlopeKey[] = "kXDSPSVFilterSlopeID";
constexpr const char kTypeKey[] = "kXDSPSVFilterTypeID";
constexpr const char kLGainKey[] = "kXDSPSVFilterLGainID";
constexpr const char kRGainKey[] = "kXDSPSVFilterRGainID";

constexpr const char* kTypeNames[] = {"ResLowPass Filter", "ResHighPass Filter", "ResBandPass Filter",
                                      "ResBandPass2 Filter", "Band Reject Filter"};
// The stages number the second band-pass and the band-reject as their notch
// and high + low - input responses.
constexpr uint32_t kStageType[] = {CStateVariableFilter::kLowPass, CStateVariableFilter::kHighPass,
                                   CStateVariableFilter::kBandPass, CStateVariableFilter::kNotch,
                                   CStateVariableFilter::kHighLowMinusInput};

Ref<CfNumber> number(float v) { return CfNumber::fromDouble(double(v)); }
}  // namespace

XBREVEffectSVFilter::XBREVEffectSVFilter(uint32_t numOfChannels) : XBREVEffectSVFilter(numOfChannels, 0, 1) {}

XBREVEffectSVFilter::XBREVEffectSVFilter(uint32_t numOfChannels, int32_t filterType, int32_t filterSlope)
    : XBREVEffect(numOfChannels) {
  // The stages must exist before the setters below run, since setFilterType refuses an empty
  // filter_.
  filter_.resize(this->numOfChannels());
  for (auto& stages : filter_)
    for (auto& s : stages) s = std::make_unique<CStateVariableFilter>();
  setFilterType(filterType);
  setFilterSlope(filterSlope);
  setFilterCutoff(1.0f);
  // Comes after the slope because it zeroes the stage gain: a starting slope of 3 has just added 1
  // - 3 = -2 dB, which would otherwise stay.
  setFilterResonance(0.0f);
  setEffectID(kClassName);
}

XBREVEffectSVFilter::~XBREVEffectSVFilter() = default;

std::string XBREVEffectSVFilter::audioEffectName() const {
  const int32_t t = filterType();
  return t >= 0 && t <= 4 ? kTypeNames[t] : kTypeNames[0];
}

// The pointer stays owned by filter_ and ends with dispose.
CStateVariableFilter* XBREVEffectSVFilter::stage(uint32_t channel, uint32_t index) const {
  if (channel >= filter_.size() || index >= uint32_t(kNumOfStages)) return nullptr;
  return filter_[channel][index].get();
}

OSStatus XBREVEffectSVFilter::setFilterType(int32_t type) {
  try {
    ThrowIf(type < 0 || type > 4, kCXErrParam);
    // Empty after dispose, or when the effect has no channels.
    ThrowIf(filter_.empty(), kCXErrNilP);
    filterType_.store(type, std::memory_order_relaxed);
    markPending();
    notifyBREVEffectParameterChanged(CfNumber::fromInt64(3));
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectSVFilter setFilterType", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XBREVEffectSVFilter::setFilterSlope(int32_t slope) {
  try {
    ThrowIf(slope < 0 || slope > kNumOfStages, kCXErrParam);
    // Going from slope 1 to 3 adds -2 dB and going back adds +2, so the changes cancel out;
    // setting the same slope again adds 0. The separate load and store below rely on setters
    // running on one thread.
    const int32_t previous = filterSlope_.exchange(slope, std::memory_order_relaxed);
    stageGaindB_.store(stageGaindB_.load(std::memory_order_relaxed) + float(previous - slope),
                       std::memory_order_relaxed);
    markPending();
    notifyBREVEffectParameterChanged(CfNumber::fromInt64(2));
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectSVFilter setFilterSlope", e.GetCode());
    return e.GetCode();
  }
}

void XBREVEffectSVFilter::setFilterCutoff(float cutoff) {
  cutoff = std::clamp(cutoff, 0.0f, 1.0f);
  filterCutoff_.store(cutoff, std::memory_order_relaxed);
  markPending();
  notifyBREVEffectParameterChanged(CfNumber::fromInt64(0));
}

void XBREVEffectSVFilter::setFilterResonance(float resonance) {
  // Stored as given, without the clipping the cutoff gets.
  filterResonance_.store(resonance, std::memory_order_relaxed);
  // A resonance change sets the stages' output gain afresh.
  stageGaindB_.store(0.0f, std::memory_order_relaxed);
  markPending();
  notifyBREVEffectParameterChanged(CfNumber::fromInt64(1));
}

void XBREVEffectSVFilter::setParameterValueSelf(uint32_t index, float value) {
  switch (index) {
    case 0: setFilterCutoff(value); break;
    case 1: setFilterResonance(value); break;
    // Truncation is toward zero: 2.9 selects slope 2, and -0.5 becomes the valid slope 0. A
    // refused value is reported by the setter; its status is not passed on here.
    case 2: setFilterSlope(static_cast<int32_t>(value)); break;
    case 3: setFilterType(static_cast<int32_t>(value)); break;
    default: break;
  }
}

// The inner block releases the lock before the base class does its part.
OSStatus XBREVEffectSVFilter::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    for (auto& stages : filter_)
      for (auto& s : stages) s->ClearHistory();
  }
  return XBREVEffect::cleanProcessorHistory();
}

// Afterwards stage() returns null, setFilterType fails with kCXErrNilP and the processing loop has
// no channels to run.
void XBREVEffectSVFilter::dispose() {
  XBREVEffect::dispose();
  XLockGuard g(*this);
  filter_.clear();
  slope_ = 0;
}

// The accumulated stage gain is not among the stored values.
void XBREVEffectSVFilter::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kCutOffKey, number(filterCutoff()));
  preset.setObject(kResonanceKey, number(filterResonance()));
  preset.setObject(kSlopeKey, CfNumber::fromInt64(filterSlope()));
  preset.setObject(kTypeKey, CfNumber::fromInt64(filterType()));
  writePresetChannelGains(*this, preset, kLGainKey, kRGainKey);
}

OSStatus XBREVEffectSVFilter::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  try {
    // Read everything first: a damaged value changes nothing.
    const double cutoff = xundostate::real(preset, kCutOffKey);
    const double resonance = xundostate::real(preset, kResonanceKey);
    const int64_t slope = xundostate::integer(preset, kSlopeKey, INT32_MIN, INT32_MAX);
    const int64_t type = xundostate::integer(preset, kTypeKey, INT32_MIN, INT32_MAX);
    const double l = xundostate::real(preset, kLGainKey);
    const double r = xundostate::real(preset, kRGainKey);
    // The slope follows the resonance here, so the dB the slope change adds survives the resonance
    // setter's reset. A slope or type outside its range is refused by its own setter and the
    // present one stays.
    setFilterCutoff(static_cast<float>(cutoff));
    setFilterResonance(static_cast<float>(resonance));
    setFilterSlope(static_cast<int32_t>(slope));
    setFilterType(static_cast<int32_t>(type));
    applyPresetChannelGains(*this, l, r);
    notifyBREVEffectParameterChanged();
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectSVFilter setCurrentEffectPresetSelf", e.GetCode());
    // The caller gets this one status whatever was thrown; the precise code goes only to the
    // report.
    return kXAudioEffectPresetNotCompatible;
  }
}

void XBREVEffectSVFilter::applyPendingSettings() {
  // Call with the effect's lock held: the stages and slope_ are changed here. With nothing pending
  // the stages keep their coefficients.
  if (!pending_.take()) return;
  const uint32_t type = kStageType[std::clamp(filterType(), 0, 4)];
  const double cutoff = filterCutoff();
  const double resonance = filterResonance();
  const float gaindB = stageGainScaledB();
  for (auto& stages : filter_)
    for (auto& s : stages) {
      s->SetFilterType(type);
      s->SetFrequency(cutoff);
      s->SetResonance(resonance);
      // Must follow SetResonance, which sets the output gain afresh. Because it does so on each
      // pass, the whole accumulated dB is applied to a fresh gain and does not build up from pass
      // to pass.
      if (gaindB != 0.0f) s->ScaleGainDb(gaindB);
    }
  // The loop below uses this copy, so a slope set in the middle of a buffer waits for the next
  // one.
  slope_ = filterSlope();
}

uint32_t XBREVEffectSVFilter::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                      uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XProcessingLock held(*this, buffers, channels, framesOut);
  // Lock busy: the full frame count is still returned, so the chain goes on with this buffer.
  if (!held.held()) return framesOut;
  applyPendingSettings();
  const uint32_t n = std::min<uint32_t>(channels, static_cast<uint32_t>(filter_.size()));
  for (uint32_t c = 0; c < n; ++c)
    for (int32_t s = 0; s < slope_; ++s)
      filter_[c][static_cast<size_t>(s)]->Process(buffers[c], buffers[c], framesOut, false, nullptr);
  return framesOut;
}
