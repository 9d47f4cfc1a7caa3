#pragma once
// What the driver hands each output recorder every output cycle: the final,
// clipped output. Called on the audio I/O thread under the driver's lock;
// implementations must not block. The answer is ignored.

#include <cstdint>

#include "platform/foundation/StatusException.h"

class XAudioOutputRecorderProtocol {
public:
  virtual ~XAudioOutputRecorderProtocol() = default;
  virtual OSStatus fillInAudioBuffers(uint64_t framePosition, const float* const* bufferArray, uint32_t numOfChannels,
                                      uint32_t numOfFrames) = 0;
};
