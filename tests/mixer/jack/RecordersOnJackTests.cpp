// The recorders on a real device: a JACK server on its dummy backend, our
// outputs wired to our inputs. An input recorder follows the mixer's play
// and records what a player sends out; the output recorder is compared with
// jack_capture of the same ports. Takes are read back with libsndfile.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "DocsListTestSupport.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "mixer/XAudioOutputRecorder.h"
#include "platform/coreaudio/AudioHardwareSystem.h"
#include "platform/corefoundation/CfArray.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListSourceItem.h"
#include "support/JackCaptureAnalysis.h"
#include "support/JackDriverSupport.h"
#include "support/JackTestServer.h"
#include "support/TempDir.h"

using namespace playertest;

namespace {

void spin(int ms) { brevtest::spinEvents(ms); }

// The first frame of `source` from which `take` (from frame `from` on, for
// `len` frames) matches within `tolerance`; -1 when none does.
int64_t findIn(const std::vector<float>& source, const std::vector<float>& take, size_t from, size_t len,
               double tolerance) {
  if (take.size() < from + len) return -1;
  for (size_t off = 0; off + len <= source.size(); ++off) {
    bool ok = true;
    for (size_t i = 0; i < len && ok; ++i) ok = std::fabs(double(source[off + i]) - take[from + i]) <= tolerance;
    if (ok) return int64_t(off);
  }
  return -1;
}

size_t firstSound(const std::vector<float>& v) {
  size_t i = 0;
  while (i < v.size() && v[i] == 0.0f) ++i;
  return i;
}

double lsb(int32_t depth) { return depth < 0 ? 1e-7 : 1.0 / double(1u << (depth - 1)); }

// A constant on one channel; silence on the other.
class ConstantSource : public XAudioGenerator {
public:
  ConstantSource(float value, uint32_t channel) : XAudioGenerator(2), value_(value), channel_(channel) {}
  using XAudioGenerator::fillOutputAudioBuffers;
  uint32_t fillOutputAudioBuffers(uint64_t pos, uint32_t frames, float rate) override {
    return fillOutputAudioBuffersFromGiver(pos, frames, rate);
  }
  uint32_t XSampleGiverGive(XSampleGiver*, float* const* b, uint32_t ch, uint32_t frames, uint64_t, bool) override {
    for (uint32_t c = 0; c < ch; ++c)
      for (uint32_t i = 0; i < frames; ++i) b[c][i] = c == channel_ ? value_ : 0.0f;
    setXSampleGiverLastNumOfFramesIGot(frames);
    return frames;
  }

private:
  float value_;
  uint32_t channel_;
};

// Stops the driver when the test body leaves, also through a failed
// assertion, while the test's server still runs.
struct StopsDriver {
  Ref<XAudioDriver> driver;
  ~StopsDriver() {
    if (driver) driver->doStop();
  }
};

class RecordersOnJack : public ::testing::Test {
protected:
  void SetUp() override {
    brevtest::jackTestApp();
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    driver = brevtest::createDriverForJackServer(256);
    ASSERT_TRUE(driver);
  }
  void TearDown() override {
    if (driver) driver->doStop();
    project.reset();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    driver = {};
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Opens the driver on the server, then makes the project (whose buses sign in there).
  bool open() {
    if (!brevtest::openDriverOnJack(driver)) return false;
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
    bus = list->audioOutputManagerByIndex(0);
    return bus != nullptr;
  }
  std::string takePath(XAudioFileRecorder& r) const { return r.audioFile()->sourceFileURL()->path(); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioDriver> driver;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioOutputManager> bus;
  brevtest::AlertScript alerts;
};

TEST_F(RecordersOnJack, AnInputRecorderFollowingTheMixerRecordsTheLoopedBackPlayerInEveryMixModeAndDepth) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  StopsDriver stops{driver};
  ASSERT_TRUE(open());
  const std::string noise = dir.file("noise.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e float -b 32 " + noise + " synth 40 whitenoise vol 0.4"));
  Channels file = readChannels(noise);
  ASSERT_EQ(file.size(), 2u);
  Channels mixed(5);  // by mix mode: the mono sum, left, right
  mixed[2].resize(file[0].size());
  for (size_t i = 0; i < file[0].size(); ++i) mixed[2][i] = (file[0][i] + file[1][i]) * 0.5f;

  Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(openFile(noise), 2, 0);
  player->setCycleON(false);
  player->addAudioOutputManager(bus);
  player->setIsON(true);
  Ref<XAudioDocsListItem> item = list->addDocItem(3);
  auto* recorder = dynamic_cast<XAudioInputRecorder*>(item->audioGenerator().get());
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->muted()) << "its monitor is silent, so nothing feeds back";
  recorder->addAudioOutputManager(bus);
  Ref<XAudioMixer> mixer = list->audioMixer();

