// The preview of one row: the written file in its own player on the output
// buses of the null device, and its window hidden and restored with the
// project's view switches.
#include <chrono>
#include <filesystem>
#include <thread>

#include "BatchTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "batch/XBatchProcessorPreviewWindowHost.h"
#include "effects/NullDriverSupport.h"
#include "engine/XAudioOutputManager.h"
#include "players/XAudioFilePlayer.h"

namespace fs = std::filesystem;

namespace {

using batchtest::BatchTest;

struct ScriptedPreviewWindow : XBatchProcessorPreviewWindowHost {
  XAudioFilePlayer* player = nullptr;
  bool visible = false;
  void setAudioFilePlayer(XAudioFilePlayer* p) override { player = p; }
  void setIsVisible(bool v) override { visible = v; }
  bool isVisible() const override { return visible; }
};

struct PreviewTest : BatchTest {
  int made = 0;
  Ref<ScriptedPreviewWindow> window = makeRef<ScriptedPreviewWindow>();
  void SetUp() override {
    BatchTest::SetUp();
    XBatchProcessorPreviewWindowHost::setFactory([this] {
      ++made;
      return Ref<XBatchProcessorPreviewWindowHost>(window);
    });
  }
  void TearDown() override {
    XBatchProcessorPreviewWindowHost::setFactory({});
    BatchTest::TearDown();
  }
};

}  // namespace

TEST_F(PreviewTest, AnEmptyTableShowsItsAlertAndMakesNoWindow) {
  batch->previewProcessing(0);
  EXPECT_EQ(alerts.messages(), (std::vector<std::string>{"Sorry, there are not audio files to process"}));
  EXPECT_EQ(made, 0);
  batch->showHidePreviewFilePlayerWindow(true);
  EXPECT_FALSE(batch->isPreviewFilePlayerWindowVisible());
}

TEST_F(PreviewTest, TwoPreviewsOfARowReplaceThePlayerAndItsFile) {
  fxtest::NullDriver driver;
  ASSERT_TRUE(driver.driver()) << "the null device";
  ASSERT_TRUE(driver.setOutputRate(44100));
  Ref<XAudioOutputManager> bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  addFile("Kick.wav");
  addFile("Snare.wav");
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Kick.wav")).get()));
  ASSERT_TRUE(batch->addBatchProcessorItemByURL(brevtest::fileURL(dir.file("Snare.wav")).get()));
  batch->setDestAudioFileTypeID(uint32_t(FourCharCode("WAVE")));
  batch->batchProcessorItemByIndex(0)->setItemProcessed(true);

  batch->previewProcessing(1);
  ASSERT_TRUE(batch->previewFilePlayer());
  const std::string first = batch->previewFilePlayer()->audioFileURL()->path();
  EXPECT_EQ(fs::path(first).parent_path(), fs::path(XAudioFileFactory::tempFolderURL()->path()));
  EXPECT_EQ(fs::path(first).filename(), "002 Snare.wav");
  EXPECT_FALSE(batch->batchProcessorItemByIndex(0)->itemProcessed());
  EXPECT_TRUE(batch->batchProcessorItemByIndex(1)->itemProcessed());
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->player, batch->previewFilePlayer().get());

  // The second preview file gets a free name; the first goes with its player.
  batch->previewProcessing(1);
  ASSERT_TRUE(batch->previewFilePlayer());
  const std::string second = batch->previewFilePlayer()->audioFileURL()->path();
  EXPECT_NE(second, first);
  EXPECT_EQ(fs::path(second).filename(), "002 Snare - 1.wav");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(made, 1) << "the window is kept";
  EXPECT_EQ(window->player, batch->previewFilePlayer().get());

  // A row that cannot be written keeps the player and its file.
  fs::rename(dir.file("Snare.wav"), dir.file("Snare.moved"));
  alerts.answers = {kAlertSecondButtonReturn};  // Proceed
  batch->previewProcessing(1);
  EXPECT_TRUE(fs::exists(second));
  ASSERT_TRUE(batch->previewFilePlayer());
  EXPECT_EQ(batch->previewFilePlayer()->audioFileURL()->path(), second);
  fs::rename(dir.file("Snare.moved"), dir.file("Snare.wav"));

  // The new player plays through the output buses: its position moves on.
  Ref<XAudioFilePlayer> player = batch->previewFilePlayer();
  ASSERT_EQ(driver.driver()->doStart(), 0);
  player->doPlay(1);
  float position = 0;
  for (int i = 0; i < 100 && position <= 0.05f; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    position = player->currentPositionInSeconds();
  }
  EXPECT_GT(position, 0.05f);

  // A view switch hides the window (stopping playback) and brings it back.
  batch->hideAllPlugInEditorWindows(true);
  EXPECT_FALSE(window->visible);
  EXPECT_TRUE(batch->wasFilePlayerWindowVisible());
  const float stoppedAt = player->currentPositionInSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(player->currentPositionInSeconds(), stoppedAt);
  batch->restoreAllPlugInEditorWindowsState();
  EXPECT_TRUE(window->visible);
  // Hidden before the switch: it stays hidden.
  batch->showHidePreviewFilePlayerWindow(false);
  batch->hideAllPlugInEditorWindows(true);
  batch->restoreAllPlugInEditorWindowsState();
  EXPECT_FALSE(window->visible);
  driver.driver()->doStop();
  bus->dispose();
}
