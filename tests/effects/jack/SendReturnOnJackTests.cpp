// The external send and return in a player's insert chain on a JACK dummy
// server, our first output port wired back to our first input port by
// jack_connect: the send goes out on device channel 0, the return comes
// back through the private input and plays on device channel 1, and the
// return is the send delayed by whole periods.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "audiofile/XEditableAudioFile.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectStereoIOSendReturn.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "engine/XAudioInputManager.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "platform/corefoundation/CfURL.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/StereoOutputRecorder.h"
#include "support/TempDir.h"

TEST(SendReturnOnJack, TheReturnIsTheSendDelayedByWholePeriods) {
  constexpr uint32_t kPeriod = 256;
  brevtest::jackTestApp();
  JackTestServer server(48000, kPeriod);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioDriver> driver = brevtest::createDriverForJackServer(kPeriod);
  ASSERT_TRUE(driver);
  ASSERT_TRUE(brevtest::openDriverOnJack(driver));
  ASSERT_GE(driver->numOfOutputChannels(), 2u);
  ASSERT_GE(driver->numOfInputChannels(), 1u);

  brevtest::TempDir dir;
  const std::string path = dir.file("noise.wav");
  ASSERT_EQ(0, playertest::sox("-n -r 48000 -c 2 -e float -b 32 " + path + " synth 10 whitenoise vol 0.5"));
  // The player's bus plays the slot's output (the return) on device channel 1 only.
  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  ASSERT_EQ(bus->redirectOutputTo(0, 1), 0);
  ASSERT_EQ(bus->redirectOutputTo(1, -1), 0);
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get()), 2, 8);
  ASSERT_TRUE(player);
  Ref<XAudioSendsManager> chain = player->audioSendsManager();
  ASSERT_EQ(chain->slot(0)->loadInternalEfx(12, false), 0);
  auto* sr = dynamic_cast<XBREVEffectStereoIOSendReturn*>(chain->slot(0)->audioEffect().get());
  ASSERT_NE(sr, nullptr);
  EXPECT_FALSE(chain->canRenderOffLine());
  EXPECT_TRUE(sr->muteInput()) << "a new return is silent";
  sr->setMuteInput(false);
  // The send on device channel 0 only; the return from device input 0.
  ASSERT_EQ(sr->audioOutputManager()->redirectOutputTo(0, 0), 0);
  ASSERT_EQ(sr->audioOutputManager()->redirectOutputTo(1, -1), 0);
  ASSERT_EQ(sr->audioInput()->audioInputManager()->redirectInputTo(0, 0), 0);
  player->setCycleON(false);
  player->addAudioOutputManager(bus);
  player->setIsON(true);

  auto recorder = makeRef<brevtest::StereoOutputRecorder>(48000 * 4);
  driver->addAudioOutputRecorder(recorder);
  ASSERT_EQ(driver->doStart(), 0);
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  player->doPlay(1);
  for (int i = 0; i < 100 && recorder->used.load() < recorder->left.size(); ++i) brevtest::spinEvents(100);
  driver->doStop();
  driver->removeAudioOutputRecorder(recorder);
  player->dispose();
  bus->dispose();

  const size_t n = recorder->used.load();
  ASSERT_GT(n, 48000u * 2);
  const size_t from = 48000, len = 24000;
  double energy = 0;
  for (size_t i = from; i < from + len; ++i) energy += double(recorder->left[i]) * recorder->left[i];
  ASSERT_GT(energy, 100.0) << "the send carries the file";
  int bestLag = -1;
  double best = 0;
  for (int lag = 0; lag <= 8 * int(kPeriod); ++lag) {
    double s = 0;
    for (size_t i = from; i < from + len; ++i) s += double(recorder->left[i]) * recorder->right[i + size_t(lag)];
    if (s > best) {
      best = s;
      bestLag = lag;
    }
  }
  EXPECT_GT(bestLag, 0);
  EXPECT_EQ(bestLag % int(kPeriod), 0) << "lag " << bestLag;
  EXPECT_NEAR(best / energy, 1.0, 0.01) << "the return is the send itself";
  std::printf("return lag %d frames\n", bestLag);
  XAudioDriver::disposeXAudioDriverStaticInstance();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
