// Rendering through an effect processor. Unlike the other functions the
// source is never read here: the processor is asked for frames and pulls
// them from its sample giver, so any processor (a built-in effect, a
// plug-in, a slot or a whole chain, one that changes the rate included)
// renders the same way. Pulls are synchronous, on the caller's thread.
#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioSelection.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "dsp/XFadeOutEnvelope.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XProcessorRun.h"
#include "engine/XAudioIOProcessor.h"
#include "platform/foundation/SystemLog.h"

namespace {

using File = XAudioFileProcessor::File;
constexpr uint32_t kPullFrames = 512;
constexpr const char kReportName[] = "XAudioFileProcessor processFx";
constexpr const char kProgressText[] = "Processing Fx...";

int64_t pullsOf(uint64_t frames) { return int64_t(frames / kPullFrames) + 1; }

// The buffers of one render and the write of what the processor gave,
// mixed to the destination's channels when the counts differ.
class FxPull {
public:
  FxPull(XAudioIOProcessor& processor, uint32_t sourceChannels, const File& out)
      : processor_(processor), out_(out), inChannels_(sourceChannels), outChannels_(out.numOfChannels()) {
    ThrowIf(inChannels_ == 0 || outChannels_ == 0, kCXErrParam);
    in_ = makeRef<XAudioFileBuffers>(inChannels_, XAudioFileProcessor::kBlockFrames);
    if (inChannels_ != outChannels_)
      mixed_ = makeRef<XAudioFileBuffers>(outChannels_, XAudioFileProcessor::kBlockFrames);
    ThrowIf(!in_->bufferArray() || (mixed_ && !mixed_->bufferArray()), kCXErrMemFull);
    in_->setAccumulate(false);
  }

  XAudioFileBuffers& input() { return *in_; }

  // Asks for n frames at `position` (of the body or of the tail); answers
  // the frames given.
  uint32_t ask(uint32_t n, uint64_t position, bool tail) {
    in_->setIoMarker(position);
    if (n == 0) return 0;
    float* const* b = in_->bufferArray();
    const uint32_t got = tail ? processor_.XSampleGiverGiveTail(nullptr, b, inChannels_, n, position, false)
                              : processor_.XSampleGiverGive(nullptr, b, inChannels_, n, position, false);
    // A processor answering more than it was asked for would make us write
    // past what its buffers hold.
    const uint32_t bounded = std::min(got, n);
    in_->setIoActCount(bounded);
    return bounded;
  }

  // Writes the frames given; answers the write's status (a short write is
  // 'iErr') and counts what was written.
  OSStatus write(uint32_t got) {
    XAudioFileBuffers* w = in_.get();
    if (mixed_) {
      XNumericalUtilities::mixBufferArray(in_->bufferArray(), mixed_->bufferArray(), inChannels_, outChannels_, got,
                                          false);
      w = mixed_.get();
    }
    w->setIoReqCount(got);
    w->setIoActCount(0);
    OSStatus s = out_.writeSync(w);
    const uint32_t put = std::min(w->ioActCount(), got);
    written_ += put;
    if (s == 0 && put != got) s = kCXErrIErr;
    return s;
  }

  // Writes blocks handed over from elsewhere through the input buffers: the
  // channels beyond `channels` are silence.
  OSStatus write(float* const* buffers, uint32_t channels, uint32_t frames) {
    float* const* to = in_->bufferArray();
    for (uint32_t done = 0; done < frames;) {
      const uint32_t n = std::min(frames - done, XAudioFileProcessor::kBlockFrames);
      for (uint32_t c = 0; c < inChannels_; ++c) {
        if (c < channels)
          std::copy_n(buffers[c] + done, n, to[c]);
        else
          std::fill_n(to[c], n, 0.0f);
      }
      if (const OSStatus s = write(n)) return s;
      done += n;
    }
    return 0;
  }

  uint64_t written() const noexcept { return written_; }

private:
  XAudioIOProcessor& processor_;
  const File& out_;
  uint32_t inChannels_;
  uint32_t outChannels_;
  Ref<XAudioFileBuffers> in_;
  Ref<XAudioFileBuffers> mixed_;
  uint64_t written_ = 0;
};

void prepareProcessor(XAudioIOProcessor& processor, double sampleRate) {
  processor.setSampleRate(sampleRate);
  processor.setMustCompensateLatency(true);
}

void startRender(XProcessorRun& run, const File& out, uint64_t frames) {
  run.start(pullsOf(frames), kProgressText);
  const OSStatus s = out.startWriting();
  ThrowIf(s != 0, s);
}

// Completes the destination with what was written; answers the status of
// the last write.
OSStatus finish(const File& out, const FxPull& pull, OSStatus status) {
  const OSStatus s = out.endWriting(pull.written());
  ThrowIf(s != 0, s);
  if (status != 0) ReportError(kReportName, status);
  return status;
}

// A processor that takes the whole range at once reads it twice (its
// study, then the render): the progress counts both passes.
OSStatus renderWholeRange(XProcessorRun& run, XAudioGenerator& source, XAudioIOProcessor& processor, FxPull& pull,
                          const File& out, uint64_t start, uint64_t length) {
  startRender(run, out, 2 * length);
  uint64_t sincePull = 0;
  auto read = [&](float* const* buffers, uint32_t channels, uint64_t offset, uint32_t frames) {
    const uint32_t got =
        std::min(source.XSampleGiverGive(&processor, buffers, channels, frames, start + offset, false), frames);
    for (sincePull += frames; sincePull >= kPullFrames; sincePull -= kPullFrames) run.update();
    return got;
  };
  auto write = [&](float* const* buffers, uint32_t channels, uint32_t frames) {
    return pull.write(buffers, channels, frames);
  };
  return finish(out, pull, processor.renderWholeRange(length, read, write));
}

}  // namespace

