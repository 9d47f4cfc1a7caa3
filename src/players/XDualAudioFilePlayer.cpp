/*
 * Mixes a second player's audio into the main file's, shifted by a start offset in main frames.
 * XSampleGiverGive and read both let the base class deliver the main signal, then call addAux to
 * sum the auxiliary block on top. With canRenderAll on, the reported length stretches to where the
 * auxiliary ends. The auxiliary is held twice: as a counted reference for ownership, and as an
 * atomic raw pointer and length that can be read without touching reference counts.
 */
#include "players/XDualAudioFilePlayer.h"

#include <algorithm>
#include <cstring>

#include "audiofile/XAudioFile.h"
#include "core/XAudioBufferUser.h"
#include "core/XNumericalUtilities.h"
#include "dsp/XEnvelope.h"

XDualAudioFilePlayer::XDualAudioFilePlayer(uint32_t numOfChannels, uint32_t numOfSendEfx)
    : XAudioFilePlayer(numOfChannels, numOfSendEfx) {
  // At least two scratch channels are made even for a mono player; addAux clips its channel count
  // to what exists here.
  const uint32_t ch = std::max<uint32_t>(numOfChannels, 2);
  auxBuffers_ = makeRef<XAudioBufferUser>(1, ch, kBufferHelperFrames);
  auxArrays_ = auxBuffers_->audioBuffersByID(0);
  auxAt_ = std::make_unique<float*[]>(ch);
}

Ref<XDualAudioFilePlayer> XDualAudioFilePlayer::initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                                uint32_t numOfSendEfx) {
  Ref<XDualAudioFilePlayer> p = makeRef<XDualAudioFilePlayer>(numOfChannels, numOfSendEfx);
  // Undo is off while the file is set, so loading it is not recorded as an edit; the edited flag
  // is cleared afterwards for the same reason.
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->updateNumOfSelectedGenericMarkers();
  p->updateNumOfSelectedAudioFileRegions();
  p->updateCycleMode();
  return p;
}

void XDualAudioFilePlayer::setAuxAudioFilePlayer(const Ref<XAudioFilePlayer>& aux) {
  // Declared outside the lock scope, so a last reference to the previous auxiliary is released
  // after unlocking.
  Ref<XAudioFilePlayer> old;
  {
    XLockGuard g(*this);
    old = aux_;
    aux_ = aux;
    auxRaw_.store(aux.get(), std::memory_order_release);
    auxFrames_.store(aux ? aux->audioFileNumOfFrames() : 0, std::memory_order_relaxed);
  }
  updateCycleMode();
}

void XDualAudioFilePlayer::setAuxAudioFileStartOffset(int64_t frames) {
  auxStart_.store(frames, std::memory_order_relaxed);
  broadcastMessageToReceivers(CfRef::retain(this), kDualAudioFilePlayerAuxStartOffsetChanged, CfRef::retain(this));
}

Ref<XAudioFile> XDualAudioFilePlayer::auxAudioFile() const { return aux_ ? aux_->audioFile() : Ref<XAudioFile>(); }
Ref<XEnvelope> XDualAudioFilePlayer::auxAmpEnvelope() const { return aux_ ? aux_->ampEnvelope() : Ref<XEnvelope>(); }
void XDualAudioFilePlayer::setAuxAmpEnvelope(const Ref<XEnvelope>& e) {
  if (aux_) aux_->setAmpEnvelope(e);
}
bool XDualAudioFilePlayer::auxAmpEnvelopeOn() const { return aux_ && aux_->ampEnvelopeOn(); }
void XDualAudioFilePlayer::setAuxAmpEnvelopeOn(bool on) {
  if (aux_) aux_->setAmpEnvelopeOn(on);
}

// The offset can be negative, so the auxiliary's end is computed signed. Main 1000 with an
// auxiliary of 800 at offset 500 gives 1300; at offset -900 the end is -100, counts as 0, and 1000
// stays.
uint64_t XDualAudioFilePlayer::audioFileNumOfFrames() const {
  const uint64_t main = XAudioFilePlayer::audioFileNumOfFrames();
  if (!canRenderAll() || !aux_) return main;
  const int64_t auxEnd = int64_t(aux_->audioFileNumOfFrames()) + auxAudioFileStartOffset();
  return std::max<uint64_t>(main, auxEnd > 0 ? uint64_t(auxEnd) : 0);
}

