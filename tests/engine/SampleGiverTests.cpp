/*
 * Checks how sample givers pull frames from one another along a chain. RampHead numbers its
 * frames, so a lost, doubled or reordered frame shows up as a wrong value, while the other stages
 * draw from a feeder. Required frames add up from stage to stage, and a pre-fill must run before
 * the first give so that the delays already hold the opening frames. The base class's own give and
 * pre-fill are checked as well.
 */
#include <gtest/gtest.h>

#include <deque>

#include "SourceTestSupport.h"

namespace {

// A head that gives the frame index as the sample value and records pulls.
class RampHead : public XAudioGenerator {
public:
  RampHead() : XAudioGenerator(1) {}
  // The values follow the running counter, not pos, which is only recorded. Frames therefore come
  // out numbered in pull order, whatever position is asked for.
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    pulls.emplace_back(pos, frames);
    for (uint32_t i = 0; i < frames; ++i)
      for (uint32_t c = 0; c < ch; ++c) b[c][i] = static_cast<float>(next + i);
    next += frames;
    return frames;
  }
  std::vector<std::pair<uint64_t, uint32_t>> pulls;
  uint64_t next = 0;
};

// A stage with `latency` frames of delay: what it pulls comes out `latency`
// frames later; its pre-fill primes the delay from upstream.
class DelayStage : public XAudioIOProcessor {
public:
  explicit DelayStage(uint32_t latency) : XAudioIOProcessor(1), latency_(latency) {}
  uint32_t IOLatency() const override { return latency_; }
  void XSampleGiverPreFill(XSampleGiver*, uint64_t position) override {
    XSampleGiver* feeder = asSampleGiver(sampleGiver());
    if (!feeder) return;
    // Upstream has to be primed first, because the pull below already takes frames out of the
    // feeder's delay.
    feeder->XSampleGiverPreFill(this, position);
    fifo_.clear();
    std::vector<float> tmp(latency_);
    float* b[1] = {tmp.data()};
    uint32_t got = feeder->XSampleGiverGive(this, b, 1, latency_, position, false);
    // Only the frames really received are kept, so a short feeder does not leave padding zeros in
    // the delay.
    fifo_.insert(fifo_.end(), tmp.begin(), tmp.begin() + got);
    setXSampleGiverLastOffsetValue(position);
  }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t, uint32_t frames, uint64_t pos,
                            bool async) override {
    XSampleGiver* feeder = asSampleGiver(sampleGiver());
    if (!feeder) return 0;
    std::vector<float> tmp(frames);
    float* in[1] = {tmp.data()};
    // The delay already holds latency_ frames from pos on, so the next ones needed from upstream
    // start at pos + latency_.
    uint32_t got = feeder->XSampleGiverGive(this, in, 1, frames, pos + latency_, async);
    fifo_.insert(fifo_.end(), tmp.begin(), tmp.begin() + got);
    // If upstream ran short, fewer frames than asked for are returned instead of reading past the
    // end of the queue.
    uint32_t n = std::min<uint32_t>(frames, static_cast<uint32_t>(fifo_.size()));
    for (uint32_t i = 0; i < n; ++i) b[0][i] = fifo_[i];
    fifo_.erase(fifo_.begin(), fifo_.begin() + n);
    return n;
  }

private:
  uint32_t latency_;
  std::deque<float> fifo_;
};

}  // namespace

TEST(SampleGiver, ChainSumsLatenciesAndDeliversPrefilledFramesFirst) {
  auto head = makeRef<RampHead>();
  auto a = makeRef<DelayStage>(64);
  auto b = makeRef<DelayStage>(256);
  auto c = makeRef<DelayStage>(100);
  a->setSampleGiver(head);
  b->setSampleGiver(a);
  c->setSampleGiver(b);
  // 64 + 256 + 100 = 420, and the caller's own demand is added on top, so 7 gives 427.
  EXPECT_EQ(c->XSampleGiverTotNumOfRequiredFrames(nullptr, 0), 420u);
  EXPECT_EQ(c->XSampleGiverTotNumOfRequiredFrames(nullptr, 7), 427u);

  c->XSampleGiverPreFill(nullptr, 0);
  std::vector<float> out(512);
  float* bufs[1] = {out.data()};
  ASSERT_EQ(c->XSampleGiverGive(nullptr, bufs, 1, 512, 0, false), 512u);
  // The pre-fill has drawn 420 frames from the head by now, yet the output must still start at
  // frame 0 with no gap.
  for (uint32_t i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(out[i], static_cast<float>(i)) << i;
}

TEST(SampleGiver, PlainSourceGivesZerosAndAllZeroChainPassesTheCount) {
  auto s = makeRef<XAudioGenerator>(2);
  // Filled with 3.0 so that the zeros must have been written by the source.
  std::vector<float> l(256, 3.0f), r(256, 3.0f);
  float* b[2] = {l.data(), r.data()};
  EXPECT_EQ(s->XSampleGiverGive(nullptr, b, 2, 256, 0, true), 256u);
  EXPECT_FLOAT_EQ(l[255], 0.0f);
  EXPECT_FLOAT_EQ(r[0], 0.0f);
  EXPECT_EQ(s->XSampleGiverTotNumOfRequiredFrames(nullptr, 33), 33u);
  s->setXSampleGiverLastOffsetValue(5);
  s->cleanProcessorHistory();
  EXPECT_EQ(s->xSampleGiverLastOffsetValue(), kXSampleGiverNoOffset);
}

namespace {
class NeedsFrames : public XAudioGenerator {
public:
  NeedsFrames(uint32_t need, CfRef feeder) : XAudioGenerator(1), need_(need), feeder_(std::move(feeder)) {
    // The 512 frames allocated here set the chunk size that the pre-fill test expects.
    allocateAudioBuffers(1, 512);
  }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return need_; }
  Ref<CfObject> XSampleGiverFeeder() override { return feeder_; }

private:
  uint32_t need_;
  CfRef feeder_;
};
}  // namespace

// 1000 frames through a 512-frame buffer take two pulls: 512 at 5000, then the remaining 488 at
// 5000 + 512 = 5512.
TEST(SampleGiver, BasePrefillPullsInChunksOfTheBufferSize) {
  auto head = makeRef<RampHead>();
  auto stage = makeRef<NeedsFrames>(1000, head);
  stage->XSampleGiverPreFill(nullptr, 5000);
  ASSERT_EQ(head->pulls.size(), 2u);
  EXPECT_EQ(head->pulls[0], (std::pair<uint64_t, uint32_t>(5000, 512)));
  EXPECT_EQ(head->pulls[1], (std::pair<uint64_t, uint32_t>(5512, 488)));
  // The remembered offset is the position the pre-fill was asked for, not the end of what was
  // pulled.
  EXPECT_EQ(stage->xSampleGiverLastOffsetValue(), 5000u);
}
