/*
 * Pulls frames from an upstream giver, runs them through processAudioBuffersSelf and finishes them
 * with balance, gain, clipping and metering. Two counters steer the pull: the last offset follows
 * the frames taken from upstream, the current position the frames made for the asker. The give
 * methods, the public pre-fill and the in-place call take the lock; alignToPull,
 * pullThroughUpstream, processPulled and preFillLocked run with it held. Presets travel as a
 * container dictionary with the effect's values nested inside, and the same form serves files, the
 * clipboard and chain slots.
 */
#include "effects/XBREVEffect.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiofile/XUndoStateValues.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "effects/XBREVEffectsManager.h"
#include "effects/XPullLock.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {
constexpr const char kGainLKey[] = "channelGainL";
constexpr const char kGainRKey[] = "channelGainR";
constexpr const char kBalanceKey[] = "efxBalance";

// The channel choice remembered for the run, shared by all built-in effects.
std::atomic<int32_t> gRememberedChannel{-1};

std::string localized(std::string_view key) { return LocalizedString({}, key, ""); }

// A mono effect has no channel 1, so its right gain is saved as 1.0 and the preset still carries
// both gain entries.
double presetGain(const XBREVEffect& e, int32_t channel) {
  return channel < static_cast<int32_t>(e.numOfChannels()) ? e.channelGain(channel) : 1.0;
}
}  // namespace

XBREVEffect::XBREVEffect(uint32_t numOfChannels) : XBREVEffect(numOfChannels, Storage::AtOnce) {}

XBREVEffect::XBREVEffect(uint32_t numOfChannels, Storage storage) : XAudioEffect(numOfChannels, storage) {
  setEffectID(kClassName);
  channelToProcessID_ = -1;
  initializePrgBank();
  setLinkAllChannels(false);
  // A band run by its owner's processing never needs a working buffer.
  if (storage != Storage::WhenPlayed)
    brevEffectBufferHelper_ =
        makeRef<XAudioBufferUser>(1, std::max<uint32_t>(1, this->numOfChannels()), kWorkingFrames);
}

XBREVEffect::~XBREVEffect() = default;

void XBREVEffect::setLinkAllChannels(bool link) {
  linkAllChannels_ = link;
  notifyBREVEffectParameterChanged();
}

void XBREVEffect::loadDefaults() { setChannelToProcessID(gRememberedChannel.load()); }

void XBREVEffect::saveDefaults() { gRememberedChannel.store(channelToProcessID_); }

void XBREVEffect::setEfxBalance(float balance) {
  XAudioEffect::setEfxBalance(balance);
  // The object sent here is the new balance as a number, while the variant without arguments sends
  // the effect itself. Receivers must tell the two apart.
  notifyBREVEffectParameterChanged(CfNumber::fromDouble(balance));
}

void XBREVEffect::notifyBREVEffectParameterChanged() { notifyBREVEffectParameterChanged(CfRef::retain(this)); }

void XBREVEffect::notifyBREVEffectParameterChanged(const CfRef& object) {
  broadcastMessageToReceivers(kXBREVEffectParameterChanged, object);
}

std::string XBREVEffect::presetName(int64_t index) const {
  // The index is signed, so negative values are turned away before the cast would make them huge.
  if (index < 0 || index >= static_cast<int64_t>(internalPresetList_.size())) return {};
  return internalPresetList_[static_cast<size_t>(index)]->progName;
}

// ---------------------------------------------------------------------------
// Presets

void XBREVEffect::currentEffectPresetSelf(CfDictionary& preset) {
  preset.setObject(kGainLKey, CfNumber::fromDouble(presetGain(*this, 0)));
  preset.setObject(kGainRKey, CfNumber::fromDouble(presetGain(*this, 1)));
  preset.setObject(kBalanceKey, CfNumber::fromDouble(efxBalance()));
}

