/*
 * Plays a source player's audio through an effect processor while keeping both transports
 * together. fillOutputAudioBuffers asks the processor for a block; the processor, whose sample
 * giver is this player, gets its input from XSampleGiverGive, which pulls frames from the source,
 * handles cycle and end, resamples and applies the output stages. If the processor will not
 * process, the same give runs directly. The source holds the position in use; the region start is
 * added to values coming from it and subtracted from values going to it. Setters publish raw
 * atomic pointers that the render side loads.
 */
#include "players/XEffectPreviewAudioFilePlayer.h"

#include <algorithm>
#include <cstring>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "core/CXException.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "engine/XAudioIOProcessor.h"
#include "players/XAudioFileRegionPlayer.h"

XEffectPreviewAudioFilePlayer::XEffectPreviewAudioFilePlayer(uint32_t numOfChannels)
    : XAudioFilePlayer(numOfChannels, 0) {
  at_ = std::make_unique<float*[]>(std::max<uint32_t>(numOfChannels, 2));
}

Ref<XEffectPreviewAudioFilePlayer> XEffectPreviewAudioFilePlayer::init(const Ref<XAudioFilePlayer>& source,
                                                                       const XAudioSelection* selection,
                                                                       const Ref<XAudioIOProcessor>& processor) {
  if (!source) return {};
  Ref<XEffectPreviewAudioFilePlayer> p = makeRef<XEffectPreviewAudioFilePlayer>(source->numOfChannels());
  p->setUndoRedoEnabled(false);
  p->setAudioFile(source->audioFile());
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  // The source must be in place before the selection, cycle and position calls below, since they
  // read it and its region start.
  p->setSourceAudioFilePlayer(source);
  const uint32_t ch = std::max<uint32_t>(p->numOfChannels(), 2);
  p->previewAudioBufferHelper_ = makeRef<XAudioBufferUser>(1, ch, kBufferHelperFrames);
  p->setAudioIOProcessor(processor);
  if (selection) p->setAudioSelection(selection);
  p->copySourceCycle();
  p->doGoTo(p->cycleStart());
  p->connectToAllOutputManagers();
  p->setIsON(true);
  p->setUseKeyCmdsForEditing(false);
  return p;
}

void XEffectPreviewAudioFilePlayer::copySourceCycle() {
  Ref<XAudioFilePlayer> s = sourceAudioFilePlayer();
  if (!s) return;
  setCycleON(s->isCycleON());
  // A source whose cycle mode is off previews as cycle all; its own start and length then replace
  // the zeros given here.
  setCycle(s->cycleMode() == kXAudioTransportUserCycleOff ? kXAudioTransportUserCycleAll : s->cycleMode(), 0, 0);
  // Start and length change under the lock, so a give, which needs the same lock, cannot see one
  // without the other. A source start of 200 in a region at 5000 becomes 5200.
  XLockGuard g(*this);
  setCycleStart(s->cycleStart() + regionStart());
  setCycleLength(s->cycleLength());
}

void XEffectPreviewAudioFilePlayer::dispose() {
  XAudioFilePlayer::dispose();
  {
    // The raw pointers go null before the references behind them are dropped, so a later render
    // finds nothing to call.
    XLockGuard g(*this);
    sourceRaw_.store(nullptr, std::memory_order_release);
    processorRaw_.store(nullptr, std::memory_order_release);
  }
  source_ = WeakRef<XAudioFilePlayer>();
  processor_ = {};
}

void XEffectPreviewAudioFilePlayer::setSourceAudioFilePlayer(const Ref<XAudioFilePlayer>& source) {
  if (source) source->setAmpEnvelopePostFxSend(false);
  // The type test is done once here and its result kept as a plain number for the audio thread; a
  // source that is no region counts as starting at 0.
  auto* region = dynamic_cast<XAudioFileRegionPlayer*>(source.get());
  XLockGuard g(*this);
  source_ = WeakRef<XAudioFilePlayer>(source);
  sourceRaw_.store(source.get(), std::memory_order_release);
  regionStart_.store(region ? region->start() : 0, std::memory_order_relaxed);
}

void XEffectPreviewAudioFilePlayer::setAudioIOProcessor(const Ref<XAudioIOProcessor>& processor) {
  // Set up before it is published below, so the pointer the audio thread loads already has its
  // giver.
  if (processor) {
    processor->setMustCompensateLatency(false);
    processor->setSampleGiver(CfRef::retain(this));
    processor->setIsON(true);
  }
  XLockGuard g(*this);
  processor_ = processor;
  processorRaw_.store(processor.get(), std::memory_order_release);
}

Ref<XAudioFileRegionPlayer> XEffectPreviewAudioFilePlayer::audioFileRegionPlayer() const {
  Ref<XAudioFilePlayer> s = sourceAudioFilePlayer();
  return Ref<XAudioFileRegionPlayer>::retain(dynamic_cast<XAudioFileRegionPlayer*>(s.get()));
}

