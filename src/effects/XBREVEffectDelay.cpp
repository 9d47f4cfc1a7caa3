/*
 * Keeps two sides for each delay line: atomic values that the line setters write, and a
 * CDigitalDelay that the processing runs. At the start of a buffer processLines copies the values
 * into the delays, then runs each channel through its own line in place and applies the gains. A
 * new positive sample rate builds a fresh set of delays without the lock and swaps it in under the
 * lock. The lock is taken again inside a pull that already holds it, so it has to be re-entrant.
 * Presets are read in full first and then go through the same setters.
 */
#include "effects/XBREVEffectDelay.h"

#include <algorithm>
#include <cmath>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "dsp/CDigitalDelay.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfNumber.h"

namespace {
// Written for the reader of the preset; restoring goes by the length of "dataArray" instead.
constexpr const char kNumOfDelayLinesKey[] = "numOfDelayLines";
constexpr const char kDataArrayKey[] = "dataArray";
constexpr const char kDelayTimeKey[] = "delayTimeAsSamples";
constexpr const char kFeedbackKey[] = "delayFeedbackGain";
constexpr const char kHFDumpKey[] = "delayFeedbackHFDump";
constexpr const char kGainLKey[] = "channelGainL";
constexpr const char kGainRKey[] = "channelGainR";
constexpr const char kBalanceKey[] = "efxBalance";

// Cuts the fraction off, so 1472.94 frames become 1472.
double wholeFrames(double msecs, double rate) { return std::trunc(XUtilities::msecToFrames(msecs, rate)); }

// Maps 0 ... 1 onto 0.001 ... 0.5, so the coefficient never reaches 0: a dump of 0.5 gives 0.2505.
double dampingCoefficient(double dump) { return 0.001 + 0.499 * dump; }

// One line's values held back until the whole preset has been read.
struct PresetLine {
  double frames = 0, feedback = 0, dump = 0;
};
}  // namespace

XBREVEffectDelay::XBREVEffectDelay(uint32_t numOfChannels) : XBREVEffectDelay(numOfChannels, numOfChannels, -1) {}

XBREVEffectDelay::XBREVEffectDelay(uint32_t numOfChannels, uint32_t numOfDelayLines, int32_t maxDelayTimeMSecs)
    : XBREVEffect(numOfChannels) {
  // Must come before the setters below: until the values exist the line count is 0 and a setter
  // changes nothing. A count other than 1 or 2 keeps the initial values of LineValues, with no
  // delay and no feedback.
  initDelayLine(numOfDelayLines, maxDelayTimeMSecs);
  setEffectID(kClassName);
  if (numOfDelayLines_ == 2) {
    setDelayTimeAsBPM(0, 120.0);
    setDelayFeedbackGain(0, 0.32);
    setDelayFeedbackHFDump(0, 0.5);
    setDelayTimeAsBPM(1, 375.0);
    setDelayFeedbackGain(1, 0.46);
    setDelayFeedbackHFDump(1, 0.72);
    setEfxBalance(0.2f);
  } else if (numOfDelayLines_ == 1) {
    setDelayTimeAsBPM(120.0);
    setDelayFeedbackGain(0.1);
    setDelayFeedbackHFDump(0.5);
    setEfxBalance(0.2f);
  }
}

XBREVEffectDelay::~XBREVEffectDelay() = default;

// ---------------------------------------------------------------------------
// Lines

void XBREVEffectDelay::initDelayLine(uint32_t numOfDelayLines, int32_t maxDelayTimeMSecs) {
  // The old lines and values go first. Until makeLines swaps the new lines in, lines_ is empty and
  // a buffer processed in between touches no line.
  disposeDelayLines();
  auto values = std::make_unique<LineValues[]>(numOfDelayLines);
  {
    XLockGuard g(*this);
    maxDelayMSecs_ = maxDelayTimeMSecs <= 0 ? kDefaultMaxDelayMSecs : double(maxDelayTimeMSecs);
    values_ = std::move(values);
    valueCount_ = numOfDelayLines;
    numOfDelayLines_ = numOfDelayLines;
  }
  // Called without the lock, because it allocates; it takes the lock itself for the swap.
  makeLines(sampleRate());
}

