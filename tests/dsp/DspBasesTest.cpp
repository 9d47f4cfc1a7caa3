/*
 * Checks what the algorithm base classes answer for the Process forms a subclass leaves out, and
 * how the wrapper passes work on to the block it is given. Doubler and Copier each supply one
 * single-buffer form, so a call either ends in that form or comes back with 2394. The wrappers
 * differ only in whether cAlgorithmInPlace returns a block, and the wrapper tests check frame
 * counts rather than status codes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dsp/CAlgorithmInPlace.h"
#include "dsp/CAlgorithmNotInPlace.h"
#include "dsp/XAlgorithmInPlace.h"

namespace {

// Implements only the single-buffer form: doubles the input.
class Doubler : public CAlgorithmInPlace {
public:
  using CAlgorithmInPlace::Process;
  // With accumulate the doubled input is added to what out already holds, so out must be
  // initialised by the caller.
  OSStatus Process(const float* in, float* out, uint32_t frames, bool accumulate, void*) override {
    for (uint32_t i = 0; i < frames; ++i) out[i] = accumulate ? out[i] + 2 * in[i] : 2 * in[i];
    ++calls;
    return 0;
  }
  int calls = 0;
};

// Not in place: copies min(in, out) frames of the first channel.
class Copier : public CAlgorithmNotInPlace {
public:
  using CAlgorithmNotInPlace::Process;
  OSStatus Process(const float* in, uint32_t inFrames, float* out, uint32_t outFrames, uint32_t& produced, bool,
                   void*) override {
    produced = std::min(inFrames, outFrames);
    for (uint32_t i = 0; i < produced; ++i) out[i] = in[i];
    return 0;
  }
};

class EmptyWrapper : public XAlgorithmInPlace {};

class DoublerWrapper : public XAlgorithmInPlace {
public:
  // The block is a member, so the pointer handed out lives exactly as long as the wrapper.
  CAlgorithmInPlace* cAlgorithmInPlace() override { return &block; }
  Doubler block;
};

}  // namespace

TEST(DspBases, ConstantsAndDefaults) {
  Doubler d;
  EXPECT_EQ(d.PI, 3.141592653589793);
  EXPECT_EQ(d.TWOPI, 6.283185307179586);
  EXPECT_EQ(d.ClearHistory(), 0);
  EXPECT_EQ(d.GetLatency(), 0u);
  EXPECT_EQ(d.GetReserved(), 0u);
  float b = 1;
  EXPECT_EQ(d.ProcessReserved(&b, 1, nullptr), 2394);
}

TEST(DspBases, UnimplementedVariantsAnswer2394AndTouchNothing) {
  Doubler d;
  float in[2] = {1, 2}, out[2] = {7, 7};
  const float* ins[1] = {in};
  float* outs[1] = {out};
  // The using declaration in Doubler keeps these array overloads visible; its own Process would
  // otherwise hide them.
  EXPECT_EQ(d.Process(ins, outs, 1u, 2u, false, nullptr), 2394);
  EXPECT_EQ(d.Process(ins, outs, 1u, 2u, 2u, false, nullptr), 2394);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(d.calls, 0);
  // ProcessOneChannel goes through the buffer-array form, which is not there.
  EXPECT_EQ(d.ProcessOneChannel(in, out, 2, false, nullptr), 2394);
  // ProcessInPlace uses the single-buffer form without accumulation.
  EXPECT_EQ(d.ProcessInPlace(in, 2, nullptr), 0);
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(in[1], 4);
}

TEST(DspBases, NotInPlaceForms) {
  Copier c;
  float in[3] = {1, 2, 3}, out[3] = {0, 0, 0}, out2[3] = {0, 0, 0};
  const float* ins[2] = {in, in};
  float* outs[2] = {out, out2};
  uint32_t produced = 99;
  EXPECT_EQ(c.Process(ins, uint16_t(1), 3u, outs, 3u, produced, false, nullptr), 2394);
  EXPECT_EQ(c.ProcessReserved(in, 3, out, 3), 2394);
  // A second argument of 2 or a null input array is answered with -50.
  EXPECT_EQ(c.ProcessSingleChannelArray(ins, 2, 3, outs, 3, produced, false, nullptr), -50);
  EXPECT_EQ(c.ProcessSingleChannelArray(nullptr, 1, 3, outs, 3, produced, false, nullptr), -50);
  // Copier produces min(3, 2) = 2 frames, so out[2] keeps its 0.
  EXPECT_EQ(c.ProcessSingleChannelArray(ins, 1, 3, outs, 2, produced, false, nullptr), 0);
  EXPECT_EQ(produced, 2u);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 0);
}

TEST(DspBases, WrapperWithoutBlockDoesNothing) {
  auto w = makeRef<EmptyWrapper>();
  float in[2] = {1, 2}, out[2] = {5, 5};
  EXPECT_EQ(w->cAlgorithmInPlace(), nullptr);
  EXPECT_EQ(w->process(in, out, 2, false, nullptr), 0u);
  EXPECT_EQ(w->cleanProcessorHistory(), 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(w->IOLatency(), 0u);
  EXPECT_EQ(w->PI(), 3.141592653589793);
  EXPECT_EQ(w->TWOPI(), 6.283185307179586);
}

TEST(DspBases, WrapperForwardsUnderItsLock) {
  auto w = makeRef<DoublerWrapper>();
  float in[3] = {1, 2, 3}, out[3] = {1, 1, 1};
  const int64_t before = w->numLocks();
  // Accumulating gives out[2] = 1 + 2 * 3 = 7.
  EXPECT_EQ(w->process(in, out, 3, true, nullptr), 3u);
  EXPECT_EQ(out[2], 7);
  EXPECT_GT(w->numLocks(), before);
  EXPECT_EQ(w->processInPlace(in, 3, false, nullptr), 3u);
  EXPECT_EQ(in[1], 4);
  const float* ins[1] = {in};
  float* outs[1] = {out};
  // The block answers 2394 for the array forms; the wrapper turns that into 0 frames.
  EXPECT_EQ(w->process(ins, outs, 1u, 3u, false, nullptr), 0u);
  EXPECT_EQ(w->process(ins, outs, 1u, 2u, 3u, false, nullptr), 0u);
}
