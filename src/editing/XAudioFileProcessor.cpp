/*
 * Runs offline processing from one audio file into another, block by block, and searches a file
 * for zero crossings. Most functions follow one frame: check the arguments, make buffers of
 * kBlockFrames, start the progress run, call begin, let XProcessorBlocks::run read, transform and
 * write, then call finish with the number of frames written. Helpers signal trouble by throwing
 * CXException, and the public function reports it and returns the code. reverse and
 * fillDummyAudioFile have loops of their own, since one reads backwards and the other reads
 * nothing.
 */
#include "editing/XAudioFileProcessor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSelection.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "audiofile/CDither.h"
#include "dsp/XEnvelopeStage.h"
#include "editing/XProcessorBlocks.h"
#include "editing/XProcessorRun.h"

// ---- the file handle ----

XAudioFileProcessor::File::File(XAudioFile* audioFile)
    : given_(audioFile != nullptr), file_(audioFile ? audioFile->physicalFile().get() : nullptr) {}

// given() is true for an audio file that has no physical file, so these calls must cope with that:
// the getters answer 0, and the read and write calls below answer kCXErrIErr.
uint32_t XAudioFileProcessor::File::numOfChannels() const { return file_ ? file_->numOfChannels() : 0; }
uint64_t XAudioFileProcessor::File::numOfFrames() const { return file_ ? file_->numOfFrames() : 0; }
float XAudioFileProcessor::File::sampleRate() const { return file_ ? file_->sampleRate() : 0.0f; }
int32_t XAudioFileProcessor::File::numOfBitsPerSample() const { return file_ ? file_->numOfBitsPerSample() : 0; }
OSStatus XAudioFileProcessor::File::readSync(XAudioFileBuffers* b) const {
  return file_ ? file_->readSync(b) : kCXErrIErr;
}
OSStatus XAudioFileProcessor::File::writeSync(XAudioFileBuffers* b) const {
  return file_ ? file_->writeSync(b) : kCXErrIErr;
}
OSStatus XAudioFileProcessor::File::startWriting() const { return file_ ? file_->startWriting() : kCXErrIErr; }
OSStatus XAudioFileProcessor::File::endWriting(uint64_t n) const { return file_ ? file_->endWriting(n) : kCXErrIErr; }

// ---- the shared block loop ----

XProcessorBlocks::Range XProcessorBlocks::Range::of(const XAudioFileProcessor::File& in, const XAudioSelection* s) {
  // The selection is taken as it is, not cut to the file's length; the block loop stops when the
  // reads run out.
  if (s) return {s->start(), s->length(), s->channelCode()};
  return {0, in.numOfFrames(), -1};
}

void XProcessorBlocks::Range::checkCode(uint32_t channels) const {
  // For a stereo file -1, 0 and 1 pass, and 2 throws. The sign is tested before the cast, as a
  // negative code would become a huge unsigned number.
  ThrowIf(code < -1 || (code >= 0 && uint32_t(code) >= channels), kCXErrParam);
}

uint64_t XProcessorBlocks::run(const XAudioFileProcessor::File& in, const XAudioFileProcessor::File* out,
                               XAudioFileBuffers* readBuffers, XAudioFileBuffers* writeBuffers, uint64_t start,
                               uint64_t length, XProcessorRun& run, const Transform& transform) {
  // Reads a block at the marker, transforms it, writes it if there is an output, and moves on by
  // the frames really read. The two buffer objects may be the same, which makes the processing in
  // place.
  readBuffers->setIoMarker(start);
  readBuffers->setAccumulate(false);
  uint64_t remaining = length;
  uint64_t written = 0;
  for (;;) {
    const uint32_t n = uint32_t(std::min<uint64_t>(remaining, XAudioFileProcessor::kBlockFrames));
    uint32_t got = 0;
    bool ended = false;
    if (n > 0) got = XProcessorRun::read(in, readBuffers, n, &ended);
    if (got > 0) {
      // Called before the marker moves, so the transform receives the absolute file position of
      // the block's first frame.
      if (transform) transform(got, readBuffers->ioMarker());
      // Without an output the loop just measures, as in the first pass of removeDC, and the result
      // is 0.
      if (out) {
        XProcessorRun::write(*out, writeBuffers, got);
        written += got;
      }
    }
    readBuffers->setIoMarker(readBuffers->ioMarker() + got);
    // Counted once per round, even when nothing was read. A length of 2.5 blocks gives 3 updates,
    // which agrees with blocksOf.
    run.update();
    remaining -= got;
    // Stopping on an empty read or at the file's end keeps a range that reaches past the end from
    // looping forever.
    if (got == 0 || remaining == 0 || ended) break;
  }
  return written;
}