OSStatus XBREVEffect::setCurrentEffectPresetSelf(const CfDictionary& preset) {
  double l = 0, r = 0, balance = 0;
  try {
    // Everything is read before anything is applied: damaged values change nothing.
    l = xundostate::real(preset, kGainLKey);
    r = xundostate::real(preset, kGainRKey);
    balance = xundostate::real(preset, kBalanceKey);
  } catch (const CXException& e) {
    ReportError("XBREVEffect setCurrentEffectPresetSelf", e.GetCode());
    return kXAudioEffectPresetNotCompatible;
  }
  // Gains are applied only to channels that exist: a stereo preset loaded into a mono effect sets
  // the left gain and drops the right one.
  if (numOfChannels() > 0) setChannelGain(0, static_cast<float>(l));
  if (numOfChannels() > 1) setChannelGain(1, static_cast<float>(r));
  // The balance is held to 0 through 1, so a stored 1.7 becomes 1.0.
  setEfxBalance(static_cast<float>(std::clamp(balance, 0.0, 1.0)));
  // The balance setter's message carried only its number; this one names the effect, so receivers
  // can read all the values again.
  notifyBREVEffectParameterChanged();
  return 0;
}

void XBREVEffect::savePresetToDictionary(CfDictionary& preset) {
  preset.setObject(kXBREVEffectPresetKey, currentEffectPreset());
}

bool XBREVEffect::loadPresetFromDictionary(const CfDictionary& preset) {
  auto* inner = dynamic_cast<CfDictionary*>(preset.objectForKey(kXBREVEffectPresetKey));
  // A container without the nested dictionary is refused before the effect is changed.
  if (!inner) return false;
  return setCurrentEffectPreset(inner) == 0;
}

Ref<CfDictionary> XBREVEffect::decodePresetContainer(const std::vector<uint8_t>& bytes) {
  KeyedUnarchiver::Limits limits;
  limits.maxBytes = kMaxPresetFileBytes;
  limits.maxDepth = kMaxPresetDepth;
  limits.maxObjects = 100000;
  std::string error;
  // No class of ours is allowed: only the plain value classes decode.
  CfRef root = KeyedUnarchiver::unarchive(bytes, {}, &error, limits);
  auto* dict = dynamic_cast<CfDictionary*>(root.get());
  // A root dictionary alone is not enough: it must hold the nested preset, so a non-null result
  // can go straight to loadPresetFromDictionary.
  if (!dict || !dynamic_cast<CfDictionary*>(dict->objectForKey(kXBREVEffectPresetKey))) return {};
  return Ref<CfDictionary>::retain(dict);
}

// Throws when the file is missing or can't be read in full, and gives an empty result when it is
// too large. An empty file gives an empty result as well, and loadPreset treats both as an
// incompatible preset.
std::vector<uint8_t> XBREVEffect::readPresetFile(const CfURL* url) {
  ThrowIf(!url, kCXErrNilP);
  const std::string path = url->path();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  ThrowIf(ec || !std::filesystem::is_regular_file(path, ec), kCXErrNilP);
  // Too large to be a preset: refused before anything is read.
  if (size > kMaxPresetFileBytes) return {};
  std::ifstream in(path, std::ios::binary);
  ThrowIf(!in, kCXErrNilP);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ThrowIf(in.gcount() != static_cast<std::streamsize>(bytes.size()), kCXErrNilP);
  return bytes;
}

