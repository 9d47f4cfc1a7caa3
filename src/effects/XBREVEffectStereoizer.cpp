/*
 * Widens the signal by sending every channel but the first through an all-pass delay, which shifts
 * phase and leaves the level of each frequency alone. Depth sets the delay time, and each further
 * line is longer by a fixed ratio. setDepth stores the value and marks it pending; the next
 * processed buffer moves the lines to it under the effect's lock. Since the delays are times, a
 * new sample rate needs new lines, built outside the lock and swapped in.
 */
#include "effects/XBREVEffectStereoizer.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "dsp/CAllPassDelay.h"
#include "effects/XBREVEffectPresetValues.h"
#include "effects/XPullLock.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char kDepthKey[] = "depth";
constexpr const char kGainLKey[] = "channelGainL";
constexpr const char kGainRKey[] = "channelGainR";
constexpr const char kBalanceKey[] = "efxBalance";
constexpr float kLineRatio = 1.33f;
}  // namespace

XBREVEffectStereoizer::XBREVEffectStereoizer(uint32_t numOfChannels) : XBREVEffect(numOfChannels) {
  try {
    const OSStatus s = initDelayLine(this->numOfChannels(), -1.0f);
    ThrowIf(s != 0, s);
  } catch (const CXException& e) {
    ReportError("[XBREVEffectStereoizer::Initialize]", e.GetCode());
  }
  // Only stored and marked here; the lines take it with the first processed buffer.
  setDepth(0.5);
  setEffectID(kClassName);
}

XBREVEffectStereoizer::~XBREVEffectStereoizer() = default;

// The result may be fractional: 5 ms at 44100 Hz is 220.5 frames.
float XBREVEffectStereoizer::framesOfMs(double ms) const {
  return static_cast<float>(ms) * static_cast<float>(sampleRate()) / 1000.0f;
}

float XBREVEffectStereoizer::delayFrames(uint32_t line, double depth) const {
  const float base = framesOfMs(25.0 * depth + 5.0);
  return base * std::pow(kLineRatio, static_cast<float>(line));
}

OSStatus XBREVEffectStereoizer::initDelayLine(uint32_t numOfLines, float maxDelay) {
  // Zero or a negative value asks for the default maximum. At sample rate 0 this gives 0 as well,
  // so the loop below makes no line and the entries stay null.
  if (maxDelay <= 0.0f) maxDelay = framesOfMs(kMaxDelayMs);
  // Made outside the lock; only the swap holds it. Before the effect has a
  // rate the lines wait for it (setSampleRate makes them).
  std::vector<std::unique_ptr<CAllPassDelay>> lines(numOfLines);
  for (uint32_t i = 0; i < numOfLines && maxDelay >= 1.0f; ++i) {
    auto line = std::make_unique<CAllPassDelay>();
    const float delay = std::min(delayFrames(i, 0.0), maxDelay);
    if (line->Initialize(kAllPassGain, delay, maxDelay) != 0) {
      SystemLog("XBREVEffectDelay initDelayLine");
      // A line that fails stays null and its channel passes through unchanged; the method still
      // returns 0.
      line.reset();
    }
    lines[i] = std::move(line);
  }
  {
    XLockGuard g(*this);
    allPassDelay_.swap(lines);
    // Counts the null entries too. That is how setSampleRate knows, once a rate arrives, how many
    // lines to build.
    numOfDelayLines_.store(numOfLines, std::memory_order_release);
    // The new lines take the depth at the next buffer.
    pending_.mark();
  }
  return 0;
}

// gone is declared before the guard, so the lines are destroyed after the lock is released.
void XBREVEffectStereoizer::disposeDelayLines() {
  std::vector<std::unique_ptr<CAllPassDelay>> gone;
  XLockGuard g(*this);
  gone.swap(allPassDelay_);
  numOfDelayLines_.store(0, std::memory_order_release);
}

void XBREVEffectStereoizer::setDepth(double depth) {
  depth_.store(depth, std::memory_order_relaxed);
  pending_.mark();
  notifyBREVEffectParameterChanged();
}

// In frames; 0 for a line that does not exist or was not made.
double XBREVEffectStereoizer::lineDelay(uint32_t line) const {
  return line < allPassDelay_.size() && allPassDelay_[line] ? allPassDelay_[line]->GetDelay() : 0.0;
}

double XBREVEffectStereoizer::lineLength(uint32_t line) const {
  return line < allPassDelay_.size() && allPassDelay_[line] ? allPassDelay_[line]->GetRingLength() : 0.0;
}

void XBREVEffectStereoizer::setSampleRate(double rate) {
  const double previous = sampleRate();
  // The base must have the new rate before initDelayLine runs, as framesOfMs reads it. The old
  // rate is read beforehand for the comparison.
  XBREVEffect::setSampleRate(rate);
  if (rate == previous) return;
  // The delays are times: lines for the new rate, at the depth set now.
  if (numOfDelayLines() > 0) initDelayLine(numOfDelayLines(), -1.0f);
  pending_.mark();
}

void XBREVEffectStereoizer::dispose() {
  XBREVEffect::dispose();
  disposeDelayLines();
}

void XBREVEffectStereoizer::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kDepthKey, CfNumber::fromDouble(depth()));
  writePresetChannelGains(*this, preset, kGainLKey, kGainRKey);
  preset.setObject(kBalanceKey, CfNumber::fromDouble(efxBalance()));
}

OSStatus XBREVEffectStereoizer::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  try {
    // All four values are read before the first setter runs, so a value that throws leaves the
    // effect as it was.
    const double depth = xundostate::real(preset, kDepthKey);
    const double l = xundostate::real(preset, kGainLKey);
    const double r = xundostate::real(preset, kGainRKey);
    const double balance = xundostate::real(preset, kBalanceKey);
    setDepth(depth);
    applyPresetChannelGains(*this, l, r);
    setEfxBalance(static_cast<float>(balance));
    notifyBREVEffectParameterChanged();
    return 0;
  } catch (const CXException& e) {
    ReportError("XBREVEffectStereoizer setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
}

void XBREVEffectStereoizer::applyPendingDepth() {
  // Call with the effect's lock held.
  if (!pending_.take()) return;
  const double d = depth();
  for (uint32_t i = 0; i < allPassDelay_.size(); ++i)
    if (allPassDelay_[i]) {
      // Whole frames: a read between two frames interpolates, which would
      // take the highs off and the all-pass would no longer be flat.
      const double frames = std::min<double>(std::round(delayFrames(i, d)), allPassDelay_[i]->GetRingLength());
      allPassDelay_[i]->SetDelay(frames);
    }
}

uint32_t XBREVEffectStereoizer::processAudioBuffersSelf(float* const* buffers, uint32_t channels, uint32_t framesIn,
                                                        uint32_t framesOut, uint32_t) {
  if (framesIn != framesOut) return 0;
  // After dispose there are no lines, and the signal passes unchanged without the lock being
  // tried.
  if (numOfDelayLines() == 0) return framesOut;
  XProcessingLock held(*this, buffers, channels, framesOut);
  if (!held.held()) return framesOut;
  applyPendingDepth();
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(allPassDelay_.size()), channels);
  // Channel 0 stays dry as the reference the others are shifted against, so a mono signal comes
  // out as it went in.
  for (uint32_t c = 1; c < n; ++c)
    if (allPassDelay_[c]) allPassDelay_[c]->Process(buffers[c], buffers[c], framesOut, false, nullptr);
  return framesOut;
}
