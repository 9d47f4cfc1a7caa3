#pragma once
// Pull interface of the numeric classes: a consumer asks a source for frames.

#include <cstdint>

#include "core/CXException.h"

class CSampleGiver {
public:
  virtual ~CSampleGiver() = default;
  // Writes up to `frames` frames at index offset ... offset + got - 1 of each
  // channel buffer; -39 when there is no more data.
  virtual OSStatus Give(float* const* buffers, uint16_t channels, uint32_t frames, uint32_t& framesGot,
                        uint32_t offset) = 0;
  // Input frames still needed to produce `outputFrames`.
  virtual uint32_t NumOfRequiredFrames(uint32_t outputFrames) {
    (void)outputFrames;
    return 0;
  }
};