OSStatus XBREVEffect::savePreset(const CfURL* url) {
  try {
    ThrowIf(!url, kCXErrNilP);
    Ref<CfDictionary> container = CfDictionary::make();
    savePresetToDictionary(*container);
    std::vector<uint8_t> bytes = KeyedArchiver::archivedData(container);
    // Both an empty archive and a failed write end in the alert; a null URL was thrown above and
    // is only reported.
    if (bytes.empty() || SafeFileReplace::writeFile(url->path(), bytes.data(), bytes.size()) != 0) {
      showAlert(localized("ERROR: it was not possible to save this fx preset."), kXAudioEffectPresetNotCompatible,
                nullptr);
      return kXAudioEffectPresetNotCompatible;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("savePreset failed", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XBREVEffect::loadPreset(const CfURL* url) {
  try {
    std::vector<uint8_t> bytes = readPresetFile(url);
    Ref<CfDictionary> container = bytes.empty() ? Ref<CfDictionary>() : decodePresetContainer(bytes);
    // Unreadable content and values the effect turns down share one alert and one code. Failures
    // to read the file skip the alert and return the code thrown.
    if (!container || !loadPresetFromDictionary(*container)) {
      showAlert(localized("ERROR: it was not possible to load this fx preset. Please check if the file contains a "
                          "compatible preset."),
                kXAudioEffectPresetNotCompatible, nullptr);
      return kXAudioEffectPresetNotCompatible;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("loadPreset failed", e.GetCode());
    return e.GetCode();
  }
}

void XBREVEffect::copyCurrentPresetToClipboard() {
  try {
    XBREVEffectsManager* manager = XBREVEffectsManager::defaultBREVEffectsManager();
    ThrowIf(!manager, kCXErrNilP);
    Ref<CfDictionary> container = CfDictionary::make();
    savePresetToDictionary(*container);
    manager->setClipboardPreset(container);
  } catch (const CXException& e) {
    ReportError("XAudioEffect copyCurrentPresetToClipboard", e.GetCode());
  }
}

void XBREVEffect::pasteClipboardToCurrentPreset() {
  try {
    XBREVEffectsManager* manager = XBREVEffectsManager::defaultBREVEffectsManager();
    // An absent manager or an empty clipboard is a quiet no-op. A clipboard that claims content
    // but yields no container is reported as an error.
    if (!manager || manager->isPresetClipboardEmpty()) return;
    Ref<CfDictionary> container = manager->clipboardPreset();
    ThrowIf(!container, kCXErrNilP);
    if (!loadPresetFromDictionary(*container))
      showAlert(localized("ERROR: it was not possible to paste the fx preset in the clipboard. Please check if you "
                          "copied into the clipboard a compatible preset."),
                kXAudioEffectPresetNotCompatible, nullptr);
  } catch (const CXException& e) {
    ReportError("XAudioEffect pasteClipboardToCurrentPreset", e.GetCode());
  }
}

// ---------------------------------------------------------------------------
// Processing

uint32_t XBREVEffect::processAudioBuffersSelf(float* const*, uint32_t, uint32_t, uint32_t numOfFramesOut, uint32_t) {
  // This default leaves the samples as they are and counts every requested output frame as made.
  return numOfFramesOut;
}

uint32_t XBREVEffect::processAudioBuffers(float* const* in, float* const* out, uint32_t ch, uint32_t framesIn,
                                          uint32_t framesOut, bool accumulate, bool async) {
  // The meters are reset so that they don't stay at the last level while the effect is off or
  // bypassed. Callers read the zero as a refused block: processPulled doesn't advance, and
  // preFillLocked ends its loop.
  if (!isON() || efxBypass()) {
    resetVMeterLevels();
    return 0;
  }
  if (!in || !out) {
    if (async)
      noteRealTimeFault(kFaultFillAudioBuffers);
    else
      ReportError("XBREVEffect processAudioBuffers", kCXErrParam);
    return 0;
  }
  // A band has no buffers of its own: its owner filters through it.
  if (!brevEffectBufferHelper_) return 0;
  if (ch > numOfChannels()) {
    // Building the text may allocate memory, so it is done only off the audio thread.
    if (!async)
      SystemLog("XBREVEffect processAudioBuffers: " + std::to_string(ch) + " channels asked, " +
                std::to_string(numOfChannels()) + " processed");
    // With 6 channels asked of a stereo effect, only the first 2 are processed and written.
    ch = numOfChannels();
  }
  // Longer requests are cut, not split: with a buffer size of 512, a request for 4096 frames makes
  // at most 512. Callers must go by the returned count.
  const uint32_t maxFrames = std::min(audioBufferSize(), kWorkingFrames);
  framesIn = std::min(framesIn, maxFrames);
  framesOut = std::min(framesOut, maxFrames);
  const float balance = efxBalance();
  uint32_t n = 0;
  if (balance == 1.0f && !accumulate && isPassThrough()) {
    // Nothing to mix and nothing processed: the caller's buffers serve as the working buffer.
    if (in != out) XNumericalUtilities::copyBufferArray(in, out, ch, framesIn, false);
    n = processAudioBuffersSelf(out, ch, framesIn, framesOut, maxFrames);
  } else {
    float** work = brevEffectBufferHelper_->audioBuffersByID(0);
    ch = std::min(ch, brevEffectBufferHelper_->numOfChannels());
    // The processing gets a copy, so the input stays intact for the balance mix below.
    XNumericalUtilities::copyBufferArray(in, work, ch, framesIn, false);
    n = std::min(processAudioBuffersSelf(work, ch, framesIn, framesOut, maxFrames), framesOut);
    if (balance == 1.0f)
      XNumericalUtilities::copyBufferArray(work, out, ch, n, accumulate);
    else
      XNumericalUtilities::mixBufferArray(work, in, out, ch, ch, n, static_cast<double>(balance));
  }
  // The order matters: clipping has to see the signal after the gain, and the meters show what is
  // really delivered.
  applyGain(out, ch, n);
  XNumericalUtilities::clipSignalArray(out, ch, n);
  setLastVMeterLevels(out, ch, n);
  return n;
}

OSStatus XBREVEffect::cleanProcessorHistory() {
  const OSStatus status = XAudioEffect::cleanProcessorHistory();
  // When the base class fails to clean, the position is left alone.
  if (status != 0) return status;
  // Takes over whatever the clean left in the last offset, so the two counters agree when
  // alignToPull next looks at them.
  setCurrentPosition(xSampleGiverLastOffsetValue());
  return 0;
}

// ---------------------------------------------------------------------------
// Pull

void XBREVEffect::alignToPull(uint64_t position, bool async) {
  // The request is compared with where the last output ended: after 512 frames made at 1000 the
  // current position is 1512, so a request for 1512 simply goes on, while one for 9000 primes
  // again.
  if (mustCompensateLatency()) {
    // A jump, or the first pull after a clean, primes the latency first.
    if (position != currentPosition() || xSampleGiverLastOffsetValue() == kXSampleGiverNoOffset)
      preFillLocked(position, async);
  } else {
    // Without compensation only unset counters are taken from the request; set ones run on from
    // the last pull.
    if (currentPosition() == kXSampleGiverNoOffset) setCurrentPosition(position);
    if (xSampleGiverLastOffsetValue() == kXSampleGiverNoOffset) setXSampleGiverLastOffsetValue(position);
  }
}

uint32_t XBREVEffect::processPulled(float* const* input, float* const* buffers, uint32_t ch, uint32_t want,
                                    uint32_t frames, uint32_t got, bool async) {
  setXSampleGiverLastNumOfFramesIGot(got);
  // Nothing came (a busy stage upstream in real time): nothing is made, so
  // the caller's buffers never carry what an earlier pull left in them.
  if (got == 0) return 0;
  // What the upstream did not deliver is silence, not what the last pull
  // left; a resampler takes the short block as it is.
  const uint32_t framesIn = changesRate() ? got : want;
  // With 512 frames wanted and 300 received, the 212 frames from index 300 on are cleared.
  if (got < framesIn) XNumericalUtilities::zeroBufferArray(input, ch, framesIn - got, got);
  const uint32_t made = processAudioBuffers(input, buffers, ch, framesIn, frames, false, async);
  // A block the processing refused is read again by the next pull, as the
  // consumer asks for it again.
  if (made == 0) return 0;
  // The counters move by different amounts when the rate changes: an effect that takes 480 frames
  // and makes 512 adds 512 here and 480 to the last offset.
  setCurrentPosition(currentPosition() + made);
  setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + got);
  return made;
}

uint32_t XBREVEffect::pullThroughUpstream(XSampleGiver* upstream, float* const* buffers, uint32_t channels,
                                          uint32_t frames, uint64_t position, bool async) {
  // Comes first because priming rewrites the last offset, from which the read position below is
  // built. Primed at 1000 with a latency of 256, the effect has already consumed frames 1000 to
  // 1255, so the pull reads from 1256.
  alignToPull(position, async);
  // Read ahead by the latency only when compensating: otherwise the frames
  // come out late by the latency instead of losing the first ones.
  const uint64_t ahead =
      xSampleGiverLastOffsetValue() + (mustCompensateLatency() ? XSampleGiverNumOfRequiredFrames(this) : 0);
  const uint32_t ch = std::min(channels, numOfChannels());
  const uint32_t want = inputFramesFor(frames);
  // A processing that works in the caller's buffers reads its input straight into them.
  const bool inPlace = isPassThrough() && efxBalance() == 1.0f && want == frames;
  // When the input and output lengths differ or a dry signal must be mixed in, the input goes to
  // separate buffers and the caller's receive only the result.
  float* const* input = inPlace ? buffers : inputAudioBuffers();
  const uint32_t got = pullInPieces(upstream, input, ch, want, ahead, async, false);
  return processPulled(input, buffers, ch, want, frames, got, async);
}

bool XBREVEffect::processesBlockInPlace(uint32_t frames) {
  // The block is already pulled, so the effect must need no frames beyond it: no rate change, no
  // latency and as many frames in as out.
  return !changesRate() && XSampleGiverNumOfRequiredFrames(this) == 0 && inputFramesFor(frames) == frames;
}

// Works on frames that are already in the caller's buffers, without calling upstream. The zero
// returned while the lock is busy means that this block was not handled.
uint32_t XBREVEffect::processBlockInPlace(float* const* buffers, uint32_t channels, uint32_t frames, uint32_t got,
                                          uint64_t position) {
  if (!lockForPull(*this, true)) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  uint32_t answer = got;
  // Tested again under the lock, because the settings may have changed since the caller chose this
  // path.
  if (!willProcessAudioBuffers() || !processesBlockInPlace(frames)) {
    // Switched while the chain was being pulled: passed on for this block.
    setXSampleGiverLastNumOfFramesIGot(answer);
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  } else {
    alignToPull(position, true);
    const uint32_t ch = std::min(channels, numOfChannels());
    got = std::min(got, frames);
    float* const* input = buffers;
    // Processing that can't work in place, or a balance below full, needs the input apart from the
    // output, so the block is copied first.
    if (!isPassThrough() || efxBalance() != 1.0f) {
      input = inputAudioBuffers();
      XNumericalUtilities::copyBufferArray(buffers, input, ch, got, false);
    }
    answer = processPulled(input, buffers, ch, frames, frames, got, true);
  }
  unlock();
  return answer;
}

uint32_t XBREVEffect::inputFramesFor(uint32_t frames) const {
  // The smallest of three bounds: if 1000 output frames need 1088 input frames but a buffer holds
  // 1024, then 1024 are asked for.
  return static_cast<uint32_t>(
      std::min<uint64_t>({numOfFramesToGive(frames), audioBufferSize(), uint64_t(kWorkingFrames)}));
}

uint32_t XBREVEffect::pullInPieces(XSampleGiver* upstream, float* const* input, uint32_t ch, uint32_t want,
                                   uint64_t position, bool async, bool tail) {
  auto ask = [&](float* const* to, uint32_t channels, uint32_t frames, uint64_t at) {
    const uint32_t g = tail ? upstream->XSampleGiverGiveTail(this, to, channels, frames, at, async)
                            : upstream->XSampleGiverGive(this, to, channels, frames, at, async);
    // An upstream that claims more than was asked is cut back, so the running count can't pass the
    // end of the buffers.
    return std::min(g, frames);
  };
  if (want <= kMaxPullFrames) return ask(input, ch, want, position);
  // A resampler may need more than one request's worth for the frames asked.
  float* to[kMaxPrefillChannels];
  // The pointers sit in a fixed array on the stack, which avoids an allocation during the pull but
  // limits this path to kMaxPrefillChannels channels.
  const uint32_t pc = std::min<uint32_t>(ch, kMaxPrefillChannels);
  uint32_t got = 0;
  // With a request limit of 4096, for example, 10000 frames would be asked for as 4096, 4096 and
  // 1808, each written right behind the one before.
  while (got < want) {
    const uint32_t piece = std::min(kMaxPullFrames, want - got);
    for (uint32_t c = 0; c < pc; ++c) to[c] = input[c] + got;
    const uint32_t g = ask(to, pc, piece, position + got);
    got += g;
    // A short piece ends the loop: going on would leave a gap in the stream, since later frames
    // would be read from the wrong position.
    if (g < piece) break;
  }
  return got;
}

uint32_t XBREVEffect::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                       uint64_t position, bool async) {
  CfRef upstreamObj;
  // The object reference keeps the upstream alive while the raw pointer is in use.
  XSampleGiver* upstream = sampleGiver(upstreamObj, asker);
  if (!upstream) return frames;
  if (!lockForPull(*this, async)) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  uint32_t answer = 0;
  if (!willProcessAudioBuffers()) {
    // The caller's position is passed on unchanged. The current position doesn't move here, so
    // with compensation on, the first pull after the effect is switched back finds a mismatch and
    // primes again.
    answer = upstream->XSampleGiverGive(this, buffers, channels, frames, position, async);
    setXSampleGiverLastNumOfFramesIGot(answer);
    setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + answer);
  } else {
    answer = pullThroughUpstream(upstream, buffers, channels, frames, position, async);
  }
  unlock();
  return answer;
}

uint32_t XBREVEffect::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                           uint64_t position, bool async) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  if (!upstream) return frames;
  if (!lockForPull(*this, async)) return 0;
  uint32_t n = 0, got = 0;
  uint64_t q = position;
  if (willProcessAudioBuffers()) {
    // The tail is read ahead by the latency: a request at 1000 with a latency of 256 reads from
    // 1256.
    q = position + XSampleGiverNumOfRequiredFrames(this);
    const uint32_t ch = std::min(channels, numOfChannels());
    const uint32_t want = inputFramesFor(frames);
    float* const* input = inputAudioBuffers();
    got = pullInPieces(upstream, input, ch, want, q, async, true);
    if (got < want) XNumericalUtilities::zeroBufferArray(input, ch, want - got, got);
    n = processAudioBuffers(input, buffers, ch, got, frames, false, async);
  } else {
    n = got = upstream->XSampleGiverGiveTail(this, buffers, channels, frames, q, async);
  }
  if (auto* transport = dynamic_cast<XAudioTransportUser*>(upstreamObj.get())) {
    // Moves the transport to just past the frames read, in its direction of play. Backwards the
    // result stops at 0: from 100 with 256 frames read, the unsigned subtraction would otherwise
    // wrap around to a huge position.
    uint64_t to = transport->playbackDirection() > 0 ? q + got : (got > q ? 0 : q - got);
    transport->setCurrentPosition(to);
  }
  setXSampleGiverLastOffsetValue(xSampleGiverLastOffsetValue() + n);
  unlock();
  return n;
}

