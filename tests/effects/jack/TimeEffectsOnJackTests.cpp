// A player plays through a delay, a chorus and a reverb on a JACK server's
// dummy backend while the main thread turns their controls and replaces
// them. What comes out must stay finite and bounded, and the audio thread
// must only ever try the effects' locks.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectChorus.h"
#include "effects/XBREVEffectMultiDelay.h"
#include "effects/XBREVEffectReverbFDN.h"
#include "effects/XPullLock.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "platform/corefoundation/CfURL.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"

namespace {

// Keeps channel 0 only. The audio thread is the single writer, so it may read its own count
// relaxed; the release store publishes the samples before the count that covers them.
class LeftRecorder : public CfObject, public XAudioOutputRecorderProtocol {
public:
  // The whole vector is allocated up front, so the callback never allocates. Its size is also the
  // limit of the recording.
  explicit LeftRecorder(size_t frames) : left(frames) {}
  OSStatus fillInAudioBuffers(uint64_t, const float* const* b, uint32_t channels, uint32_t frames) override {
    size_t at = used.load(std::memory_order_relaxed);
    // Frames past the capacity are dropped, and a call with no channels never touches b[0].
    for (uint32_t i = 0; i < frames && at < left.size() && channels >= 1; ++i) left[at++] = b[0][i];
    used.store(at, std::memory_order_release);
    return 0;
  }
  std::vector<float> left;
  std::atomic<size_t> used{0};
};

}  // namespace

TEST(TimeEffectsOnJack, TurningTheControlsWhilePlayingKeepsTheOutputFiniteAndBounded) {
  brevtest::jackTestApp();
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioDriver> driver = brevtest::createDriverForJackServer(256);
  ASSERT_TRUE(driver);
  ASSERT_TRUE(brevtest::openDriverOnJack(driver));

  brevtest::TempDir dir;
  const std::string path = dir.file("tone.wav");
  ASSERT_EQ(0, playertest::sox("-n -r 48000 -c 2 -e float -b 32 " + path + " synth 20 sine 220 sine 330 vol 0.5"));
  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get()), 2, 8);
  ASSERT_TRUE(player);
  Ref<XAudioSendsManager> chain = player->audioSendsManager();
  // Ids 7, 5 and 10 fill the slots that the loop below casts to delay, chorus and reverb.
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(7, false), 0);
  ASSERT_EQ(chain->slot(1)->loadInternalEfx(5, false), 0);
  ASSERT_EQ(chain->slot(2)->loadInternalEfx(10, false), 0);
  player->setCycleON(false);
  player->addAudioOutputManager(bus);
  player->setIsON(true);
  // Twelve seconds are recorded at most, out of a 20 s tone, so the silence after the end of the
  // file cannot enter the count of sounding frames.
  auto recorder = makeRef<LeftRecorder>(48000 * 12);
  driver->addAudioOutputRecorder(recorder);
  // The counters are static and may already hold counts from earlier work, so only the differences
  // over this run are judged.
  const uint64_t attemptsBefore = XPullLockCounts::asyncAttempts.load();
  const uint64_t contentionsBefore = XPullLockCounts::asyncContentions.load();
  ASSERT_EQ(driver->doStart(), 0);
  player->doPlay(1);

  for (int round = 0; round < 150; ++round) {
    // Steps from 0.0 to 0.9 and then jumps back to 0.0 every ten rounds, so each control sees
    // small moves and one large one. The delay time runs from 20 to 380 ms and its feedback gain
    // stops at 0.855, below the 1.0 at which echoes would no longer decay.
    const double t = (round % 10) / 10.0;
    // The effect is fetched anew each round because the swap below replaces it, which would leave
    // a kept pointer stale. An effect of another type gives null and the block is skipped.
    if (auto* d = dynamic_cast<XBREVEffectDelay*>(chain->slot(0)->audioEffect().get())) {
      d->setDelayTimeAsMSecs(20.0 + 400.0 * t);
      d->setDelayFeedbackGain(0.95 * t);
      d->setDelayFeedbackHFDump(1.0 - t);
    }
    if (auto* c = dynamic_cast<XBREVEffectChorus*>(chain->slot(1)->audioEffect().get())) {
      c->setDelayTimeAsMSecs(30.0 * t);
      c->setLfoDepth(t);
      c->setLfoRate(5.0 * t);
    }
    if (auto* r = dynamic_cast<XBREVEffectReverbFDN*>(chain->slot(2)->audioEffect().get())) {
      r->setDecayTime(float(t));
      r->setHfDump(float(1.0 - t));
      r->setPreDelayTime(float(t));
    }
    // Now and then an effect is replaced by its sibling.
    if (round % 25 == 24) {
      // Runs in rounds 24, 49, 74, 99, 124 and 149, so slot 0 goes 7, 9, 7 and so on while
      // playing; the chorus in slot 1 stays.
      chain->slot(0)->loadInternalEfx(chain->slot(0)->currentAudioEffectID() == 7 ? 9 : 7, false);
      chain->slot(2)->loadInternalEfx(chain->slot(2)->currentAudioEffectID() == 10 ? 11 : 10, false);
    }
    brevtest::spinEvents(40);
    player->doTimePoll(0);
  }
  // Stopping first settles both the recording and the lock counters before they are read.
  driver->doStop();
  driver->removeAudioOutputRecorder(recorder);
  const uint64_t attempts = XPullLockCounts::asyncAttempts.load() - attemptsBefore;
  const uint64_t contentions = XPullLockCounts::asyncContentions.load() - contentionsBefore;

  const size_t n = recorder->used.load();
  ASSERT_GT(n, size_t(48000)) << "the driver ran";
  size_t sounding = 0;
  for (size_t i = 0; i < n; ++i) {
    const float v = recorder->left[i];
    ASSERT_TRUE(std::isfinite(v)) << "frame " << i;
    // The limit is inclusive because a sum clipped by the driver may sit exactly at full scale.
    ASSERT_LE(std::fabs(v), 1.0f) << "frame " << i;
    if (v != 0.0f) ++sounding;
  }
  EXPECT_GT(sounding, n / 2) << "mostly sound";
  std::printf("sounding %zu of %zu, real-time lock tries %llu, busy %llu\n", sounding, n,
              static_cast<unsigned long long>(attempts), static_cast<unsigned long long>(contentions));
  EXPECT_GT(attempts, 1000u) << "the audio thread pulled through the effects' locks";
  // With 5000 tries, for example, fewer than 500 may find the lock busy.
  EXPECT_LT(contentions, attempts / 10) << "the controls never hold a lock the audio thread needs";

  player->dispose();
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
