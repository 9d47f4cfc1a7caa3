// The delays', chorus's and reverb's times and rates in slots at 44.1, 48
// and 96 kHz, whether the effect was made with no driver (rate 0) or with a
// running driver at another rate than the slot's.
#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

#include "core/XFrameworkManager.h"
#include "dsp/CDigitalDelay.h"
#include "dsp/CFDNReverb.h"
#include "effects/TimeEffectTestSupport.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectMultiDelay.h"
#include "effects/XBREVEffectReverbFDN.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioDriverLink.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

using namespace fxtime;

namespace {

// Turns a frame count into milliseconds at the given rate, so one expected value serves all slot
// rates: 88200 frames at 44100 and 192000 at 96000 are both 2000 ms.
double ms(double frames, double rate) { return frames * 1000.0 / rate; }

// Checks one delay against times that must not depend on the rate. The ASSERT leaves only this
// helper, so checkSlotAt goes on with the next effect after a failure here.
void expectDelayTimes(XBREVEffectDelay& d, double rate) {
  EXPECT_DOUBLE_EQ(ms(d.maxDelayTime(), rate), 2000.0);
  ASSERT_TRUE(d.delayLine(0));
  // The ring holds two frames more than the longest delay, for example 96002 at 48 kHz.
  EXPECT_EQ(d.delayLine(0)->GetRingLength(), d.maxDelayTime() + 2);
  EXPECT_DOUBLE_EQ(d.delayTimeAsMSecs(0), 500.0);
  EXPECT_DOUBLE_EQ(d.delayTimeAsMSecs(1), 160.0);
}

// Checks every effect of the table in one slot at `rate`.
void checkSlotAt(double rate) {
  EffectRig rig(2, rate, impulse(2, 16));
  auto& slot = rig.slot();
  // Each load changes what the slot holds, and rig.effect casts the present effect, so the typed
  // pointer is fetched again after every load.
  ASSERT_EQ(slot.loadInternalEfx(8, false), 0);
  expectDelayTimes(*rig.effect<XBREVEffectDelay>(), rate);

  ASSERT_EQ(slot.loadInternalEfx(9, false), 0);
  auto* multi = rig.effect<XBREVEffectMultiDelay>();
  ASSERT_EQ(multi->numOfDelays(), 4u);
  for (auto& tap : multi->delays()) expectDelayTimes(*tap, rate);

  ASSERT_EQ(slot.loadInternalEfx(5, false), 0);
  auto* chorus = rig.effect<XBREVEffectChorus>();
  // lfoRateValue is in radians per frame. Multiplying by the rate and dividing by 2 pi gives Hz;
  // at 48 kHz, 0.44 Hz is about 5.76e-5 radians per frame.
  EXPECT_NEAR(chorus->lfoRateValue() * rate / (2 * M_PI), 0.44, 1e-12) << "sweep rate in Hz";
  // 24 ms need not be a whole number of frames (1058.4 at 44.1 kHz), hence a tolerance of one
  // frame expressed in milliseconds.
  EXPECT_NEAR(chorus->delayTimeAsMSecs(), 24.0, 1000.0 / rate) << "base delay within a frame";
  EXPECT_DOUBLE_EQ(ms(chorus->maxDelayTime(), rate), 2000.0);

  ASSERT_EQ(slot.loadInternalEfx(10, false), 0);
  auto* reverb = rig.effect<XBREVEffectReverbFDN>();
  ASSERT_TRUE(reverb->preDelayLine(1));
  // Taking off the two extra frames leaves the longest pre-delay, 4410 frames of a 4412-frame ring
  // at 44.1 kHz.
  EXPECT_DOUBLE_EQ(ms(reverb->preDelayLine(1)->GetRingLength() - 2, rate), 100.0) << "the longest pre-delay";
  rig.render(0);  // the pre-delay reaches the lines with the first buffer
  // render takes its length from the feeder's first channel, so the second call pulls 256 silent
  // frames from position 0 instead of the 16-frame impulse.
  rig.feeder->samples.assign(2, std::vector<float>(256, 0.0f));
  rig.render(0);
  // 0.27 as a float.
  EXPECT_NEAR(ms(reverb->preDelayLine(0)->GetDelay(), rate), 27.0, 1e-5);
  // 0.27 of the 100 ms range is 27 ms. The float nearest to 0.27 is slightly off, so an exact
  // comparison in double would fail.
  EXPECT_NEAR(ms(reverb->preDelayLine(1)->GetDelay(), rate), 27.0, 1e-5);
  for (uint32_t side = 0; side < 2; ++side) {
    CFDNReverb* fdn = reverb->reverberator(side);
    ASSERT_TRUE(fdn) << "made for the slot's rate";
    EXPECT_LT(ms(fdn->Line(0)->GetDelay(), rate), 121.0) << "within the reverberator's range";
  }
}

// The parameter is the slot's rate, not the driver's.
class RateFixture : public ::testing::TestWithParam<double> {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // No JACK server by this name: the driver runs on the null device.
    const std::string name = "brev-none-" + std::to_string(getpid());
    // The final 1 replaces a value already in the environment. This runs before the test body, so
    // the name is in place when a driver is opened.
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  }
  // gtest calls this even after a failed ASSERT in the body, so a driver is disposed of when
  // doStop was never reached. The driver goes before the manager is cleared.
  void TearDown() override {
    XAudioDriver::disposeXAudioDriverStaticInstance();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XFrameworkManager> manager;
};

}  // namespace