// Selections arrive in file frames, but the source takes region frames: with the region at 5000, a
// start of 5200 reaches it as 200. Null clears the selection on both players; a real one also
// moves the position to its start.
void XEffectPreviewAudioFilePlayer::setAudioSelection(const XAudioSelection* selection) {
  XAudioFilePlayer::setAudioSelection(selection);
  if (Ref<XAudioFilePlayer> s = sourceAudioFilePlayer()) {
    if (selection) {
      const uint64_t rs = regionStart();
      Ref<XAudioSelection> mapped = selection->copy();
      mapped->setStart(selection->start() > rs ? selection->start() - rs : 0);
      mapped->setLength(selection->length());
      s->setAudioSelection(mapped.get());
    } else {
      s->setAudioSelection(nullptr);
    }
  }
  if (selection) doGoTo(selection->start());
}

// The next processor request starts from the stored position, so a jump must refresh it, or the
// processor would go on from the old place.
void XEffectPreviewAudioFilePlayer::doGoTo(uint64_t frame) {
  XAudioFilePlayer::doGoTo(frame);
  audioFilePosition_.store(currentPosition(), std::memory_order_relaxed);
}

void XEffectPreviewAudioFilePlayer::doPlay(int32_t direction) {
  XAudioFilePlayer::doPlay(direction);
  if (Ref<XAudioFilePlayer> s = sourceAudioFilePlayer()) s->setPlaybackDirection(playbackDirection());
  audioFilePosition_.store(currentPosition(), std::memory_order_relaxed);
}

// The source's position wins while there is one; the base's own copy, which setCurrentPosition
// also writes, serves otherwise.
uint64_t XEffectPreviewAudioFilePlayer::currentPosition() const noexcept {
  XAudioFilePlayer* s = sourceRaw_.load(std::memory_order_acquire);
  return s ? s->currentPosition() + regionStart() : XAudioFilePlayer::currentPosition();
}

void XEffectPreviewAudioFilePlayer::setCurrentPosition(uint64_t frame) {
  XAudioFilePlayer::setCurrentPosition(frame);
  if (XAudioFilePlayer* s = sourceRaw_.load(std::memory_order_acquire)) {
    const uint64_t rs = regionStart();
    s->setCurrentPosition(frame > rs ? frame - rs : 0);
  }
}

uint64_t XEffectPreviewAudioFilePlayer::audioFileNumOfFrames() const {
  Ref<XAudioFilePlayer> s = sourceAudioFilePlayer();
  return s ? s->audioFileNumOfFrames() + regionStart() : XAudioFilePlayer::audioFileNumOfFrames();
}

OSStatus XEffectPreviewAudioFilePlayer::cleanProcessorHistory() {
  XAudioFilePlayer::cleanProcessorHistory();
  if (Ref<XAudioFilePlayer> s = sourceAudioFilePlayer()) s->cleanProcessorHistory();
  if (processor_) processor_->cleanProcessorHistory();
  return 0;
}

uint32_t XEffectPreviewAudioFilePlayer::fillOutputAudioBuffers(uint64_t, uint32_t n, float rate) {
  setOutSampleRate(rate);
  setNumOfFramesIntoOutputBuffers(0);
  n = std::min(n, audioBufferSize());
  float* const* out = outputAudioBuffers();
  const uint32_t ch = numOfChannels();
  uint32_t got = 0;
  // A stopped or switched-off player still reports a full block, made of silence.
  if (!isON() || currentPlayingState() == kXAudioTransportUserStopped) {
    zeroOutput(n);
    got = n;
  } else if (XAudioIOProcessor* proc = processorRaw_.load(std::memory_order_acquire);
             proc && proc->willProcessAudioBuffers()) {
    got = proc->XSampleGiverGive(this, out, ch, n, audioFilePosition(), true);
    // The processor reports where its request ended, and the next one starts there.
    audioFilePosition_.store(proc->xSampleGiverLastOffsetValue(), std::memory_order_relaxed);
  } else {
    got = XSampleGiverGive(this, out, ch, n, currentPosition(), true);
  }
  setNumOfFramesIntoOutputBuffers(got);
  return got;
}

