// What the DDP image and the burner read of a CD track.
#include <gtest/gtest.h>

#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"

namespace {

class CDTrack : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  Ref<XFrameworkManager> manager;
};

TEST_F(CDTrack, NewTrackTakesACopyOfTheRecordAndTheSettingsFlags) {
  manager->setAudioCDPE_On(true);
  manager->setAudioCDCP_On(false);
  manager->setAudioCDPerformer(CfString::fromUTF8("Default Singer"));
  auto record = makeRef<XAudioCDTextRecord>();
  record->setCdTextTitle(CfString::fromUTF8("Song"));
  auto t = makeRef<XAudioCDTrack>(88200, 100000, record.get());
  EXPECT_EQ(t->cdTrackStart(), 88200u);
  EXPECT_EQ(t->cdTrackPause(), 88200u);  // no longer than the start
  EXPECT_EQ(t->pauseMarker()->position(), 0u);
  EXPECT_EQ(t->startMarker()->markerType(), 6);
  EXPECT_EQ(t->pauseMarker()->markerType(), 7);
  EXPECT_EQ(t->startMarker()->markerName()->toUTF8(), "Song");
  EXPECT_TRUE(t->preEmphasis());
  EXPECT_FALSE(t->copyProtection());
  EXPECT_FALSE(t->cdTrackPauseLocked());
  EXPECT_EQ(t->preGapMode(), 0);
  EXPECT_NE(t->audioCDTextRecord().get(), record.get());
  EXPECT_EQ(t->audioCDTextRecord()->cdTextTitle()->toUTF8(), "Song");
  EXPECT_NE(makeRef<XAudioCDTrack>(0, 0, nullptr)->uniqueID(), t->uniqueID());
  EXPECT_EQ(makeRef<XAudioCDTrack>(0, 0, nullptr)->audioCDTextRecord()->cdTextPerformer()->toUTF8(), "Default Singer");
}

TEST_F(CDTrack, MovingTheStartKeepsThePauseInside) {
  struct Case {
    bool locked;
    uint64_t newStart;
    uint64_t start, pause, pauseMarker;
  };
  const Case cases[] = {
      {false, 200000, 200000, 88200, 111800},
      {false, 50000, 50000, 50000, 0},    // the pause shrinks to the start
      {true, 50000, 100000, 88200, 11800},  // a locked pause refuses a start below it
      {true, 90000, 90000, 88200, 1800},
  };
  for (const Case& c : cases) {
    auto t = makeRef<XAudioCDTrack>(100000, 88200, nullptr);
    t->setCdTrackPauseLocked(c.locked);
    t->setCdTrackStart(c.newStart);
    EXPECT_EQ(t->cdTrackStart(), c.start) << c.newStart;
    EXPECT_EQ(t->cdTrackPreGap(), c.pause) << c.newStart;
    EXPECT_EQ(t->pauseMarker()->position(), c.pauseMarker) << c.newStart;
  }
}

}  // namespace
