/*
 * Convolves a stream with a long response by overlap-save on equal partitions: a window of 2N
 * frames slides on by N, and the module turns it into N output frames that are read out between
 * outRead_ and outEnd_. Initialization builds the module, loads the response and then lets
 * ClearHistory put the stream at its start. Process and Give hand over to the base class, for
 * which ProcessNextBlock, Fetch and the output accessors are the hooks. Setup, release and
 * clearing nest while holding the object's lock, so that lock has to be recursive.
 */
#include "dsp/CUniformConvolver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DebugSinks.h"
#include "core/ReportError.h"

namespace {
// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
}  // namespace

CUniformConvolver::~CUniformConvolver() { ReleaseBuffers(); }

OSStatus CUniformConvolver::Initialization(uint16_t channels) { return InitializationDefault(channels, 8192, 1.0f); }

// There is no response to convolve with at this point, so this answers with an error in either
// case: the channel check's code, or kCXErrNilP when the channels are acceptable. Block size and
// gain are ignored.
OSStatus CUniformConvolver::InitializationDefault(uint16_t channels, uint32_t, float) {
  const OSStatus check = CheckChannels(channels);
  const OSStatus code = check != 0 ? check : kCXErrNilP;
  if (check == 0) ReportError("CParallelPartitionedConvolver::Initialization FAILED!!", code);
  return code;
}