void XBREVEffect::preparePreFill() {
  const uint32_t latency = XSampleGiverNumOfRequiredFrames(this);
  // Producing as many output frames as the latency may take more input than that when the rate
  // changes, so the larger count sizes the scratch.
  const uint32_t frames = static_cast<uint32_t>(std::max<uint64_t>(latency, numOfFramesToGive(latency)));
  // The scratch only grows, and an effect without latency gets none.
  if (frames == 0 || frames <= preFillScratchFrames_.load()) return;
  // Buffer 0 holds the input to prime with, buffer 1 the output that is thrown away. The
  // allocation comes before this method takes the lock, to keep the time spent under it short.
  Ref<XAudioBufferUser> scratch = makeRef<XAudioBufferUser>(2, std::max<uint32_t>(1, numOfChannels()), frames);
  // preFillLocked calls this method with the lock already held, so the lock must allow the same
  // thread to take it twice.
  XLockGuard g(*this);
  preFillScratch_ = scratch;
  preFillScratchFrames_.store(frames);
}

void XBREVEffect::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  // Reached outside a give: an offline render or the main thread's prefill at playback.
  lock();
  // The false marks this as off the audio thread: the pre-fill may then allocate, log and pass the
  // request on upstream.
  preFillLocked(position, false);
  unlock();
}

