/*
 * Keeps a reverb's parameters and one pre-delay line per channel. makeForRate builds the lines
 * once a rate is known, and preDelay reads the stored fraction for each block and turns it into
 * frames at the rate the lines were made for. Processing, cleaning and swapping lines share the
 * effect's lock, so a line is not freed while a block uses it.
 */
#include "effects/XBREVEffectReverb.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "dsp/CDigitalDelay.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfNumber.h"

namespace {
constexpr const char kPreDelayKey[] = "preDelayTime";
constexpr const char kDecayKey[] = "decayTime";
constexpr const char kHFDumpKey[] = "hfDump";
constexpr const char kBalanceKey[] = "efxBalance";
constexpr const char kGainLKey[] = "kXDSPSVFilterLGainID";
constexpr const char kGainRKey[] = "kXDSPSVFilterRGainID";
}  // namespace

// With no rate yet there are no lines, and setSampleRate makes them later. A failure here leaves
// the constructor as an exception, whereas setSampleRate reports it.
XBREVEffectReverb::XBREVEffectReverb(uint32_t numOfChannels) : XBREVEffect(numOfChannels) {
  if (sampleRate() > 0) makeForRate(sampleRate());
  setEffectID(kClassName);
}

XBREVEffectReverb::~XBREVEffectReverb() = default;

// A fraction of 0.25 at 48000 Hz is 48000 x 100 x 0.25 / 1000 = 1200 frames.
double XBREVEffectReverb::preDelayFrames(float t, double rate) const {
  return rate * double(kMaxPreDelayTime) * double(t) / 1000.0;
}

// The new lines are built outside the lock and only swapped in under it, so processing waits
// briefly at most. A throw on the way leaves the old lines and their rate in place. The old lines
// are freed after the lock is released, because the vector outlives the guard.
void XBREVEffectReverb::makeForRate(double rate) {
  const double frames = std::trunc(rate * double(kMaxPreDelayTime) / 1000.0);
  // 44100 Hz gives 4410 frames. A rate below 10 Hz gives 0 and is refused, as are NaN and counts
  // too large for the 32-bit cast.
  ThrowIf(!(frames >= 1.0 && frames < 4294967000.0), kCXErrParam);
  std::vector<std::unique_ptr<CDigitalDelay>> made;
  for (uint32_t c = 0; c < numOfChannels(); ++c) {
    auto line = std::make_unique<CDigitalDelay>();
    const OSStatus s = line->Initialize(0.0, uint32_t(frames), 0.0, 0.5);
    ThrowIf(s != 0, s);
    made.push_back(std::move(line));
  }
  {
    XLockGuard g(*this);
    channelDelay_.swap(made);
    linesRate_.store(rate);
  }
}

CDigitalDelay* XBREVEffectReverb::preDelayLine(uint32_t channel) const {
  return channel < channelDelay_.size() ? channelDelay_[channel].get() : nullptr;
}

OSStatus XBREVEffectReverb::setPreDelayTime(float t) {
  try {
    ThrowIf(std::isnan(t), kCXErrParam);
    // Before the rate is known the value waits for the lines.
    if (CDigitalDelay* line = preDelayLine(0)) {
      const double frames = preDelayFrames(t, linesSampleRate());
      // A delay longer than the ring is refused, and the earlier value stays.
      ThrowIf(frames > double(line->GetRingLength()), kCXErrParam);
    }
    preDelayTime_.store(t, std::memory_order_relaxed);
    notifyBREVEffectParameterChanged(CfNumber::fromDouble(t));
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectReverb setPreDelayTime", e.GetCode());
    return e.GetCode();
  }
}

void XBREVEffectReverb::setSampleRate(double rate) {
  XBREVEffect::setSampleRate(rate);
  // The same rate again keeps the lines and the sound still in them.
  if (!(rate > 0) || rate == linesSampleRate()) return;
  try {
    makeForRate(rate);
  } catch (const CXException& e) {
    ReportError("XBREVEffectReverb setSampleRate", e.GetCode());
  }
}

OSStatus XBREVEffectReverb::cleanProcessorHistory() {
  {
    XLockGuard g(*this);
    for (auto& line : channelDelay_) line->ClearHistory();
  }
  return XBREVEffect::cleanProcessorHistory();
}

void XBREVEffectReverb::dispose() {
  XBREVEffect::dispose();
  // Declared before the guard, so it is destroyed after it: the lines are freed once the lock is
  // released.
  std::vector<std::unique_ptr<CDigitalDelay>> old;
  XLockGuard g(*this);
  old.swap(channelDelay_);
  linesRate_.store(0.0);
}

// The delay is set on every block, which is how a new pre-delay takes effect without a lock in the
// setter. A channel with no line passes unchanged.
void XBREVEffectReverb::preDelay(float* buffer, uint32_t channel, uint32_t frames) {
  CDigitalDelay* line = preDelayLine(channel);
  if (!line) return;
  line->SetDelay(preDelayFrames(preDelayTime_.load(std::memory_order_relaxed), linesSampleRate()));
  line->Process(buffer, buffer, frames, false, nullptr);
}

uint32_t XBREVEffectReverb::processAudioBuffers(float* const* in, float* const* out, uint32_t ch, uint32_t framesIn,
                                                uint32_t framesOut, bool accumulate, bool async) {
  // Reached from a pull that already holds the lock; from elsewhere an
  // asynchronous call only tries it.
  if (!lockForPull(*this, async)) return 0;
  const uint32_t n = XBREVEffect::processAudioBuffers(in, out, ch, framesIn, framesOut, accumulate, async);
  unlock();
  return n;
}

void XBREVEffectReverb::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kPreDelayKey, CfNumber::fromDouble(preDelayTime()));
  preset.setObject(kDecayKey, CfNumber::fromDouble(decayTime()));
  preset.setObject(kHFDumpKey, CfNumber::fromDouble(hfDump()));
  preset.setObject(kBalanceKey, CfNumber::fromDouble(efxBalance()));
  preset.setObject(kGainLKey, CfNumber::fromDouble(numOfChannels() > 0 ? channelGain(0) : 1.0));
  // Written as 1.0 even for a mono effect, because the reader asks for all six keys.
  preset.setObject(kGainRKey, CfNumber::fromDouble(numOfChannels() > 1 ? channelGain(1) : 1.0));
}

OSStatus XBREVEffectReverb::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  double values[6] = {};
  const char* keys[6] = {kPreDelayKey, kDecayKey, kHFDumpKey, kBalanceKey, kGainLKey, kGainRKey};
  try {
    // Everything is read before anything is applied: damaged values change nothing.
    for (int i = 0; i < 6; ++i) values[i] = xundostate::real(preset, keys[i]);
  } catch (const CXException& e) {
    ReportError("XBREVEffectReverb setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
  setPreDelayTime(float(values[0]));
  setDecayTime(float(values[1]));
  setHfDump(float(values[2]));
  // The balance is limited to 0...1 here, so a value outside that range is pulled in instead of
  // making the preset fail.
  setEfxBalance(float(std::clamp(values[3], 0.0, 1.0)));
  if (numOfChannels() > 0) setChannelGain(0, float(values[4]));
  if (numOfChannels() > 1) setChannelGain(1, float(values[5]));
  return 0;
}