OSStatus CUniformConvolver::Initialization(uint16_t channels, uint32_t blockSize, const float* const* response,
                                           uint32_t length, CSampleGiver* source, float gain, uint32_t sampleRate) {
  // The old state goes first, so a failed call leaves the object empty instead of holding the
  // previous response.
  ReleaseBuffers();
  CXLocker lock(*this);
  try {
    ThrowIf(channels == 0 || !IsPowerOfTwo(blockSize) || !response || length == 0 || sampleRate == 0, kCXErrParam);
    // The transforms need at least four points per block.
    ThrowIf(blockSize < 4 || blockSize > (1u << 24), kCXErrParam);
    for (uint16_t c = 0; c < channels; ++c) ThrowIfNil(response[c]);
    channels_ = channels;
    blockSize_ = blockSize;
    // Rounds up, so a partly filled last block counts: 1000 frames in blocks of 256 give 4.
    numOfBlocks_ = (length + blockSize - 1) / blockSize;
    windowLength_ = 2 * blockSize;
    outputLength_ = blockSize;
    source_ = source;
    sampleRate_ = sampleRate;

    module_.reset(new (std::nothrow) CFrequencyMultiBlockModule(channels, blockSize, numOfBlocks_, gain));
    ThrowIfNil(module_.get());
    const OSStatus st = module_->Initialization();
    ThrowIf(st != 0, st);

    AllocateStreamBuffers(channels, windowLength_, outputLength_, window_, output_, windowPointers_, outputPointers_);
    const OSStatus ld = LoadResponse(response, length);
    ThrowIf(ld != 0, ld);
    // Needs the buffers and lengths set above. It runs after the response is loaded and so relies
    // on the module keeping its filter blocks when its history is cleared.
    ClearHistory();
    state_ = true;
    DebugPrint("\nImpulse response:\n length:\t%lu\n blocks:\t%lu (%lu bytes each)", (unsigned long)length,
               (unsigned long)numOfBlocks_, (unsigned long)(blockSize_ * 2 * sizeof(float)));
    DebugPrint("\nChannels:\t%u", unsigned(channels_));
    DebugPrint("\nLatency:\t%.02lf (ms)", double(blockSize_) / double(sampleRate_) * 1000.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("CUniformConvolver::Initialization FAILED!!", e.GetCode());
    ReleaseBuffers();
    // Failures become return codes here; the handler below also turns foreign exceptions, such as
    // a failed vector allocation, into one.
    return e.GetCode();
  } catch (...) {
    ReportError("CUniformConvolver::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

OSStatus CUniformConvolver::LoadResponse(const float* const* response, uint32_t length) {
  if (!module_ || !response) return kCXErrNilP;
  // The module was sized for numOfBlocks_ blocks, so a later response may be shorter than the
  // first one but cannot need more blocks.
  if (length == 0 || (length + blockSize_ - 1) / blockSize_ > numOfBlocks_) return kCXErrParam;
  std::vector<std::vector<float>> padded(channels_, std::vector<float>(blockSize_, 0.0f));
  std::vector<const float*> ptrs(channels_);
  for (uint32_t k = 0; k < numOfBlocks_; ++k) {
    const uint32_t start = k * blockSize_;
    // Frames of the response that fall into block k, 0 once the response has ended. With N = 256
    // and length 1000, block 3 starts at 768 and gets 232 frames.
    const uint32_t n = start < length ? std::min(blockSize_, length - start) : 0;
    if (n == blockSize_) {
      for (uint16_t c = 0; c < channels_; ++c) ptrs[c] = response[c];
      // A full block is read in place, with start as the offset into the caller's arrays.
      module_->SetFilterBlock(k, ptrs.data(), start);
    } else {
      for (uint16_t c = 0; c < channels_; ++c) {
        // Zeroing first matters because the scratch rows are reused. Blocks wholly past the end
        // are written as zeros, which removes the tail of a longer earlier response.
        std::fill(padded[c].begin(), padded[c].end(), 0.0f);
        if (n) std::memcpy(padded[c].data(), response[c] + start, n * sizeof(float));
        ptrs[c] = padded[c].data();
      }
      module_->SetFilterBlock(k, ptrs.data(), 0);
    }
  }
  return 0;
}

OSStatus CUniformConvolver::SetImpulseResponse(const float* const* response, uint32_t length) {
  CXLocker lock(*this);
  if (!module_) return kCXErrNilP;
  if (!response) return kCXErrParam;
  for (uint16_t c = 0; c < channels_; ++c)
    if (!response[c]) return kCXErrParam;
  // Only the module's history is dropped. The window, pending output and end-of-input flags stay,
  // so the stream carries on with the new response.
  module_->ClearHistory();
  return LoadResponse(response, length);
}

OSStatus CUniformConvolver::ClearHistory() {
  CXLocker lock(*this);
  for (uint16_t c = 0; c < channels_ && window_; ++c) {
    std::memset(window_[c].get(), 0, windowLength_ * sizeof(float));
    std::memset(output_[c].get(), 0, outputLength_ * sizeof(float));
  }
  // Marks the zeroed window as full and already convolved. The next Fetch then slides it and asks
  // for N new frames behind N zeros, so the first block sees silence as its past.
  fill_ = windowLength_;
  windowProcessed_ = true;
  outRead_ = outEnd_ = 0;
  inputEnded_ = false;
  finished_ = false;
  leftover_ = 0;
  padded_ = 0;
  if (module_) module_->ClearHistory();
  return 0;
}

void CUniformConvolver::ReleaseBuffers() {
  CXLocker lock(*this);
  CPartitionedConvolver::ReleaseBuffers();
  module_.reset();
  window_.reset();
  output_.reset();
  windowPointers_.reset();
  outputPointers_.reset();
  channels_ = 0;
  blockSize_ = numOfBlocks_ = windowLength_ = outputLength_ = 0;
  fill_ = outRead_ = outEnd_ = leftover_ = padded_ = 0;
  inputEnded_ = finished_ = false;
}

OSStatus CUniformConvolver::Fetch(const float* const* in, uint32_t inFrames, uint32_t& consumed) {
  if (!window_) return kCXErrNilP;
  const uint32_t n = blockSize_;
  // Slides only after the full window was convolved; otherwise N frames would be lost before they
  // reached the output. The newer half becomes the overlap for the next block.
  if (fill_ == windowLength_ && windowProcessed_) {
    for (uint16_t c = 0; c < channels_; ++c) std::memmove(window_[c].get(), window_[c].get() + n, n * sizeof(float));
    fill_ = n;
    windowProcessed_ = false;
  }
  return FillWindow(windowPointers_.get(), channels_, fill_, windowLength_, in, inFrames, consumed, source_,
                    inputEnded_, padded_, "\nCUniformConvolver::Fetch can't read data!!");
}

OSStatus CUniformConvolver::ProcessNextBlock(const float* const* in, uint32_t inFrames, uint32_t& consumed) {
  if (finished_) return kCXErrEOF;
  if (!module_) return kCXErrNilP;
  const OSStatus status = Fetch(in, inFrames, consumed);
  if (status != 0) return status;
  // Too little input for a block is no error: what arrived stays in the window, and success
  // without new output tells the caller to bring more.
  if (fill_ < windowLength_) return 0;
  const float* const* win = windowPointers_.get();
  module_->ProcessBlock(win, outputPointers_.get(), 0, 0, false);
  windowProcessed_ = true;
  outRead_ = 0;
  // Padding frames at the end of the input are cut from the output. With N = 256 and padded_ 56,
  // 200 frames can be read.
  outEnd_ = outputLength_ - std::min(padded_, outputLength_);
  padded_ = 0;
  // The block in which the input ended is the last one; later calls answer kCXErrEOF until the
  // history is cleared.
  finished_ = inputEnded_;
  return 0;
}

OSStatus CUniformConvolver::Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                                 uint32_t offset) {
  // Set before the checks, so a refused call reports no frames.
  framesGot = 0;
  if (channels != channels_ || !module_) return kCXErrParam;
  return GiveFrames(buffers, frames, offset, framesGot);
}

OSStatus CUniformConvolver::Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                                    uint32_t outFrames, uint32_t& framesProduced, bool, void*) {
  if (channels != channels_ || !module_) return kCXErrParam;
  return ProcessFrames(in, inFrames, out, outFrames, framesProduced, leftover_);
}

OSStatus CUniformConvolver::Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                    uint32_t& framesProduced, bool accumulate, void* prms) {
  return ProcessOneChannel(in, inFrames, out, outFrames, framesProduced, accumulate, prms);
}
