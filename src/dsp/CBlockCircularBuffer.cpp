/*
 * Keeps a sliding window over incoming audio in linear storage and moves the newest samples back
 * to the front when room runs out. Loaded samples occupy positions 0 to window_ + fill_ - 1 and
 * the window starts at read_, so it is complete exactly while read_ <= fill_. Advance moves read_
 * and calls Fetch when the window runs past the loaded data. Fetch loads into copy 0 first, then
 * brings the shifted copies and, for stereo, the interleaved ones up to date from it.
 */
#include "dsp/CBlockCircularBuffer.h"

#include <algorithm>
#include <cstring>

#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "dsp/CDSP.h"

CBlockCircularBuffer::~CBlockCircularBuffer() { ReleaseBuffers(); }

OSStatus CBlockCircularBuffer::Initialization(uint16_t channels, uint32_t windowLength, CSampleGiver* source) {
  try {
    ReleaseBuffers();
    ThrowIf(channels == 0 || windowLength == 0, kCXErrParam);
    // Bounded so that capacity + 7 stays representable.
    ThrowIf(windowLength > (1u << 28), kCXErrParam);
    channels_ = channels;
    window_ = windowLength;
    source_ = source;
    // At least two windows, so after a move to the front there is room for a whole window of new
    // input. A window of 512 gives 1024, one of 600 gives 1200.
    capacity_ = 2 * windowLength >= 1025 ? 2 * windowLength : 1024;
    for (auto& copy : copies_) {
      copy.reset(new (std::nothrow) AlignedFloats[channels]);
      ThrowIfNil(copy.get());
      for (uint16_t c = 0; c < channels; ++c) {
        copy[c] = MakeAlignedFloats(size_t(capacity_) + 7);
        ThrowIfNil(copy[c].get());
      }
    }
    copy0Pointers_.reset(new (std::nothrow) float*[channels]);
    ThrowIfNil(copy0Pointers_.get());
    if (channels == 2) {
      // Rounds capacity_ + 7 up to whole groups of four frames, eight floats each: 1024 gives 258
      // groups, or 2064 floats.
      stereoFloats_ = (size_t(capacity_) + 7 + 3) / 4 * 8;
      for (int k = 0; k < 4; ++k) {
        stereoStore_[k] = MakeAlignedFloats(stereoFloats_ + 4);
        ThrowIfNil(stereoStore_[k].get());
        const uintptr_t a = reinterpret_cast<uintptr_t>(stereoStore_[k].get());
        // Skips to the next 32-byte boundary. An address 16 bytes past one moves by 4 floats,
        // which the 4 spare floats allow for.
        stereo_[k] = stereoStore_[k].get() + ((32 - (a & 31)) & 31) / sizeof(float);
      }
    }
    for (uint16_t c = 0; c < channels; ++c) copy0Pointers_[c] = copies_[0][c].get();
    Clear();
    return 0;
  } catch (const CXException& e) {
    ReportError("CBlockCircularBuffer::Initialization FAILED!!", e.GetCode());
    ReleaseBuffers();
    return e.GetCode();
  } catch (...) {
    ReportError("CBlockCircularBuffer::Initialization FAILED!!", kDSPErrInitFailed);
    ReleaseBuffers();
    return kDSPErrInitFailed;
  }
}

// Resets positions only. The stored samples stay and form the first window; use ClearContents
// where that history must be silent.
void CBlockCircularBuffer::Clear() {
  ended_ = false;
  zerosAppended_ = 0;
  read_ = 0;
  fill_ = 0;
  UpdateAlignment();
}

void CBlockCircularBuffer::ClearContents() {
  for (auto& copy : copies_)
    for (uint16_t c = 0; copy && c < channels_; ++c)
      std::memset(copy[c].get(), 0, (size_t(capacity_) + 7) * sizeof(float));
  for (float* p : stereo_)
    if (p) std::memset(p, 0, stereoFloats_ * sizeof(float));
  Clear();
}

void CBlockCircularBuffer::ReleaseBuffers() {
  for (auto& copy : copies_) copy.reset();
  copy0Pointers_.reset();
  for (int k = 0; k < 4; ++k) {
    stereoStore_[k].reset();
    stereo_[k] = nullptr;
  }
  stereoFloats_ = 0;
  channels_ = 0;
  window_ = 0;
  capacity_ = 0;
  Clear();
}

const float* CBlockCircularBuffer::GetWindow(uint16_t channel) const {
  if (!copies_[0] || channel >= channels_) return nullptr;
  // Copy k holds sample i at index i + k. With read_ = 5, alignment_ is 3, so the window starts at
  // index 8 of copy 3, a multiple of four.
  return copies_[alignment_][channel].get() + read_ + alignment_;
}