  ASSERT_EQ(driver->doStart(), 0);
  ASSERT_EQ(std::system("jack_connect brevane:out_0 brevane:in_0"), 0);
  ASSERT_EQ(std::system("jack_connect brevane:out_1 brevane:in_1"), 0);
  player->doPlay(1);
  spin(200);

  for (int32_t mode = 1; mode <= 4; ++mode)
    for (int32_t depth : {8, 16, 24, 32, -32}) {
      SCOPED_TRACE("mix mode " + std::to_string(mode) + ", depth " + std::to_string(depth));
      recorder->doNewFile("Looped", depth, mode);
      const std::string path = takePath(*recorder);
      recorder->setOnRecording(true);
      mixer->doPlay(1);
      EXPECT_TRUE(recorder->isPlaying()) << "the recorder follows the master transport";
      spin(400);
      const uint64_t markAt = recorder->currentPosition();
      ASSERT_TRUE(recorder->addGenericMarkerAt(markAt));
      spin(300);
      mixer->doStop(false);
      EXPECT_TRUE(recorder->onRecording()) << "a plain stop pauses";
      recorder->setOnRecording(false);

      SF_INFO info{};
      SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_TRUE(f);
      sf_close(f);
      EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
      EXPECT_EQ(info.samplerate, 48000);
      EXPECT_EQ(info.channels, mode == 1 ? 2 : 1);
      Channels take = readChannels(path);
      ASSERT_GT(take[0].size(), 48000u / 2);
      const size_t start = firstSound(take[0]) + 512;
      const std::vector<float>& want0 = mode == 1 ? file[0] : mode == 2 ? mixed[2] : mode == 3 ? file[0] : file[1];
      const int64_t off = findIn(want0, take[0], start, 64, lsb(depth));
      ASSERT_GE(off, 0) << "the take is the played file";
      const size_t n = std::min(take[0].size() - start, want0.size() - size_t(off));
      double worst = 0;
      for (size_t c = 0; c < take.size(); ++c) {
        const std::vector<float>& want = c == 0 ? want0 : file[1];
        for (size_t i = 0; i < n; ++i)
          worst = std::max(worst, std::fabs(double(take[c][start + i]) - want[size_t(off) + i]));
      }
      EXPECT_LE(worst, lsb(depth));
      // The marker sits where it was set.
      Ref<XExtAFPhysicalFile> reopened = XExtAFPhysicalFile::physicalFileByURL(brevtest::fileURL(path).get(), 1);
      ASSERT_TRUE(reopened);
      Ref<CfArray> markers = reopened->audioFilePrms()->genericMarkersList();
      ASSERT_TRUE(markers && markers->count() == 1);
      EXPECT_EQ(dynamic_cast<XAudioMarker*>(markers->objectAt(0))->position(), markAt);
      reopened->dispose();

      // Kept: the project's copy holds the same samples.
      alerts.answers.push_back(kAlertFirstButtonReturn);
      recorder->doEndRecording();
      Channels copy = readChannels(list->audioFileItemsList().back()->currentURL()->path());
      ASSERT_EQ(copy.size(), take.size());
      for (size_t c = 0; c < take.size(); ++c) EXPECT_EQ(copy[c], take[c]);
    }
  player->doStop(true);
  spin(100);
  // Stopped while its server still runs.
  driver->doStop();
  player->dispose();
}

