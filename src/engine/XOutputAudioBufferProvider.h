#pragma once
// What an output bus asks of each source every device cycle. Pass 1
// (fillOutputAudioBuffers) lets the source produce into its own buffers;
// pass 2 (fillAudioBuffers) collects them into the bus's buffers. Both run on
// the audio I/O thread. `bus` is the asking output bus.

#include <cstdint>

class CfObject;

class XOutputAudioBufferProvider {
public:
  virtual ~XOutputAudioBufferProvider() = default;
  virtual bool mustPlayOnAudioBusID(CfObject* bus, uint32_t busID) const = 0;
  virtual uint32_t fillOutputAudioBuffers(CfObject* bus, uint64_t currentFramePosition, uint32_t numOfFrames,
                                          float outSampleRate) = 0;
  virtual bool hasFramesIntoOutputBuffers(CfObject* bus) const = 0;
  virtual uint32_t fillAudioBuffers(CfObject* bus, float* const* bufferArray, uint32_t numOfChannels,
                                    uint32_t numOfFrames, bool accumulate) = 0;
};
