// A player plays through its insert chain on a JACK server's dummy backend
// while the main thread loads, replaces and disposes pass-through effects
// and moves slots. What the driver puts out must be the file's frames or
// silence, and the audio thread must never wait for a lock.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectAudioSendsManager.h"
#include "effects/XPullLock.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "engine/XAudioOutputRecorderProtocol.h"
#include "players/XAudioFilePlayer.h"
#include "audiofile/XEditableAudioFile.h"
#include "platform/corefoundation/CfURL.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/StereoOutputRecorder.h"
#include "support/TempDir.h"

namespace {

// Distinct values frame by frame, so each output frame names its file frame.
bool writeRamp(const std::string& path, size_t frames, std::vector<float>& l, std::vector<float>& r) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  l.resize(frames);
  r.resize(frames);
  std::vector<float> inter(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // Counting from i + 1 keeps 0 out of the ramp, so a zero sample can only mean silence. The
    // 960000 frames of the test reach 0.96, within full scale, and the step of 1e-6 is wider than
    // the float spacing there, so no two frames share a value.
    l[i] = float(double(i + 1) * 1e-6);
    // The right channel is tied to the left by an exact factor, so swapped channels or channels
    // from different frames show up.
    r[i] = -0.5f * l[i];
    inter[2 * i] = l[i];
    inter[2 * i + 1] = r[i];
  }
  // Counts frames, not samples: one frame is a left and right pair.
  sf_writef_float(f, inter.data(), sf_count_t(frames));
  sf_close(f);
  return true;
}

}  // namespace

