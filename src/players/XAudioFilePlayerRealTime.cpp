// The player as a real-time source: the fill of every device cycle, the
// give and the synchronous read, the envelope, the pitch ratio, and the
// transport commands that hand stops between the threads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "audiofile/XAudioFile.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XNumericalUtilities.h"
#include "dsp/XEnvelope.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectSVFilter.h"
#include "editing/XMasterTransport.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFilePlayer.h"

namespace {

constexpr OSStatus kAfEl = 0x4166456C;  // 'AfEl'

// Tries the lock once and never waits, so a fill can give up its cycle instead of blocking. held_
// keeps the outcome, and the destructor unlocks only a lock that was really taken.
class TryLock {
public:
  explicit TryLock(XLockable& l) : l_(l), held_(l.tryLock()) {}
  ~TryLock() {
    if (held_) l_.unlock();
  }
  // A copy would carry held_ along and unlock the same lock twice.
  TryLock(const TryLock&) = delete;
  TryLock& operator=(const TryLock&) = delete;
  bool held() const noexcept { return held_; }

private:
  XLockable& l_;
  bool held_;
};

// Gain moves in a straight line from the first value to the second, in place, over the whole run
// of frames.
void ramp(float* const* buffers, uint32_t channels, uint32_t frames, float from, float to) {
  if (frames == 0) return;
  for (uint32_t c = 0; c < channels; ++c)
    XNumericalUtilities::applyLinearGainToBuffer(buffers[c], buffers[c], frames, from, to);
}

}  // namespace

// ---------------------------------------------------------------------------
// Audio-thread log lines

void XAudioFilePlayer::rtLog(RtLog line, int32_t a, int32_t b) noexcept {
  // Each message has a single slot, so a warning repeated before the next drain overwrites its
  // numbers and comes out once.
  RtLogSlot& s = rtLog_[line];
  s.a.store(a, std::memory_order_relaxed);
  s.b.store(b, std::memory_order_relaxed);
  // The release store comes last, so a drain that sees pending also sees the two numbers stored
  // before it.
  s.pending.store(true, std::memory_order_release);
}

void XAudioFilePlayer::drainRealTimeLog() {
  for (uint32_t i = 0; i < kLogCount; ++i) {
    RtLogSlot& s = rtLog_[i];
    // The flag is cleared before the numbers are read. A message posted after this point sets it
    // again and is picked up by the next drain.
    if (!s.pending.exchange(false, std::memory_order_acquire)) continue;
    const int a = s.a.load(std::memory_order_relaxed), b = s.b.load(std::memory_order_relaxed);
    switch (i) {
      case kLogCleaning: SystemLog("XAudioFilePlayer - cleaning _outputAudioBuffers."); break;
      case kLogGotFrames:
        SystemLogf("WARNING: [XAudioFilePlayer fillOutputAudioBuffers] got %d frames instead of %d", a, b);
        break;
      case kLogGiverLock: SystemLog("WARNING: XAudioFilePlayer - XSampleGiver FAILED to lock"); break;
      case kLogTooManyFrames:
        SystemLogf("WARNING: numOfProcessedFrames > remFrames - numOfProcessedFrames: %d", a);
        break;
      case kLogCycleOff:
        SystemLog(
            "WARNING: [fillOutputAudioBuffers] mustCycle=TRUE but [self cycleMode] = kXAudioTransportUserCycleOff");
        break;
      case kLogResampleLimit:
        SystemLog("WARNING: [XAudioFilePlayer] limiting the resample output to max audio buffer length");
        break;
      case kLogPrefilling: SystemLog("Prefilling..."); break;
      case kLogReadStatus: ReportError("XAudioFilePlayer XSampleGiver", a); break;
      default: break;
    }
  }
}