TEST_P(RateFixture, WithoutADriver) {
  // A driver left over from another test would give the effects a rate at creation, and this case
  // would no longer cover rate 0.
  ASSERT_EQ(XAudioDriverLink::current(), nullptr);
  checkSlotAt(GetParam());
}

TEST_P(RateFixture, WithARunningDriverAtAnotherRate) {
  const double rate = GetParam();
  // Picks a rate that differs from each slot rate: 44100 and 96000 get 48000, while 48000 gets
  // 44100.
  const float other = rate == 48000 ? 44100.0f : 48000.0f;
  XAudioDriver::setDefaultSampleRate(int64_t(other));
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  ASSERT_TRUE(driver);
  ASSERT_EQ(driver->doOpenDriver(), 0);
  driver->setIOSampleRate(other);
  ASSERT_EQ(driver->doStart(), 0);
  ASSERT_NE(XAudioDriverLink::current(), nullptr);
  const double driverRate = XAudioDriverLink::current()->currentOutputSampleRate();
  EXPECT_GT(driverRate, 0.0);
  // If the driver had settled on the slot's own rate, the checks below would pass without testing
  // a mismatch.
  EXPECT_NE(driverRate, rate) << "the effect is made for another rate than the slot's";
  checkSlotAt(rate);
  driver->doStop();
}

INSTANTIATE_TEST_SUITE_P(SlotRates, RateFixture, ::testing::Values(44100.0, 48000.0, 96000.0));

