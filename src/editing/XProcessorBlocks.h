#pragma once
// The read-transform-write loop shared by the offline processing functions,
// and the range a call works on.

#include <cstdint>
#include <functional>

#include "editing/XAudioFileProcessor.h"

class XProcessorRun;

class XProcessorBlocks {
public:
  struct Range {
    uint64_t start = 0;
    uint64_t length = 0;
    int32_t code = -1;
    // The selection, or the whole file over all channels.
    static Range of(const XAudioFileProcessor::File& in, const XAudioSelection* selection);
    // -50 for a code that is neither -1 nor a channel.
    void checkCode(uint32_t channels) const;
  };

  // (frames in the block, absolute frame of its first frame)
  using Transform = std::function<void(uint32_t, uint64_t)>;
  // (block buffers, channel code, frames, absolute first frame)
  using TransformWithBuffers = std::function<void(XAudioFileBuffers*, int32_t, uint32_t, uint64_t)>;

  XProcessorBlocks() = delete;

  // Reads [start, start + length) in blocks into `readBuffers`, transforms
  // each block and, with a destination, writes `writeBuffers`; answers the
  // frames written. Ends at end of file; throws every other failure.
  static uint64_t run(const XAudioFileProcessor::File& in, const XAudioFileProcessor::File* out,
                      XAudioFileBuffers* readBuffers, XAudioFileBuffers* writeBuffers, uint64_t start, uint64_t length,
                      XProcessorRun& run, const Transform& transform);
  static void begin(const XAudioFileProcessor::File& out);
  static void finish(const XAudioFileProcessor::File& out, uint64_t written);
};

using XProcessorRange = XProcessorBlocks::Range;
