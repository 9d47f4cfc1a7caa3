// The layout's own state: a fresh layout, its conversions, the cursor mode
// and disc record messages, the observations it ends, and the master
// transport it obeys.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "editing/XMasterTransport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using layouttest::RecordingReceiver;

// The settings manager is installed before any layout exists, with a pause of 2000 ms, so the
// frame counts expected below follow from that value: 2 s * 44100 = 88200.
class LayoutModel : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDPauseLength(2000);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }
  Ref<XFrameworkManager> manager;
};

TEST_F(LayoutModel, AFreshLayoutAndItsConversions) {
  manager->setAudioCDEasyMode(true);
  auto layout = makeRef<XAudioCDLayout>(2, 0);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 0);
  EXPECT_EQ(layout->numOfCDTracks(), 0);
  EXPECT_EQ(layout->audioCDLength(), 0u);
  // INT64_MAX stands for no current region or track. The index at playback, by contrast, is 0 even
  // on an empty layout, so 0 there does not prove that a region exists.
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), INT64_MAX);
  EXPECT_EQ(layout->currentCDTrackIndex(), INT64_MAX);
  EXPECT_EQ(layout->audioCDSampleRate(), 44100.0);
  EXPECT_EQ(layout->title()->toUTF8(), "AudioCD Layout");
  EXPECT_TRUE(layout->isAudioCDLayoutEmpty());
  EXPECT_EQ(layout->editMode(), 0) << "Easy in the settings";
  EXPECT_EQ(layout->audioCDRegionIndexAtPlayback(), 0);
  EXPECT_FALSE(layout->currentAudioCDRegion());

  EXPECT_EQ(layout->msecsToFrames(2000), 88200);
  // 0.01 ms is 0.441 frames, which comes out as 0.
  EXPECT_EQ(layout->msecsToFrames(0.01), 0);
  // 588 frames are 1/75 of a second, so 588 / 44.1 = 13.33 ms.
  EXPECT_NEAR(layout->framesToMSecs(588), 13.3333333, 1e-6);
  EXPECT_EQ(layout->firstCDTrackPauseFrameLength(), 88200u);
  // The same two seconds at another rate: 2 * 48000 = 96000.
  EXPECT_EQ(layout->firstCDTrackPauseFrameLength(48000.0f), 96000u);
  EXPECT_EQ(layout->defaultCDTrackPauseFrameLength(), 88200u);
  // Without the disc pre-gap the first track has no pause, although the default pause setting is
  // still 2000 ms.
  layout->setUseRedBookDiscPreGapForFirstCDAudioRegion(false);
  EXPECT_EQ(layout->firstCDTrackPauseFrameLength(), 0u);
  EXPECT_EQ(XAudioCDLayout::defaultCdTrackPause(), 2000.0f);

  manager->setAudioCDEasyMode(false);
  // A new layout is needed to see the changed setting, as the mode is taken at construction.
  EXPECT_EQ(makeRef<XAudioCDLayout>(2, 0)->editMode(), 1);

  Ref<CfDictionary> defaults = CfDictionary::make(true);
  XAudioCDLayout::registerDefaultSettings(*defaults);
  // Only the presence of the keys is checked, not the values registered under them.
  EXPECT_TRUE(defaults->objectForKey(kXAudioCDLayoutDefaultCdTrackPause));
  EXPECT_TRUE(defaults->objectForKey(kXAudioCDLayoutDefaultCdTrackPreGapIsLocked));
}

TEST_F(LayoutModel, CursorModeDiscRecordAndTheWriteSettingAreAnnounced) {
  auto layout = makeRef<XAudioCDLayout>(2, 0);
  auto receiver = makeRef<RecordingReceiver>();
  layout->addReceiver(receiver);
  layout->setCursorMode(0);
  EXPECT_TRUE(receiver->messages.empty()) << "an equal mode says nothing";
  layout->setCursorMode(2);
  // Comparing the whole list proves that exactly one message was sent for the change.
  EXPECT_EQ(receiver->messages, std::vector<std::string>{kXAudioCDLayoutCursorModeChanged});

  receiver->clear();
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Disc"));
  ASSERT_EQ(receiver->count(kXAudioCDTextRecordChanged), 1u);
  // The message carries the changed record itself, so a receiver can read the new text from it.
  EXPECT_EQ(receiver->parameters.back().get(), layout->audioCDTextRecord().get());
  EXPECT_EQ(layout->title()->toUTF8(), "Disc") << "the disc title comes first";

  // A replaced record is heard no more.
  Ref<XAudioCDTextRecord> old = layout->audioCDTextRecord();
  layout->setAudioCDTextRecord(makeRef<XAudioCDTextRecord>());
  // Drops whatever the replacement itself announced, so that the count below concerns only the old
  // record.
  receiver->clear();
  old->setCdTextTitle(CfString::fromUTF8("Old"));
  EXPECT_EQ(receiver->count(kXAudioCDTextRecordChanged), 0u);

  manager->setAudioCDWriteCDTexts(true);  // the settings announce it
  EXPECT_TRUE(layout->writeAudioCDTextsToDisc());
  // The setting is announced with the same message as a text change. The count is 1 because the
  // receiver was cleared above and the old record stayed silent.
  EXPECT_EQ(receiver->count(kXAudioCDTextRecordChanged), 1u);
  layout->removeReceiver(receiver.get());
}

TEST_F(LayoutModel, AGoneLayoutObservesNothing) {
  // Observers registered once per process appear with the first layout. Making one here puts them
  // into the count taken next; otherwise they would look like leftovers of the second layout.
  makeRef<XAudioCDLayout>(2, 0)->dispose();  // the process's one-time observers
  const size_t before = NotificationCenter::defaultCenter().observerCount();
  // Declared outside the block so that the record outlives its layout and can still send a change
  // afterwards.
  Ref<XAudioCDTextRecord> record;
  {
    auto layout = makeRef<XAudioCDLayout>(2, 0);
    record = layout->audioCDTextRecord();
    // Gives the layout a track, so that anything observed on behalf of tracks must be released as
    // well.
    layout->setupFirstCDTrack(nullptr, 88200);
    layout->dispose();
  }
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), before);
  record->setCdTextTitle(CfString::fromUTF8("After"));  // reaches no dead layout
  NotificationCenter::defaultCenter().post(kXFrameworkManagerDefaultAudioCDWriteCDTexts, manager);
}

TEST_F(LayoutModel, OnlyTheMasterTransportIsObeyed) {
  auto layout = makeRef<XAudioCDLayout>(2, 0);
  auto other = makeRef<XAudioCDLayout>(2, 0);
  EXPECT_TRUE(layout->isValidMasterTransport(XMasterTransport::masterTransport().get()));
  // Another layout is accepted as an argument but refused as master, and null is refused without a
  // crash. Only the shared master transport passes.
  EXPECT_FALSE(layout->isValidMasterTransport(other.get()));
  EXPECT_FALSE(layout->isValidMasterTransport(nullptr));
}

}  // namespace