// Builds a complete set of lines on the side and then exchanges it for the current one, so the
// processing sees either the old set or the new one.
void XBREVEffectDelay::makeLines(double rate) {
  // At rate 0 nothing can be sized: the lines wait for the first rate.
  const double maxFrames = rate > 0 ? wholeFrames(maxDelayMSecs_, rate) : 0.0;
  // The upper bound lies just below 2^32: the cast stays in range and the two frames added below
  // cannot overflow. A maximum that fails the test counts as 0, and no line is made.
  const uint32_t maxDelay = maxFrames > 0 && maxFrames < 4294967000.0 ? uint32_t(maxFrames) : 0;
  // Has an entry for each value slot even when no line can be made; such entries stay null.
  std::vector<std::unique_ptr<CDigitalDelay>> made(valueCount_);
  auto applied = std::make_unique<double[]>(valueCount_);
  for (uint32_t i = 0; i < valueCount_; ++i) {
    // Remembers the coefficient handed to Initialize, so takeLineValues sets the cutoff again only
    // after a real change.
    applied[i] = values_[i].dampingCoefficient.load();
    if (maxDelay == 0) continue;
    auto line = std::make_unique<CDigitalDelay>();
    // A line that cannot be initialised stays null and the others are still made; processLines
    // silences its channel.
    if (line->Initialize(0.0, maxDelay, values_[i].feedback.load(), applied[i]) != 0) {
      ReportError("XBREVEffectDelay initDelayLine", kCXErrMemFull);
      continue;
    }
    // Every repeat strictly weaker than the one before, down to the faintest.
    line->SetDampingSnapDistance(0.0f);
    made[i] = std::move(line);
  }
  // A maximum of 96000 frames gives a length of 96002, which is also the upper limit for stored
  // times.
  const uint32_t length = maxDelay > 0 ? maxDelay + 2 : 0;
  {
    // Lines, applied damping, length and rate change under one lock, so no buffer pairs the lines
    // of one rate with the damping record of another.
    XLockGuard g(*this);
    lines_.swap(made);
    appliedDamping_ = std::move(applied);
    maxDelayTime_.store(maxDelay);
    lineLength_.store(length);
    linesRate_.store(maxDelay > 0 ? rate : 0.0);
    // Times given in milliseconds are made again for this rate; times in
    // frames keep their frames within the new length.
    for (uint32_t i = 0; i < valueCount_; ++i) {
      // A negative value marks a time given in frames. Such a time of 96000 is cut to 88202 when
      // the length falls to that, and stays there if the rate rises again, since the cut value
      // replaces it.
      const double ms = values_[i].msecs.load();
      const double frames = ms >= 0 ? wholeFrames(ms, rate) : values_[i].frames.load();
      values_[i].frames.store(std::clamp(frames, 0.0, double(length)));
    }
  }
  // The old lines go outside the lock: no processing can be inside them now.
  made.clear();
}

void XBREVEffectDelay::disposeDelayLines() {
  // Both are declared outside the locked block, so the lines and values are destroyed after the
  // lock is released. With the counts at 0 the setters do nothing and the getters answer 0.
  std::vector<std::unique_ptr<CDigitalDelay>> old;
  std::unique_ptr<LineValues[]> oldValues;
  {
    XLockGuard g(*this);
    old.swap(lines_);
    oldValues = std::move(values_);
    appliedDamping_.reset();
    numOfDelayLines_ = 0;
    valueCount_ = 0;
    lineLength_.store(0);
  }
}

// The count can exceed the number of lines while new ones are being made, hence both checks. The
// pointer is only borrowed: a rate change or disposeDelayLines destroys the line behind it.
CDigitalDelay* XBREVEffectDelay::delayLine(uint32_t line) const {
  return line < numOfDelayLines_ && line < lines_.size() ? lines_[line].get() : nullptr;
}

void XBREVEffectDelay::setNumOfDelayLines(uint32_t n) {
  // Changes how many lines are in use without destroying any. With two lines made, asking for 1
  // and then for 5 ends at 2, and the second line still has its values.
  XLockGuard g(*this);
  numOfDelayLines_ = std::min(n, valueCount_);
}