// The go-back choice is stored before the release of stopHandOff_. doTimePoll takes that flag with
// an acquiring exchange and so reads the choice that belongs to this stop.
void XAudioFilePlayer::handStopToMainThread() noexcept {
  stopHandOffGoBack_.store(stopGoBack_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  stopHandOff_.store(true, std::memory_order_release);
}

// Reads the manager's settings ahead of time into atomics, so that the fill need not go through
// the manager. doPlay and doAudioScrub call it before they start. A mono gain of 0 makes the mix
// fall back to one over the channel count.
void XAudioFilePlayer::takeGoToStartAtEnd() {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  goToStartAtEnd_.store(m && m->playbackGoToStartReachingAudioFileEnd(), std::memory_order_relaxed);
  monoGain_.store(m ? m->multiToMonoAudioBufferChGain() : 0.0f, std::memory_order_relaxed);
}

// The fill and giveFromFile call this with the lock held. Without a file the length is 0, which
// leaves no frame inside the range.
uint64_t XAudioFilePlayer::realTimeNumOfFrames() const noexcept {
  XAudioFile* f = audioFileUnderLock();
  return f ? f->numOfFramesNonBlocking() : 0;
}

// ---------------------------------------------------------------------------
// Pitch ratio

double XAudioFilePlayer::playbackPitchRatio(float outSampleRate) {
  // Written as a negated comparison so that NaN is caught as well as zero and negative rates.
  if (!(outSampleRate > 0.0f)) return 1.0;
  double c = currentPitchRatio();
  const int32_t state = currentPlayingState();
  // While scrubbing, a ratio of 1 means standing still: 0.7 becomes -0.3, which plays backward at
  // 0.3, and 1.4 plays forward at 0.4. Exactly 1 gives 0, which the fill answers with silence.
  if (state == kXAudioTransportUserScrubbing) {
    c -= 1.0;
    const int32_t d = c >= 0.0 ? 1 : -1;
    if (d != playbackDirection()) setPlaybackDirection(d);
    c = std::fabs(c);
  } else if (state == kXAudioTransportUserFastForward || state == kXAudioTransportUserFastBackward) {
    c *= 2.0;
  }
  // The result is file frames per output frame: a 44100 Hz file on a 48000 Hz device at ratio 1
  // gives 0.91875.
  return fileSampleRate_.load(std::memory_order_relaxed) * c / double(outSampleRate);
}

void XAudioFilePlayer::setCurrentPitchRatio(float ratio) {
  // With these limits the scrub speed, ratio minus 1, stays between -0.99 and 1.
  ratio = std::clamp(ratio, 0.01f, 2.0f);
  XAudioTransportUser::setCurrentPitchRatio(ratio);
  // The cutoff follows the distance from standstill: a ratio of 1.5 gives 0.5, while 1.1 is held
  // at the floor of 0.2.
  const float fc = std::clamp(std::fabs(currentPitchRatio() - 1.0f), 0.2f, 1.0f);
  SystemLogf("currentPitchRatio:%f - fc=%f", double(currentPitchRatio()), double(fc));
  if (audioScrubLPFilter_) audioScrubLPFilter_->setFilterCutoff(fc);
}

// ---------------------------------------------------------------------------
// Resampling. Output frame i sits at s = phase + i * step past the frame two
// before the next one read, so every output frame is known from frames
// already taken: the run keeps a constant step and carries its fraction,
// and over any run the frames taken equal output frames times the step
// within one frame.

uint32_t XAudioFilePlayer::framesToReadFor(uint32_t outFrames, double step) const noexcept {
  // Rounding down leaves the fraction to the phase. With phase 0.5, step 1.5 and 4 outputs the sum
  // is 6.5: 6 frames are read and 0.5 is carried on.
  return static_cast<uint32_t>(std::floor(resamplePhase_ + double(outFrames) * step));
}

// Two samples are kept per channel. Zeroing them with the phase makes the next resampled run start
// from silence instead of from audio of an earlier position.
void XAudioFilePlayer::clearResampleHistory() noexcept {
  resamplePhase_ = 0.0;
  std::fill_n(resampleHistory_.get(), 2 * resampleHistoryChannels_, 0.0f);
}

uint32_t XAudioFilePlayer::resampleInto(float* const* in, uint32_t inFrames, float* const* out, uint32_t outFrames,
                                        uint32_t channels, double step) {
  // Channels beyond the history have no earlier samples to interpolate from, so their output is
  // left unwritten.
  channels = std::min(channels, resampleHistoryChannels_);
  float* h = resampleHistory_.get();
  // Outputs the frames taken cover: those with phase + i * step < inFrames + 1.
  const double room = double(inFrames) + 1.0 - resamplePhase_;
  // Example: 4 frames taken, phase 0.5 and step 2 leave room of 4.5, so 3 outputs fit, at 0.5, 2.5
  // and 4.5, all below 5. The loop that follows takes back an output that rounding let in.
  uint32_t produced = room <= 0.0 ? 0 : uint32_t(std::min<double>(outFrames, std::ceil(room / step)));
  while (produced > 0 && resamplePhase_ + double(produced - 1) * step >= double(inFrames) + 1.0) --produced;
  for (uint32_t c = 0; c < channels; ++c) {
    const float* x = in[c];
    const float h0 = h[2 * c], h1 = h[2 * c + 1];
    float* y = out[c];
    uint32_t i = 0;
    // The first outputs may reach back into the history.
    for (; i < produced; ++i) {
      const double s = resamplePhase_ + double(i) * step;
      const auto k = static_cast<int64_t>(s);
      // Positions 0 and 1 fall on the two history samples, and position 2 is x[0]. With no frames
      // taken, the bound on produced keeps s below 1, so x[0] is not touched.
      if (k >= 2) break;
      const double f = s - double(k);
      const float a = k == 0 ? h0 : h1, b = k == 0 ? h1 : x[0];
      y[i] = static_cast<float>(double(a) + (double(b) - double(a)) * f);
    }
    for (; i < produced; ++i) {
      const double s = resamplePhase_ + double(i) * step;
      const auto k = static_cast<uint32_t>(s);
      const float f = static_cast<float>(s - double(k));
      // s stays below inFrames + 1, so k is at most inFrames and x[k - 1] is at most the last
      // frame taken.
      const float a = x[k - 2], b = x[k - 1];
      y[i] = a + (b - a) * f;
    }
    // The last two frames become the history of the next run. A single frame shifts the older one
    // out, and an empty read leaves the history as it was.
    if (inFrames >= 2) {
      h[2 * c] = x[inFrames - 2];
      h[2 * c + 1] = x[inFrames - 1];
    } else if (inFrames == 1) {
      h[2 * c] = h1;
      h[2 * c + 1] = x[0];
    }
  }
  // Counts the outputs asked for, not those produced. After a full read the rest is already below
  // 1; after a short one the whole part is dropped, so the phase stays in the range from 0 up to
  // 1.
  const double next = resamplePhase_ + double(outFrames) * step - double(inFrames);
  resamplePhase_ = next > 0.0 ? next - std::floor(next) : 0.0;
  return produced;
}

// ---------------------------------------------------------------------------
// The fill

void XAudioFilePlayer::applyOutputStages(float* const* result, uint32_t ch, uint32_t c) {
  // The order matters: the gain comes first, then the mono mix, then the meters, then the mute.
  // The meters therefore show the level after gain and mix, and keep moving while the player is
  // muted.
  applyGain(result, ch, c);
  if (monoMode() && ch > 1) {
    const float g = monoGain_.load(std::memory_order_relaxed);
    // Without a configured gain the sum is averaged, so two channels are each weighted 0.5 and
    // equal signals keep their level.
    const float k = g > 0.0f ? g : 1.0f / float(ch);
    for (uint32_t j = 1; j < ch; ++j)
      for (uint32_t i = 0; i < c; ++i) result[0][i] += result[j][i];
    for (uint32_t i = 0; i < c; ++i) result[0][i] *= k;
    for (uint32_t j = 1; j < ch; ++j) std::memcpy(result[j], result[0], sizeof(float) * c);
  }
  setLastVMeterLevels(result, ch, c);
  if (muted())
    for (uint32_t j = 0; j < ch; ++j) std::memset(result[j], 0, sizeof(float) * c);
}

void XAudioFilePlayer::zeroOutput(uint32_t frames) {
  float* const* out = outputAudioBuffers();
  const uint32_t ch = numOfChannels();
  for (uint32_t c = 0; c < ch; ++c) std::memset(out[c], 0, sizeof(float) * frames);
}

uint32_t XAudioFilePlayer::fillOutputAudioBuffers(uint64_t, uint32_t n, float R) {
  // Set to 0 first, so every early return with 0 also leaves the stored count at 0.
  setNumOfFramesIntoOutputBuffers(0);
  if (isUndoing() || !storageReady_.load(std::memory_order_acquire)) return 0;
  if (n == 0 || itIsPreFilling() != 0) {
    rtLog(kLogPrefilling);
    return 0;
  }
  n = std::min(n, audioBufferSize());
  const uint32_t ch = numOfChannels();
  float* const* out = outputAudioBuffers();

  // Stopped, or the end was reached and the main thread has not taken the
  // stop yet: silence, and the position stays where the end left it.
  if (!isON() || !(R > 0.0f) || !mustFill_.load(std::memory_order_acquire) ||
      currentPlayingState() == kXAudioTransportUserStopped) {
    // A stop asked for while nothing is being played needs no fade, so it is handed over at once.
    // Clearing both flags keeps it from being handed over again in the next cycle.
    if (mustStopOnNext_.load(std::memory_order_acquire) && mustFill_.load(std::memory_order_relaxed)) {
      mustFill_.store(false, std::memory_order_relaxed);
      mustStopOnNext_.store(false, std::memory_order_relaxed);
      handStopToMainThread();
    }
    // The output is cleared once on entering silence. Later idle cycles find the flag set and skip
    // the work until a fill writes audio again.
    if (!buffersCleaned_.load(std::memory_order_relaxed)) {
      rtLog(kLogCleaning);
      zeroOutput(n);
      filledWithData_.store(false, std::memory_order_relaxed);
      buffersCleaned_.store(true, std::memory_order_relaxed);
      resetVMeterLevels();
    }
    // The position may have moved by the time playback resumes, so the next resampled run must not
    // interpolate from the old samples.
    resampleReset_.store(true, std::memory_order_relaxed);
    setNumOfFramesIntoOutputBuffers(n);
    return n;
  }

  uint32_t c = 0;
  // Taken before the read loop, which may set the state to stopped at the end. The fade and the
  // scrub filter below still go by the state this cycle began with.
  const int32_t state = currentPlayingState();
  {
    // If another thread holds the lock, this cycle is given up with 0 frames and the position does
    // not move.
    TryLock lock(*this);
    if (!lock.held()) {
      rtLog(kLogGotFrames, 0, int32_t(n));
      return 0;
    }
    // The position at the start of the cycle is kept so that advanceCurrentPosition can tell
    // whether a go-to came in between.
    const uint64_t p = currentPosition();
    const int32_t d = playbackDirection();
    const double q = playbackPitchRatio(R);
    playbackIOPitchRatio_.store(q, std::memory_order_relaxed);

    if (!(q > 0.0)) {
      // Scrubbing without movement.
      zeroOutput(n);
      resetVMeterLevels();
      lastCntrlPitchRatio_.store(currentPitchRatio(), std::memory_order_relaxed);
      // The output is already silent, so the stop is handed over without a ramp.
      if (mustStopOnNext_.exchange(false, std::memory_order_acq_rel)) {
        mustFill_.store(false, std::memory_order_relaxed);
        handStopToMainThread();
      }
      buffersCleaned_.store(false, std::memory_order_relaxed);
      setNumOfFramesIntoOutputBuffers(n);
      return n;
    }

    const bool plain = q == 1.0;
    if (takeResampleReset()) clearResampleHistory();
    // For 512 output frames at a ratio of 0.91875 and phase 0 this is 470 file frames. At exactly
    // 1 the frames are passed through without interpolation.
    const uint32_t F = plain ? n : framesToReadFor(n, q);
    // A high ratio can ask for more frames than the buffers hold, so the cycle is refused before
    // anything is written or advanced.
    if (F > audioBufferSize() || F > kBufferHelperFrames) {
      noteRealTimeFault(kFaultFillAudioBuffers);
      rtLog(kLogGotFrames, 0, int32_t(n));
      return 0;
    }

    const int32_t mode = cycleMode();
    const bool cycling = isCycleON() || mode == kXAudioTransportUserCycleLoop;
    const uint64_t S = cycleStart();
    // The cycle end may lie past the audio, so it is limited to the file length. A position at or
    // past E enters at S when cycling and is held at E otherwise.
    const uint64_t E = std::min(cycleEnd(), realTimeNumOfFrames());
    uint64_t r = p < E ? p : (cycling ? S : E);

    float* const* readBuf = workBuffers(0);
    // A read that ends early leaves silence in the rest of the buffer instead of an earlier
    // cycle's audio.
    for (uint32_t k = 0; k < ch; ++k) std::memset(readBuf[k], 0, sizeof(float) * F);
    float** at = pieceAt_.get();

    XAudioSendsManager* chain = nullptr;
    if (Ref<XAudioSendsManager> s = audioSendsManager())
      if (s->isON() && s->numOfEffects() > 0) chain = s.get();
    // The give applies the envelope before the chain; after it (the
    // default) nothing else would, so the fill does.
    const bool envelopeHere = ampEnvelopeOn() && ampEnvelopePostFxSend() && fillAppliesAmpEnvelope();

    uint32_t total = 0;
    bool reachedEnd = false;
    // Reads in pieces that stop at a boundary. Forward with E at 1000 and r at 900, a piece of 256
    // is cut to 100; when cycling, np then reaches E and wraps to S, and the next piece continues
    // there in the same cycle.
    while (total < F) {
      const uint32_t m = std::min(F - total, kReadPieceFrames);
      uint32_t k = m;
      if (d > 0)
        k = r >= E ? 0 : (r + m > E ? uint32_t(E - r) : m);
      else if (d < 0)
        k = r < m ? uint32_t(r) : m;
      for (uint32_t j = 0; j < ch; ++j) at[j] = readBuf[j] + total;
      uint32_t g = 0;
      if (k != 0)
        g = chain ? chain->XSampleGiverGive(this, at, ch, k, r, true) : XSampleGiverGive(this, at, ch, k, r, true);
      // Guards the buffer: a giver that reports more frames than were left is counted only up to
      // the room remaining.
      if (g > F - total) {
        rtLog(kLogTooManyFrames, int32_t(g));
        g = F - total;
      }
      if (envelopeHere && g != 0) applyAmpEnvelope(at, ch, g, r, false, d);
      total += g;
      uint64_t np = d >= 0 ? r + g : (r >= g ? r - g : 0);
      if (cycling && mode != kXAudioTransportUserCycleOff) {
        if (d >= 0 && np >= E)
          np = S;
        else if (d < 0 && np == 0)
          np = E;
      } else if (cycling) {
        rtLog(kLogCycleOff);
        if (d >= 0 && np >= E) {
          setCurrentPlayingState(kXAudioTransportUserStopped);
          r = S;
          reachedEnd = true;
          break;
        }
        if (d < 0 && np == 0) {
          setCurrentPlayingState(kXAudioTransportUserStopped);
          r = 0;
          reachedEnd = true;
          break;
        }
      } else {
        // The state becomes stopped here, so the next fill takes the silent branch above. The
        // position rests at E, or at S when the go-to-start setting is on.
        if (d >= 0 && np >= E) {
          setCurrentPlayingState(kXAudioTransportUserStopped);
          r = goToStartAtEnd() ? S : E;
          reachedEnd = true;
          break;
        }
        if (d < 0 && np == 0) {
          setCurrentPlayingState(kXAudioTransportUserStopped);
          r = 0;
          reachedEnd = true;
          break;
        }
      }
      r = np;
      // Without this a giver that returns nothing would keep the audio thread in the loop forever.
      if (k == 0 || g == 0) break;
    }

    float* const* result = readBuf;
    if (plain) {
      c = total;
      // Keep the interpolation's history current for a change of ratio.
      for (uint32_t j = 0; j < ch && j < resampleHistoryChannels_ && total >= 2; ++j) {
        resampleHistory_[2 * j] = readBuf[j][total - 2];
        resampleHistory_[2 * j + 1] = readBuf[j][total - 1];
      }
      resamplePhase_ = 0.0;
    } else if (resampler()) {
      result = workBuffers(1);
      c = resampleInto(readBuf, total, result, n, ch, q);
      // F is the floor of phase + n * q, so the last output lies below F + 1 and a full read
      // covers all n outputs.
      if (!reachedEnd && total == F) c = n;
    } else {
      c = std::min(total, n);
    }
    (void)reachedEnd;

    if (c > 0) {
      applyOutputStages(result, ch, c);
      // The ratio of the previous fill tells whether sound starts from standstill, which is 1
      // while scrubbing and 0 otherwise. In that case the block fades in, to avoid a click.
      const float last = lastCntrlPitchRatio_.load(std::memory_order_relaxed);
      if ((state == kXAudioTransportUserScrubbing && last == 1.0f) ||
          (state != kXAudioTransportUserScrubbing && last == 0.0f))
        ramp(result, ch, c, 0.0f, 1.0f);
      lastCntrlPitchRatio_.store(currentPitchRatio(), std::memory_order_relaxed);
      for (uint32_t j = 0; j < ch; ++j) std::memcpy(out[j], result[j], sizeof(float) * c);
    }

    // A pending stop turns this block into the fade-out: full gain at its first frame and zero at
    // its last. The position is not advanced, and the stop itself is left to the main thread.
    if (mustStopOnNext_.load(std::memory_order_acquire)) {
      if (filledWithData_.load(std::memory_order_relaxed)) {
        ramp(out, ch, c, 1.0f, 0.0f);
        filledWithData_.store(false, std::memory_order_relaxed);
        resetVMeterLevels();
      }
      mustFill_.store(false, std::memory_order_relaxed);
      mustStopOnNext_.store(false, std::memory_order_relaxed);
      handStopToMainThread();
    } else {
      // A go-to made meanwhile wins over the position the fill reached.
      advanceCurrentPosition(p, r - p);
      // The first block after silence fades in. filledWithData_ then stays set, so following
      // blocks join without a ramp and a later stop knows there is sound to fade out.
      if (!filledWithData_.load(std::memory_order_relaxed)) {
        ramp(out, ch, c, 0.0f, 1.0f);
        filledWithData_.store(true, std::memory_order_relaxed);
      }
    }
    buffersCleaned_.store(false, std::memory_order_relaxed);
  }

  if (c != n) {
    rtLog(kLogGotFrames, int32_t(c), int32_t(n));
    n = c;
  }
  // Runs after the lock is released, through an atomically loaded pointer, and filters the output
  // in place.
  if (state == kXAudioTransportUserScrubbing && n != 0)
    if (XBREVEffectSVFilter* f = scrubFilterRaw_.load(std::memory_order_acquire))
      f->processAudioBuffers(out, out, ch, n, n, false, true);
  setNumOfFramesIntoOutputBuffers(n);
  return n;
}

// ---------------------------------------------------------------------------
// Give, envelope, synchronous read

uint32_t XAudioFilePlayer::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels, uint32_t frames,
                                            uint64_t position, bool async) {
  return giveFromFile(buffers, channels, frames, position, async);
}

