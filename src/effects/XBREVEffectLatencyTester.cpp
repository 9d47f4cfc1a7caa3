/*
 * Runs each channel through its own delay line, every line built with the frame count the
 * constructor also stores as the reported latency. Both processing entries and the clearing of the
 * lines take the effect's lock, so the lines are not cleared while a buffer runs through them.
 */
#include "effects/XBREVEffectLatencyTester.h"

#include "dsp/XIOLatencyDelay.h"

XBREVEffectLatencyTester::XBREVEffectLatencyTester(uint32_t numOfChannels, uint32_t latency)
    : XBREVEffect(numOfChannels) {
  setEffectID(kClassName);
  for (uint32_t c = 0; c < this->numOfChannels(); ++c)
    ioLatencyDelayArray_.push_back(makeRef<XIOLatencyDelay>(latency));
  setLatency(latency);
}

XBREVEffectLatencyTester::~XBREVEffectLatencyTester() = default;

uint32_t XBREVEffectLatencyTester::processAudioBuffersSelf(float* const* buffers, uint32_t ch, uint32_t,
                                                           uint32_t framesOut, uint32_t) {
  if (ch > ioLatencyDelayArray_.size()) return 0;
  XLockGuard g(*this);
  for (uint32_t c = 0; c < ch; ++c) ioLatencyDelayArray_[c]->process(buffers[c], buffers[c], framesOut, false, nullptr);
  return framesOut;
}

uint32_t XBREVEffectLatencyTester::processAudioBuffers(float* const* in, float* const* out, uint32_t ch,
                                                       uint32_t framesIn, uint32_t framesOut, bool, bool async) {
  // A line gives one frame for each frame it takes, so unequal counts are refused, as are more
  // channels than there are lines.
  if (framesIn != framesOut || ch > ioLatencyDelayArray_.size() || !in || !out) return 0;
  // Reached from a pull that already holds the lock; from elsewhere an
  // asynchronous call only tries it.
  if (async) {
    // A busy lock costs an asynchronous caller this buffer: 0 frames come back and the output is
    // left unwritten.
    if (!tryLock()) return 0;
  } else {
    lock();
  }
  for (uint32_t c = 0; c < ch; ++c) ioLatencyDelayArray_[c]->process(in[c], out[c], framesOut, false, nullptr);
  unlock();
  return framesOut;
}

OSStatus XBREVEffectLatencyTester::cleanProcessorHistory() {
  XLockGuard g(*this);
  for (auto& line : ioLatencyDelayArray_) line->cleanProcessorHistory();
  XBREVEffect::cleanProcessorHistory();
  return 0;
}
