#pragma once
// The pull interface between audio stages: a stage asks its feeder for
// frames, for the frames it needs in advance, and to prime itself. The
// asker is passed so that a stage may answer different consumers
// differently. Implementers must also derive from CfObject.
//
// async = true means the call comes from the audio I/O thread: the giver
// must not wait and answers 0 frames when its lock is busy.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

// A last pull position of all ones: no continuous stream.
inline constexpr uint64_t kXSampleGiverNoOffset = ~uint64_t(0);

class XSampleGiver {
public:
  virtual ~XSampleGiver() = default;

  // Primes this stage and those upstream for a pull at `position`.
  virtual void XSampleGiverPreFill(XSampleGiver* asker, uint64_t position) = 0;
  // Writes up to `frames` frames from `position` into the first `channels`
  // buffers; answers the frames written from the start of the buffers.
  virtual uint32_t XSampleGiverGive(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                    uint64_t position, bool async) = 0;
  // After the stream has ended: what the stage still holds.
  virtual uint32_t XSampleGiverGiveTail(XSampleGiver* asker, float* const* buffers, uint32_t channels, uint32_t frames,
                                        uint64_t position, bool async) = 0;
  // Frames this stage needs in advance (its latency at its input).
  virtual uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver* asker) = 0;
  // prevFrames plus what this stage and every stage upstream need.
  virtual uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver* asker, uint32_t prevFrames) = 0;
  // The stage upstream, or null.
  virtual Ref<CfObject> XSampleGiverFeeder() = 0;
  virtual uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver* asker) = 0;
};

// The sample-giver side of an object, or null.
inline XSampleGiver* asSampleGiver(CfObject* o) noexcept { return dynamic_cast<XSampleGiver*>(o); }
inline XSampleGiver* asSampleGiver(const CfRef& o) noexcept { return asSampleGiver(o.get()); }
