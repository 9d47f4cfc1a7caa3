// The CD layout's tables on the null device: a region's play button makes
// it current and starts playback from its start; while it plays, the time
// poller's ticks move the playing row and the position fields in each of
// the three display modes.
#include <QLabel>

#include <chrono>
#include <thread>

#include "CDLayoutGUITestSupport.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "CDNullDevicePlayback.h"
#include "ui/controls/XTextControl.h"

namespace {

using cduitest::CDLayoutGUIFixture;

class CDLayoutPlayback : public CDLayoutGUIFixture {};

TEST_F(CDLayoutPlayback, ThePlayingRowAndPositionsFollowPlaybackInEachDisplayMode) {
  cduitest::NullDevicePlayback device(*layout);
  if (device.noDevice()) GTEST_SKIP() << "no null device";
  ASSERT_TRUE(device.ready());
  layout->setXAxisUnit(1);

  auto* speaker = cellWidget<XButton>(regions(), 1, "speaker");
  ASSERT_TRUE(speaker);
  QTest::mouseClick(speaker, Qt::LeftButton);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  EXPECT_TRUE(layout->isPlaying());
  const Ref<XAudioCDAudioRegion> r1 = layout->audioCDRegionAtIndex(1);
  auto& t = gui->outlets();
  for (int32_t mode : {1, 2, 0}) {
    SCOPED_TRACE(mode);
    gui->setTimeDisplayMode(mode);
    const uint64_t before = layout->currentPosition();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (layout->currentPosition() < before + 1000 && std::chrono::steady_clock::now() < until) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(layout->currentPosition(), before + 1000) << "playback moves on the null device";
    // The time poller's ticks reach the tables through the event loop.
    const auto tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
    while (std::chrono::steady_clock::now() < tick) QApplication::processEvents();
    gui->updatePlaybackMarker();
    const uint64_t p = layout->currentPosition();
    ASSERT_LT(p, r1->offset() + r1->length()) << "still inside the second region";
    EXPECT_EQ(gui->audioCDRegionPlayingIndex(), 1);
    auto* indicator = cellWidget<XButton>(regions(), 1, "speaker");
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->property("playing").toBool()) << "the playing row's indicator";
    EXPECT_FALSE(cellWidget<XButton>(regions(), 0, "speaker")->property("playing").toBool());
    const uint64_t base = mode == 1 ? r1->offset() : mode == 2 ? layout->cdTrackStart(1) : 0;
    const qulonglong shown = t.currentMarkerPositionCntrl->title().trimmed().toULongLong();
    EXPECT_GE(shown, before - base);
    EXPECT_LE(shown, p - base);
  }
}

}  // namespace