OSStatus XAudioFileProcessor::processFx(XAudioGenerator* source, XAudioIOProcessor* processor, File out,
                                        const XAudioSelection* selection, bool, uint32_t) {
  XProcessorRun run;
  try {
    ThrowIf(!source || !processor || !out.given(), kCXErrParam);
    const uint64_t start = selection ? selection->start() : 0;
    const uint64_t length = selection ? selection->length() : source->numOfFrames();
    source->cleanProcessorHistory();
    processor->cleanProcessorHistory();
    prepareProcessor(*processor, source->sampleRate());

    FxPull pull(*processor, source->numOfChannels(), out);
    const double ratio = processor->IORatio();
    // A processor that would take no input for its output cannot render.
    ThrowIf(!(ratio > 0.0) || !std::isfinite(ratio), kCXErrParam);
    processor->setSampleGiver(CfRef::retain(source));

    if (processor->rendersWholeRange()) return renderWholeRange(run, *source, *processor, pull, out, start, length);

    startRender(run, out, length);

    uint64_t outputLeft = uint64_t(double(length) / ratio);
    uint64_t toConsume = length;
    uint64_t position = start;
    OSStatus status = 0;
    for (;;) {
      const uint32_t n = uint32_t(std::min<uint64_t>(outputLeft, kPullFrames));
      const uint32_t got = pull.ask(n, position, false);
      const uint64_t consumed = n > 0 ? processor->xSampleGiverLastNumOfFramesIGot() : 0;
      if (got > 0) status = pull.write(got);
      if (consumed > toConsume) {
        SystemLog("ERROR 1 in [XAudioFileProcessor processFx]");
        toConsume = 0;
      } else {
        toConsume -= consumed;
      }
      if (got > outputLeft) {
        SystemLog("ERROR 2 in [XAudioFileProcessor processFx]");
        outputLeft = 0;
      } else {
        outputLeft -= got;
      }
      run.update();
      position += got;
      if (n == 0 || got == 0 || toConsume == 0 || consumed == 0 || outputLeft == 0 || status != 0) break;
    }
    return finish(out, pull, status);
  } catch (const CXException& e) {
    ReportError(kReportName, e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileProcessor::processFx(File source, XAudioIOProcessor* processor, uint64_t tailLength,
                                        bool fadeOutOnTail, File out, const XAudioSelection* selection) {
  XProcessorRun run;
  try {
    ThrowIf(!source.given() || !processor || !out.given(), kCXErrParam);
    const uint64_t start = selection ? selection->start() : 0;
    const uint64_t length = selection ? selection->length() : source.numOfFrames();
    FxPull pull(*processor, source.numOfChannels(), out);
    processor->cleanProcessorHistory();
    prepareProcessor(*processor, double(source.sampleRate()));
    Ref<XFadeOutEnvelope> fade = makeRef<XFadeOutEnvelope>(0, tailLength);

    startRender(run, out, length + tailLength);

    uint64_t left = length;
    uint64_t position = start;
    OSStatus status = 0;
    for (;;) {
      const uint32_t n = uint32_t(std::min<uint64_t>(left, kPullFrames));
      const uint32_t got = pull.ask(n, position, false);
      if (got > 0) status = pull.write(got);
      left -= std::min<uint64_t>(got, left);
      run.update();
      position += got;
      if (got == 0 || left == 0 || status != 0) break;
    }

    if (tailLength > 0 && status == 0) {
      uint64_t tailLeft = tailLength;
      uint64_t e = 0;
      for (;;) {
        const uint32_t n = uint32_t(std::min<uint64_t>(tailLeft, kPullFrames));
        pull.input().reset();
        const uint32_t got = pull.ask(n, position, true);
        if (got == 0) break;
        if (fadeOutOnTail) {
          // The fade follows the envelope piecewise linearly, one segment
          // per pull.
          const float g0 = fade->envelopeValue(e);
          e += got;
          const float g1 = fade->envelopeValue(e);
          float* const* b = pull.input().bufferArray();
          for (uint32_t c = 0; c < pull.input().numOfChannels(); ++c)
            XNumericalUtilities::applyLinearGainToBuffer(b[c], b[c], got, g0, g1);
        }
        status = pull.write(got);
        run.update();
        tailLeft -= std::min<uint64_t>(got, tailLeft);
        position += got;
        if (tailLeft == 0 || status != 0) break;
      }
    }
    return finish(out, pull, status);
  } catch (const CXException& e) {
    ReportError(kReportName, e.GetCode());
    return e.GetCode();
  }
}
