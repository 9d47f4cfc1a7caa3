/*
 * Runs each channel through its own graphic equaliser. Setters never touch the equalisers: they
 * store gains and rate in atomics and then mark pending_, and the next processed buffer copies the
 * values over. Reading a gain or saving a preset uses the stored values, so both are right before
 * any buffer has run. The history, the disposal and the processing work on the equalisers under
 * the effect's lock.
 */
#include "effects/XBREVEffectGraphicEQ.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "dsp/C7BandGraphicEQ.h"
#include "effects/XBREVEffectPresetValues.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfArray.h"

namespace {
constexpr const char kNumOfEQsKey[] = "numOfEQs";
// An array with one entry per channel, each an array of band dictionaries holding the gain in dB.
constexpr const char kDataArrayKey[] = "dataArray";
constexpr const char kEqGainKey[] = "eqGain";
constexpr const char kGainLKey[] = "channelGainL";
constexpr const char kGainRKey[] = "channelGainR";
}  // namespace

XBREVEffectGraphicEQ::XBREVEffectGraphicEQ(uint32_t numOfChannels) : XBREVEffect(numOfChannels) {
  const uint32_t n = this->numOfChannels();
  pendingGain_ = std::make_unique<std::array<std::atomic<float>, kNumOfBands>[]>(n);
  for (uint32_t c = 0; c < n; ++c) {
    eq_.push_back(std::make_unique<C7BandGraphicEQ>());
    for (auto& g : pendingGain_[c]) g.store(0.0f, std::memory_order_relaxed);
  }
  // Stored once the equalisers and gains are filled in, because the index checks go by this count.
  numOfEQs_.store(n, std::memory_order_release);
  pendingRate_.store(static_cast<float>(sampleRate()), std::memory_order_relaxed);
  setEffectID(kClassName);
}

XBREVEffectGraphicEQ::~XBREVEffectGraphicEQ() = default;

C7BandGraphicEQ* XBREVEffectGraphicEQ::eqByIndex(uint32_t channel) const {
  // A borrowed pointer, no longer valid after dispose.
  return channel < numOfEQs() ? eq_[channel].get() : nullptr;
}

void XBREVEffectGraphicEQ::storeGain(uint32_t channel, uint32_t band, float gaindB) {
  // The additive form the equaliser stores, so the gain reads back as it would.
  const float additive = static_cast<float>(std::pow(10.0, double(gaindB) / 20.0) - 1.0);
  // 0 dB is stored as 0, +6 dB as about 0.995 and -6 dB as about -0.499.
  pendingGain_[channel][band].store(additive, std::memory_order_relaxed);
}

void XBREVEffectGraphicEQ::setEqGain(uint32_t channel, uint32_t band, float gaindB) {
  const uint32_t n = numOfEQs();
  if (band >= kNumOfBands || channel >= n) return;
  gaindB = std::clamp(gaindB, -kMaxGaindB, kMaxGaindB);
  // With the channels linked, the gain goes to every channel whichever one was named.
  if (linkAllChannels())
    for (uint32_t c = 0; c < n; ++c) storeGain(c, band, gaindB);
  else
    storeGain(channel, band, gaindB);
  // Marked after the stores. The other way round, a buffer could take the mark, copy the old gains
  // and leave the new ones waiting for another mark.
  pending_.mark();
  notifyBREVEffectParameterChanged();
}

float XBREVEffectGraphicEQ::eqGain(uint32_t channel, uint32_t band) const {
  if (band >= kNumOfBands || channel >= numOfEQs()) return 0.0f;
  // Adds back the 1 that storeGain took off before converting to dB.
  return static_cast<float>(
      XNumericalUtilities::ampTodB(double(pendingGain_[channel][band].load(std::memory_order_relaxed)) + 1.0));
}

void XBREVEffectGraphicEQ::setSampleRate(double rate) {
  XBREVEffect::setSampleRate(rate);
  // Only stored here; applyPendingSettings gives it to the filters.
  pendingRate_.store(static_cast<float>(rate), std::memory_order_relaxed);
  pending_.mark();
}

void XBREVEffectGraphicEQ::reset() {
  try {
    XBREVEffect::reset();
    const uint32_t n = numOfEQs();
    if (n == 0) return;
    {
      // Keeps a buffer from copying gains that are only partly zeroed. The notification waits
      // until the lock is released.
      XLockGuard g(*this);
      for (uint32_t c = 0; c < n; ++c)
        for (auto& gain : pendingGain_[c]) gain.store(0.0f, std::memory_order_relaxed);
      pending_.mark();
    }
    notifyBREVEffectParameterChanged();
  } catch (const CXException& e) {
    ReportError("XBREVEffectGraphicEQ reset", e.GetCode());
  }
}