// The same sum from atomics; the auxiliary's length is the one stored when it was set.
uint64_t XDualAudioFilePlayer::realTimeNumOfFrames() const noexcept {
  const uint64_t main = XAudioFilePlayer::realTimeNumOfFrames();
  if (!canRenderAll() || !auxRaw_.load(std::memory_order_acquire)) return main;
  const int64_t auxEnd = int64_t(auxFrames_.load(std::memory_order_relaxed)) + auxAudioFileStartOffset();
  return std::max<uint64_t>(main, auxEnd > 0 ? uint64_t(auxEnd) : 0);
}

uint32_t XDualAudioFilePlayer::addAux(float* const* buffers, uint32_t channels, uint32_t n, uint64_t p,
                                      int32_t direction, bool sync) {
  XAudioFilePlayer* aux = auxRaw_.load(std::memory_order_acquire);
  const int64_t o = auxAudioFileStartOffset();
  if (!aux || !buffers || int64_t(p + n) < o) return 0;
  n = std::min(n, kBufferHelperFrames);
  channels = std::min<uint32_t>(channels, auxBuffers_->numOfChannels());
  // Cleared first, so that frames before the offset, or missing from a short read, add silence
  // when all n are summed below.
  for (uint32_t c = 0; c < channels; ++c) std::memset(auxArrays_[c], 0, sizeof(float) * n);
  uint32_t got = 0;
  // The block starts before the auxiliary does: with offset 1000, position 900 and 256 frames,
  // skip is 100, and 156 frames are read from auxiliary frame 0 into the block at index 100.
  if (int64_t(p) < o) {
    const auto skip = uint32_t(o - int64_t(p));
    for (uint32_t c = 0; c < channels; ++c) auxAt_[c] = auxArrays_[c] + skip;
    if (n > skip) aux->read(auxAt_.get(), channels, n - skip, &got, 0, false, direction, false, sync);
  } else {
    aux->read(auxArrays_, channels, n, &got, uint64_t(int64_t(p) - o), false, direction, false, sync);
  }
  XNumericalUtilities::copyBufferArray(auxArrays_, buffers, channels, n, true);
  return got;
}

uint32_t XDualAudioFilePlayer::XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels,
                                                uint32_t frames, uint64_t position, bool async) {
  const uint32_t got = XAudioFilePlayer::XSampleGiverGive(asker, buffers, channels, frames, position, async);
  if (got == 0) return 0;
  // Before the give, the file's envelope is the give's own; after it, the
  // fill would apply it to the sum.
  if (ampEnvelopePostFxSend()) applyAmpEnvelope(buffers, channels, got, position, !async, playbackDirection());
  addAux(buffers, channels, frames, position, 1, !async);
  return got;
}

OSStatus XDualAudioFilePlayer::read(float* const* buffers, uint32_t h, uint32_t f, uint32_t* framesOut, uint64_t p,
                                    bool accumulate, int32_t d, bool x, bool sync) {
  // A synchronous read waits for the lock; any other gives up at once with kXAudioFileLocked.
  if (sync)
    lock();
  else if (!tryLock())
    return kXAudioFileLocked;
  struct Unlock {
    XLockable& l;
    ~Unlock() { l.unlock(); }
  } unlockAtEnd{*this};
  uint32_t mainOut = 0;
  OSStatus s = XAudioFilePlayer::read(buffers, h, f, &mainOut, p, accumulate, d, x, sync);
  // The main file's end is not the end while the auxiliary runs on: with main 1000 and total 1300,
  // a read at 1100 goes on to add the auxiliary and returns 0.
  if (s == kCXErrEOF) {
    if (p >= audioFileNumOfFrames()) {
      if (framesOut) *framesOut = mainOut;
      return s;
    }
    s = 0;
  } else if (s != 0) {
    if (framesOut) *framesOut = mainOut;
    return s;
  }
  const uint32_t auxOut = addAux(buffers, h, f, p, d, sync);
  if (framesOut) *framesOut = std::max(mainOut, auxOut);
  return s;
}
