#pragma once
// The older channel-count mix of the CX audio-file classes.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class CAudioFile {
public:
  CAudioFile() = delete;
  // channel -1 mixes all channels; channel k spreads input channel k over
  // every output channel. Allocates nothing.
  static OSStatus MixBufferArray(const float* const* input, float* const* output, uint32_t length, uint32_t inChannels,
                                 uint32_t outChannels, int32_t channel, bool average, bool accumulate);
};