OSStatus XBREVEffectGraphicEQ::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    // Clears the filters' past signal only; the gains stay.
    for (uint32_t c = 0; c < numOfEQs(); ++c) eq_[c]->ClearHistory();
  }
  return XBREVEffect::cleanProcessorHistory();
}

void XBREVEffectGraphicEQ::dispose() {
  XBREVEffect::dispose();
  XLockGuard g(*this);
  // The count goes to 0 before the equalisers do. pendingGain_ stays allocated, so a setter that
  // read the old count without the lock still writes to valid memory.
  numOfEQs_.store(0, std::memory_order_release);
  eq_.clear();
}

void XBREVEffectGraphicEQ::currentEffectPresetSelf(CfDictionary& preset) {
  try {
    // Read once, so the saved count and the length of the array agree.
    const uint32_t n = numOfEQs();
    preset.setObject(kNumOfEQsKey, CfNumber::fromInt64(n));
    Ref<CfArray> data = CfArray::make();
    for (uint32_t c = 0; c < n; ++c) {
      Ref<CfArray> bands = CfArray::make();
      for (uint32_t b = 0; b < kNumOfBands; ++b) {
        Ref<CfDictionary> d = CfDictionary::make();
        d->setObject(kEqGainKey, CfNumber::fromDouble(eqGain(c, b)));
        bands->appendObject(d);
      }
      data->appendObject(bands);
    }
    preset.setObject(kDataArrayKey, data);
    writePresetChannelGains(*this, preset, kGainLKey, kGainRKey);
  } catch (const CXException& e) {
    ReportError("XBREVEffectGraphicEQ currentEffectPresetSelf", e.GetCode());
  }
}

OSStatus XBREVEffectGraphicEQ::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  try {
    const double l = xundostate::real(preset, kGainLKey);
    const double r = xundostate::real(preset, kGainRKey);
    CfArray* data = presetArray(preset, kDataArrayKey);
    // Every value is read before any is applied: damaged data changes nothing.
    std::vector<std::array<float, kNumOfBands>> gains;
    // Marks the bands the preset really holds; without it, a band missing from a short array would
    // be set to 0 dB.
    std::vector<std::array<bool, kNumOfBands>> given;
    if (data) {
      for (size_t c = 0; c < data->count(); ++c) {
        auto* bands = dynamic_cast<CfArray*>(data->objectAt(c));
        ThrowIf(!bands, kCXErrIErr);
        gains.emplace_back();
        given.emplace_back();
        given.back().fill(false);
        // Bands past the last are ignored here, and setEqGain ignores channels past the count.
        for (size_t b = 0; b < bands->count() && b < kNumOfBands; ++b) {
          auto* d = dynamic_cast<CfDictionary*>(bands->objectAt(b));
          ThrowIf(!d, kCXErrIErr);
          gains.back()[b] = static_cast<float>(xundostate::real(*d, kEqGainKey));
          given.back()[b] = true;
        }
      }
    }
    // With linked channels each call sets them all, so the last channel wins: 3 dB and then -2 dB
    // for a band leaves both channels at -2.
    for (size_t c = 0; c < gains.size(); ++c)
      for (uint32_t b = 0; b < kNumOfBands; ++b)
        if (given[c][b]) setEqGain(static_cast<uint32_t>(c), b, gains[c][b]);
    applyPresetChannelGains(*this, l, r);
    notifyBREVEffectParameterChanged();
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectGraphicEQ setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
}

void XBREVEffectGraphicEQ::applyPendingSettings() {
  // Without a mark the filters keep their settings and the copying is skipped. Runs under the lock
  // held by processAudioBuffersSelf.
  if (!pending_.take()) return;
  const float rate = pendingRate_.load(std::memory_order_relaxed);
  for (uint32_t c = 0; c < numOfEQs(); ++c) {
    C7BandGraphicEQ& eq = *eq_[c];
    // A rate not yet known never reaches the filters, and an unchanged one is not set again.
    if (rate > 0.0f && rate != eq.GetFilterSampleRate()) eq.SetFilterSampleRate(rate);
    for (uint32_t b = 0; b < kNumOfBands; ++b)
      eq.SetBandGain(pendingGain_[c][b].load(std::memory_order_relaxed), b, false);
  }
}

uint32_t XBREVEffectGraphicEQ::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                       uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  XProcessingLock held(*this, buffers, channels, framesOut);
  // Without the lock the equalisers are not touched, yet the full frame count is returned.
  if (!held.held()) return framesOut;
  applyPendingSettings();
  // Channels without an equaliser pass unfiltered; after dispose that is every channel.
  const uint32_t n = std::min(numOfEQs(), channels);
  for (uint32_t c = 0; c < n; ++c) eq_[c]->Process(buffers[c], buffers[c], framesOut, false, nullptr);
  return framesOut;
}