// Group g of interleaved copy k mirrors elements 4g ... 4g + 3 of copy k of
// both channels, so whole groups can be copied even where a range starts or
// ends inside one.
void CBlockCircularBuffer::Interleave(uint32_t from, uint32_t count) {
  if (!stereo_[0] || count == 0) return;
  for (uint32_t k = 0; k < 4; ++k) {
    const float* l = copies_[k][0].get();
    const float* r = copies_[k][1].get();
    float* d = stereo_[k];
    // Positions are shifted by k before being grouped: from = 5, count = 3 in copy 2 covers
    // indices 7 to 9, hence groups 1 and 2.
    const uint32_t last = (from + k + count - 1) >> 2;
    for (uint32_t g = (from + k) >> 2; g <= last; ++g) {
      std::memcpy(d + size_t(g) * 8, l + size_t(g) * 4, 4 * sizeof(float));
      std::memcpy(d + size_t(g) * 8 + 4, r + size_t(g) * 4, 4 * sizeof(float));
    }
  }
}

OSStatus CBlockCircularBuffer::Advance(uint32_t n, uint32_t& advanced, uint32_t tailLimit, const float* const* in,
                                       uint32_t inFrames, uint32_t& consumed) {
  // The limit is tested before the step, so the last step may take the appended zeros beyond
  // tailLimit.
  if (ended_ && zerosAppended_ >= tailLimit) {
    advanced = 0;
    return kCXErrEOF;
  }
  // Fetch expects read_ to have moved already; it uses n only to work out how much of the step was
  // achieved.
  read_ += n;
  if (read_ > fill_) return Fetch(n, advanced, in, inFrames, consumed);
  UpdateAlignment();
  advanced = n;
  return 0;
}

OSStatus CBlockCircularBuffer::Fetch(uint32_t n, uint32_t& advanced, const float* const* in, uint32_t inFrames,
                                     uint32_t& consumed) {
  if (!copies_[0]) {
    advanced = 0;
    return kCXErrNilP;
  }
  uint32_t got = 0;
  // True only when read_ is past fill_, since window_ + fill_ never exceeds capacity_. The last
  // window_ samples go to the front: with window 512, fill_ 512 and read_ 515, the result is fill_
  // 0 and read_ 3.
  if (read_ + window_ > capacity_) {
    for (int k = 0; k < 4; ++k)
      for (uint16_t c = 0; c < channels_; ++c) {
        float* b = copies_[k][c].get();
        // Source and destination overlap whenever fill_ is less than window_, hence memmove.
        std::memmove(b + k, b + fill_ + k, size_t(window_) * sizeof(float));
      }
    Interleave(0, window_);
    read_ -= fill_;
    fill_ = 0;
  }
  const uint32_t end = window_ + fill_;
  if (end >= capacity_) {
    advanced = n;
    return 0;
  }
  const uint32_t space = capacity_ - end;
  OSStatus status = 0;
  if (in) {
    got = consumed < inFrames ? std::min(space, inFrames - consumed) : 0;
    if (got > 0)
      for (uint16_t c = 0; c < channels_; ++c)
        std::memcpy(copies_[0][c].get() + end, in[c] + consumed, size_t(got) * sizeof(float));
    consumed += got;
  } else {
    if (!source_) {
      DebugPrint("\nCBlockCircularBuffer::Fetch can't read data!!");
      advanced = 0;
      return kCXErrParam;
    }
    status = source_->Give(copy0Pointers_.get(), channels_, space, got, end);
    got = std::min(got, space);  // never trust a source past the room it was given
    // The end of the source is remembered, not returned: Advance reports it once the tail of zeros
    // is used up.
    if (status == kCXErrEOF) {
      ended_ = true;
      status = 0;
    }
  }
  fill_ += got;
  // The input fell short by d frames. For a step of 8 that lacks 3, an ended source gets 3 zeros
  // and the full 8 are reported; otherwise read_ falls back to fill_ and 5 are reported.
  if (read_ > fill_) {
    uint32_t d = read_ - fill_;
    if (ended_) {
      d = std::min(d, capacity_ - (end + got));
      for (uint16_t c = 0; c < channels_; ++c)
        std::memset(copies_[0][c].get() + end + got, 0, size_t(d) * sizeof(float));
      // Counting the zeros in got makes the copy loops below mirror them too.
      got += d;
      zerosAppended_ += d;
      fill_ += d;
      advanced = read_ > fill_ ? n - (read_ - fill_) : n;
      read_ = std::min(read_, fill_);
    } else {
      read_ = fill_;
      advanced = n - d;
    }
  } else {
    advanced = n;
  }
  if (got > 0) {
    for (int k = 1; k < 4; ++k)
      for (uint16_t c = 0; c < channels_; ++c)
        std::memcpy(copies_[k][c].get() + end + k, copies_[0][c].get() + end, size_t(got) * sizeof(float));
    // Has to follow the loop above, because it reads the shifted copies.
    Interleave(end, got);
  }
  UpdateAlignment();
  return status;
}