// Forward, the frames start at b; backward, they are those before b. What the file does not cover
// is zeroed and counted as given, so 0 is returned just when file, buffers or lock are missing, or
// n is 0.
uint32_t XAudioFilePlayer::giveFromFile(float* const* buffers, uint32_t channels, uint32_t n, uint64_t b, bool async) {
  if (!async) prepareStorage();
  XAudioFile* file = audioFileUnderLock();
  if (!file || !buffers) {
    if (async)
      rtLog(kLogGiverLock);
    else
      SystemLog("WARNING: XAudioFilePlayer - XSampleGiver FAILED to lock");
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  // The asynchronous path only tries the lock. The fill already holds it when it arrives here, so
  // the lock must let its own thread in again.
  const bool held = async ? tryLock() : (lock(), true);
  if (!held) {
    setXSampleGiverLastNumOfFramesIGot(0);
    return 0;
  }
  uint32_t got = 0;
  const int32_t d = playbackDirection();
  const uint64_t N = realTimeNumOfFrames();
  // Backward, the frames are those before b: b may be the end itself.
  const bool inside = d < 0 ? (b > 0 && b <= N) : b < N;
  if (inside) {
    // With 1000 frames in the file, b at 900 and n at 256, forward reading takes 100 frames and
    // the remaining 156 are zeroed below. Backward from b at 100 also takes 100.
    const uint32_t k = d < 0 ? uint32_t(std::min<uint64_t>(n, b)) : uint32_t(std::min<uint64_t>(n, N - b));
    if (k != 0) {
      uint32_t g = 0;
      const OSStatus s = file->read(buffers, channels, k, &g, b, false, d, !async);
      lastFramesFromFile_.store(g, std::memory_order_relaxed);
      // When the envelope belongs after the effects it is skipped here, and the caller applies it
      // to the output of the chain. Doing both would apply the gain twice.
      if (g != 0 && !ampEnvelopePostFxSend()) g = applyAmpEnvelope(buffers, channels, g, b, !async, d);
      // These statuses are left out of the report; the frames that did arrive are still used.
      if (s != 0 && s != kAfEl && s != kCXErrUserCanceled && s != kXAudioFileLocked) {
        if (async)
          rtLog(kLogReadStatus, s);
        else
          ReportError("XAudioFilePlayer XSampleGiver", s);
      }
      got = g;
      setXSampleGiverLastOffsetValue(d < 0 ? b - g : b + g);
    }
  }
  if (got < n) {
    XNumericalUtilities::zeroBufferArray(buffers, channels, n, got);
    got = n;
  }
  unlock();
  setXSampleGiverLastNumOfFramesIGot(got);
  return got;
}

// There is no tail to give: the buffers are zeroed and the full count is returned.
uint32_t XAudioFilePlayer::XSampleGiverGiveTail(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                uint32_t frames, uint64_t, bool) {
  if (buffers) XNumericalUtilities::zeroBufferArray(buffers, channels, frames);
  return frames;
}

// Waits for the lock, unlike the asynchronous give. Backward, the read-ahead starts one block
// earlier, because the frames needed next lie before the position; near the start it stays at the
// position itself.
void XAudioFilePlayer::XSampleGiverPreFill(XSampleGiver*, uint64_t position) {
  XLockGuard g(*this);
  if (audioFile_) {
    audioFile_->preLoadSync(position + audioFile_->frameOffset());
    audioFile_->primeReadAhead(playbackDirection() < 0 && position > XAudioFile::kBlockLength
                                   ? position - XAudioFile::kBlockLength
                                   : position);
  }
  setXSampleGiverLastOffsetValue(position);
}

uint32_t XAudioFilePlayer::applyAmpEnvelope(float* const* buffers, uint32_t channels, uint32_t frames,
                                            uint64_t envOffset, bool sync) {
  return applyAmpEnvelope(buffers, channels, frames, envOffset, sync, 1);
}

uint32_t XAudioFilePlayer::applyAmpEnvelope(float* const* buffers, uint32_t channels, uint32_t frames,
                                            uint64_t envOffset, bool sync, int32_t direction) {
  if (frames == 0) return 0;
  Ref<XEnvelope> env = ampEnvelope();
  if (!env || !ampEnvelopeOn()) return frames;
  // The gain buffer holds kBufferHelperFrames, so a longer request is shortened and the return
  // value tells the caller how many frames were shaped.
  frames = std::min(frames, kBufferHelperFrames);
  float* gains = envelopeGains_.get();
  if (!gains) return 0;
  const uint64_t from =
      (direction < 0 ? (envOffset >= frames ? envOffset - frames : 0) : envOffset) + audioFileFrameOffset();
  // The exact values on both paths: the fast one draws a straight line over
  // the piece, which is wrong wherever a stage starts inside it. The exact
  // one reads the stages through their real-time snapshot and is safe here.
  (void)sync;
  // A gain of 1 throughout (no fade reaches the block) leaves the samples as they are.
  if (env->isUnityOver(from, frames)) return frames;
  const uint64_t w = ampEnvelopeArray(from, gains, frames, 1.0f);
  // Gains are computed in file order but backward audio arrives last frame first. For offset 1000
  // and 256 frames they cover 744 to 999, ignoring the file's frame offset, and are reversed so
  // the first sample gets the gain of frame 999.
  if (direction < 0) std::reverse(gains, gains + w);
  // -1 shapes every channel, and a valid index shapes that channel alone. Other codes leave the
  // samples unchanged.
  const int32_t code = ampEnvelopeChannelCode();
  if (code == -1) {
    for (uint32_t c = 0; c < channels; ++c)
      XNumericalUtilities::applyGainBufferToBuffer(buffers[c], buffers[c], uint32_t(w), gains);
  } else if (code >= 0 && uint32_t(code) < channels) {
    XNumericalUtilities::applyGainBufferToBuffer(buffers[code], buffers[code], uint32_t(w), gains);
  }
  return uint32_t(w);
}

// Works in its own set of work buffers and copies the result out at the end. The synchronous form
// prepares the storage and waits for the lock; the other form does neither.
OSStatus XAudioFilePlayer::read(float* const* buffers, uint32_t h, uint32_t f, uint32_t* framesOut, uint64_t b,
                                bool accumulate, int32_t d, bool x, bool sync) {
  if (framesOut) *framesOut = 0;
  if (!audioFile_) return kCXErrIErr;
  if (sync) prepareStorage();
  // An idle player gives the audio thread nothing until it is prepared.
  if (!sync && !storageReady_.load(std::memory_order_acquire)) return 0;
  if (f > audioBufferSize() || f > kBufferHelperFrames) return kCXErrParam;
  // From the audio thread (sync NO) the lock is only tried.
  if (sync)
    lock();
  else if (!tryLock())
    return kXAudioFileLocked;
  // Releases the lock on every return below, the early one included.
  struct Unlock {
    XLockable& l;
    ~Unlock() { l.unlock(); }
  } unlockAtEnd{*this};
  // Checked again under the lock, since the storage may have changed between the first test and
  // taking it.
  if (!storageReady_.load(std::memory_order_acquire)) return 0;
  float* const* work = workBuffers(2);
  const uint32_t ch = std::min<uint32_t>(h, std::max<uint32_t>(numOfChannels(), 2));
  for (uint32_t c = 0; c < ch; ++c) std::memset(work[c], 0, sizeof(float) * f);
  OSStatus status = 0;
  uint32_t got = 0;
  Ref<XAudioSendsManager> chain = audioSendsManager();
  // Through the chain, giveFromFile has already applied an envelope placed before the effects, so
  // only the one placed after them is applied here. The direct read bypasses giveFromFile and
  // applies it in both cases.
  if (x && chain && chain->isON()) {
    got = chain->XSampleGiverGive(this, work, ch, f, b, !sync);
    if (ampEnvelopePostFxSend()) got = applyAmpEnvelope(work, ch, got, b, sync, d);
  } else {
    status = audioFile_->read(work, ch, f, &got, b, false, d, sync);
    lastFramesFromFile_.store(got, std::memory_order_relaxed);
    if (ampEnvelope() && ampEnvelopeOn() && got != 0) got = applyAmpEnvelope(work, ch, got, b, sync, d);
  }
  if (framesOut) *framesOut = got;
  // Copies all f frames, not just those read; the cleared work buffers supply silence for the
  // rest.
  XNumericalUtilities::copyBufferArray(work, buffers, ch, f, accumulate);
  return status;
}

// ---------------------------------------------------------------------------
// Transport

void XAudioFilePlayer::setPlayingState(int32_t state) {
  XAudioTransportUser::setPlayingState(state);
  const bool stopped = playingState() == kXAudioTransportUserStopped;
  // On a stop mustFill_ goes down before mustStopOnNext_ goes up. The fill hands a stop over only
  // when it sees both set, so a stop already made here is not handed over a second time.
  mustFill_.store(!stopped, std::memory_order_release);
  mustStopOnNext_.store(stopped, std::memory_order_release);
}

void XAudioFilePlayer::doPlay(int32_t direction) {
  if (!audioFile_ || numOfFrames() == 0) {
    doStop();
    return;
  }
  takeGoToStartAtEnd();
  // Storage, read-ahead and the block at the cycle start are made ready before the base class
  // starts playback, so the first fill and the first wrap have data requested for them.
  prepareStorage();
  {
    XLockGuard g(*this);
    resampleReset_.store(true, std::memory_order_relaxed);
    const uint64_t p = currentPosition();
    audioFile_->primeReadAhead(direction < 0 && p > XAudioFile::kBlockLength ? p - XAudioFile::kBlockLength : p);
    audioFile_->primeLoopBlock(cycleStart());
  }
  XAudioTransportUser::doPlay(direction);
  // Drops a stop still pending from before, which would otherwise fade out the new playback in its
  // first fill.
  mustStopOnNext_.store(false, std::memory_order_release);
}

// While playing, this only files a request: the fill fades out and hands the stop over, and
// doTimePoll completes it through doStop2. Otherwise the base class stops at once. The go-back
// choice is stored before the release so the fill reads the matching one.
void XAudioFilePlayer::doStop(bool goBack) {
  if (supportsDeferredStop() && numOfFrames() > 0 && playingState() != kXAudioTransportUserStopped) {
    stopGoBack_.store(goBack, std::memory_order_relaxed);
    mustStopOnNext_.store(true, std::memory_order_release);
    return;
  }
  XAudioTransportUser::doStop(goBack);
}

// Goes straight to the base class. Calling doStop from doTimePoll would find the player still
// playing and merely file the request again.
void XAudioFilePlayer::doStop2(bool goBack) { XAudioTransportUser::doStop(goBack); }

void XAudioFilePlayer::doGoTo(uint64_t frame) {
  uint64_t limit = numOfFrames();
  if (XAudioTransportUser::isThereAudioSelection() && audioSelectionEnd() < limit) limit = audioSelectionEnd();
  // A target at or past the limit lands on the last frame: with a limit of 1000, going to 1000
  // gives 999. Empty audio gives 0. doGoToEnd relies on this.
  if (frame >= limit) {
    setCurrentPosition(limit ? limit - 1 : 0);
    prefillAtPlayback();
    return;
  }
  XAudioTransportUser::doGoTo(frame);
}

void XAudioFilePlayer::doGoToEnd() { doGoTo(numOfFrames()); }

void XAudioFilePlayer::doAudioScrub() {
  // The base class stop is called directly because doStop could defer it to a later fill, after
  // scrubbing has begun.
  XAudioTransportUser::doStop(false);
  takeGoToStartAtEnd();
  resampleReset_.store(true, std::memory_order_relaxed);
  XAudioTransportUser::doAudioScrub();
}

bool XAudioFilePlayer::isValidMasterTransport(const XAudioTransportUser* sender) const {
  return sender && sender == XMasterTransport::masterTransport().get();
}

OSStatus XAudioFilePlayer::doTimePoll(uint64_t hostTime) {
  drainRealTimeLog();
  // The exchange takes each handed-over stop once, even if the next poll comes before another
  // fill.
  if (stopHandOff_.exchange(false, std::memory_order_acq_rel))
    doStop2(stopHandOffGoBack_.load(std::memory_order_relaxed));
  return XAudioTransportUser::doTimePoll(hostTime);
}
