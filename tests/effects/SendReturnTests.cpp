// The external send and return without a device: the block stored by the
// processing is what the private bus plays once, muted or not; the preset
// keeps the gains and the output mute and never opens the return.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/NullDriverSupport.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "effects/XBREVEffectsManager.h"
#include "platform/corefoundation/CfDictionary.h"

namespace {

// Drives the effect directly, with no output device. The framework manager is made the default
// before the effects manager and the effect are created, and TearDown takes them down in the
// reverse order.
class SendReturn : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    effect = makeRef<XBREVEffectStereoIOSendReturn>(2);
    effect->setIsON(true);
    for (uint32_t i = 0; i < kFrames; ++i) {
      // The left ramp runs from 0.001 to 0.256 and is never zero, so silence differs from the
      // signal at every frame. The right channel is its negative.
      l[i] = float(i + 1) * 1e-3f;
      r[i] = -l[i];
    }
  }
  void TearDown() override {
    effect->dispose();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The effect works in place on l and r: after a call they hold what the return delivers, not
  // what was sent. The two lengths are separate so that a test can make them differ.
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
  // 256 frames in against 255 out: the block is refused and no new buffer is flagged.
  EXPECT_EQ(store(kFrames, kFrames - 1), 0u) << "unequal lengths store nothing";
  EXPECT_FALSE(effect->newBufferReady());
  // Saved first, because the muted return overwrites l with zeros.
  const std::vector<float> sent = l;
  store(kFrames, kFrames);
  EXPECT_TRUE(effect->newBufferReady());
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(l[i], 0.0f) << "the muted return is silence";
  // Taking the block clears the ready flag, which is why the next request gets 0 frames.
  ASSERT_EQ(effect->fillOutputAudioBuffers(0, kFrames, 48000.0f), kFrames);
  EXPECT_FALSE(effect->newBufferReady());
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(effect->outputAudioBuffers()[0][i], sent[i]);
  EXPECT_EQ(effect->fillOutputAudioBuffers(kFrames, kFrames, 48000.0f), 0u) << "a block plays once";
  // A muted send plays zeros for its frames.
  l = sent;
  // l was refilled from the saved ramp just before; otherwise the stored block would already be
  // silent and the zeros below would prove nothing.
  store(kFrames, kFrames);
  // Set after the block was stored, so the mute acts when the block is played. The frame count
  // stays 256, only the samples become zero.
  effect->setMuteOutput(true);
  ASSERT_EQ(effect->fillOutputAudioBuffers(0, kFrames, 48000.0f), kFrames);
  for (uint32_t i = 0; i < kFrames; ++i) ASSERT_EQ(effect->outputAudioBuffers()[0][i], 0.0f);
}

TEST_F(SendReturn, ThePresetKeepsGainsAndOutputMuteButNeverOpensTheReturn) {
  effect->setChannelGain(0, 0.5f);
  effect->setChannelGain(1, 0.25f);
  effect->setMuteOutput(true);
  // Opened before saving, so the preset comes from an effect with an open return and the check on
  // the second effect means something.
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
  // TearDown disposes only the fixture's own effect.
  other->dispose();
}

namespace {

// Records alerts and ticks their suppression box when told. The driver
// announces a rate change from its device listener's thread, so the alerts
// of that road arrive there.
struct TickingAlerts : XAlertPresenter {
  bool tick = false;
  // Install returns the presenter it replaces, and the destructor puts that one back. A test
  // declares this object before it makes slots, so that their alerts land here.
  XAlertPresenter* previous = XAlertPresenter::Install(this);
  ~TickingAlerts() override { XAlertPresenter::Install(previous); }
  // Returns a copy made under the lock, since an alert may be added from another thread while the
  // test reads.
  std::vector<std::string> shown() {
    std::lock_guard<std::mutex> g(guard);
    return shown_;
  }
  void runAlert(std::string_view m, std::string_view, OSStatus, std::string_view) override { add(m); }
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
    add(m);
    return kAlertFirstButtonReturn;
  }
  int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&, bool box, bool* ticked) override {
    add(m);
    // The tick is reported only if the alert offered a box, and only if the caller passed
    // somewhere to put it.
    if (ticked) *ticked = box && tick;
    return kAlertFirstButtonReturn;
  }