void XProcessorBlocks::finish(const XAudioFileProcessor::File& out, uint64_t written) {
  // Takes the frames really written and not the length asked for, so the output is closed at its
  // true size after a short read.
  const OSStatus s = out.endWriting(written);
  ThrowIf(s != 0, s);
}

void XProcessorBlocks::begin(const XAudioFileProcessor::File& out) {
  // Must succeed before the first write; the status becomes an exception so that the caller's
  // catch handles it.
  const OSStatus s = out.startWriting();
  ThrowIf(s != 0, s);
}

namespace {

using File = XAudioFileProcessor::File;
constexpr uint32_t kBlock = XAudioFileProcessor::kBlockFrames;

// Rounds down and adds one: 2.5 blocks give 3, exactly 2 give 3, and an empty range gives 1.
int64_t blocksOf(uint64_t frames) { return int64_t(frames / kBlock) + 1; }

// Applies fn to every processed channel buffer of the block.
template <typename Fn>
void forChannels(XAudioFileBuffers* b, int32_t code, Fn fn) {
  if (code >= 0) {
    // Indexes without a check, relying on checkCode having been called for the same channel count.
    fn(b->bufferArray()[code]);
    return;
  }
  for (uint32_t c = 0; c < b->numOfChannels(); ++c) fn(b->bufferArray()[c]);
}

// The common frame of the one-pass functions that honour the channel code.
OSStatus onePass(const char* name, const char* text, File in, File out, const XAudioSelection* selection,
                 const XProcessorBlocks::TransformWithBuffers& transform) {
  XProcessorRun run;
  try {
    // The checks come before run.start and begin, so a refused call neither starts the progress
    // nor touches the output.
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t channels = in.numOfChannels();
    // One buffer object serves for reading and writing, which works only with equal channel
    // counts.
    ThrowIf(channels != out.numOfChannels(), kCXErrParam);
    const XProcessorRange r = XProcessorRange::of(in, selection);
    r.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    run.start(blocksOf(r.length), text);
    XProcessorBlocks::begin(out);
    // Because the block is changed in place, channels the code leaves out are still written, with
    // their samples unaltered.
    const uint64_t written =
        XProcessorBlocks::run(in, &out, b.get(), b.get(), r.start, r.length, run,
                              [&](uint32_t got, uint64_t at) { transform(b.get(), r.code, got, at); });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError(name, e.GetCode());
    return e.GetCode();
  }
}

}  // namespace

// ---- sample functions ----

OSStatus XAudioFileProcessor::invert(File in, File out, const XAudioSelection* selection) {
  return onePass("XAudioFileProcessor invert", "Inverting...", in, out, selection,
                 [](XAudioFileBuffers* b, int32_t code, uint32_t got, uint64_t) {
                   forChannels(b, code, [got](float* p) { XNumericalUtilities::invert(p, got); });
                 });
}

OSStatus XAudioFileProcessor::fade(File in, File out, const XAudioSelection* selection,
                                   const XEnvelopeStage* envelope) {
  // Tested here because onePass knows nothing of the envelope.
  if (!envelope) {
    ReportError("XAudioFileProcessor fade", kCXErrParam);
    return kCXErrParam;
  }
  // One block of gains, allocated once and refilled for each block.
  std::vector<float> gains(kBlock);
  return onePass(
      "XAudioFileProcessor fade", "Applying Fade...", in, out, selection,
      [&](XAudioFileBuffers* b, int32_t code, uint32_t got, uint64_t at) {
        // Gains follow the absolute position, so the curve runs on without a jump from one block
        // to the next. They are computed once and applied alike to each processed channel.
        for (uint32_t i = 0; i < got; ++i) gains[i] = envelope->envelopeValueWAbsoluteOffset(at + i);
        forChannels(b, code, [&](float* p) { XNumericalUtilities::applyGainBufferToBuffer(p, p, got, gains.data()); });
      });
}

