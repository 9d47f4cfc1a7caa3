// A player on a real device: a JACK server on its dummy backend, the driver,
// output bus 0 and a player on it, recorded from outside by jack_capture and
// compared with the sox-made file it plays.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/XFrameworkManager.h"
#include "engine/XAudioDevice.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"

using namespace playertest;

namespace {

QCoreApplication& app() { return brevtest::jackTestApp(); }
void spin(int ms) { brevtest::spinEvents(ms); }
bool openOnJack(const Ref<XAudioDriver>& driver) { return brevtest::openDriverOnJack(driver); }

// Keeps the driver's final output without allocating.
class CaptureRecorder : public CfObject, public XAudioOutputRecorderProtocol {
public:
  explicit CaptureRecorder(size_t frames) : left(frames) {}
  OSStatus fillInAudioBuffers(uint64_t, const float* const* b, uint32_t channels, uint32_t frames) override {
    size_t at = used.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < frames && at < left.size() && channels >= 1; ++i, ++at) left[at] = b[0][i];
    used.store(at, std::memory_order_release);
    return 0;
  }
  std::vector<float> left;
  std::atomic<size_t> used{0};
};

// The offset of `file` at which `capture` from `from` on matches best,
// searched from frame `from` of the file on: a periodic file (joined
// pieces) then aligns at or after the capture's own frame, never before 0.
int64_t alignByCorrelation(const std::vector<float>& capture, size_t from, const std::vector<float>& file,
                           size_t searchFrom = 0) {
  constexpr size_t kLen = 4096;
  double best = -1;
  int64_t bestOffset = -1;
  for (size_t off = searchFrom; off + kLen < file.size(); ++off) {
    double s = 0;
    for (size_t i = 0; i < kLen; ++i) s += double(capture[from + i]) * file[off + i];
    if (s > best) {
      best = s;
      bestOffset = int64_t(off) - int64_t(from);
    }
  }
  return bestOffset;
}

class PlayerOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    if (player) player->dispose();
    player = {};
    if (bus) bus->dispose();
    bus = {};
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Records `seconds` of our two ports; again (up to five times) while the
  // recording is not what `whole` says it must be: a loaded machine loses,
  // repeats or delays a cycle now and then whoever the clients are, but not
  // in every capture, while a fault of ours shows in each.
  template <class Whole>
  Channels capture(double seconds, Whole whole) {
    const std::string wav = dir.file("capture.wav");
    const std::string cmd = "timeout 30 jack_capture --daemon -d " + std::to_string(seconds) +
                            " -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1";
    Channels got;
    for (int attempt = 0; attempt < 5; ++attempt) {
      std::atomic<bool> done{false};
      int status = -1;
      std::thread t([&] {
        status = std::system(cmd.c_str());
        done = true;
      });
      for (int i = 0; i < 400 && !done; ++i) spin(50);
      t.join();
      EXPECT_EQ(status, 0);
      got = readChannels(wav);
      if (whole(got)) break;
    }
    return got;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  Ref<XAudioOutputManager> bus;
  Ref<XAudioFilePlayer> player;
};

}  // namespace

TEST_F(PlayerOnJack, JackCaptureOfAPlayingFileEqualsTheFileAndACycleWrapsWithoutAGap) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  ASSERT_TRUE(openOnJack(driver)) << "the driver did not open the JACK device";
  const std::string noise = dir.file("noise.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e float -b 32 " + noise + " synth 16 whitenoise vol 0.4"));
  Channels file = readChannels(noise);
  ASSERT_EQ(file.size(), 2u);

  bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  player = XAudioFilePlayer::initByAudioFile(openFile(noise), 2, 0);
  player->setCycleON(false);
  player->addAudioOutputManager(bus);
  player->setIsON(true);
  ASSERT_EQ(driver->doStart(), 0);
  player->doPlay(1);
  spin(300);

  // Plain play: the captured frames are the file's, at unity gain, without
  // a gap, for at least two seconds in a row.
  constexpr size_t kPlain = 48000 * 2;
  Channels cap = capture(3, [&](const Channels& c) { return brevtest::longestEqualRun(c, file).length >= kPlain; });
  ASSERT_EQ(cap.size(), 2u);
  const brevtest::EqualRun plain = brevtest::longestEqualRun(cap, file);
  EXPECT_GE(plain.length, kPlain) << "the longest stretch equal to the file";
  EXPECT_GE(plain.offset, 0);

  // A cycled selection of 0.3 s: the capture is the joined sox pieces.
  const std::string piece = dir.file("piece.wav"), joined = dir.file("joined.wav");
  ASSERT_EQ(0, sox(noise + " " + piece + " trim 48000s 14400s"));
  std::string many;
  for (int i = 0; i < 16; ++i) many += piece + " ";
  ASSERT_EQ(0, sox(many + joined));
  Channels pieces = readChannels(joined);
  player->doStop(false);
  for (int i = 0; i < 100 && player->isPlaying(); ++i) {
    spin(20);
    player->doTimePoll(0);
  }
  ASSERT_FALSE(player->isPlaying()) << "the stop reached the main thread";
  player->setAudioSelection(48000, 14400);
  player->setCycleON(true);
  player->doGoTo(48000);
  player->doPlay(1);
  spin(300);
  // At least four wraps in a row equal to the joined pieces.
  constexpr size_t kWraps = 14400 * 4;
  cap = capture(2, [&](const Channels& c) { return brevtest::longestEqualRun(c, pieces, 4800).length >= kWraps; });
  ASSERT_EQ(cap.size(), 2u);
  EXPECT_GE(brevtest::longestEqualRun(cap, pieces, 4800).length, kWraps) << "several wraps without a gap";

  // A stop fades the next buffer out, then the main thread stops the transport.
  auto recorder = makeRef<CaptureRecorder>(48000 * 2);
  driver->addAudioOutputRecorder(recorder);
  ASSERT_TRUE(brevtest::spinUntil([&] { return recorder->used.load() >= 48000u / 8; }));
  player->doStop(false);
  EXPECT_TRUE(player->isPlaying()) << "deferred to the next buffer";
  for (int i = 0; i < 100 && player->isPlaying(); ++i) {
    spin(20);
    player->doTimePoll(0);
  }
  EXPECT_FALSE(player->isPlaying());
  // An eighth of a second after the stop: the silence that holds.
  const size_t stoppedAt = recorder->used.load();
  brevtest::spinUntil([&] { return recorder->used.load() >= stoppedAt + 48000u / 8; });
  driver->doStop();
  driver->removeAudioOutputRecorder(recorder);
  const size_t n = recorder->used.load();
  ASSERT_GT(n, 48000u / 4);
  // The last sounding buffer ramps down to silence, which then holds.
  size_t lastSound = 0;
  for (size_t i = 0; i < n; ++i)
    if (recorder->left[i] != 0.0f) lastSound = i;
  ASSERT_GT(lastSound, 512u);
  ASSERT_LT(lastSound + 256, n) << "silence after the stop";
  const size_t rampStart = lastSound + 1 - 256 + 1;
  const int64_t at = alignByCorrelation(recorder->left, rampStart - 4096 - 16, pieces[0], rampStart - 4096 - 16);
  ASSERT_GE(at, 0);
  for (size_t i = 0; i < 256; ++i) {
    const float g = 1.0f - float(i) / 256.0f;
    const float want = pieces[0][size_t(int64_t(rampStart - 1 + i) + at)] * g;
    EXPECT_NEAR(recorder->left[rampStart - 1 + i], want, 1e-6) << i;
  }
}
