// The player as the editor's model of one file: the defaults without a
// file, the information with one, names through the project, the
// notifications it follows or ignores, hand-offs, CD-Text and MIDI
// messages, the auto-zero hook and the "bookmark" of its archive.
#include <gtest/gtest.h>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XAudioSelection.h"
#include "core/XAudioBufferUser.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XBREVEffectSVFilter.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "players/PlayerTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "players/XAudioFilePlayerProjectLink.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "../engine/SourceTestSupport.h"

using namespace playertest;

namespace {

class PlayerModel : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    path = dir.file("take one.wav");
    ASSERT_EQ(0, sox("-n -r 48000 -c 2 -b 24 '" + path + "' synth 0.5 sine 300 sine 200 vol 0.5"));
  }
  void TearDown() override {
    for (auto& p : players) p->dispose();
    players.clear();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  Ref<XAudioFilePlayer> keep(const Ref<XAudioFilePlayer>& p) {
    players.push_back(p);
    return p;
  }
  Ref<XAudioFilePlayer> withFile() { return keep(XAudioFilePlayer::initByAudioFile(openFile(path), 2, 0)); }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  std::string path;
  std::vector<Ref<XAudioFilePlayer>> players;
};

}  // namespace

TEST_F(PlayerModel, WithoutAFileThePlayerAnswersTheDefaults) {
  auto p = keep(makeRef<XAudioFilePlayer>(1, 0));
  EXPECT_FALSE(p->hasAudioFile());
  EXPECT_FALSE(p->isEditable());
  EXPECT_EQ(p->numOfFrames(), 0u);
  EXPECT_EQ(p->sampleRate(), 44100.0);
  EXPECT_EQ(p->audioFileBitDepth(), 24);
  EXPECT_EQ(p->audioFileName(), "Empty");
  EXPECT_EQ(p->audioFilePath(), "-");
  EXPECT_EQ(p->audioFileFormat(), "-");
  EXPECT_EQ(p->audioFileNumOfChannels(), 1u);
  EXPECT_FALSE(p->audioFileURL());
  EXPECT_FALSE(p->isThereAudioSelection());
  EXPECT_EQ(p->getOverviews(nullptr, 10), kCXErrIErr);
  EXPECT_EQ(p->rebuildGraphicOverview(), kCXErrIErr);
  EXPECT_EQ(p->rebuildGraphicOverview(0, 10), kCXErrIErr);
  EXPECT_EQ(p->limitToAudioFileNumOfFrames(777), 777u);
  uint32_t got = 1;
  EXPECT_EQ(p->read(nullptr, 2, 16, &got, 0, false, 1, false, true), kCXErrIErr);
  // A mono player still gets two channels of work buffers; no chain without slots.
  EXPECT_EQ(p->audioBufferHelper()->numOfChannels(), 2u);
  EXPECT_EQ(p->audioBufferHelper()->numOfBuffers(), 3u);
  EXPECT_FALSE(p->audioSendsManager());
  // The scrub filter is a switched-on low-pass of one stage.
  ASSERT_TRUE(p->audioScrubLPFilter());
  EXPECT_TRUE(p->audioScrubLPFilter()->isON());
  EXPECT_EQ(p->audioScrubLPFilter()->filterType(), 0);
  EXPECT_EQ(p->audioScrubLPFilter()->filterSlope(), 1);
  auto six = keep(makeRef<XAudioFilePlayer>(6, 4));
  EXPECT_EQ(six->audioBufferHelper()->numOfChannels(), 6u);
  ASSERT_TRUE(six->audioSendsManager());
  EXPECT_TRUE(six->audioSendsManager()->isON());
  EXPECT_EQ(six->audioSendsManager()->numOfEffects(), 4u) << "four slots";
  EXPECT_EQ(six->audioSendsManager()->slot(0)->currentAudioEffectID(), 0) << "all empty";
}

