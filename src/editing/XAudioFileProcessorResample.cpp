// Whole-file sample-rate conversion through the windowed-sinc converter.

#include <algorithm>
#include <memory>
#include <vector>

#include "audiofile/XAudioFileBuffers.h"
#include "core/ReportError.h"
#include "core/XNumericalUtilities.h"
#include "audiofile/CDither.h"
#include "dsp/CSampleRateConverter.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XProcessorRun.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr uint32_t kOutputBlock = 4096;
constexpr uint32_t kCDFrame = 588;

}  // namespace

// Higher identifiers from 0 to 2 give more attenuation and a narrower width; an identifier outside
// that range keeps the initial 90 and 500/44100. The width is a fraction that resample multiplies
// by the output rate, so identifier 1 at 44100 gives 1000. Either pointer may be null.
void XAudioFileProcessor::resampleQuality(int64_t qualityID, float* attenuation, float* widthFraction) {
  float a = 90.0f;
  float w = 500.0f / 44100.0f;
  switch (qualityID) {
    case 0:
      a = 50.0f;
      w = 1500.0f / 44100.0f;
      break;
    case 1:
      a = 60.0f;
      w = 1000.0f / 44100.0f;
      break;
    case 2:
      a = 70.0f;
      w = 500.0f / 44100.0f;
      break;
    default: break;
  }
  if (attenuation) *attenuation = a;
  if (widthFraction) *widthFraction = w;
}

OSStatus XAudioFileProcessor::resample(File in, File out, int64_t qualityID) {
  return resample(in, out, qualityID, false, false);
}

OSStatus XAudioFileProcessor::resample(File in, File out, int64_t qualityID, bool applyDither,
                                       bool extendToNextCDFrame) {
  return resample(in, out, qualityID, 0, 0.0f, applyDither, extendToNextCDFrame);
}