TEST_F(RecordersOnJack, TheOutputRecorderHoldsWhatJackCaptureHearsAndFollowsItsMapAndTheSolo) {
  JackTestServer server(48000, 256);
  if (!server.up()) GTEST_SKIP() << "jackd with the dummy backend could not start here";
  StopsDriver stops{driver};
  ASSERT_TRUE(open());
  // Two sources on two documents-list strips: a constant on the right, a file on the left.
  Ref<XAudioDocsListItem> leftItem = list->addDocItem(1), rightItem = list->addDocItem(1);
  const std::string noise = dir.file("noise.wav");
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -e float -b 32 " + noise + " synth 20 whitenoise vol 0.4 remix 1 0"));
  Ref<XAudioFilePlayer> player = XAudioFilePlayer::initByAudioFile(openFile(noise), 2, 0);
  Ref<ConstantSource> constant = makeRef<ConstantSource>(0.25f, 1);
  for (auto& [item, source] :
       {std::pair<Ref<XAudioDocsListItem>, Ref<XAudioGenerator>>{leftItem, player}, {rightItem, constant}}) {
    if (Ref<XAudioGenerator> old = item->audioGenerator()) old->dispose();
    static_cast<XAudioDocsListSourceItem*>(item.get())->setAudioGenerator(source);
    source->setDocsListController(project->list);
    source->addAudioOutputManager(bus);
    source->setIsON(true);
  }
  list->audioMixer()->rebuildAllStrips();
  player->setCycleON(false);

  Ref<XAudioOutputRecorder> recorder = makeRef<XAudioOutputRecorder>(2);
  recorder->setDocsListController(project->list);
  recorder->setSignedToAudioDriver(true);
  recorder->setIsON(true);
  ASSERT_EQ(driver->doStart(), 0);
  player->doPlay(1);
  spin(300);

  auto record = [&](double seconds, bool withCapture) {
    recorder->doNewFile("Out", -32, 1);
    const std::string path = takePath(*recorder);
    const std::string wav = dir.file("capture.wav");
    recorder->setOnRecording(true);
    recorder->doPlay(1);
    std::thread capture;
    std::atomic<bool> done{!withCapture};
    if (withCapture)
      capture = std::thread([&] {
        std::system(("timeout 30 jack_capture --daemon -d " + std::to_string(seconds) +
                     " -f wav -p brevane:out_0 -p brevane:out_1 '" + wav + "' >/dev/null 2>&1")
                        .c_str());
        done = true;
      });
    spin(int(seconds * 1000) + (withCapture ? 800 : 0));
    for (int i = 0; i < 200 && !done; ++i) spin(50);
    if (capture.joinable()) capture.join();
    recorder->doPause();
    recorder->setOnRecording(false);
    return std::make_pair(readChannels(path), withCapture ? readChannels(wav) : Channels());
  };

  // The take and jack_capture of our outputs hold the same samples: a
  // second in a row of the capture is the take's, exactly (recorded again,
  // up to three times, while a loaded machine broke the capture's time line:
  // jack_capture may lose or repeat a cycle the take has once).
  Channels take, heard;
  brevtest::EqualRun same;
  for (int attempt = 0; attempt < 3 && same.length < 48000; ++attempt) {
    std::tie(take, heard) = record(2.0, true);
    ASSERT_EQ(take.size(), 2u);
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_GT(heard[0].size(), 48000u);
    same = brevtest::longestEqualRun(heard, take, 0, 0.0f);
  }
  EXPECT_GE(same.length, 48000u) << "jack_capture heard what the take holds";

  // A map entry of -1 records silence on that channel.
  ASSERT_EQ(recorder->setRecordedDeviceChannel(1, -1), 0);
  auto [unmapped, none1] = record(0.5, false);
  EXPECT_LT(firstSound(unmapped[0]), unmapped[0].size());
  EXPECT_EQ(firstSound(unmapped[1]), unmapped[1].size()) << "channel 1 is silent";
  ASSERT_EQ(recorder->setRecordedDeviceChannel(1, 1), 0);

  // Soloing the file's strip leaves only the file; the constant is gone.
  player->setSoloMode(true);
  ASSERT_TRUE(list->hasAStripSoloON());
  auto [soloed, none2] = record(0.5, false);
  EXPECT_LT(firstSound(soloed[0]), soloed[0].size()) << "the soloed file plays";
  EXPECT_EQ(firstSound(soloed[1]), soloed[1].size()) << "the other source adds nothing";
  player->setSoloMode(false);
  auto [both, none3] = record(0.5, false);
  ASSERT_GT(both[1].size(), 4800u);
  EXPECT_EQ(both[1][both[1].size() - 100], 0.25f) << "without solo both play again";

  player->doStop(true);
  spin(100);
  driver->doStop();
  recorder->dispose();
  player->dispose();
  constant->dispose();
}

}  // namespace
