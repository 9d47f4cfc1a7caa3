/*
 * Bridges the single-buffer and buffer-array forms of Process in both directions; the buffer-array
 * form answers kCXErrUnimplemented until a derived class overrides it.
 */
#include "dsp/CAlgorithmNotInPlace.h"

OSStatus CAlgorithmNotInPlace::Process(const float* const*, uint16_t, uint32_t, float* const*, uint32_t, uint32_t&,
                                       bool, void*) {
  return kCXErrUnimplemented;
}

OSStatus CAlgorithmNotInPlace::ProcessReserved(const float*, uint32_t, float*, uint32_t) { return kCXErrUnimplemented; }

// Relies on an override of the buffer-array Process, which must not itself call back here, or the
// two would recurse without end.
OSStatus CAlgorithmNotInPlace::ProcessOneChannel(const float* in, uint32_t inFrames, float* out, uint32_t outFrames,
                                                 uint32_t& framesProduced, bool accumulate, void* prms) {
  const float* ins[1] = {in};
  float* outs[1] = {out};
  return Process(ins, uint16_t(1), inFrames, outs, outFrames, framesProduced, accumulate, prms);
}

OSStatus CAlgorithmNotInPlace::ProcessSingleChannelArray(const float* const* in, uint16_t channels, uint32_t inFrames,
                                                         float* const* out, uint32_t outFrames,
                                                         uint32_t& framesProduced, bool accumulate, void* prms) {
  // A refused call leaves framesProduced untouched. Zero channels is a success that sets it to 0,
  // though the arrays must still be non-null.
  if (channels > 1 || !in || !out) return kCXErrParam;
  if (channels == 0) {
    framesProduced = 0;
    return 0;
  }
  return Process(in[0], inFrames, out[0], outFrames, framesProduced, accumulate, prms);
}
