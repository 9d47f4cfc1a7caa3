#include "dsp/CPartitionedConvolver.h"

#include <algorithm>
#include <cstring>

#include "core/DebugSinks.h"
#include "core/ReportError.h"

namespace {
const float* const kNoInput[1] = {nullptr};
}  // namespace

OSStatus CPartitionedConvolver::CheckChannels(uint16_t channels) {
  try {
    ThrowIf(channels == 0, kCXErrNilP);
    return 0;
  } catch (const CXException& e) {
    ReportError("CParallelPartitionedConvolver::Initialization FAILED!!", e.GetCode());
    return e.GetCode();
  }
}

OSStatus CPartitionedConvolver::Initialization(uint16_t channels) { return CheckChannels(channels); }

OSStatus CPartitionedConvolver::Initialization(uint16_t channels, void*) { return Initialization(channels); }

OSStatus CPartitionedConvolver::InitializationVariant(uint16_t) {
  CXLocker lock(*this);
  ReportError("CParallelPartitionedConvolver::Initialization FAILED!!", kCXErrNilP);
  return kCXErrNilP;
}

void CPartitionedConvolver::ReleaseBuffers() { state_ = false; }

OSStatus CPartitionedConvolver::Stream(const float* const* in, uint32_t inFrames, uint32_t& consumed, float* const* out,
                                       uint32_t frames, uint32_t offset, uint32_t& got) {
  OSStatus status = 0;
  got = 0;
  const uint16_t channels = StreamChannels();
  while (got < frames) {
    uint32_t avail = AvailableOutput();
    if (avail == 0) {
      const uint32_t before = consumed;
      lastFetched_ = 0;
      status = ProcessNextBlock(in, inFrames, consumed);
      if (status != 0) break;
      avail = AvailableOutput();
      // Neither output nor input came: wait for the next call.
      if (avail == 0 && lastFetched_ == 0 && consumed == before) break;
      if (avail == 0) continue;
    }
    const uint32_t n = std::min(avail, frames - got);
    for (uint16_t c = 0; c < channels; ++c) std::memcpy(out[c] + offset + got, OutputAt(c), size_t(n) * sizeof(float));
    ConsumeOutput(n);
    got += n;
  }
  return status;
}

void CPartitionedConvolver::AllocateStreamBuffers(uint16_t channels, uint32_t windowFrames, uint32_t outputFrames,
                                                  std::unique_ptr<AlignedFloats[]>& window,
                                                  std::unique_ptr<AlignedFloats[]>& output,
                                                  std::unique_ptr<float*[]>& windowPointers,
                                                  std::unique_ptr<float*[]>& outputPointers) {
  window.reset(new (std::nothrow) AlignedFloats[channels]);
  output.reset(new (std::nothrow) AlignedFloats[channels]);
  windowPointers.reset(new (std::nothrow) float*[channels]);
  outputPointers.reset(new (std::nothrow) float*[channels]);
  ThrowIfNil(window.get());
  ThrowIfNil(output.get());
  ThrowIfNil(windowPointers.get());
  ThrowIfNil(outputPointers.get());
  for (uint16_t c = 0; c < channels; ++c) {
    window[c] = MakeAlignedFloats(windowFrames);
    output[c] = MakeAlignedFloats(outputFrames);
    ThrowIfNil(window[c].get());
    ThrowIfNil(output[c].get());
    windowPointers[c] = window[c].get();
    outputPointers[c] = output[c].get();
  }
}

OSStatus CPartitionedConvolver::GiveFrames(float* const* buffers, uint32_t frames, uint32_t offset,
                                           uint32_t& framesGot) {
  if (frames == 0) return 0;
  uint32_t consumed = 0;
  return Stream(nullptr, 0, consumed, buffers, frames, offset, framesGot);
}

OSStatus CPartitionedConvolver::ProcessFrames(const float* const* in, uint32_t inFrames, float* const* out,
                                              uint32_t outFrames, uint32_t& framesProduced, uint32_t& leftover) {
  framesProduced = 0;
  CDSPTryLocker lock(*this);
  if (!lock.held()) return 0;
  if (!in) {
    if (inFrames > 0) return kCXErrParam;
    in = kNoInput;
  }
  uint32_t consumed = 0;
  OSStatus status = Stream(in, inFrames, consumed, out, outFrames, 0, framesProduced);
  leftover = inFrames - consumed;
  if (status != 0) return status;
  if (consumed < inFrames) {
    status = Fetch(in, inFrames, consumed);
    leftover = inFrames - consumed;
    return status != 0 ? status : kDSPOutputFullInputStored;
  }
  return 0;
}

OSStatus CPartitionedConvolver::FillWindow(float* const* window, uint16_t channels, uint32_t& fill, uint32_t target,
                                           const float* const* in, uint32_t inFrames, uint32_t& consumed,
                                           CSampleGiver* source, bool& inputEnded, uint32_t& padded,
                                           const char* where) {
  const uint32_t room = target > fill ? target - fill : 0;
  uint32_t got = 0;
  OSStatus status = 0;
  if (room > 0 && !inputEnded) {
    if (in) {
      got = consumed < inFrames ? std::min(room, inFrames - consumed) : 0;
      for (uint16_t c = 0; c < channels && got; ++c)
        std::memcpy(window[c] + fill, in[c] + consumed, got * sizeof(float));
      consumed += got;
    } else {
      if (!source) {
        DebugPrint("%s", where);
        return kCXErrParam;
      }
      status = source->Give(window, channels, room, got, fill);
      got = std::min(got, room);
      if (status == kCXErrEOF) {
        inputEnded = true;
        status = 0;
      }
    }
  }
  fill += got;
  lastFetched_ += got;
  if (inputEnded && fill < target) {
    for (uint16_t c = 0; c < channels; ++c) std::memset(window[c] + fill, 0, (target - fill) * sizeof(float));
    padded += target - fill;
    fill = target;
  }
  return status;
}
