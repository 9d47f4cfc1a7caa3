/*
 * Holds one resonant filter per channel together with the frequency, Q and gain of a single band.
 * Frequency and Q are stored as pending values and reach the filters when applyPendingSettings
 * finds the mark set, while the gain is merely kept here for the caller to weight the filtered
 * signal with. The caller is expected to apply the settings, ask setIdle whether to filter, and
 * then process each channel.
 */
#include "effects/XBREVEffectParametricFilter.h"

#include <algorithm>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "dsp/CIIR2OrderFilter.h"

namespace {
constexpr const char kGainKey[] = "eq_Gain";
constexpr const char kQKey[] = "eq_Q";
constexpr const char kFreqKey[] = "eq_Freq";
}  // namespace

XBREVEffectParametricFilter::XBREVEffectParametricFilter(uint32_t numOfChannels)
    : XBREVEffectParametricFilter(numOfChannels, Storage::AtOnce) {}

Ref<XBREVEffectParametricFilter> XBREVEffectParametricFilter::makeBand(uint32_t numOfChannels) {
  // The constructor that takes a Storage is protected, so the band is created here and its first
  // reference handed to the Ref.
  return Ref<XBREVEffectParametricFilter>::adopt(new XBREVEffectParametricFilter(numOfChannels, Storage::WhenPlayed));
}

XBREVEffectParametricFilter::XBREVEffectParametricFilter(uint32_t numOfChannels, Storage storage)
    : XBREVEffect(numOfChannels, storage) {
  try {
    for (uint32_t c = 0; c < this->numOfChannels(); ++c) {
      auto f = std::make_unique<CIIR2OrderFilter>();
      // A filter joins the list after it has been set up. If one fails, the channels before it
      // keep theirs and the band simply has fewer filters, which is why the accessors check the
      // list.
      const OSStatus s = f->Initialize();
      ThrowIf(s != 0, s);
      filter_.push_back(std::move(f));
    }
  } catch (const CXException& e) {
    ReportError("XBREVEffectParametricFilter init", e.GetCode());
  }
  setEffectID(kClassName);
}

XBREVEffectParametricFilter::~XBREVEffectParametricFilter() = default;

void XBREVEffectParametricFilter::setEq_Freq(double frequency) {
  pendingFreq_.store(frequency, std::memory_order_relaxed);
  // Marked after the store: the other way round, a buffer could take the mark and still read the
  // old frequency.
  pending_.mark();
}

void XBREVEffectParametricFilter::setEq_Q(double q) {
  // The filter clips; the stored value reads back as the filter holds it.
  if (!(q >= 0.0)) q = 0.0;
  // The negated test above also turns NaN into 0; a Q of 1.7 is stored as 1.0.
  pendingQ_.store(std::min(q, 1.0), std::memory_order_relaxed);
  pending_.mark();
}

double XBREVEffectParametricFilter::eq_Freq() const {
  return filter_.empty() ? 0.0 : pendingFreq_.load(std::memory_order_relaxed);
}

double XBREVEffectParametricFilter::eq_Q() const {
  return filter_.empty() ? 0.0 : pendingQ_.load(std::memory_order_relaxed);
}

// Maps 0 ... 1 onto 0.5 ... 15, so a stored 0.5 reads as 7.75.
double XBREVEffectParametricFilter::eq_QValue() const { return filter_.empty() ? 0.0 : 14.5 * eq_Q() + 0.5; }

double XBREVEffectParametricFilter::gaindB(double g) {
  // The flat zone makes the gain exactly 0 dB, so the band can go idle. The curve does not start
  // from zero at its edge: 0.52 gives 0.72 dB, 0.75 gives 9 dB and 1 gives 18 dB.
  if (g > 0.48 && g < 0.52) return 0.0;
  return 18.0 * std::clamp(2.0 * g - 1.0, -1.0, 1.0);
}

CIIR2OrderFilter* XBREVEffectParametricFilter::channelFilter(uint32_t channel) const {
  return channel < filter_.size() ? filter_[channel].get() : nullptr;
}

void XBREVEffectParametricFilter::currentData(CfDictionary& data) const {
  data.setObject(kGainKey, CfNumber::fromDouble(eq_Gain()));
  data.setObject(kQKey, CfNumber::fromDouble(eq_Q()));
  data.setObject(kFreqKey, CfNumber::fromDouble(eq_Freq()));
}

XBREVEffectParametricFilter::Data XBREVEffectParametricFilter::readData(const CfDictionary& data) {
  Data d;
  d.gain = xundostate::real(data, kGainKey);
  d.q = xundostate::real(data, kQKey);
  d.freq = xundostate::real(data, kFreqKey);
  return d;
}

void XBREVEffectParametricFilter::setData(const Data& data) {
  setEq_Gain(data.gain);
  setEq_Q(data.q);
  setEq_Freq(data.freq);
}

void XBREVEffectParametricFilter::setCurrentData(const CfDictionary& data) {
  // Read all three first: a damaged value leaves the band as it was.
  setData(readData(data));
}

void XBREVEffectParametricFilter::applyPendingSettings() {
  // Without a new mark the filters are left alone, so unchanged settings cost no recalculation.
  if (!pending_.take()) return;
  const double freq = pendingFreq_.load(std::memory_order_relaxed);
  const double q = pendingQ_.load(std::memory_order_relaxed);
  for (auto& f : filter_) {
    f->SetFilterFrequency(freq);
    f->SetResonance(q);
  }
}

void XBREVEffectParametricFilter::processChannel(uint32_t channel, float* buffer, uint32_t frames) {
  if (channel < filter_.size()) filter_[channel]->Process(buffer, buffer, frames, false, nullptr);
}

void XBREVEffectParametricFilter::clearFilterHistory() {
  for (auto& f : filter_) f->ResetHistory();
}

bool XBREVEffectParametricFilter::setIdle(bool idle) noexcept {
  if (idle_ && !idle) {
    bool cleared = true;
    // The reset stands before the && so that every filter is tried even after one has failed. On
    // failure idle_ stays true, and the next block tries again.
    for (auto& f : filter_) cleared = f->TryResetHistory() && cleared;
    if (!cleared) return false;
  }
  idle_ = idle;
  return !idle;
}
