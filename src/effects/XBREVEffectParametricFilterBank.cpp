/*
 * Sums a set of parallel bands onto the signal: each active band filters the same untouched input,
 * and its output is added with a weight derived from its gain in dB. Bands store frequency as a
 * fraction of the sample rate, so this class converts to and from Hz, rescales the fractions when
 * the rate changes, and keeps a frequency in Hz aside while no rate is known. Setters leave values
 * pending in the bands, and the processing takes them at the start of a buffer under the lock.
 */
#include "effects/XBREVEffectParametricFilterBank.h"

#include <algorithm>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "effects/XBREVEffectPresetValues.h"
#include "effects/XBREVEffectParametricFilter.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfArray.h"

namespace {
constexpr const char kNumOfFiltersKey[] = "numOfFilters";
constexpr const char kDataArrayKey[] = "dataArray";
constexpr const char kGainLKey[] = "channelGainL";
constexpr const char kGainRKey[] = "channelGainR";
}  // namespace

XBREVEffectParametricFilterBank::XBREVEffectParametricFilterBank(uint32_t numOfChannels)
    : XBREVEffectParametricFilterBank(numOfChannels, kDefaultNumOfFilters) {}

XBREVEffectParametricFilterBank::XBREVEffectParametricFilterBank(uint32_t numOfChannels, uint32_t numOfFilters)
    : XBREVEffect(numOfChannels, Storage::InputsAtOnce) {
  // Sized before the bands are made, because setBandDefaults writes each band's entry here.
  frequencyWaitingForRate_.assign(numOfFilters, 0.0);
  for (uint32_t b = 0; b < numOfFilters; ++b) {
    filterBank_.push_back(XBREVEffectParametricFilter::makeBand(this->numOfChannels()));
    setBandDefaults(b);
  }
  setEffectID(kClassName);
  // The input as it came, and the band being filtered.
  scratch_ = makeRef<XAudioBufferUser>(2, std::max<uint32_t>(2, this->numOfChannels()), kWorkingFrames);
}

XBREVEffectParametricFilterBank::~XBREVEffectParametricFilterBank() = default;

XBREVEffectParametricFilter* XBREVEffectParametricFilterBank::band(uint32_t index) const {
  return index < filterBank_.size() ? filterBank_[index].get() : nullptr;
}

uint32_t XBREVEffectParametricFilterBank::numOfFilters() const { return static_cast<uint32_t>(filterBank_.size()); }

Ref<XBREVEffectParametricFilter> XBREVEffectParametricFilterBank::filterByIndex(uint32_t index) const {
  return index < filterBank_.size() ? filterBank_[index] : Ref<XBREVEffectParametricFilter>();
}

// A gain of 0.5 is 0 dB, so a band with these values adds nothing until its gain is moved. Without
// a sample rate the frequency is put aside instead of set.
void XBREVEffectParametricFilterBank::setBandDefaults(uint32_t index) {
  setEqFilterFreqValue(index, kDefaultFrequencyHz);
  setEqFilterGainNormalizedValue(index, 0.5);
  setEqFilterQNormalizedValue(index, 0.0);
}

double XBREVEffectParametricFilterBank::eqFilterGaindBValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  return b ? b->eq_GaindBValue() : 0.0;
}

double XBREVEffectParametricFilterBank::eqFilterQValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  return b ? b->eq_QValue() : 0.0;
}

double XBREVEffectParametricFilterBank::eqFilterFreqHzValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  // A fraction of 0.1 at 48000 Hz reads as 4800 Hz. While the rate is still 0 this gives 0, even
  // if a frequency is waiting.
  return b ? b->eq_Freq() * sampleRate() : 0.0;
}

double XBREVEffectParametricFilterBank::eqFilterGainNormalizedValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  return b ? b->eq_Gain() : 0.0;
}

double XBREVEffectParametricFilterBank::eqFilterQNormalizedValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  return b ? b->eq_Q() : 0.0;
}

double XBREVEffectParametricFilterBank::eqFilterFreqNormalizedValue(uint32_t index) const {
  const XBREVEffectParametricFilter* b = band(index);
  return b ? b->eq_Freq() : 0.0;
}

