// The auto-loop finder: a later frame whose channel-0 waveform matches the
// one at the loop start.

#include <algorithm>
#include <cmath>

#include "audiofile/XAudioFileBuffers.h"
#include "core/ReportError.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XProcessorRun.h"

namespace {

// The template reads offsets 0, 2 and so on up to 18, all inside the 20-frame span. Raising
// kTemplate alone would read past the frames that were checked.
constexpr uint32_t kTemplate = 10;  // samples, every second frame
constexpr uint32_t kSpan = 20;      // frames a template covers

}  // namespace

uint64_t XAudioFileProcessor::findAutoLoop(File file, uint64_t from, bool, float tollerance) {
  XProcessorRun run;
  try {
    ThrowIf(!file.given(), kCXErrNilP);
    const uint64_t frames = file.numOfFrames();
    // At least one frame must follow the template: in a file of 100 frames, 79 is the last start
    // accepted.
    ThrowIf(from + kSpan >= frames, kCXErrParam);
    const uint32_t channels = file.numOfChannels();
    ThrowIf(channels == 0, kCXErrParam);
    Ref<XAudioFileBuffers> b = makeRef<XAudioFileBuffers>(channels, kBlockFrames);
    b->setAccumulate(false);
    b->setIoMarker(from);
    b->setIoReqCount(kSpan);
    OSStatus s = file.readSync(b.get());
    ThrowIf(s != 0, s);
    ThrowIf(b->ioActCount() < kSpan, kCXErrEOF);
    float negated[kTemplate];
    // Stored with the sign flipped, so the search loop only has to add.
    for (uint32_t i = 0; i < kTemplate; ++i) negated[i] = -b->bufferArray()[0][2 * i];

    uint64_t remaining = frames - (from + kSpan);
    run.start(int64_t(remaining / kBlockFrames) + 1, "Processing...", true);
    b->setIoMarker(from + kSpan);
    uint64_t result = from;
    for (;;) {
      const uint32_t n = uint32_t(std::min<uint64_t>(remaining, kBlockFrames));
      uint32_t got = 0;
      bool ended = false;
      const uint64_t blockStart = b->ioMarker();
      if (n > 0) got = XProcessorRun::read(file, b.get(), n, &ended);
      bool matched = false;
      if (got > kSpan) {
        const float* x = b->bufferArray()[0];
        // The highest sample read is j + 18, so a full block of 8192 frames is searched up to j =
        // 8171. There is no early exit, so a later match in the block replaces an earlier one.
        for (uint32_t j = 0; j + kSpan < got; ++j) {
          float diff = 0.0f;
          for (uint32_t i = 0; i < kTemplate; ++i) diff += x[j + 2 * i] + negated[i];
          if (std::fabs(diff) < tollerance) {
            result = blockStart + j;
            matched = true;
          }
        }
      }
      b->setIoMarker(blockStart + got);
      run.update();
      remaining -= got;
      // A match ends the search after its whole block has been scanned; without one, the result is
      // still `from`.
      if (matched || ended || remaining == 0 || got == 0) break;
    }
    return result;
  } catch (const CXException& e) {
    ReportError("XAudioFileProcessor findAutoLoop failed", e.GetCode());
    return 0;
  }
}
