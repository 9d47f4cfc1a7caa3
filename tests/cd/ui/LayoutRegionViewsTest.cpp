// Files added to the CD layout one after another, as the layout's add of
// several files adds them, and regions removed: the views of the regions
// that stay are kept, not every region's views made anew at each step (a
// cost that grows with the square of the files, and a screen reader is
// told of every widget made and gone).

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

#include "../../project/ProjectTestSupport.h"
#include "app/BREVAppDelegate.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/ui/XAudioCDRegionWaveformView.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "support/ProjectWindowWithTakes.h"

namespace {

class LayoutRegionViews : public ::testing::Test, protected brevtest::ProjectWindowWithTakes {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "brev_cdui_region_views_tests", *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    BREVAppDelegate::initializeClass();
    ASSERT_NO_FATAL_FAILURE(open(dir, 2));
    project->switchProjectMainView(2);
    settle();
  }
  void TearDown() override { close(); }

  static void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The region views that live, each with the player it shows.
  std::vector<QPointer<XAudioCDRegionWaveformView>> regionViews() const {
    std::vector<QPointer<XAudioCDRegionWaveformView>> out;
    for (QWidget* w : wc->window()->findChildren<QWidget*>())
      if (auto* v = dynamic_cast<XAudioCDRegionWaveformView*>(w); v && v->audioCDRegionPlayer()) out.emplace_back(v);
    return out;
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
};

}  // namespace

TEST_F(LayoutRegionViews, AddedAndRemovedRegionsLeaveTheOtherRegionsViews) {
  // The pane and the overview each show every region.
  const std::vector<QPointer<XAudioCDRegionWaveformView>> takes = regionViews();
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  ASSERT_GT(takes.size(), 0u);
  ASSERT_EQ(takes.size() % 3, 0u);
  const size_t perRegion = takes.size() / 3;
  for (int i = 0; i < 6; ++i) {
    const std::string f = dir.file("f" + std::to_string(i) + ".wav");
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 2 -b 16 '" + f + "' synth 1 sine 440 vol 0.5"), 0);
    ASSERT_TRUE(
        layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 500, nullptr, {}, true, nullptr, nullptr));
    settle();
  }
  ASSERT_EQ(layout->numOfAudioCDRegions(), 9);
  EXPECT_EQ(regionViews().size(), 9 * perRegion);
  for (const auto& v : takes) EXPECT_TRUE(v) << "a take's view was made anew at an add";
  // The second take removed: the first and third keep theirs, each still
  // showing its own region.
  Ref<XAudioCDAudioRegion> second = layout->audioCDRegionAtIndex(1);
  ASSERT_TRUE(second);
  layout->removeAudioCDRegionCallback(second->audioCDRegionPlayer()->uniqueID());
  settle();
  EXPECT_EQ(regionViews().size(), 8 * perRegion);
  const auto* secondPlayer = second->audioCDRegionPlayer().get();
  for (const auto& v : takes) {
    if (!v) continue;
    EXPECT_NE(v->audioCDRegionPlayer(), secondPlayer) << "the removed region's view stays";
  }
  for (int64_t i : {0, 1}) {
    const auto* player = layout->audioCDRegionAtIndex(i)->audioCDRegionPlayer().get();
    size_t kept = 0;
    for (const auto& v : takes) kept += v && v->audioCDRegionPlayer() == player;
    EXPECT_EQ(kept, perRegion) << "region " << i << " lost its views at the removal";
  }
  // Remove All leaves no view.
  layout->doRemoveAll();
  settle();
  EXPECT_EQ(regionViews().size(), 0u);
}