void XBREVEffectParametricFilterBank::setEqFilterGainNormalizedValue(uint32_t index, double value) {
  XBREVEffectParametricFilter* b = band(index);
  if (!b) return;
  b->setEq_Gain(value);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectParametricFilterBank::setEqFilterQNormalizedValue(uint32_t index, double value) {
  XBREVEffectParametricFilter* b = band(index);
  if (!b) return;
  b->setEq_Q(value);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectParametricFilterBank::setEqFilterFreqNormalizedValue(uint32_t index, double value) {
  XBREVEffectParametricFilter* b = band(index);
  if (!b) return;
  // A fraction set directly replaces a waiting frequency in Hz, which the next rate would
  // otherwise put back.
  frequencyWaitingForRate_[index] = 0.0;
  b->setEq_Freq(value);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectParametricFilterBank::setEqFilterFreqValue(uint32_t index, double hz) {
  XBREVEffectParametricFilter* b = band(index);
  if (!b) return;
  const double rate = sampleRate();
  if (rate == 0.0) {
    // Made before the slot gives the rate: the frequency waits for it.
    frequencyWaitingForRate_[index] = hz;
    return;
  }
  frequencyWaitingForRate_[index] = 0.0;
  // 1200 Hz at a rate of 48000 is stored as 0.025.
  b->setEq_Freq(hz / rate);
  notifyBREVEffectParameterChanged();
}

void XBREVEffectParametricFilterBank::setSampleRate(double rate) {
  // Read before the base takes the new rate, since the old one is needed to turn the fractions
  // back into Hz.
  const double previous = sampleRate();
  XBREVEffect::setSampleRate(rate);
  // Without a usable new rate the waiting frequencies stay waiting; with the same rate the
  // fractions are already right.
  if (rate <= 0.0 || rate == previous) return;
  for (uint32_t i = 0; i < filterBank_.size(); ++i) {
    XBREVEffectParametricFilter& b = *filterBank_[i];
    // A waiting frequency comes first. Otherwise the fraction is rescaled to hold its place in Hz:
    // 0.1 at 44100 is 4410 Hz and becomes 0.05 at 88200. With no previous rate and nothing
    // waiting, the fraction was set directly and stays. The bands' own setters do not notify, so
    // listeners hear once, after the loop.
    if (frequencyWaitingForRate_[i] != 0.0)
      b.setEq_Freq(frequencyWaitingForRate_[i] / rate);
    else if (previous > 0.0)
      b.setEq_Freq(b.eq_Freq() * previous / rate);
    frequencyWaitingForRate_[i] = 0.0;
  }
  notifyBREVEffectParameterChanged();
}

void XBREVEffectParametricFilterBank::reset() {
  try {
    XBREVEffect::reset();
    // The defaults go through setters that each notify, so broadcasting is off during the loop and
    // one notification follows it. It is turned on again just when it was on before.
    const bool was = setAllowBroadcast(false);
    for (uint32_t b = 0; b < filterBank_.size(); ++b) setBandDefaults(b);
    if (was) setAllowBroadcast(true);
    notifyBREVEffectParameterChanged();
  } catch (const CXException& e) {
    ReportError("XBREVEffectParametricFilterBank reset", e.GetCode());
  }
}

void XBREVEffectParametricFilterBank::dispose() {
  XBREVEffect::dispose();
  std::vector<Ref<XBREVEffectParametricFilter>> gone;
  {
    XLockGuard g(*this);
    // Taken out under the lock so that the processing sees either the full list or an empty one;
    // the bands are then disposed of with the lock released.
    gone.swap(filterBank_);
  }
  for (auto& b : gone) b->dispose();
}

OSStatus XBREVEffectParametricFilterBank::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    // The filters' state is also used by the processing, so it is cleared under the lock, which is
    // let go before the base does its own cleaning.
    for (auto& b : filterBank_) b->clearFilterHistory();
  }
  return XBREVEffect::cleanProcessorHistory();
}

void XBREVEffectParametricFilterBank::currentEffectPresetSelf(CfDictionary& preset) {
  try {
    preset.setObject(kNumOfFiltersKey, CfNumber::fromInt64(filterBank_.size()));
    Ref<CfArray> data = CfArray::make();
    for (auto& b : filterBank_) {
      Ref<CfDictionary> d = CfDictionary::make();
      // Frequencies are saved as fractions of the rate, not in Hz, and a band is identified by its
      // position in the array alone.
      b->currentData(*d);
      data->appendObject(d);
    }
    preset.setObject(kDataArrayKey, data);
    writePresetChannelGains(*this, preset, kGainLKey, kGainRKey);
  } catch (const CXException& e) {
    ReportError("XBREVEffectParametricFilterBank currentEffectPresetSelf", e.GetCode());
  }
}

OSStatus XBREVEffectParametricFilterBank::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  try {
    const double l = xundostate::real(preset, kGainLKey);
    const double r = xundostate::real(preset, kGainRKey);
    CfArray* data = presetArray(preset, kDataArrayKey);
    // Entries beyond the bands are ignored, and bands beyond the entries keep their settings.
    // Without an array n is 0 and just the channel gains are applied.
    const size_t n = data ? std::min<size_t>(data->count(), filterBank_.size()) : 0;
    // Every band's entry is read before any is applied: damaged data changes nothing.
    std::vector<XBREVEffectParametricFilter::Data> bands(n);
    for (size_t k = 0; k < n; ++k) {
      auto* d = dynamic_cast<CfDictionary*>(data->objectAt(k));
      // An entry that is not a dictionary refuses the whole preset: the catch below reports it and
      // answers not compatible.
      ThrowIf(!d, kCXErrIErr);
      bands[k] = XBREVEffectParametricFilter::readData(*d);
    }
    for (size_t k = 0; k < n; ++k) {
      filterBank_[k]->setData(bands[k]);
      // The preset has set a fraction, so a frequency still waiting in Hz must not overwrite it at
      // the next rate.
      frequencyWaitingForRate_[k] = 0.0;
    }
    applyPresetChannelGains(*this, l, r);
    notifyBREVEffectParameterChanged();
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectParametricFilterBank setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
}

uint32_t XBREVEffectParametricFilterBank::processAudioBuffersSelf(float* const* buffers, uint32_t channels,
                                                                  uint32_t framesIn, uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  // Limits the work to what the scratch buffers can hold, in channels here and in frames on the
  // next line.
  const uint32_t n = std::min({numOfChannels(), channels, scratch_->numOfChannels()});
  const uint32_t frames = std::min(framesOut, scratch_->bufferLength());
  XProcessingLock held(*this, buffers, channels, framesOut);
  // Without the lock no band runs, yet the buffer counts as delivered.
  if (!held.held()) return framesOut;
  constexpr uint32_t kMaxBands = 64;
  const uint32_t bands = std::min<uint32_t>(static_cast<uint32_t>(filterBank_.size()), kMaxBands);
  float** input = scratch_->audioBuffersByID(0);
  float** s = scratch_->audioBuffersByID(1);
  bool inputKept = false;
  // Each band filters the input as it came; its part is added to the output
  // in band order.
  for (uint32_t b = 0; b < bands; ++b) {
    XBREVEffectParametricFilter& f = *filterBank_[b];
    // Done for idle bands too, so a band that comes back in already has its current frequency and
    // Q.
    f.applyPendingSettings();
    // The input is already in the output, so a band adds just the difference to its gain: +18 dB
    // is a factor of about 7.943 and gives a weight of 6.943, while -18 dB is about 0.126 and
    // gives -0.874, which takes signal away.
    const float weight = static_cast<float>(XNumericalUtilities::dBToAmp(f.eq_GaindBValue()) - 1.0);
    // Asked on every buffer, because setIdle has to see the change from idle to active to clear
    // the old filter state.
    if (!f.setIdle(weight == 0.0f)) continue;
    // The first active band saves the input before anything has been added to the buffers; later
    // bands must not copy again, or they would filter the earlier bands' output as well. If every
    // band is idle, nothing is copied.
    if (!inputKept) XNumericalUtilities::copyBufferArray(buffers, input, n, frames, false);
    inputKept = true;
    // The filters work in place, so each band needs a fresh copy of the saved input.
    XNumericalUtilities::copyBufferArray(input, s, n, frames, false);
    for (uint32_t c = 0; c < n; ++c) f.processChannel(c, s[c], frames);
    // The buffers are both source and target here: they keep their content at 1.0 and gain the
    // filtered signal times the weight.
    XNumericalUtilities::mixBufferArray(buffers, s, buffers, n, n, frames, 1.0f, weight);
  }
  return framesOut;
}