TEST(TimeEffectRate, ARateChangeRemakesMillisecondTimesAndKeepsFrameTimes) {
  auto frameworkManager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(frameworkManager);
  auto delay = makeRef<XBREVEffectDelay>(2, 2, 2000);
  EXPECT_EQ(delay->maxDelayTime(), 0u) << "no rate yet";
  EXPECT_DOUBLE_EQ(delay->delayTimeAsMSecs(0), 500.0);
  delay->setSampleRate(44100);
  // Tap 1 is now set in frames while tap 0 keeps its 500 ms default, so the next rate change must
  // treat the two differently.
  delay->setDelayTimeAsFrames(1, 1000.0);
  delay->setSampleRate(96000);
  EXPECT_EQ(delay->maxDelayTime(), 192000u);
  EXPECT_DOUBLE_EQ(delay->delayTimeAsSamples(0), 48000.0) << "500 ms at the new rate";
  EXPECT_DOUBLE_EQ(delay->delayTimeAsSamples(1), 1000.0) << "frames stay frames";
  // A preset's frames stay frames too.
  auto other = makeRef<XBREVEffectDelay>(2, 2, 2000);
  other->setSampleRate(44100);
  ASSERT_EQ(other->setCurrentEffectPreset(delay->currentEffectPreset().get()), 0);
  other->setSampleRate(48000);
  // The preset was taken at 96 kHz, where 500 ms is 48000 frames. Had it been carried over as
  // milliseconds, this would be 24000.
  EXPECT_DOUBLE_EQ(other->delayTimeAsSamples(0), 48000.0);

  auto chorus = makeRef<XBREVEffectChorus>(2);
  chorus->setLfoRate(2.0);  // set while no rate is known
  chorus->setSampleRate(32000);
  // The 2 Hz given before any rate was known must be held and converted once the rate arrives.
  EXPECT_DOUBLE_EQ(chorus->lfoRateValue(), 2 * M_PI * 2.0 / 32000);
  for (auto* e : {delay.get(), other.get()}) e->dispose();
  chorus->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

TEST(TimeEffectRate, AChainRestoredBeforeItsRateKnownKeepsWhatItStored) {
  auto frameworkManager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(frameworkManager);
  XAudioSendsManager::registerArchiveClass();
  auto chain = makeRef<XAudioSendsManager>(2, 3);
  chain->connectAudioEffectControlsChain();
  chain->setSampleRate(44100);
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(8, false), 0);
  auto* delay = dynamic_cast<XBREVEffectDelay*>(chain->slot(0)->audioEffect().get());
  delay->setDelayTimeAsFrames(0, 1234.0);
  // At the chain's 44.1 kHz, 300 ms is 13230 frames, the number expected after restoring.
  delay->setDelayTimeAsMSecs(1, 300.0);
  ASSERT_EQ(chain->slot(1)->loadInternalEfx(5, false), 0);
  dynamic_cast<XBREVEffectChorus*>(chain->slot(1)->audioEffect().get())->setLfoRate(1.5);
  ASSERT_EQ(chain->slot(2)->loadInternalEfx(11, false), 0);
  dynamic_cast<XBREVEffectReverbFDN*>(chain->slot(2)->audioEffect().get())->setPreDelayTime(0.5f);
  std::string error;
  const std::vector<uint8_t> bytes = KeyedArchiver::archivedData(chain, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  chain->dispose();

  // Decoded with no driver: the effects are made at rate 0 and take their
  // presets there; the chain's rate comes afterwards.
  ASSERT_EQ(XAudioDriverLink::current(), nullptr);
  CfRef root =
      KeyedUnarchiver::unarchive(bytes, {XAudioSendsManager::kClassName, XAudioEffectControl::kClassName}, &error);
  Ref<XAudioSendsManager> restored = refCast<XAudioSendsManager>(root);
  ASSERT_TRUE(restored) << error;
  restored->connectAudioEffectControlsChain();
  // The rate differs on purpose from the 44.1 kHz of the archived chain, so values kept in frames
  // can be told from those remade from milliseconds or Hz.
  restored->setSampleRate(48000);
  auto* d = dynamic_cast<XBREVEffectDelay*>(restored->slot(0)->audioEffect().get());
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->delayTimeAsSamples(0), 1234.0);
  // Remade from 300 ms at 48 kHz, this would be 14400.
  EXPECT_DOUBLE_EQ(d->delayTimeAsSamples(1), 13230.0) << "stored in frames, kept in frames";
  EXPECT_EQ(d->maxDelayTime(), 96000u);
  auto* c = dynamic_cast<XBREVEffectChorus*>(restored->slot(1)->audioEffect().get());
  ASSERT_TRUE(c);
  // The sweep keeps its 1.5 Hz, so its step per frame is worked out anew for 48 kHz, unlike the
  // delay's frame counts.
  EXPECT_DOUBLE_EQ(c->lfoRateValue(), 2 * M_PI * 1.5 / 48000);
  auto* r = dynamic_cast<XBREVEffectReverbFDN*>(restored->slot(2)->audioEffect().get());
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->preDelayTime(), 0.5f);
  ASSERT_TRUE(r->preDelayLine(0));
  // 100 ms at 48 kHz is 4800 frames plus the two extra; a ring still sized for 44.1 kHz would have
  // 4412.
  EXPECT_EQ(r->preDelayLine(0)->GetRingLength(), 4802u);
  restored->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