private:
  void add(std::string_view m) {
    std::lock_guard<std::mutex> g(guard);
    shown_.emplace_back(m);
  }
  std::mutex guard;
  std::vector<std::string> shown_;
};

constexpr const char kRateWarning[] =
    "WARNING: There is a mismatch between the sample rate on input to the External Send/Return and the sample rate "
    "of the output audio device. The audio may be corrupted. The effect will be turned OFF by default.";

class SendReturnRates : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XBREVEffectsManager::allocBREVEffectsManager();
    // The suppression flag is static and outlives the slots. It is cleared here and again in
    // TearDown, so a test that ticks the box doesn't silence the next one.
    XAudioEffectControl::setSendReturnWarningSuppressed(false);
    null = std::make_unique<fxtest::NullDriver>();
    ASSERT_TRUE(null->driver());
    ASSERT_TRUE(null->setOutputRate(48000));
  }
  void TearDown() override {
    // The slots go first, while the driver and both managers still exist.
    for (auto& s : slots) s->dispose();
    XAudioEffectControl::setSendReturnWarningSuppressed(false);
    null.reset();
    XBREVEffectsManager::deallocBREVEffectsManager();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The rate is set before loading because the load compares it with the output's rate. A mismatch
  // still loads with status 0; only the ON state differs. The slot is also kept in slots, so
  // TearDown can dispose it.
  Ref<XAudioEffectControl> slotAt(double rate) {
    slots.push_back(makeRef<XAudioEffectControl>(2, 0));
    slots.back()->setSampleRate(rate);
    EXPECT_EQ(slots.back()->loadInternalEfx(12, false), 0);
    return slots.back();
  }
  Ref<XFrameworkManager> manager;
  std::unique_ptr<fxtest::NullDriver> null;
  std::vector<Ref<XAudioEffectControl>> slots;
};

}  // namespace

TEST_F(SendReturnRates, ASlotOffTheOutputRateWarnsAndSwitchesTheEffectOff) {
  TickingAlerts alerts;
  Ref<XAudioEffectControl> same = slotAt(48000);
  EXPECT_TRUE(same->isON());
  EXPECT_TRUE(alerts.shown().empty()) << "the output's rate: no warning";
  // 44100 against the output's 48000 gives the first warning; the slot before it matched and gave
  // none.
  Ref<XAudioEffectControl> other = slotAt(44100);
  EXPECT_EQ(other->currentAudioEffectID(), 12) << "loaded all the same";
  EXPECT_FALSE(other->isON());
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_EQ(alerts.shown()[0], kRateWarning);

  // The output device moves to another rate and the driver announces it:
  // the slot that matched warns and goes off; the other one now matches.
  ASSERT_TRUE(null->setOutputRate(44100)) << "the driver announced the change";
  // This slot still runs at 48000 while the output is now at 44100. Its warning is the second in
  // total, so the other slot added none.
  EXPECT_FALSE(same->isON());
  EXPECT_EQ(alerts.shown().size(), 2u);
}

TEST_F(SendReturnRates, TheSuppressionBoxLetsMismatchedSlotsRunForTheRestOfTheRun) {
  TickingAlerts alerts;
  // Has to be set before the first mismatched slot, since the box is read while its warning is
  // answered.
  alerts.tick = true;
  Ref<XAudioEffectControl> first = slotAt(96000);
  EXPECT_FALSE(first->isON()) << "the warning's own slot still goes off";
  ASSERT_EQ(alerts.shown().size(), 1u);
  EXPECT_TRUE(XAudioEffectControl::sendReturnWarningSuppressed());
  // 44100 doesn't match the output's 48000 either, yet the slot stays on because the flag is now
  // set.
  Ref<XAudioEffectControl> second = slotAt(44100);
  EXPECT_TRUE(second->isON());
  EXPECT_EQ(alerts.shown().size(), 1u) << "no second warning";
}
