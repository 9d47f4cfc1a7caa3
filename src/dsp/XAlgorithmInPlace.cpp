#include "dsp/XAlgorithmInPlace.h"

OSStatus XAlgorithmInPlace::cleanProcessorHistory() {
  CAlgorithmInPlace* a = cAlgorithmInPlace();
  if (!a) return 0;
  XLockGuard g(*this);
  return a->ClearHistory();
}

uint32_t XAlgorithmInPlace::process(const float* in, float* out, uint32_t numOfFrames, bool accumulate, void* prms) {
  CAlgorithmInPlace* a = cAlgorithmInPlace();
  if (!a) return 0;
  XLockGuard g(*this);
  (void)a->Process(in, out, numOfFrames, accumulate, prms);
  return numOfFrames;
}

uint32_t XAlgorithmInPlace::processInPlace(float* buffer, uint32_t numOfFrames, bool accumulate, void* prms) {
  return process(buffer, buffer, numOfFrames, accumulate, prms);
}

uint32_t XAlgorithmInPlace::process(const float* const*, float* const*, uint32_t, uint32_t, bool, void*) { return 0; }

uint32_t XAlgorithmInPlace::process(const float* const* in, float* const* out, uint32_t numOfChannelsIn,
                                    uint32_t numOfChannelsOut, uint32_t numOfFrames, bool accumulate, void* prms) {
  if (numOfChannelsIn != numOfChannelsOut) return 0;
  return process(in, out, numOfChannelsIn, numOfFrames, accumulate, prms);
}