// ---------------------------------------------------------------------------
// Setters and getters

void XBREVEffectDelay::storeDelayFrames(uint32_t line, double frames, double msecs) {
  // Both ways of giving a time end here; a negative msecs marks one given in frames.
  if (line >= numOfDelayLines_) return;
  // NaN has to go first, since it fails every comparison and would pass through clamp and max
  // unchanged.
  if (std::isnan(frames)) frames = 0;
  // Before the lines are made the frames wait for them, unclipped.
  const uint32_t length = lineLength();
  // With a length of 96002, a request for 200000 is stored as 96002 and one for -5 as 0.
  values_[line].frames.store(length > 0 ? std::clamp(frames, 0.0, double(length)) : std::max(frames, 0.0));
  values_[line].msecs.store(msecs);
  notifyBREVEffectParameterChanged();
}

// The -1 also drops an earlier time in milliseconds, so the next rate change no longer converts
// from it.
void XBREVEffectDelay::setDelayTimeAsFrames(uint32_t line, double frames) { storeDelayFrames(line, frames, -1.0); }

void XBREVEffectDelay::setDelayTimeAsMSecs(uint32_t line, double msecs) {
  if (line >= numOfDelayLines_) return;
  // The rate of the existing lines comes first, as the frames are for them. With no rate at all
  // the frame count is provisional, and makeLines works it out again from the stored milliseconds.
  const double rate = linesSampleRate() > 0 ? linesSampleRate() : sampleRate();
  storeDelayFrames(line, wholeFrames(msecs, rate), std::isfinite(msecs) ? std::max(msecs, 0.0) : 0.0);
}

void XBREVEffectDelay::setDelayTimeAsBPM(uint32_t line, double bpm) {
  // The tempo itself is not kept; delayTimeAsBPM works it back from the time.
  setDelayTimeAsMSecs(line, XUtilities::bpmToMSecs(1, bpm));
}

void XBREVEffectDelay::setDelayFeedbackGain(uint32_t line, double gain) {
  if (line >= numOfDelayLines_) return;
  // NaN becomes no feedback, and 1.5 becomes 1.
  values_[line].feedback.store(std::isnan(gain) ? 0.0 : std::clamp(gain, 0.0, 1.0));
  notifyBREVEffectParameterChanged();
}

void XBREVEffectDelay::setDelayFeedbackHFDump(uint32_t line, double dump) {
  if (line >= numOfDelayLines_) return;
  dump = std::isnan(dump) ? 0.0 : std::clamp(dump, 0.0, 1.0);
  // The dump is kept for reading back and the coefficient for the processing, which then has
  // nothing to compute.
  values_[line].hfDump.store(dump);
  values_[line].dampingCoefficient.store(dampingCoefficient(dump));
  notifyBREVEffectParameterChanged();
}

void XBREVEffectDelay::setDelayTimeAsMSecs(double msecs) {
  // Each line goes through its own setter, so there is one notification per line; the same holds
  // for the three setters below.
  for (uint32_t i = 0; i < numOfDelayLines_; ++i) setDelayTimeAsMSecs(i, msecs);
}

void XBREVEffectDelay::setDelayTimeAsBPM(double bpm) {
  for (uint32_t i = 0; i < numOfDelayLines_; ++i) setDelayTimeAsBPM(i, bpm);
}

void XBREVEffectDelay::setDelayFeedbackGain(double gain) {
  for (uint32_t i = 0; i < numOfDelayLines_; ++i) setDelayFeedbackGain(i, gain);
}

void XBREVEffectDelay::setDelayFeedbackHFDump(double dump) {
  for (uint32_t i = 0; i < numOfDelayLines_; ++i) setDelayFeedbackHFDump(i, dump);
}

double XBREVEffectDelay::delayTimeAsSamples(uint32_t line) const {
  return line < numOfDelayLines_ ? values_[line].frames.load() : 0.0;
}

