#pragma once
// A one-slot chain fed from a block of samples, pulled offline the way a
// render pulls it: first the source's frames, then the tail pull once the
// source has ended. Files are written and read with libsndfile.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/XReceiverProtocol.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "audiofile/XSampleGiver.h"
#include "players/PlayerTestSupport.h"

namespace fxtime {

using Channels = std::vector<std::vector<float>>;

// Gives its samples, silence past them; the tail is silence.
class BufferGiver : public CfObject, public XSampleGiver {
public:
  explicit BufferGiver(Channels samples) : samples(std::move(samples)) {}
  void XSampleGiverPreFill(XSampleGiver*, uint64_t) override {}
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t pos, bool) override {
    for (uint32_t c = 0; c < ch; ++c) {
      const std::vector<float>& s = samples[std::min<size_t>(c, samples.size() - 1)];
      for (uint32_t i = 0; i < frames; ++i) b[c][i] = pos + i < s.size() ? s[pos + i] : 0.0f;
    }
    return frames;
  }
  uint32_t XSampleGiverGiveTail(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t, bool) override {
    for (uint32_t c = 0; c < ch; ++c) std::fill(b[c], b[c] + frames, 0.0f);
    return frames;
  }
  uint32_t XSampleGiverNumOfRequiredFrames(XSampleGiver*) override { return 0; }
  uint32_t XSampleGiverTotNumOfRequiredFrames(XSampleGiver*, uint32_t prev) override { return prev; }
  Ref<CfObject> XSampleGiverFeeder() override { return {}; }
  uint64_t XSampleGiverCurrentReadingPosition(XSampleGiver*) override { return 0; }
  Channels samples;
};

struct EffectRig {
  EffectRig(uint32_t channels, double rate, Channels input) : channels(channels) {
    feeder = makeRef<BufferGiver>(std::move(input));
    chain = makeRef<XAudioSendsManager>(channels, 1);
    chain->connectAudioEffectControlsChain(feeder.get());
    chain->setSampleRate(rate);
    chain->setIsON(true);
  }
  ~EffectRig() { chain->dispose(); }
  XAudioEffectControl& slot() { return *chain->slot(0); }
  template <class T>
  T* effect() {
    return dynamic_cast<T*>(slot().audioEffect().get());
  }
  // The source's length through the give, then `tail` frames through the
  // tail pull, in pulls of `block` frames.
  Channels render(size_t tail, uint32_t block = 1024) {
    const size_t length = feeder->samples[0].size();
    Channels out(channels);
    std::vector<std::vector<float>> scratch(channels, std::vector<float>(block));
    std::vector<float*> at(channels);
    for (uint32_t c = 0; c < channels; ++c) at[c] = scratch[c].data();
    size_t pos = 0;
    while (pos < length + tail) {
      const bool inTail = pos >= length;
      const uint32_t k = uint32_t(std::min<size_t>(block, (inTail ? length + tail : length) - pos));
      const uint32_t got = inTail ? chain->XSampleGiverGiveTail(nullptr, at.data(), channels, k, pos, false)
                                  : chain->XSampleGiverGive(nullptr, at.data(), channels, k, pos, false);
      EXPECT_EQ(got, k) << "at frame " << pos;
      if (got == 0) break;
      for (uint32_t c = 0; c < channels; ++c) out[c].insert(out[c].end(), scratch[c].begin(), scratch[c].begin() + got);
      pos += got;
    }
    return out;
  }
  uint32_t channels;
  Ref<BufferGiver> feeder;
  Ref<XAudioSendsManager> chain;
};

// Counts the changes a built-in effect announces.
struct ChangeCounter : CfObject, XReceiverProtocol {
  void addController(XController*) override {}
  void removeController(XController*) override {}
  bool isReceiving() const override { return true; }
  OSStatus listenToMessageFromController(const CfRef&, std::string_view m, const CfRef&) override {
    if (m == "kXBREVEffectParameterChanged") ++count;
    return 0;
  }
  int count = 0;
};

using playertest::writeWav;

// One channel of n frames with a unit impulse at frame 0.
inline Channels impulse(uint32_t channels, size_t n) {
  Channels c(channels, std::vector<float>(n, 0.0f));
  for (auto& v : c) v[0] = 1.0f;
  return c;
}

}  // namespace fxtime
