#include "dsp/CNotUniformConvolver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/CFrequencyModule.h"
#include "dsp/CFrequencyMultiBlockModule.h"

namespace {
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
}  // namespace

CNotUniformConvolver::~CNotUniformConvolver() { ReleaseBuffers(); }

OSStatus CNotUniformConvolver::Initialization(uint16_t channels) {
  return InitializationDefault(channels, 512, 8192, 1.0f);
}

OSStatus CNotUniformConvolver::InitializationDefault(uint16_t channels, uint32_t, uint32_t, float) {
  const OSStatus check = CheckChannels(channels);
  const OSStatus code = check != 0 ? check : kCXErrNilP;
  if (check == 0) ReportError("CParallelPartitionedConvolver::Initialization FAILED!!", code);
  return code;
}

OSStatus CNotUniformConvolver::Initialization(uint16_t channels, uint32_t minBlock, uint32_t maxBlock,
                                              const float* const* response, uint32_t length, float gain,
                                              CSampleGiver* source, uint32_t sampleRate) {
  ReleaseBuffers();
  CXLocker lock(*this);
  try {
    ThrowIf(channels == 0 || !IsPowerOfTwo(minBlock) || !IsPowerOfTwo(maxBlock) || !response || length == 0 ||
                sampleRate == 0,
            kCXErrParam);
    ThrowIf(minBlock < 4 || maxBlock < minBlock || maxBlock > (1u << 24), kCXErrParam);
    for (uint16_t c = 0; c < channels; ++c) ThrowIfNil(response[c]);
    channels_ = channels;
    minBlock_ = minBlock;
    maxBlock_ = maxBlock;
    minWindow_ = 2 * minBlock;
    maxWindow_ = 2 * maxBlock;
    latency_ = minBlock;
    maxOutput_ = maxBlock;
    source_ = source;
    sampleRate_ = sampleRate;

    // Single blocks of Bmin, 2 Bmin, ... then one multi-block module.
    std::vector<std::pair<uint32_t, uint32_t>> plan;  // block size, blocks
    uint32_t b = minBlock;
    uint32_t remaining = length;
    while (b < maxBlock && remaining > b) {
      plan.emplace_back(b, 1);
      remaining -= b;
      b *= 2;
    }
    plan.emplace_back(b, (remaining + b - 1) / b);
    numOfModules_ = uint32_t(plan.size());
    modules_.reset(new (std::nothrow) std::unique_ptr<CConvolverModule>[numOfModules_]);
    moduleOffsets_.reset(new (std::nothrow) uint32_t[numOfModules_]);
    ThrowIfNil(modules_.get());
    ThrowIfNil(moduleOffsets_.get());
    uint32_t offset = 0;
    for (uint32_t i = 0; i < numOfModules_; ++i) {
      const bool last = i + 1 == numOfModules_;
      if (!last) {
        modules_[i].reset(new (std::nothrow) CFrequencyModule(channels, plan[i].first, gain));
        DebugPrint("\n 1 partition of:\t%lu samples", (unsigned long)plan[i].first);
      } else {
        modules_[i].reset(new (std::nothrow) CFrequencyMultiBlockModule(channels, plan[i].first, plan[i].second, gain));
        DebugPrint("\n %lu partitions of:\t%lu samples", (unsigned long)plan[i].second, (unsigned long)plan[i].first);
      }
      ThrowIfNil(modules_[i].get());
      const OSStatus st = modules_[i]->Initialization();
      ThrowIf(st != 0, st);
      moduleOffsets_[i] = offset;
      offset += plan[i].first * plan[i].second;
    }

    // The output pointers are set again before every block.
    AllocateStreamBuffers(channels, maxWindow_, maxOutput_, window_, output_, windowPointers_, outputPointers_);
    const OSStatus ld = LoadResponse(response, length);
    ThrowIf(ld != 0, ld);
    ClearHistory();
    state_ = true;
    DebugPrint("\nChannels:\t%u", unsigned(channels_));
    DebugPrint("\nLatency:\t%.02lf (ms)", double(minBlock_) / double(sampleRate_) * 1000.0);
    return 0;
  } catch (const CXException& e) {
    ReportError("CNotUniformConvolver::Initialization FAILED!!", e.GetCode());
    ReleaseBuffers();
    return e.GetCode();
  } catch (...) {
    ReportError("CNotUniformConvolver::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

OSStatus CNotUniformConvolver::LoadResponse(const float* const* response, uint32_t length) {
  if (!modules_ || !response) return kCXErrNilP;
  const CConvolverModule& lastModule = *modules_[numOfModules_ - 1];
  const uint64_t room =
      uint64_t(moduleOffsets_[numOfModules_ - 1]) + uint64_t(lastModule.GetBlockSize()) * lastModule.GetNumOfBlocks();
  if (length == 0 || length > room) return kCXErrParam;
  std::vector<std::vector<float>> padded(channels_);
  std::vector<const float*> ptrs(channels_);
  for (uint32_t i = 0; i < numOfModules_; ++i) {
    CConvolverModule& m = *modules_[i];
    const uint32_t b = m.GetBlockSize();
    for (uint32_t k = 0; k < m.GetNumOfBlocks(); ++k) {
      const uint32_t start = moduleOffsets_[i] + k * b;
      const uint32_t n = start < length ? std::min(b, length - start) : 0;
      if (n == b) {
        for (uint16_t c = 0; c < channels_; ++c) ptrs[c] = response[c];
        m.SetFilterBlock(k, ptrs.data(), start);
      } else {
        for (uint16_t c = 0; c < channels_; ++c) {
          padded[c].assign(b, 0.0f);
          if (n) std::memcpy(padded[c].data(), response[c] + start, n * sizeof(float));
          ptrs[c] = padded[c].data();
        }
        m.SetFilterBlock(k, ptrs.data(), 0);
      }
    }
  }
  return 0;
}

OSStatus CNotUniformConvolver::SetImpulseResponse(const float* const* response, uint32_t length) {
  CXLocker lock(*this);
  if (!modules_) return kCXErrNilP;
  if (!response) return kCXErrParam;
  for (uint16_t c = 0; c < channels_; ++c)
    if (!response[c]) return kCXErrParam;
  for (uint32_t i = 0; i < numOfModules_; ++i) modules_[i]->ClearHistory();
  return LoadResponse(response, length);
}

OSStatus CNotUniformConvolver::ClearHistory() {
  CXLocker lock(*this);
  for (uint16_t c = 0; c < channels_ && window_; ++c) {
    std::memset(window_[c].get(), 0, maxWindow_ * sizeof(float));
    std::memset(output_[c].get(), 0, maxOutput_ * sizeof(float));
  }
  fill_ = maxBlock_;
  fillTarget_ = maxBlock_ + minBlock_;
  stepDone_ = false;  // the first step's target is already set
  outRead_ = availEnd_ = written_ = 0;
  inputEnded_ = finished_ = false;
  leftover_ = padded_ = 0;
  for (uint32_t i = 0; i < numOfModules_ && modules_; ++i) modules_[i]->ClearHistory();
  return 0;
}

void CNotUniformConvolver::ReleaseBuffers() {
  CXLocker lock(*this);
  CPartitionedConvolver::ReleaseBuffers();
  modules_.reset();
  moduleOffsets_.reset();
  numOfModules_ = 0;
  window_.reset();
  output_.reset();
  windowPointers_.reset();
  outputPointers_.reset();
  channels_ = 0;
  minBlock_ = maxBlock_ = minWindow_ = maxWindow_ = latency_ = maxOutput_ = 0;
  fill_ = fillTarget_ = outRead_ = availEnd_ = written_ = leftover_ = padded_ = 0;
  inputEnded_ = finished_ = false;
}

OSStatus CNotUniformConvolver::Fetch(const float* const* in, uint32_t inFrames, uint32_t& consumed) {
  if (!window_) return kCXErrNilP;
  if (stepDone_ && fill_ == fillTarget_) {
    if (fill_ == maxWindow_) {
      for (uint16_t c = 0; c < channels_; ++c)
        std::memmove(window_[c].get(), window_[c].get() + maxBlock_, maxBlock_ * sizeof(float));
      fill_ = maxBlock_;
    }
    fillTarget_ = fill_ + minBlock_;
    stepDone_ = false;
  }
  return FillWindow(windowPointers_.get(), channels_, fill_, fillTarget_, in, inFrames, consumed, source_, inputEnded_,
                    padded_, "\nCNotUniformConvolver::Fetch can't read data!!");
}

OSStatus CNotUniformConvolver::ProcessNextBlock(const float* const* in, uint32_t inFrames, uint32_t& consumed) {
  if (finished_) return kCXErrEOF;
  if (!modules_) return kCXErrNilP;
  const OSStatus status = Fetch(in, inFrames, consumed);
  if (status != 0) return status;
  if (fill_ < fillTarget_) return 0;

  if (outRead_ >= written_) outRead_ = written_ = 0;
  const float* const* win = windowPointers_.get();
  for (uint32_t i = numOfModules_; i-- > 0;) {
    CConvolverModule& m = *modules_[i];
    const uint32_t b = m.GetBlockSize();
    if (fill_ < 2 * b || (fill_ - 2 * b) % b != 0) continue;
    // Never past the accumulator: the doubling keeps every write inside it.
    if (outRead_ + b > maxOutput_) continue;
    for (uint16_t c = 0; c < channels_; ++c) outputPointers_[c] = output_[c].get();
    const uint32_t start = fill_ - 2 * b;
    if (outRead_ + b <= written_) {
      m.ProcessBlock(win, outputPointers_.get(), start, outRead_, true);
    } else {
      // Frames beyond the written extent hold stale sums: clear them first.
      for (uint16_t c = 0; c < channels_; ++c) {
        const uint32_t from = std::max(outRead_, written_);
        std::memset(output_[c].get() + from, 0, (outRead_ + b - from) * sizeof(float));
      }
      m.ProcessBlock(win, outputPointers_.get(), start, outRead_, true);
      written_ = outRead_ + b;
    }
  }
  stepDone_ = true;
  availEnd_ = outRead_ + minBlock_ - std::min(padded_, minBlock_);
  padded_ = 0;
  finished_ = inputEnded_;
  return 0;
}

OSStatus CNotUniformConvolver::Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                                    uint32_t offset) {
  framesGot = 0;
  if (channels != channels_ || !modules_) return kCXErrParam;
  return GiveFrames(buffers, frames, offset, framesGot);
}

OSStatus CNotUniformConvolver::Process(const float* const* in, uint16_t channels, uint32_t inFrames, float* const* out,
                                       uint32_t outFrames, uint32_t& framesProduced, bool, void*) {
  if (channels != channels_ || !modules_) return kCXErrParam;
  return ProcessFrames(in, inFrames, out, outFrames, framesProduced, leftover_);
}

OSStatus CNotUniformConvolver::Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                       uint32_t& framesProduced, bool accumulate, void* prms) {
  return ProcessOneChannel(in, inFrames, out, outFrames, framesProduced, accumulate, prms);
}