double XBREVEffectDelay::delayTimeAsMSecs(uint32_t line) const {
  if (line >= numOfDelayLines_) return 0.0;
  const double rate = linesSampleRate() > 0 ? linesSampleRate() : sampleRate();
  // Before the first rate the time given in milliseconds is all there is.
  if (rate <= 0) return std::max(values_[line].msecs.load(), 0.0);
  // Worked back from the stored frames, so a time that was cut to whole frames or to the line
  // length reads back as cut.
  return XUtilities::framesToMSecs(values_[line].frames.load(), rate);
}

double XBREVEffectDelay::delayTimeAsBPM(uint32_t line) const {
  if (line >= numOfDelayLines_) return 0.0;
  // The cast drops the fraction: 333.9 ms is taken as 333.
  return XUtilities::msecsToBpm(1, uint64_t(delayTimeAsMSecs(line)));
}

double XBREVEffectDelay::delayFeedbackGain(uint32_t line) const {
  return line < numOfDelayLines_ ? values_[line].feedback.load() : 0.0;
}

double XBREVEffectDelay::delayFeedbackHFDump(uint32_t line) const {
  return line < numOfDelayLines_ ? values_[line].hfDump.load() : 0.0;
}

// ---------------------------------------------------------------------------
// Rate, history, teardown

void XBREVEffectDelay::setSampleRate(double rate) {
  XBREVEffect::setSampleRate(rate);
  // Repeating the current rate keeps the lines and the sound in them; a new rate replaces them and
  // the old tail is lost.
  if (rate > 0 && rate != linesSampleRate()) makeLines(rate);
}

OSStatus XBREVEffectDelay::cleanProcessorHistory() {
  {
    // Keeps the clearing from running while a buffer is inside a line.
    XLockGuard g(*this);
    for (auto& line : lines_)
      if (line) line->ClearHistory();
  }
  return XBREVEffect::cleanProcessorHistory();
}

void XBREVEffectDelay::dispose() {
  XBREVEffect::dispose();
  // Leaves the line count at 0, so a later rate change makes no lines; only initDelayLine brings
  // them back.
  disposeDelayLines();
}

// ---------------------------------------------------------------------------
// Processing

void XBREVEffectDelay::takeLineValues() {
  // The caller must hold the lock, as lines_ and appliedDamping_ are plain members.
  const uint32_t n = std::min<uint32_t>(numOfDelayLines_, uint32_t(lines_.size()));
  for (uint32_t i = 0; i < n; ++i) {
    CDigitalDelay* line = lines_[i].get();
    if (!line) continue;
    // The values are loaded one by one, so a buffer may take a new time with the old feedback; the
    // next buffer picks up the rest.
    line->SetDelay(values_[i].frames.load(std::memory_order_relaxed));
    line->SetFeedback(values_[i].feedback.load(std::memory_order_relaxed));
    const double coefficient = values_[i].dampingCoefficient.load(std::memory_order_relaxed);
    if (coefficient != appliedDamping_[i]) {
      line->SetDampingCutoff(float(coefficient));
      appliedDamping_[i] = coefficient;
    }
  }
}

void XBREVEffectDelay::processLines(float* const* buffers, uint32_t channels, uint32_t frames) {
  takeLineValues();
  // Channels past the last line are left as they came, without delay or gain: with one line and
  // two channels, the second passes through.
  const uint32_t n = std::min<uint32_t>({numOfDelayLines_, channels, uint32_t(lines_.size())});
  for (uint32_t c = 0; c < n; ++c) {
    CDigitalDelay* line = lines_[c].get();
    if (line)
      line->Process(buffers[c], buffers[c], frames, false, nullptr);
    else
      XNumericalUtilities::zeroBufferArray(&buffers[c], 1, frames);
  }
  // The tap's own gain and pan; for a plain delay the base applies the
  // gains once more after its mix.
  applyGain(buffers, n, frames);
}

uint32_t XBREVEffectDelay::processAudioBuffers(float* const* in, float* const* out, uint32_t ch, uint32_t framesIn,
                                               uint32_t framesOut, bool accumulate, bool async) {
  // Reached from a pull that already holds the lock; from elsewhere an
  // asynchronous call only tries it.
  if (!lockForPull(*this, async)) return 0;
  // Put back afterwards, so a nested call does not change what asyncProcessing() answers to the
  // outer one.
  const bool previous = asyncProcessing_;
  asyncProcessing_ = async;
  const uint32_t n = XBREVEffect::processAudioBuffers(in, out, ch, framesIn, framesOut, accumulate, async);
  asyncProcessing_ = previous;
  unlock();
  return n;
}