// Asker and position are ignored: the give continues from currentPosition. The returned count is
// in output frames, while the count stored for the asker is in source frames, before resampling.
uint32_t XEffectPreviewAudioFilePlayer::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                         uint32_t n, uint64_t, bool async) {
  setXSampleGiverLastNumOfFramesIGot(0);
  const float rate = outSampleRate();
  if (!buffers) return 0;
  // The output rate is 0 until a render or setOutSampleRate provides one; until then, as when
  // stopped, the asker gets n silent frames.
  if (!isON() || !(rate > 0.0f) || currentPlayingState() == kXAudioTransportUserStopped) {
    XNumericalUtilities::zeroBufferArray(buffers, channels, n);
    return n;
  }
  XAudioFilePlayer* source = sourceRaw_.load(std::memory_order_acquire);
  // An asynchronous give that finds the lock taken returns 0 frames instead of stalling the audio
  // thread.
  const bool held = async ? tryLock() : (lock(), true);
  if (!held) return 0;
  struct Unlock {
    XLockable& l;
    ~Unlock() { l.unlock(); }
  } unlockAtEnd{*this};
  if (!source) return 0;
  channels = std::min(channels, numOfChannels());
  const double q = playbackPitchRatio(rate);
  const bool plain = q == 1.0;
  if (takeResampleReset()) clearResampleHistory();
  // At ratio 1 the input and output counts match; otherwise F is the number of source frames
  // needed for n output frames. A ratio not above 0 makes F 0, so nothing is read or produced.
  const uint32_t F = !(q > 0.0) ? 0 : plain ? n : framesToReadFor(n, q);
  if (F > audioBufferSize() || F > kBufferHelperFrames) {
    noteRealTimeFault(kFaultFillAudioBuffers);
    return 0;
  }
  const int32_t mode = cycleMode();
  const bool cycling = isCycleON() || mode == kXAudioTransportUserCycleLoop;
  const uint64_t S = cycleStart(), E = cycleEnd();
  const int32_t d = playbackDirection();
  const uint64_t rs = regionStart();
  uint64_t pos = currentPosition();
  if (pos >= E) pos = cycling ? S : E;

  float* const* work = workBuffers(0);
  for (uint32_t c = 0; c < channels; ++c) std::memset(work[c], 0, sizeof(float) * F);
  uint32_t total = 0;
  // Fills the block in pieces cut at the cycle end. Cycling from 1000 to 2000, at position 1900
  // with F 256, it reads 100 frames, wraps to 1000, reads 156 more and rests at 1156.
  while (total < F) {
    uint32_t chunk = std::min(F - total, audioBufferSize());
    if (d < 0)
      chunk = uint32_t(std::min<uint64_t>(chunk, pos));
    else if (cycling || pos < E)
      chunk = uint32_t(std::min<uint64_t>(chunk, E > pos ? E - pos : 0));
    if (chunk == 0) break;
    for (uint32_t c = 0; c < channels; ++c) at_[c] = work[c] + total;
    uint32_t g = source->XSampleGiverGive(this, at_.get(), channels, chunk, pos > rs ? pos - rs : 0, true);
    if (g > chunk) g = chunk;
    total += g;
    pos = d < 0 ? (pos >= g ? pos - g : 0) : pos + g;
    bool stop = false;
    if (d >= 0 && pos >= E) {
      if (cycling && mode != kXAudioTransportUserCycleOff) {
        pos = S;
      } else {
        if (cycling) rtLog(kLogCycleOff);
        setCurrentPlayingState(kXAudioTransportUserStopped);
        pos = goToStartAtEnd() || cycling ? S : E;
        stop = true;
      }
    } else if (d < 0 && pos == 0) {
      if (cycling && mode != kXAudioTransportUserCycleOff) {
        pos = E;
      } else {
        setCurrentPlayingState(kXAudioTransportUserStopped);
        stop = true;
      }
    }
    // A source that gives nothing ends the loop, which would otherwise spin without progress.
    if (stop || g == 0) break;
  }
  setXSampleGiverLastNumOfFramesIGot(total);

  float* const* result = work;
  uint32_t produced = total;
  if (!plain && q > 0.0) {
    result = workBuffers(1);
    produced = resampleInto(work, total, result, n, channels, q);
  } else {
    produced = std::min(total, n);
  }
  if (produced > 0) {
    applyOutputStages(result, channels, produced);
    XNumericalUtilities::copyBufferArray(result, buffers, channels, produced, false);
  }
  // The override moves the source too, so the next give continues from here.
  setCurrentPosition(pos);
  if (produced != n) rtLog(kLogGotFrames, int32_t(produced), int32_t(n));
  return produced;
}

OSStatus XEffectPreviewAudioFilePlayer::read(float* const* buffers, uint32_t h, uint32_t f, uint32_t* framesOut,
                                             uint64_t, bool accumulate, int32_t, bool, bool sync) {
  if (framesOut) *framesOut = 0;
  XAudioIOProcessor* proc = processorRaw_.load(std::memory_order_acquire);
  if (!sourceRaw_.load(std::memory_order_acquire) || !proc || !previewAudioBufferHelper_) return kCXErrIErr;
  f = std::min(f, previewAudioBufferHelper_->bufferLength());
  const uint32_t ch = std::min(std::min(numOfChannels(), h), previewAudioBufferHelper_->numOfChannels());
  float** work = previewAudioBufferHelper_->audioBuffersByID(0);
  // A short give leaves silence behind it: all f frames are copied out, while framesOut reports
  // just those the processor gave.
  for (uint32_t c = 0; c < ch; ++c) std::memset(work[c], 0, sizeof(float) * f);
  const uint32_t got = proc->XSampleGiverGive(this, work, ch, f, currentPosition(), !sync);
  XNumericalUtilities::copyBufferArray(work, buffers, ch, f, accumulate);
  if (framesOut) *framesOut = got;
  return 0;
}
