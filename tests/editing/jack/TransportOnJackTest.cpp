// The application's master transport on a real device: a JACK server on its
// dummy backend drives the driver, which advances the clock every cycle; a
// transport user in sync mode follows the clock's play and stop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "dsp/XSineWaveGenerator.h"
#include "editing/TransportTestSupport.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "editing/XMasterTransport.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioProjectDocument.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"

using brevtest::TestTransport;

namespace {

constexpr uint64_t kPeriod = 256;

QCoreApplication& app() { return brevtest::jackTestApp(); }
void spin(int ms) { brevtest::spinEvents(ms); }
bool openOnJack(const Ref<XAudioDriver>& driver) { return brevtest::openDriverOnJack(driver); }

// Runs `act` between two reads of the engine's frame counter that agree, so
// that no cycle ran while it acted; answers the counter.
template <class F>
uint64_t betweenCycles(const Ref<XAudioDriver>& driver, F act) {
  for (;;) {
    const uint64_t a = driver->currentOutputPosition();
    act();
    const uint64_t b = driver->currentOutputPosition();
    if (a == b) return a;
  }
}

void post(XAudioTransportUser* sender, int32_t cmd, int64_t prm) {
  Ref<CfDictionary> d = CfDictionary::make();
  d->setObject(kXMasterTransportSenderKey, CfRef::retain(sender));
  d->setObject(kXMasterTransportCmdKey, CfNumber::fromInt64(cmd, CfNumberType::SInt32));
  d->setObject(kXMasterTransportPrmKey, CfNumber::fromInt64(prm));
  NotificationCenter::defaultCenter().post(kXMasterTransportPlayingStateChanged, d);
}

}  // namespace

TEST(TransportOnJack, MasterClockCountsTheEngineFramesAndFollowersObey) {
  app();
  const std::string name = JackTestServer::nameForThisProcess();
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  JackTestServer server(48000, static_cast<int>(kPeriod));
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  XAudioDriver::setDefaultAudioBufferSize(kPeriod);
  XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
  ASSERT_TRUE(openOnJack(driver));
  ASSERT_EQ(driver->audioBufferIOSize(), kPeriod);

  // A source on the main bus, so that every cycle produces its frames.
  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  auto tone = makeRef<XSineWaveGenerator>(2, 440.0);
  tone->setSampleRate(48000.0);
  tone->addAudioOutputManager(bus);
  tone->setIsON(true);

  Ref<XMasterTransport> clock = XMasterTransport::masterTransport();
  clock->doStop(false);
  clock->setCurrentPosition(0);
  auto project = makeRef<XAudioProjectDocument>();
  auto follower = makeRef<TestTransport>(uint64_t(1) << 40);
  follower->setAudioProject(project);
  follower->setSyncMode(1);
  follower->setCurrentPosition(5000);
  auto outsider = makeRef<TestTransport>(uint64_t(1) << 40);

  ASSERT_EQ(driver->doStart(), 0);
  spin(300);
  const uint64_t started = betweenCycles(driver, [&] { clock->doPlay(1); });
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserPlaying);
  EXPECT_EQ(follower->lastStartPlayPosition(), 5000u);
  spin(1500);

  // Neither the follower's own announcement nor an outsider's changes it.
  post(follower.get(), kXMasterTransportStopCmd, 1);
  post(outsider.get(), kXMasterTransportStopCmd, 1);
  outsider->doPlay(1);
  outsider->doStop(true);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserPlaying);

  uint64_t position = 0;
  const uint64_t ran = betweenCycles(driver, [&] { position = clock->currentPosition(); }) - started;
  EXPECT_GT(ran, 48000u) << "the engine ran for more than a second";
  EXPECT_LE(position > ran ? position - ran : ran - position, kPeriod)
      << "clock " << position << " against " << ran << " engine frames";

  // A go-to while playing is kept: the clock goes on from there.
  const uint64_t target = 10'000'000;
  const uint64_t jumped = betweenCycles(driver, [&] { clock->doGoTo(target); });
  spin(700);
  uint64_t after = 0;
  const uint64_t since = betweenCycles(driver, [&] { after = clock->currentPosition(); }) - jumped;
  EXPECT_GE(after, target) << "the go-to was lost";
  EXPECT_LE(after - target > since ? after - target - since : since - (after - target), kPeriod);

  // The clock stops with go-back; the follower returns to its own last start.
  follower->setCurrentPosition(70000);
  clock->doStop(true);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(follower->currentPosition(), 5000u);
  const uint64_t stoppedAt = clock->currentPosition();
  spin(300);
  EXPECT_EQ(clock->currentPosition(), stoppedAt) << "a stopped clock does not move";

  driver->doStop();
  tone->dispose();
  bus->dispose();
  follower->dispose();
  outsider->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
}