// Feeds the effect the first latency frames from position on and discards what comes out, so that
// the next output belongs to position itself. The caller holds the lock.
void XBREVEffect::preFillLocked(uint64_t position, bool async) {
  CfRef upstreamObj;
  XSampleGiver* upstream = sampleGiver(upstreamObj);
  const uint32_t latency = XSampleGiverNumOfRequiredFrames(this);
  if (latency == 0) {
    // Upstream pre-fills may wait for disk or locks: not on the audio thread.
    if (upstream && !async) upstream->XSampleGiverPreFill(this, position);
    setXSampleGiverLastOffsetValue(position);
    setCurrentPosition(position);
    return;
  }
  if (!async) SystemLog("XSampleGiver - preFill: " + std::to_string(position));
  const uint32_t need = static_cast<uint32_t>(std::max<uint64_t>(latency, numOfFramesToGive(latency)));
  // Off the audio thread the scratch may still be made; on it, an unprepared
  // effect starts unprimed rather than allocating.
  if (need > preFillScratchFrames_.load() && !async) preparePreFill();
  if (need <= preFillScratchFrames_.load() && preFillScratch_) {
    const uint32_t ch = std::min(numOfChannels(), preFillScratch_->numOfChannels());
    float** block = preFillScratch_->audioBuffersByID(0);
    float** discard = preFillScratch_->audioBuffersByID(1);
    uint32_t total = 0;
    if (upstream) {
      float* at[kMaxPrefillChannels];
      const uint32_t pc = std::min<uint32_t>(ch, kMaxPrefillChannels);
      while (total < latency) {
        const uint32_t ask = std::min(kPreFillRequestFrames, latency - total);
        for (uint32_t c = 0; c < pc; ++c) at[c] = block[c] + total;
        const uint32_t got = std::min(upstream->XSampleGiverGive(this, at, pc, ask, position + total, async), ask);
        // Zero means that upstream has nothing to give now; what came so far is kept and padded
        // below.
        if (got == 0) break;
        total += got;
      }
    }
    if (total < latency) {
      // The frames obtained go to the end of the block, silence before them.
      const uint32_t missing = latency - total;
      for (uint32_t c = 0; c < ch; ++c) {
        // With a latency of 256 and 200 frames received, these move to 56 through 255 and the
        // first 56 become silence, so the real frames join up with the next pull. The two ranges
        // overlap, hence memmove.
        std::memmove(block[c] + missing, block[c], sizeof(float) * total);
        std::memset(block[c], 0, sizeof(float) * missing);
      }
    }
    float* from[kMaxPrefillChannels];
    const uint32_t pc = std::min<uint32_t>(ch, kMaxPrefillChannels);
    uint32_t produced = 0;
    // One call may make less than asked, as processAudioBuffers cuts requests to its buffer size,
    // so the loop goes on until the whole latency has been run through.
    while (produced < latency) {
      const uint32_t want = latency - produced;
      for (uint32_t c = 0; c < pc; ++c) from[c] = block[c] + produced;
      const uint32_t made =
          processAudioBuffers(from, discard, pc, static_cast<uint32_t>(numOfFramesToGive(want)), want, false, async);
      // An effect that is off or bypassed makes nothing; without this exit the loop would not end.
      if (made == 0) break;
      produced += made;
    }
  }
  // Set even when nothing could be primed, or each following pull would look like a jump and try
  // again. The value is position without the latency, because pullThroughUpstream adds that
  // itself.
  setXSampleGiverLastOffsetValue(position);
  setCurrentPosition(position);
}