// Works in two passes over the same range: the first sums the samples of each chosen channel, the
// second adds the negated mean and writes the result.
OSStatus XAudioFileProcessor::removeDC(File in, File out, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given(), kCXErrParam);
    const uint32_t channels = in.numOfChannels();
    ThrowIf(channels != out.numOfChannels(), kCXErrParam);
    const XProcessorRange r = XProcessorRange::of(in, selection);
    r.checkCode(channels);
    // An empty range succeeds without opening the output, and the division by the length below is
    // never by zero.
    if (r.length == 0) return 0;
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    // The progress covers both passes: 2.5 blocks give 5 + 1 = 6 steps, 3 for each pass.
    run.start(int64_t((2 * r.length) / kBlock) + 1, "Removing DC...");
    // Double precision, as a float total would lose small samples once it has grown large over a
    // long file.
    std::vector<double> sums(channels, 0.0);
    XProcessorBlocks::run(in, nullptr, b.get(), nullptr, r.start, r.length, run, [&](uint32_t got, uint64_t) {
      for (uint32_t c = 0; c < channels; ++c)
        if (r.code < 0 || uint32_t(r.code) == c) sums[c] += XNumericalUtilities::sum(b->bufferArray()[c], got);
    });
    std::vector<float> offsets(channels);
    // A sum of 500 over 1000 frames is a mean of 0.5, so the offset is -0.5. A channel left out
    // has a sum of 0, and the second pass skips it anyway.
    for (uint32_t c = 0; c < channels; ++c) offsets[c] = float(-(sums[c] / double(r.length)));
    XProcessorBlocks::begin(out);
    const uint64_t written =
        XProcessorBlocks::run(in, &out, b.get(), b.get(), r.start, r.length, run, [&](uint32_t got, uint64_t) {
          for (uint32_t c = 0; c < channels; ++c) {
            if (r.code >= 0 && uint32_t(r.code) != c) continue;
            float* p = b->bufferArray()[c];
            const float k = offsets[c];
            for (uint32_t i = 0; i < got; ++i) p[i] += k;
          }
          // The shift can push a peak beyond full scale: 0.95 with an offset of 0.1 would be 1.05
          // and is held at 1.0. With a channel code, just that channel is clipped, so the others
          // stay as read.
          if (r.code >= 0)
            XNumericalUtilities::clipSignalArray(b->bufferArray() + r.code, 1, got, -1.0f, 1.0f);
          else
            XNumericalUtilities::clipSignalArray(b->bufferArray(), channels, got, -1.0f, 1.0f);
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor removeDC", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileProcessor::swapLRChannels(File in, File out, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    // Needs stereo on both sides. The selection gives the range alone; its channel code is not
    // looked at.
    ThrowIf(in.numOfChannels() != 2 || out.numOfChannels() != 2, kCXErrParam);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(2, kBlock);
    run.start(blocksOf(selection->length()), "Swapping channels...");
    XProcessorBlocks::begin(out);
    const uint64_t written = XProcessorBlocks::run(
        in, &out, b.get(), b.get(), selection->start(), selection->length(), run, [&](uint32_t got, uint64_t) {
          // Exchanges the samples and not the channel pointers, and only the frames read in this
          // block.
          std::swap_ranges(b->bufferArray()[0], b->bufferArray()[0] + got, b->bufferArray()[1]);
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor swapLRChannels", e.GetCode());
    return e.GetCode();
  }
}

// Copies one source channel over another within the range, or over all the others when
// destChannelID is negative. The channels not targeted pass through.
OSStatus XAudioFileProcessor::copyChannel(File in, File out, const XAudioSelection* selection, int64_t sourceChannelID,
                                          int64_t destChannelID) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t inChannels = in.numOfChannels();
    const uint32_t outChannels = out.numOfChannels();
    ThrowIf(sourceChannelID < 0 || sourceChannelID >= int64_t(inChannels), kCXErrParam);
    // Only the upper bound is checked, since a negative destination is a valid request.
    ThrowIf(destChannelID >= int64_t(outChannels), kCXErrParam);
    // Sized for the larger side, so a mono source still has a second channel to copy into for a
    // stereo output.
    const uint32_t channels = std::max(inChannels, outChannels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    // The destination gets its own channels of the block, however many the source has.
    Ref<XAudioFileBuffers> w = makeRef<XAudioFileBuffers>(b->bufferArray(), outChannels, kBlock);
    run.start(blocksOf(selection->length()), "Copying channel...");
    XProcessorBlocks::begin(out);
    const uint32_t from = uint32_t(sourceChannelID);
    const uint64_t written = XProcessorBlocks::run(
        in, &out, b.get(), w.get(), selection->start(), selection->length(), run, [&](uint32_t got, uint64_t) {
          const float* src = b->bufferArray()[from];
          for (uint32_t c = 0; c < channels; ++c) {
            // In a stereo block with source 0, destination -1 or 1 overwrites channel 1, while
            // destination 0 changes nothing because the source is never copied onto itself.
            const bool target = destChannelID < 0 ? c != from : int64_t(c) == destChannelID;
            if (target && c != from) std::copy(src, src + got, b->bufferArray()[c]);
          }
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor copyChannel", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileProcessor::reverse(File in, File out, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t channels = in.numOfChannels();
    ThrowIf(channels != out.numOfChannels(), kCXErrParam);
    XProcessorRange r = XProcessorRange::of(in, selection);
    r.checkCode(channels);
    // Reading backwards needs the real end of the range.
    const uint64_t frames = in.numOfFrames();
    // With 1000 frames, a start of 900 and a length of 300, this leaves 100. A start at or past
    // the end leaves 0, and the subtraction is then not evaluated, so it cannot wrap.
    r.length = r.start >= frames ? 0 : std::min(r.length, frames - r.start);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    b->setAccumulate(false);
    // With one channel reversed, the others are read forwards into `b`.
    Ref<XAudioFileBuffers> back = r.code >= 0 ? makeRef<XAudioFileBuffers>(channels, kBlock) : b;
    back->setAccumulate(false);
    run.start(blocksOf(r.length), "Reversing...");
    XProcessorBlocks::begin(out);
    uint64_t remaining = r.length;
    // The read position starts at the end of the range and steps down while the output grows
    // forwards. For 2.5 blocks from frame 0, the reads begin at 1.5, 0.5 and 0 blocks, the last
    // one being half a block.
    uint64_t backMarker = r.start + r.length;
    uint64_t forwardMarker = r.start;
    uint64_t written = 0;
    for (;;) {
      const uint32_t n = uint32_t(std::min<uint64_t>(remaining, kBlock));
      uint32_t got = 0;
      bool ended = false;
      if (n > 0) {
        // Moved before the read, because a block is still read forwards from its lowest frame and
        // turned round in memory afterwards.
        backMarker -= n;
        back->setIoMarker(backMarker);
        got = XProcessorRun::read(in, back.get(), n, &ended);
        if (r.code >= 0 && got > 0) {
          // The channels that are not reversed come from the front of the range, at the place the
          // output has reached.
          b->setIoMarker(forwardMarker);
          bool ended2 = false;
          const uint32_t got2 = XProcessorRun::read(in, b.get(), got, &ended2);
          // Both reads must supply the same number of frames, or the reversed channel would be
          // written next to stale samples of the others.
          got = std::min(got, got2);
          ended = ended || ended2;
        }
      }
      if (got > 0) {
        if (r.code >= 0) {
          const float* src = back->bufferArray()[r.code];
          // Replaces the chosen channel in b with its reversed block. Source and target are
          // separate buffers here, as reverse_copy requires.
          std::reverse_copy(src, src + got, b->bufferArray()[r.code]);
        } else {
          // Here back and b are the same object, so each channel is turned round in place.
          for (uint32_t c = 0; c < channels; ++c) XNumericalUtilities::reverse(b->bufferArray()[c], got);
        }
        XProcessorRun::write(out, b.get(), got);
        written += got;
      }
      forwardMarker += got;
      run.update();
      remaining -= got;
      if (got == 0 || remaining == 0 || ended) break;
    }
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor reverse", e.GetCode());
    return e.GetCode();
  }
}

// Dithers all output channels over the selected range, mixing first when the channel counts
// differ. The selection's channel code is not consulted.
OSStatus XAudioFileProcessor::applyDither(File in, File out, const XAudioSelection* selection, int64_t bitDepth) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t inChannels = in.numOfChannels();
    const uint32_t outChannels = out.numOfChannels();
    ThrowIf(inChannels == 0 || outChannels == 0, kCXErrParam);
    // One ditherer for each output channel, made before the loop and used for all blocks, so
    // nothing is restarted at a block border.
    std::vector<std::unique_ptr<CDither>> dithers(outChannels);
    for (auto& d : dithers) {
      d = std::make_unique<CDither>();
      d->Initialize(1, int32_t(bitDepth));
    }
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(inChannels, kBlock);
    // With equal counts w is b itself and no mixing is needed; otherwise the mix goes to a
    // separate buffer with the output's channels.
    Ref<XAudioFileBuffers> w = inChannels == outChannels ? b : makeRef<XAudioFileBuffers>(outChannels, kBlock);
    run.start(blocksOf(selection->length()), "Processing Dither...");
    XProcessorBlocks::begin(out);
    const uint64_t written = XProcessorBlocks::run(
        in, &out, b.get(), w.get(), selection->start(), selection->length(), run, [&](uint32_t got, uint64_t) {
          // Mixing comes before the dither, so the dithered samples are written out without
          // further arithmetic.
          if (w != b)
            XNumericalUtilities::mixBufferArray(b->bufferArray(), w->bufferArray(), inChannels, outChannels, got,
                                                false);
          for (uint32_t c = 0; c < outChannels; ++c)
            dithers[c]->Process(w->bufferArray()[c], w->bufferArray()[c], got, false, nullptr);
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor applyDither", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileProcessor::fillDummyAudioFile(File out, uint64_t numOfFrames) {
  XProcessorRun run;
  try {
    ThrowIf(!out.given(), kCXErrParam);
    const uint32_t channels = out.numOfChannels();
    ThrowIf(channels == 0, kCXErrParam);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    run.start(blocksOf(numOfFrames), "Filling an empty audio file ...");
    XProcessorBlocks::begin(out);
    uint64_t written = 0;
    // Writes the same buffer over and over: 2.5 blocks become two full writes and one of half a
    // block. For 0 frames nothing is written, but the output is still opened and closed.
    while (written < numOfFrames) {
      const uint32_t n = uint32_t(std::min<uint64_t>(numOfFrames - written, kBlock));
      XProcessorRun::write(out, b.get(), n);
      written += n;
      run.update();
    }
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor fillDummyAudioFile", e.GetCode());
    return e.GetCode();
  }
}

// The plain pass without an effect: it copies the range, mixing it to the output's channel count
// when the two files differ. applyDither uses the same arrangement and adds its step after the
// mix.
OSStatus XAudioFileProcessor::funcTemplate(File in, File out, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given() || !selection, kCXErrParam);
    const uint32_t inChannels = in.numOfChannels();
    const uint32_t outChannels = out.numOfChannels();
    ThrowIf(inChannels == 0 || outChannels == 0, kCXErrParam);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(inChannels, kBlock);
    Ref<XAudioFileBuffers> w = inChannels == outChannels ? b : makeRef<XAudioFileBuffers>(outChannels, kBlock);
    run.start(blocksOf(selection->length()), "Processing...");
    XProcessorBlocks::begin(out);
    const uint64_t written = XProcessorBlocks::run(
        in, &out, b.get(), w.get(), selection->start(), selection->length(), run, [&](uint32_t got, uint64_t) {
          if (w != b)
            XNumericalUtilities::mixBufferArray(b->bufferArray(), w->bufferArray(), inChannels, outChannels, got,
                                                false);
        });
    XProcessorBlocks::finish(out, written);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor funcTemplate", e.GetCode());
    return e.GetCode();
  }
}

// ---- zero crossings ----

uint64_t XAudioFileProcessor::findPreviousZeroCrossing(File file, uint64_t fromWhere, int32_t channelID) {
  try {
    ThrowIf(!file.given(), kCXErrNilP);
    ThrowIf(fromWhere > file.numOfFrames(), kCXErrAsrt);
    const uint32_t channels = file.numOfChannels();
    // A temporary range of no length, made just to validate the channel number.
    XProcessorRange{0, 0, channelID}.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    b->setAccumulate(false);
    uint64_t blockEnd = fromWhere;
    while (blockEnd > 0) {
      const uint32_t n = uint32_t(std::min<uint64_t>(blockEnd, kBlock));
      // blockEnd is exclusive: the block covers the n frames just before it, and fewer when the
      // file's start is near.
      b->setIoMarker(blockEnd - n);
      b->setIoReqCount(n);
      const OSStatus s = file.readSync(b.get());
      const uint32_t got = std::min(b->ioActCount(), n);
      // An end-of-file status still counts as a good read if frames came with it; another error
      // ends the search without an exception.
      if ((s != 0 && s != kCXErrEOF) || got == 0) break;
      bool found = false;
      uint32_t best = 0;
      for (uint32_t c = 0; c < channels; ++c) {
        if (channelID >= 0 && uint32_t(channelID) != c) continue;
        float* p = b->bufferArray()[c];
        // The frames that were read end at blockEnd - n + got.
        XNumericalUtilities::reverse(p, got);
        uint32_t k = 0;
        // The smallest index over the searched channels wins, being the nearest one in the
        // reversed block.
        if (XNumericalUtilities::findZeroCrossing(p, got, &k) && (!found || k < best)) {
          best = k;
          found = true;
        }
      }
      // Turns the reversed index back into a file position: with blockEnd 1000, n and got both 400
      // and best 30, the result is 970.
      if (found) return blockEnd - n + got - best;
      blockEnd -= n;
    }
    return fromWhere;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor findPreviousZeroCrossing", e.GetCode());
    return fromWhere;
  }
}

// The forward counterpart of findPreviousZeroCrossing, with the same fallback to fromWhere. No
// reversing is needed, since the first hit in a block is already the nearest.
uint64_t XAudioFileProcessor::findNextZeroCrossing(File file, uint64_t fromWhere, int32_t channelID) {
  try {
    ThrowIf(!file.given(), kCXErrNilP);
    const uint64_t frames = file.numOfFrames();
    ThrowIf(fromWhere > frames, kCXErrAsrt);
    const uint32_t channels = file.numOfChannels();
    XProcessorRange{0, 0, channelID}.checkCode(channels);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlock);
    b->setAccumulate(false);
    uint64_t at = fromWhere;
    // Starting exactly at the file's end is allowed; the loop is then skipped and fromWhere comes
    // back.
    while (at < frames) {
      const uint32_t n = uint32_t(std::min<uint64_t>(frames - at, kBlock));
      b->setIoMarker(at);
      b->setIoReqCount(n);
      const OSStatus s = file.readSync(b.get());
      const uint32_t got = std::min(b->ioActCount(), n);
      if ((s != 0 && s != kCXErrEOF) || got == 0) break;
      bool found = false;
      uint32_t best = 0;
      for (uint32_t c = 0; c < channels; ++c) {
        if (channelID >= 0 && uint32_t(channelID) != c) continue;
        uint32_t k = 0;
        // With no channel given, the earliest crossing in any channel counts. For a block at 5000
        // with hits at 40 and 12 the answer is 5012; asking for the first channel alone gives
        // 5040.
        if (XNumericalUtilities::findZeroCrossing(b->bufferArray()[c], got, &k) && (!found || k < best)) {
          best = k;
          found = true;
        }
      }
      if (found) return at + best;
      // Advances by the frames received and not by those requested, so a short read leaves no gap
      // in the search.
      at += got;
    }
    return fromWhere;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor findNextZeroCrossing", e.GetCode());
    return fromWhere;
  }
}