OSStatus XAudioFileProcessor::resample(File in, File out, int64_t qualityID, int32_t mixMode, float multiToMonoChGain,
                                       bool applyDither, bool extendToNextCDFrame) {
  XProcessorRun run;
  try {
    ThrowIf(!in.given() || !out.given(), kCXErrParam);
    const uint64_t sourceFrames = in.numOfFrames();
    // An empty source succeeds before startWriting is called, so the destination is not touched.
    if (sourceFrames == 0) return 0;
    const int64_t inRate = int64_t(in.sampleRate());
    const int64_t outRate = int64_t(out.sampleRate());
    ThrowIf(inRate <= 0 || outRate <= 0, kCXErrAsrt);
    // Reducing by the common divisor gives the smallest integer ratio. From 44100 to 48000 the
    // divisor is 300, so L is 160 and M is 147.
    const int64_t g = XNumericalUtilities::GCD(outRate, inRate);
    const int64_t L = outRate / g;
    const int64_t M = inRate / g;
    SystemLogf("XAudioFileProcessor resample - L: %ld   M: %ld", long(L), long(M));
    // The input needed for one output block, plus one because the division truncates: 147 * 4096 /
    // 160 is 3763, so the block holds 3764 frames.
    const uint32_t inBlock = uint32_t((M * kOutputBlock) / L + 1);
    ThrowIf(inBlock == 0, kCXErrAsrt);

    const uint32_t inChannels = in.numOfChannels();
    const uint32_t outChannels = out.numOfChannels();
    ThrowIf(inChannels == 0 || outChannels == 0, kCXErrParam);
    // Sized for the larger channel count because the mix happens in place: a mono source going to
    // stereo needs a second buffer to mix into. rb is a view of the same memory, so what is read
    // through rb is what the converter gets from ib.
    Ref<XAudioFileBuffers> ib = makeRef<XAudioFileBuffers>(std::max(inChannels, outChannels), inBlock);
    // The source's channels are read; the mix leaves the destination's in the first buffers.
    Ref<XAudioFileBuffers> rb = makeRef<XAudioFileBuffers>(ib->bufferArray(), inChannels, inBlock);
    Ref<XAudioFileBuffers> ob = makeRef<XAudioFileBuffers>(outChannels, kOutputBlock);

    float attenuation = 0, fraction = 0;
    resampleQuality(qualityID, &attenuation, &fraction);
    // The converter is made for the destination's channel count, since mixing comes before
    // conversion.
    std::unique_ptr<CSampleRateConverter> converter(
        CSampleRateConverter::MakeConverter(uint16_t(outChannels), uint32_t(L), uint32_t(M), uint32_t(inRate), nullptr,
                                            attenuation, fraction * float(outRate)));
    ThrowIf(!converter, kCXErrNilP);

    rb->setIoMarker(0);
    rb->setAccumulate(false);
    std::vector<std::unique_ptr<CDither>> dithers;
    // Each channel gets its own dither object. When the list stays empty the lambda below does
    // nothing, so its callers need no test.
    if (applyDither && out.numOfBitsPerSample() > 0) {
      for (uint32_t c = 0; c < outChannels; ++c) {
        dithers.push_back(std::make_unique<CDither>());
        dithers.back()->Initialize(1, out.numOfBitsPerSample());
      }
    }
    // Silence and padding stay digital silence: dither only what the depth changes.
    auto dither = [&](uint32_t frames) {
      for (size_t c = 0; c < dithers.size(); ++c) dithers[c]->ProcessWhereRequantised(ob->bufferArray()[c], frames);
    };

    run.start(int64_t(sourceFrames / inBlock) + 1, "Resampling...");
    OSStatus s = out.startWriting();
    ThrowIf(s != 0, s);

    uint64_t left = sourceFrames;
    uint64_t total = 0;
    bool inputEnded = false;
    bool stalled = false;
    for (;;) {
      // Normally the converter says how much input it needs, capped at what the buffers hold. If
      // the last round neither read nor produced anything, a full block is requested instead, as
      // repeating the same request could loop forever.
      uint32_t want = stalled ? inBlock : std::min(converter->NumOfRequiredFrames(kOutputBlock), inBlock);
      want = uint32_t(std::min<uint64_t>(want, inputEnded ? 0 : left));
      uint32_t got = 0;
      if (want > 0) {
        bool ended = false;
        got = XProcessorRun::read(in, rb.get(), want, &ended);
        if (ended) inputEnded = true;
        if (got > 0 && inChannels != outChannels)
          XNumericalUtilities::mixBufferArray(ib->bufferArray(), ib->bufferArray(), inChannels, outChannels, got, false,
                                              mixMode, multiToMonoChGain);
        left -= got;
        // A read that gives nothing counts as the end even if frames were still expected;
        // otherwise the loop would keep asking.
        if (got == 0) inputEnded = true;
      }
      // Only the source's real end drains the converter; a block that needs
      // no new input is not the end.
      if (left == 0) inputEnded = true;
      if (inputEnded) converter->SetEndOfInput();
      uint32_t produced = 0;
      s = converter->Process(ib->bufferArray(), uint16_t(outChannels), got, ob->bufferArray(), kOutputBlock, produced,
                             false, nullptr);
      // End of file from the converter: its tail is drained.
      const bool drained = s == kCXErrEOF;
      ThrowIf(s != 0 && !drained, s);
      // No output ends the loop only once the input has ended. Before that it can simply mean that
      // the converter needs more input.
      if (produced == 0 && (inputEnded || drained)) break;
      stalled = produced == 0 && got == 0;
      if (produced > 0) {
        dither(produced);
        XProcessorRun::write(out, ob.get(), produced);
        total += produced;
      }
      // The marker advances by the frames really read, not by those wanted, so a short read leaves
      // no gap in the source.
      rb->setIoMarker(rb->ioMarker() + got);
      run.update();
      // Tested after the write, because the call that reports the end may also have produced
      // frames.
      if (drained) break;
    }

    // Pads the output up to a multiple of 588 frames. With 1000 frames written the remainder is
    // 412, so 176 are added and the total becomes 1176. The padding is at most 587 frames and fits
    // in one output block.
    if (extendToNextCDFrame && total % kCDFrame != 0) {
      const uint32_t pad = kCDFrame - uint32_t(total % kCDFrame);
      ob->reset();
      dither(pad);
      XProcessorRun::write(out, ob.get(), pad);
      total += pad;
    }
    s = out.endWriting(total);
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor resample", e.GetCode());
    return e.GetCode();
  }
}