TEST(ChainOnJack, StructureChangesWhilePlayingGiveOnlyTheFilesFramesOrSilence) {
  brevtest::jackTestApp();
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  auto manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioDriver> driver = brevtest::createDriverForJackServer(256);
  ASSERT_TRUE(driver);
  ASSERT_TRUE(brevtest::openDriverOnJack(driver));

  brevtest::TempDir dir;
  const std::string path = dir.file("ramp.wav");
  std::vector<float> fileL, fileR;
  // Twenty seconds, longer than the sixteen the recorder is made for.
  ASSERT_TRUE(writeRamp(path, 48000 * 20, fileL, fileR));
  std::unordered_map<float, size_t> frameOf;
  // Looking up an exact float works because the file stores 32-bit floats and the chain holds only
  // pass-through effects; any gain or mixing on the way would miss the map.
  for (size_t i = 0; i < fileL.size(); ++i) frameOf.emplace(fileL[i], i);

  auto bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  Ref<XAudioFilePlayer> player =
      XAudioFilePlayer::initByAudioFile(XEditableAudioFile::audioFile(CfURL::fromFilePath(path).get()), 2, 8);
  ASSERT_TRUE(player);
  Ref<XAudioSendsManager> chain = player->audioSendsManager();
  // A repeat would jump from the last frame back to the first and break the check for consecutive
  // frames.
  player->setCycleON(false);
  player->addAudioOutputManager(bus);
  player->setIsON(true);
  auto recorder = makeRef<brevtest::StereoOutputRecorder>(48000 * 16);
  driver->addAudioOutputRecorder(recorder);
  // The counters are shared by the whole process, so only the difference from these starting
  // values belongs to this test.
  const uint64_t attemptsBefore = XPullLockCounts::asyncAttempts.load();
  const uint64_t contentionsBefore = XPullLockCounts::asyncContentions.load();
  ASSERT_EQ(driver->doStart(), 0);
  player->doPlay(1);

  for (int round = 0; round < 200; ++round) {
    // a and b never name the same slot, because they differ by 2 * round + 1, which is odd, modulo
    // 8. Five actions against eight slots bring each action to every slot a within 40 rounds.
    // Round 3, for example, moves slots 3 and 2 to position 21 % 9 = 3.
    const uint32_t a = uint32_t(round % 8), b = uint32_t((round * 3 + 1) % 8);
    switch (round % 5) {
      case 0: chain->slot(a)->loadInternalEfx(4, false); break;
      case 1: chain->slot(a)->loadInternalEfx(13, false); break;  // replaces whatever is there
      case 2: chain->slot(a)->disposeAudioEffect(); break;
      case 3: chain->moveAudioEffectControls({a, b}, uint32_t((round * 7) % 9)); break;
      case 4: chain->moveAudioEffectControls({a}, b); break;
    }
    if (round % 10 == 9) {
      Ref<XAudioEffectControl> s = chain->slot(b);
      // Changes the chain nested inside an effect as well, which is possible only while slot b
      // holds the effect with ID 13.
      if (s->currentAudioEffectID() == 13) s->audioEffect()->ownInsertChain()->slot(a)->loadInternalEfx(4, false);
    }
    brevtest::spinEvents(15);
    player->doTimePoll(0);
  }
  brevtest::spinEvents(200);
  driver->doStop();
  // The driver is stopped and the recorder taken off before its buffers are read.
  driver->removeAudioOutputRecorder(recorder);
  // Every lock the audio thread met on the chain's pull was only tried: the
  // busy ones are counted here and gave silence instead of a wait.
  const uint64_t attempts = XPullLockCounts::asyncAttempts.load() - attemptsBefore;
  const uint64_t contentions = XPullLockCounts::asyncContentions.load() - contentionsBefore;

  const size_t n = recorder->used.load();
  ASSERT_GT(n, size_t(48000)) << "the driver ran";
  size_t sounding = 0, silent = 0;
  bool previousSounding = false;
  size_t previousFrame = 0;
  // The player fades its first buffers in: the check starts behind them.
  size_t start = 0;
  while (start < n && recorder->left[start] == 0.0f) ++start;
  // 4096 frames are sixteen periods of the server's 256 frames.
  start += 4096;
  ASSERT_LT(start, n);
  for (size_t i = start; i < n; ++i) {
    const float l = recorder->left[i], r = recorder->right[i];
    // Only a frame with both channels at zero counts as silence; a single zero goes on to the
    // checks below and fails. Silence also ends the run, so the next sounding frame may be any
    // frame of the file.
    if (l == 0.0f && r == 0.0f) {
      ++silent;
      previousSounding = false;
      continue;
    }
    auto it = frameOf.find(l);
    ASSERT_NE(it, frameOf.end()) << "output frame " << i << " is no frame of the file: " << l;
    ASSERT_EQ(r, fileR[it->second]) << "output frame " << i << " mixes two file frames";
    if (previousSounding) {
      // Within a run each frame must be the direct successor of the one before, so a block played
      // twice or dropped without silence is caught.
      ASSERT_EQ(it->second, previousFrame + 1) << "a run of sound skips or repeats at " << i;
    }
    previousSounding = true;
    previousFrame = it->second;
    ++sounding;
  }
  // Without this, output that is almost all silence would pass the frame checks above.
  EXPECT_GT(sounding, (n - start) / 2) << "mostly the file";
  RecordProperty("silentFrames", std::to_string(silent));
  RecordProperty("contentionCycles", std::to_string(contentions));
  std::printf("sounding %zu, silent %zu, real-time lock tries %llu, busy %llu\n", sounding, silent,
              static_cast<unsigned long long>(attempts), static_cast<unsigned long long>(contentions));
  EXPECT_GT(attempts, 1000u) << "the audio thread pulled through the chain's locks";
  // Some tries may meet a busy lock, but not all of them, or the chain would never have been
  // pulled.
  EXPECT_LT(contentions, attempts);

  // The player goes before the bus it plays into, and both before the driver and the framework
  // manager.
  player->dispose();
  bus->dispose();
  XAudioDriver::disposeXAudioDriverStaticInstance();
  XFrameworkManager::setDefaultXFrameworkManager({});
}