TEST_F(PlayerModel, WithAFileThePlayerAnswersFromTheFile) {
  auto p = withFile();
  EXPECT_TRUE(p->hasAudioFile());
  EXPECT_TRUE(p->isEditable());
  EXPECT_EQ(p->numOfFrames(), 24000u);
  EXPECT_EQ(p->sampleRate(), 48000.0);
  EXPECT_EQ(p->audioFileBitDepth(), 24);
  EXPECT_EQ(p->audioFileName(), "take one.wav");
  EXPECT_EQ(p->title()->toUTF8(), "take one");
  EXPECT_TRUE(p->isUsingURL(CfURL::fromFilePath(path).get()));
  EXPECT_EQ(p->checkMaxFrameValue(99999), 23999u);
  // The whole file without a selection; a copy the selection no longer touches.
  Ref<XAudioSelection> all = p->audioSelectionToProcess();
  EXPECT_EQ(all->channelCode(), -1);
  EXPECT_EQ(all->length(), 24000u);
  p->setAudioSelection(100, 200);
  Ref<XAudioSelection> copy = p->audioSelectionToProcess();
  p->setAudioSelection(5000, 10);
  EXPECT_EQ(copy->start(), 100u);
  // A go-to past the selection's end lands on its last frame.
  p->setAudioSelection(1000, 500);
  p->doGoTo(9000);
  EXPECT_EQ(p->currentPosition(), 1499u);
  // The synchronous read gives the file's frames.
  Channels file = readChannels(path);
  std::vector<float> l(256), r(256);
  float* at[2] = {l.data(), r.data()};
  uint32_t got = 0;
  ASSERT_EQ(p->read(at, 2, 256, &got, 3000, false, 1, false, true), 0);
  EXPECT_EQ(got, 256u);
  EXPECT_EQ(maxDiff(l, 0, 256, file[0], 3000), 0.0);
  EXPECT_EQ(p->read(at, 2, 9000, &got, 0, false, 1, false, true), kCXErrParam) << "more than a buffer";
}

TEST_F(PlayerModel, AutoZeroMovesOnlyWhenItShould) {
  auto p = withFile();
  Channels file = readChannels(path);
  // A frame well inside a half period of the 300 Hz left channel.
  const uint64_t f = 1000;
  struct Case {
    bool on;
    uint64_t frame;
    int32_t channel;
    bool moves;
  } cases[] = {
      {false, f, 0, false},     // the setting is off
      {true, 24000, 0, false},  // at the end
      {true, f, 2, false},      // no such channel on a stereo file
      {true, f, 0, true},       // channel 0
      {true, f, -1, true},      // every channel
  };
  for (const Case& c : cases) {
    manager->setAutoZero(c.on);
    const uint64_t z = p->checkAutoZero(c.frame, c.channel);
    if (!c.moves) {
      EXPECT_EQ(z, c.frame) << c.on << " " << c.frame << " " << c.channel;
    } else {
      EXPECT_LT(z, c.frame);
      // A sign change lies between the frame found and the next.
      EXPECT_TRUE(file[0][z] == 0.0f || (file[0][z] > 0) != (file[0][z + 1] > 0) || c.channel == -1) << z;
    }
  }
}

TEST_F(PlayerModel, NamesComeThroughTheProjectAndItsNotificationsAreFollowedOrIgnored) {
  auto p = withFile();
  auto list = makeRef<XAudioDocsListController>();
  list->setProjectBundleURL(CfURL::fromFilePath(dir.file("song.brevproj"), true));
  Ref<CfURL> imported = CfURL::fromFilePath(dir.file("song.brevproj/Audio Files/imported.wav"));
  auto item =
      makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("Lead vocal"), CfURL::fromFilePath(path), imported);
  list->addAudioFileItem(item);
  p->setDocsListController(list);
  EXPECT_EQ(p->title()->toUTF8(), "Lead vocal");
  EXPECT_EQ(p->audioFileProjectName()->toUTF8(), "Lead vocal");
  EXPECT_EQ(p->sourceAudioFileName(), "imported.wav");
  EXPECT_EQ(p->sourceAudioFilePathDescForGUI(), "Hidden (Imported into the Project Bundle)");

  auto log = makeRef<enginetest::MessageLog>();
  p->addReceiver(log);
  // Another project's list, or an item of another file: nothing changes.
  auto other = makeRef<XAudioDocsListController>();
  other->addAudioFileItem(item);
  other->renameAudioFileItem(item, CfString::fromUTF8("Elsewhere"));
  EXPECT_EQ(p->title()->toUTF8(), "Lead vocal");
  auto stranger = makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("x"), CfURL::fromFilePath(dir.file("x.wav")),
                                                       Ref<CfURL>());
  list->addAudioFileItem(stranger);
  list->renameAudioFileItem(stranger, CfString::fromUTF8("Stranger"));
  EXPECT_EQ(log->count(kXAudioFilePlayerAudioFileChanged), 0);
  list->renameAudioFileItem(item, CfString::fromUTF8("Lead vocal 2"));
  EXPECT_EQ(p->title()->toUTF8(), "Lead vocal 2");
  EXPECT_EQ(log->count(kXAudioFilePlayerAudioFileChanged), 1);

  // CD-Text: a key change of the record and the MIDI parameters are announced.
  Ref<XAudioCDTextRecord> record = p->audioCDTextRecord();
  ASSERT_TRUE(record);
  // The rename above set the title, the record's title with it.
  EXPECT_EQ(log->count(kXAudioFilePlayerCDTextRecordChanged), 1);
  record->setCdTextPerformer(CfString::fromUTF8("Someone"));
  EXPECT_EQ(log->count(kXAudioFilePlayerCDTextRecordChanged), 2);
  EXPECT_EQ(log->count(kXAudioCDTextRecordChanged), 2);
  record->setId3Album(CfString::fromUTF8("No CD-Text key"));
  EXPECT_EQ(log->count(kXAudioFilePlayerCDTextRecordChanged), 2);
  p->setAudioMIDIPrms(makeRef<XAudioMIDIPrms>());
  EXPECT_EQ(log->count(kXAudioFilePlayerMIDIPrmsChanged), 1);
  p->setAudioMIDIPrms({});
  EXPECT_EQ(log->count(kXAudioFilePlayerMIDIPrmsChanged), 1) << "nil does nothing";
  p->removeReceiver(log.get());

  // A list without a project has nothing to load into the CD layout; the
  // batch processor refuses a file that is not on the disk (the imported
  // copy named above is not). A file without generic markers hands nothing
  // over; one with a marker reaches the CD layout's markers import.
  EXPECT_EQ(p->audioFileToAudioCDLayout(nullptr), kCXErrNilP);
  EXPECT_EQ(p->audioFileToBatchProcessor(nullptr), kCXErrIErr);
  EXPECT_EQ(p->audioFileMarkersToAudioCDLayout(), 0);
  p->addGenericMarkerAt(100);
  EXPECT_EQ(p->audioFileMarkersToAudioCDLayout(), 0);
  p->setDocsListController({});
}

