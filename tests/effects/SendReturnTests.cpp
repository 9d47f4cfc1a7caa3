// The external send and return without a device: the block stored by the
// processing is what the private bus plays once, muted or not; the preset
// keeps the gains and the output mute and never opens the return.
#include <gtest/gtest.h>

#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "effects/XBREVEffectsManager.h"
#include "platform/corefoundation/CfDictionary.h"

namespace {

class SendReturn : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    effect = makeRef<XBREVEffectStereoIOSendReturn>(2);
    effect->setIsON(true);
    for (uint32_t i = 0; i < kFrames; ++i) {
      l[i] = float(i + 1) * 1e-3f;
      r[i] = -l[i];
    }
  }
  void TearDown() override {
    effect->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  uint32_t store(uint32_t in, uint32_t out) {
    float* b[2] = {l.data(), r.data()};
    return effect->processAudioBuffersSelf(b, 2, in, out, kFrames);
  }
  static constexpr uint32_t kFrames = 256;
  Ref<XFrameworkManager> manager;
  Ref<XBREVEffectStereoIOSendReturn> effect;
  std::vector<float> l = std::vector<float>(kFrames), r = std::vector<float>(kFrames);
};

}  // namespace

TEST_F(SendReturn, TheStoredBlockIsPlayedOnceAndTheReturnStartsMuted) {
  EXPECT_EQ(effect->effectID(), "XBREVEffectStereoIOSendReturn");
  EXPECT_TRUE(effect->muteInput());
  EXPECT_FALSE(effect->muteOutput());
  EXPECT_FALSE(effect->canRenderOffLine());
  EXPECT_EQ(effect->fillOutputAudioBuffers(0, kFrames, 48000.0f), 0u) << "nothing stored yet";
  EXPECT_EQ(store(kFrames, kFrames - 1), 0u) << "unequal lengths store nothing";
  EXPECT_FALSE(effect->newBufferReady());
  const std::vector<float> sent = l;
  store(kFrames, kFrames);
  EXPECT_TRUE(effect->newBufferReady());
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(l[i], 0.0f) << "the muted return is silence";
  ASSERT_EQ(effect->fillOutputAudioBuffers(0, kFrames, 48000.0f), kFrames);
  EXPECT_FALSE(effect->newBufferReady());
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(effect->outputAudioBuffers()[0][i], sent[i]);
  EXPECT_EQ(effect->fillOutputAudioBuffers(kFrames, kFrames, 48000.0f), 0u) << "a block plays once";
  // A muted send plays zeros for its frames.
  l = sent;
  store(kFrames, kFrames);
  effect->setMuteOutput(true);
  ASSERT_EQ(effect->fillOutputAudioBuffers(0, kFrames, 48000.0f), kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(effect->outputAudioBuffers()[0][i], 0.0f);
}

TEST_F(SendReturn, ThePresetKeepsGainsAndOutputMuteButNeverOpensTheReturn) {
  effect->setChannelGain(0, 0.5f);
  effect->setChannelGain(1, 0.25f);
  effect->setMuteOutput(true);
  effect->setMuteInput(false);
  Ref<CfDictionary> preset = CfDictionary::make();
  effect->currentEffectPresetSelf(*preset);
  for (const char* key : {"inputSettings", "outputSettings", "channelGainL", "channelGainR", "muteInput", "muteOutput"})
    EXPECT_NE(preset->objectForKey(key), nullptr) << key;
  auto other = makeRef<XBREVEffectStereoIOSendReturn>(2);
  EXPECT_EQ(other->setCurrentEffectPresetSelf(*preset), 0);
  EXPECT_FLOAT_EQ(other->channelGain(0), 0.5f);
  EXPECT_FLOAT_EQ(other->channelGain(1), 0.25f);
  EXPECT_TRUE(other->muteOutput());
  EXPECT_TRUE(other->muteInput()) << "loading a preset leaves the return muted";
  other->dispose();
}