uint32_t XBREVEffectDelay::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t framesIn,
                                                   uint32_t framesOut, uint32_t) {
  // A delay gives out as many frames as it takes in; differing counts leave the buffers untouched.
  if (framesIn != framesOut) return 0;
  XLockGuard g(*this);  // already held by the processing: never waits
  processLines(buffers, ch, framesOut);
  return framesOut;
}

bool XBREVEffectDelay::processAsTap(float* const* buffers, uint32_t ch, uint32_t frames, bool async) {
  // This entry does not come through processAudioBuffers, so it takes the lock itself. The base's
  // mix is not run, and the buffers end up holding only the wet signal.
  if (!lockForPull(*this, async)) return false;
  processLines(buffers, ch, frames);
  unlock();
  return true;
}

// ---------------------------------------------------------------------------
// Presets

void XBREVEffectDelay::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kNumOfDelayLinesKey, CfNumber::fromInt64(numOfDelayLines_));
  Ref<CfArray> data = CfArray::make();
  for (uint32_t i = 0; i < numOfDelayLines_; ++i) {
    Ref<CfDictionary> line = CfDictionary::make();
    // Saved in frames and restored as that many frames, so a time first given in milliseconds no
    // longer follows the rate after a restore.
    line->setObject(kDelayTimeKey, CfNumber::fromDouble(delayTimeAsSamples(i)));
    line->setObject(kFeedbackKey, CfNumber::fromDouble(delayFeedbackGain(i)));
    line->setObject(kHFDumpKey, CfNumber::fromDouble(delayFeedbackHFDump(i)));
    data->appendObject(line);
  }
  preset.setObject(kDataArrayKey, data);
  XBREVEffect::currentEffectPresetSelf(preset);
}

OSStatus XBREVEffectDelay::applyDelayPreset(const CfDictionary& preset) {
  std::vector<PresetLine> lines;
  bool tooMany = false;
  try {
    // Everything is read before anything is applied: damaged values change nothing.
    if (CfObject* o = preset.objectForKey(kDataArrayKey)) {
      // An object of another type refuses the preset; a missing array leaves the lines alone and
      // still applies the gains.
      auto* data = dynamic_cast<CfArray*>(o);
      ThrowIf(!data, kCXErrIErr);
      for (size_t k = 0; k < data->count(); ++k) {
        // Surplus lines are reported but do not fail the preset: with one line in use and two
        // saved, the first is applied.
        if (k >= numOfDelayLines_) {
          tooMany = true;
          break;
        }
        auto* d = dynamic_cast<CfDictionary*>(data->objectAt(k));
        ThrowIf(!d, kCXErrIErr);
        lines.push_back({xundostate::real(*d, kDelayTimeKey), xundostate::real(*d, kFeedbackKey),
                         xundostate::real(*d, kHFDumpKey)});
      }
    }
    // Read only as a check and thrown away, so a bad gain refuses the preset before any line has
    // changed.
    for (const char* key : {kGainLKey, kGainRKey, kBalanceKey}) xundostate::real(preset, key);
  } catch (const CXException& e) {
    ReportError("XBREVEffectDelay setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
  if (tooMany) ReportError("XBREVEffectDelay setCurrentEffectPresetSelf", kCXErrIErr);
  // Lines beyond those in the preset keep their values, and the setters clip what they are given.
  for (uint32_t k = 0; k < lines.size(); ++k) {
    setDelayTimeAsFrames(k, lines[k].frames);
    setDelayFeedbackGain(k, lines[k].feedback);
    setDelayFeedbackHFDump(k, lines[k].dump);
  }
  // The gains, the balance and the closing notification.
  return XBREVEffect::setCurrentEffectPresetSelf(preset);
}

OSStatus XBREVEffectDelay::setCurrentEffectPresetSelf(const CfDictionary& preset) { return applyDelayPreset(preset); }
