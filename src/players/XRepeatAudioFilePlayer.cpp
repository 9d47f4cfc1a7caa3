/*
 * Renders a range of an audio file several times over as one continuous stream. The factory sets
 * the file, range, cycle count and optional cross-fade source, and the give method then maps each
 * requested position to a cycle and an offset in the range. It keeps its shifted channel pointers
 * in one shared scratch array, so two pulls on the same player must not overlap.
 */
#include "players/XRepeatAudioFilePlayer.h"

#include <algorithm>

#include "core/XNumericalUtilities.h"

XRepeatAudioFilePlayer::XRepeatAudioFilePlayer(uint32_t numOfChannels)
    : XAudioFilePlayer(numOfChannels, 0), atChannels_(std::max<uint32_t>(numOfChannels, 2)) {
  at_ = std::make_unique<float*[]>(atChannels_);
}

Ref<XRepeatAudioFilePlayer> XRepeatAudioFilePlayer::initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                                    uint64_t rangeStart, uint64_t rangeLength,
                                                                    uint32_t numOfCycles,
                                                                    const Ref<XAudioFilePlayer>& xFadeSource) {
  if (!file || rangeLength == 0) return {};
  Ref<XRepeatAudioFilePlayer> p = makeRef<XRepeatAudioFilePlayer>(numOfChannels);
  p->setUndoRedoEnabled(false);
  p->setAudioFile(file);
  p->setUndoRedoEnabled(true);
  p->setEdited(false);
  p->rangeStart_ = rangeStart;
  p->rangeLength_ = rangeLength;
  p->numOfCycles_ = numOfCycles;
  p->xFadeSource_ = xFadeSource;
  p->setIsON(true);
  return p;
}

void XRepeatAudioFilePlayer::dispose() {
  xFadeSource_ = {};
  XAudioFilePlayer::dispose();
}

uint64_t XRepeatAudioFilePlayer::audioFileNumOfFrames() const { return rangeLength_ * numOfCycles_; }

uint32_t XRepeatAudioFilePlayer::XSampleGiverGive(XSampleGiver*, float* const* buffers, uint32_t channels,
                                                  uint32_t frames, uint64_t position, bool async) {
  if (!buffers) return 0;
  channels = std::min(channels, atChannels_);
  // Each pass stops at the nearest of three ends: the request, the cycle or the whole run. With a
  // range of 100 frames, 3 cycles, position 80 and 60 frames asked, the first pass takes 20 frames
  // at offset 80 of cycle 0, the second 40 at offset 0 of cycle 1.
  const uint64_t total = audioFileNumOfFrames();
  uint32_t done = 0;
  while (done < frames && position + done < total) {
    const uint64_t q = position + done;
    const uint64_t cycle = q / rangeLength_, r = q % rangeLength_;
    const auto n = uint32_t(std::min<uint64_t>({frames - done, rangeLength_ - r, total - q}));
    for (uint32_t c = 0; c < channels; ++c) at_[c] = buffers[c] + done;
    const bool crossFaded = xFadeSource_ && cycle + 1 < numOfCycles_;
    uint32_t got = crossFaded ? xFadeSource_->XSampleGiverGive(this, at_.get(), channels, n, rangeStart_ + r, async)
                              : giveFromFile(at_.get(), channels, n, rangeStart_ + r, async);
    got = std::min(got, n);
    // A source that gives nothing ends the loop, which would otherwise spin without progress; the
    // rest of the request is zeroed below.
    if (got == 0) break;
    done += got;
  }
  if (done < frames) XNumericalUtilities::zeroBufferArray(buffers, channels, frames, done);
  setXSampleGiverLastOffsetValue(position + done);
  setXSampleGiverLastNumOfFramesIGot(done);
  return done;
}