// The project layer installs the players' link at start-up; without it a
// player in a list names itself after its file and hands nothing over.
TEST_F(PlayerModel, WithoutTheProjectLinkAPlayerInAListActsAsOneOutsideAnyProject) {
  auto p = withFile();
  auto list = makeRef<XAudioDocsListController>();
  auto item =
      makeRef<XAudioDocsListAudioFileItem>(CfString::fromUTF8("Lead vocal"), CfURL::fromFilePath(path), Ref<CfURL>());
  list->addAudioFileItem(item);
  XAudioFilePlayerProjectLink* link = XAudioFilePlayerProjectLink::install(nullptr);
  ASSERT_TRUE(link);
  p->setDocsListController(list);
  EXPECT_EQ(p->title()->toUTF8(), "take one");
  EXPECT_FALSE(p->audioFileProjectName());
  EXPECT_FALSE(p->isInDocsList());
  EXPECT_EQ(p->audioFileToAudioCDLayout(nullptr), kCXErrNilP);
  EXPECT_EQ(p->audioFileToBatchProcessor(nullptr), kCXErrNilP);
  EXPECT_EQ(p->showOnTheFinder({}), kCXErrIErr);
  list->renameAudioFileItem(item, CfString::fromUTF8("Renamed"));
  EXPECT_EQ(p->title()->toUTF8(), "take one");

  // Installed again, the same player follows its list at once.
  XAudioFilePlayerProjectLink::install(link);
  EXPECT_EQ(p->audioFileProjectName()->toUTF8(), "Renamed");
  p->syncTitleToProjectAudioFileItem();
  EXPECT_EQ(p->title()->toUTF8(), "Renamed");
  p->setDocsListController({});
}

