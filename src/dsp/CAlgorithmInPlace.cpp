/*
 * Supplies default bodies that lead the convenience forms to the virtual Process overloads. The
 * buffer-array form answers kCXErrUnimplemented until a derived class overrides it, and so do the
 * forms that forward to it.
 */
#include "dsp/CAlgorithmInPlace.h"

OSStatus CAlgorithmInPlace::Process(const float* const*, float* const*, uint32_t, uint32_t, bool, void*) {
  return kCXErrUnimplemented;
}

OSStatus CAlgorithmInPlace::Process(const float* const* in, float* const* out, uint32_t inChannels,
                                    uint32_t outChannels, uint32_t frames, bool accumulate, void* prms) {
  if (inChannels != outChannels) return kCXErrUnimplemented;
  return Process(in, out, inChannels, frames, accumulate, prms);
}

// Accumulate is false because the buffer is also the input; adding would leave the dry signal
// under the result.
OSStatus CAlgorithmInPlace::ProcessInPlace(float* buffer, uint32_t frames, void* prms) {
  return Process(buffer, buffer, frames, false, prms);
}

OSStatus CAlgorithmInPlace::ProcessReserved(float*, uint32_t, void*) { return kCXErrUnimplemented; }

OSStatus CAlgorithmInPlace::ProcessOneChannel(const float* in, float* out, uint32_t frames, bool accumulate,
                                              void* prms) {
  const float* ins[1] = {in};
  float* outs[1] = {out};
  return Process(ins, outs, 1u, frames, accumulate, prms);
}
