// Files inserted between two regions, with the settings' defaults as the
// program registers them (the pause mode AUTO, a two-second pause): each
// takes the pause asked for or the default, opens its own track there, and
// several inserted at one index in turn keep their order.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutTestSupport.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "support/TempDir.h"

namespace {

// The parameter picks the edit mode: false runs a case in Easy, true in Advanced. Every case
// starts from the same two tracks: a fills frames 88200 to 132300 and b starts one pause later at
// 220500, so index 1 is the gap between them.
class LayoutInsertBetween : public ::testing::TestWithParam<bool> {
protected:
  // Two seconds at 44100 frames per second, the pause that a request of -1 resolves to.
  static constexpr uint64_t kP = 88200;
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    // Both edit modes: Easy as the program starts, Advanced as a person switches.
    manager->setAudioCDEasyMode(!GetParam());
    // The manager has to be the default one before the layout is made, because a layout takes its
    // edit mode from the settings when it is constructed.
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    for (const char* name : {"a", "b", "x", "y", "z"}) {
      const std::string path = dir.file(std::string(name) + ".wav");
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + path + "' synth 1 sine 440"));
    }
    layout = makeRef<XAudioCDLayout>(2, 0);
    for (const char* name : {"a", "b"}) {
      Ref<XError> error;
      // A pause of -1 asks for the default, and true gives the region a track of its own.
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(url(name).get(), -1, nullptr, CfString::fromUTF8(name), true,
                                                   nullptr, &error));
    }
  }
  void TearDown() override {
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The name must be one of those rendered in SetUp, since nothing here creates the file.
  Ref<CfURL> url(const std::string& name) { return CfURL::fromFilePath(dir.file(name + ".wav")); }
  // Regions as title@offset, tracks as start/pause.
  std::string state() {
    // One string holds order, offsets and pauses together, so a single comparison catches a region
    // that moved without its track or a track that moved without its region.
    std::ostringstream s;
    for (const auto& r : layout->audioCDRegionsList()) s << r->title() << "@" << r->offset() << " ";
    s << "|";
    for (const auto& t : layout->cdTracksList()) s << " " << t->cdTrackStart() << "/" << t->cdTrackPause();
    return s.str();
  }

  // Members are destroyed in reverse order, so the directory outlives the layout that refers to
  // its files.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  layouttest::ScriptedAlerts alerts;
};

TEST_P(LayoutInsertBetween, TheDefaultsAreTheProgramsOwn) {
  EXPECT_EQ(layout->defaultCDTrackPauseFrameLength(), kP);
  EXPECT_TRUE(XAudioCDLayout::defaultCdTrackPreGapModeIsToAUTO());
  EXPECT_EQ(state(), "a@88200 b@220500 | 88200/88200 220500/88200");
}

TEST_P(LayoutInsertBetween, AFileTakesTheAskedOrTheDefaultPause) {
  const struct {
    int32_t pauseMs;
    // -1 and 0 differ: -1 means the default of 88200 frames, 0 really means no pause. The others
    // convert at 44.1 frames per millisecond, so 500 gives 22050 and 3000 gives 132300.
    uint64_t pause;
  } cases[] = {{-1, kP}, {0, 0}, {500, 22050}, {3000, 132300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pauseMs);
    // A fresh layout for each row, so that index 1 is again the gap between a and b and not a
    // place next to an earlier x.
    SetUp();
    Ref<XError> error;
    ASSERT_TRUE(layout->insertAudioCDRegionByURL(url("x").get(), 1, c.pauseMs, nullptr, CfString::fromUTF8("x"), true,
                                                 nullptr, &error))
        << (error ? error->localizedDescription() : std::string());
    // Region a ends at 88200 + 44100 = 132300. With 500 ms, x starts at 132300 + 22050 = 154350
    // and b moves to 154350 + 44100 + 88200 = 286650, keeping its own pause whatever x was given.
    const uint64_t x = 132300 + c.pause, b = x + 44100 + kP;
    std::ostringstream expected;
    expected << "a@88200 x@" << x << " b@" << b << " | 88200/88200 " << x << "/" << c.pause << " " << b << "/" << kP;
    EXPECT_EQ(state(), expected.str());
    // The inserted region becomes the current one.
    EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
    TearDown();
  }
}

TEST_P(LayoutInsertBetween, FilesInsertedInTurnAtOneGapKeepTheirOrder) {
  int64_t index = 1;
  for (const char* name : {"x", "y", "z"}) {
    Ref<XError> error;
    // The index grows with each file, so y goes in after x and z after y. Repeating index 1 would
    // put each new file before the last one. Every insertion pushes b back by 44100 + 88200 =
    // 132300 frames, from 220500 to 617400 after three.
    ASSERT_TRUE(layout->insertAudioCDRegionByURL(url(name).get(), index++, -1, nullptr, CfString::fromUTF8(name), true,
                                                 nullptr, &error))
        << name << ": " << (error ? error->localizedDescription() : std::string());
  }
  EXPECT_EQ(state(),
            "a@88200 x@220500 y@352800 z@485100 b@617400 | 88200/88200 220500/88200 352800/88200 485100/88200 "
            "617400/88200");
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 3);
}

// A split after every pause was set to 0 takes the default pause, as the
// split command does whatever the other tracks' pauses are.
TEST(LayoutSplitAfterPausesZero, TheNewTrackTakesTheDefaultPause) {
  brevtest::TempDir dir;
  auto manager = makeRef<XFrameworkManager>();
  manager->setAudioCDEasyMode(false);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  const std::string path = dir.file("long.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 '" + path + "' synth 6 sine 440"));
  auto layout = makeRef<XAudioCDLayout>(2, 0);
  layouttest::ScriptedAlerts alerts;
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(
        layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), -1, nullptr, {}, true, nullptr, nullptr));
  layout->setAllCdTracksPause(0, true, false);
  ASSERT_EQ(layout->cdTrackPause(1), 0u);
  // The offset is read after the pauses changed, so the split falls three seconds into the second
  // six-second region wherever that region now lies.
  const uint64_t f = layout->audioCDRegionAtIndex(1)->offset() + 3 * 44100;
  layout->splitCDTrackAt(f);
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  EXPECT_EQ(layout->cdTrackStart(2), f);
  EXPECT_EQ(layout->cdTrackPause(2), layout->defaultCDTrackPauseFrameLength());
  // The literal is checked beside the layout's own default, so a wrong default cannot agree with
  // itself and pass.
  EXPECT_EQ(layout->cdTrackPause(2), 88200u);
  EXPECT_EQ(layout->cdTrackPause(1), 0u) << "the other pauses stay as set";
  // The message is evaluated only when the check fails, so shown[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  layout->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
}

// Bool() yields false and true, and the lambda names them to match the negation in SetUp: false is
// Easy.
INSTANTIATE_TEST_SUITE_P(EditModes, LayoutInsertBetween, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Advanced" : "Easy"; });

}  // namespace