TEST(DocsList, AURLIsInsideThePackageOnlyWhenItsResolvedPathIs) {
  auto list = makeRef<XAudioDocsListController>();
  EXPECT_FALSE(list->isSourceAudioFileURLIntoProjectBundle(CfURL::fromFilePath("/p/x.brevproj/a.wav").get()));
  list->setProjectBundleURL(CfURL::fromFilePath("/p/x.brevproj", true));
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {
      {"/p/x.brevproj/Audio Files/a.wav", true}, {"/p/x.brevproj/./a.wav", true},
      {"/p/x.brevproj/../y/a.wav", false},       {"/p/x.brevproj", false},
      {"/p/x.brevprojX/a.wav", false},           {"/elsewhere/a.wav", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list->isSourceAudioFileURLIntoProjectBundle(CfURL::fromFilePath(c.path).get()), c.inside) << c.path;
}

TEST_F(PlayerModel, TheBookmarkKeepsAPathInsideThePackageAndRefusesOneThatLeavesIt) {
  Ref<CfURL> package = CfURL::fromFilePath(dir.file("p.brevproj"), true);
  Ref<CfURL> inside = CfURL::fromFilePath(dir.file("p.brevproj/Audio Files/a.wav"));
  Ref<CfData> b = XAudioFilePlayer::bookmarkData(inside.get(), package.get());
  ASSERT_TRUE(b);
  // A moved package resolves the relative path against its new place.
  Ref<CfURL> moved = CfURL::fromFilePath(dir.file("moved.brevproj"), true);
  EXPECT_EQ(XAudioFilePlayer::resolveBookmark(b.get(), moved.get())->path(),
            dir.file("moved.brevproj/Audio Files/a.wav"));
  EXPECT_EQ(XAudioFilePlayer::resolveBookmark(b.get(), nullptr)->path(), inside->path());
  // A doctored relative path that climbs out falls back to the absolute one.
  Ref<CfDictionary> evil = CfDictionary::make();
  evil->setObject("path", CfString::fromUTF8("/tmp/a.wav"));
  evil->setObject("relativePath", CfString::fromUTF8("../../etc/passwd"));
  std::vector<uint8_t> bytes = PropertyList::serialize(evil.get(), PropertyList::Format::XML);
  Ref<CfData> bad = CfData::fromVector(bytes);
  EXPECT_EQ(XAudioFilePlayer::resolveBookmark(bad.get(), package.get())->path(), "/tmp/a.wav");
  // Damaged data and relative absolute paths resolve to nothing.
  const char junk[] = "not a property list";
  EXPECT_FALSE(XAudioFilePlayer::resolveBookmark(CfData::make(junk, sizeof junk).get(), package.get()));
  evil->setObject("path", CfString::fromUTF8("relative/a.wav"));
  evil->removeObjectForKey("relativePath");
  bytes = PropertyList::serialize(evil.get(), PropertyList::Format::XML);
  EXPECT_FALSE(XAudioFilePlayer::resolveBookmark(CfData::fromVector(bytes).get(), package.get()));
}

TEST_F(PlayerModel, ThePitchRatioIsClippedAndCarriesTheRateAndTheScrubVelocity) {
  auto p = withFile();
  p->setIsON(true);
  struct Case {
    float set, stored;
  } cases[] = {{0.0f, 0.01f}, {3.0f, 2.0f}, {1.25f, 1.25f}};
  for (const Case& c : cases) {
    p->setCurrentPitchRatio(c.set);
    EXPECT_FLOAT_EQ(p->currentPitchRatio(), c.stored);
  }
  // The scrub cutoff follows the distance from 1, within 0.2 ... 1.
  p->setCurrentPitchRatio(1.05f);
  EXPECT_FLOAT_EQ(p->audioScrubLPFilter()->filterCutoff(), 0.2f);
  p->setCurrentPitchRatio(1.0f);
  EXPECT_DOUBLE_EQ(p->playbackPitchRatio(44100.0f), 48000.0 / 44100.0);
  EXPECT_DOUBLE_EQ(p->playbackPitchRatio(0.0f), 1.0);
  p->doPlay(1);
  p->doStartFastForward();
  EXPECT_DOUBLE_EQ(p->playbackPitchRatio(48000.0f), 2.0);
  p->doAudioScrub();
  p->setCurrentPitchRatio(0.75f);
  EXPECT_DOUBLE_EQ(p->playbackPitchRatio(48000.0f), 0.25);
  EXPECT_EQ(p->playbackDirection(), -1) << "below 1.0 scrubs backward";
  p->setCurrentPitchRatio(1.0f);
  EXPECT_DOUBLE_EQ(p->playbackPitchRatio(48000.0f), 0.0);
  // Standing still gives silence of the whole buffer.
  Renderer r(2, 128);
  uint32_t got = 0;
  onAudioThread([&] { got = r.fill(*p, 48000.0f); });
  EXPECT_EQ(got, 128u);
  for (float v : r.scratch[0]) EXPECT_EQ(v, 0.0f);
  p->doStop(false);
}

TEST_F(PlayerModel, AnArchivedPlayerOpensItsFileAgainFromTheBookmark) {
  auto p = withFile();
  p->addGenericMarkerAt(1234);
  std::string err;
  std::vector<uint8_t> bytes = KeyedArchiver::archivedData(p, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  XAudioFilePlayer::registerArchiveClass();
  CfRef back = KeyedUnarchiver::unarchive(bytes, {XAudioFilePlayer::kClassName}, &err);
  auto* q = dynamic_cast<XAudioFilePlayer*>(back.get());
  ASSERT_TRUE(q) << err;
  EXPECT_TRUE(q->hasAudioFile());
  EXPECT_EQ(q->audioFilePath(), path);
  EXPECT_EQ(q->numOfFrames(), 24000u);
  EXPECT_EQ(q->numOfGenericMarkers(), 0) << "the file's own markers are the ones that count";
  EXPECT_FALSE(q->mustFillOutputAudioBuffers());
  q->dispose();
}
