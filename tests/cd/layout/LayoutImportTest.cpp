// The imports into the layout: an audio file's regions and markers (written
// into a WAV by our own writer) become regions and CD tracks; a DDP folder
// read by a stand-in reader becomes one project file cut at the tracks, its
// temporary copy named inside the temporary folder whatever the disc title.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <filesystem>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFilePrms.h"
#include "audiofile/XAudioMarker.h"
#include "audiofile/XAudioRegion.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "audiofile/XAudioSelection.h"
#include "core/XFileUtilities.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/LegacyAppChunkBuilder.h"
#include "support/PeakMemory.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "LayoutTestSupport.h"

namespace {

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

class FakeDDPReader : public XDDP_DDPFileManager {
public:
  Ref<CfURL> importDDPFiles(const CfURL*, XAudioCDTextRecord* disc, std::vector<Ref<XAudioCDTrack>>* tracks,
                            uint64_t* offset, uint64_t* frames, Ref<XError>*) override {
    disc->setCdTextTitle(S(title.c_str()));
    for (size_t i = 0; i < starts.size(); ++i) {
      auto rec = makeRef<XAudioCDTextRecord>();
      rec->setCdTextTitle(S(("Song " + std::to_string(i + 1)).c_str()));
      rec->setCdTextPerformer(S("Band"));
      tracks->push_back(makeRef<XAudioCDTrack>(starts[i], i == 0 ? 88200 : 0, rec.get()));
    }
    *offset = 88200;
    *frames = 0;
    return CfURL::fromFilePath(image);
  }
  std::string title, image;
  std::vector<uint64_t> starts;
};

class LayoutImport : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    layout = makeRef<XAudioCDLayout>(2, 0);
    source = dir.file("src.wav");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + source + "' synth 12 sine 300-900 vol 0.4"));
  }
  void TearDown() override {
    XAudioCDLayout::setDDPFileManagerFactory({});
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Our writer puts the markers or regions into the WAV.
  void write(const std::function<void(XAudioFilePrms&)>& fill) {
    Ref<XExtAFPhysicalFile> f = XExtAFPhysicalFile::physicalFileByURL(CfURL::fromFilePath(source).get(), 3);
    ASSERT_TRUE(f);
    fill(*f->audioFilePrms());
    ASSERT_EQ(f->saveAudioFilePrms(), 0);
    f->dispose();
  }
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  std::string source;
  layouttest::ScriptedAlerts alerts;
};

TEST_F(LayoutImport, RegionsOfAFileBecomeRegionsAndTracksNamedAfterThem) {
  write([](XAudioFilePrms& p) {
    auto regions = CfArray::make();
    regions->appendObject(makeRef<XAudioRegion>(-1, 44100, 88200, S("Verse")));
    regions->appendObject(makeRef<XAudioRegion>(-1, 200000, 0, S("Empty")));
    regions->appendObject(makeRef<XAudioRegion>(-1, 300000, 44100, S("Chorus")));
    p.setRegionsList(regions.get());
  });
  ASSERT_EQ(layout->audioFileRegionsToAudioCDLayout(CfURL::fromFilePath(source).get()), 0);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2);
  ASSERT_EQ(layout->numOfCDTracks(), 2);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->title(), "Verse");
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->title(), "Chorus");
  EXPECT_EQ(layout->cdTrackTitle(0), "Verse");
  EXPECT_EQ(layout->cdTrackTitle(1), "Chorus");
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->start(), 44100u);
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->length(), 44100u);
  // A second import into the layout asks; "Cancel" leaves it as it is.
  alerts.answers = {1002};
  ASSERT_EQ(layout->audioFileRegionsToAudioCDLayout(CfURL::fromFilePath(source).get()), 0);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 2);
  alerts.answers = {1001};  // Append
  ASSERT_EQ(layout->audioFileRegionsToAudioCDLayout(CfURL::fromFilePath(source).get()), 0);
  EXPECT_EQ(layout->numOfAudioCDRegions(), 4);
}

TEST_F(LayoutImport, MarkersCutTheFileIntoAbuttingRegionsAndAShortGapGetsNoPause) {
  write([](XAudioFilePrms& p) {
    auto markers = CfArray::make();
    markers->appendObject(makeRef<XAudioMarker>(441000, S("Late"), -1, 0));
    markers->appendObject(makeRef<XAudioMarker>(0, S("Intro"), -1, 0));
    markers->appendObject(makeRef<XAudioMarker>(485100, S("Short"), -1, 0));
    p.setGenericMarkersList(markers.get());
  });
  manager->setAudioCDPauseLength(2000);
  // The third marker lies 1 s after the second: the warning, then "Continue".
  alerts.answers = {1000};
  ASSERT_EQ(layout->audioFileMarkersToAudioCDLayout(CfURL::fromFilePath(source).get()), 0);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("PreGap"), std::string::npos);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  const char* names[] = {"Intro", "Late", "Short"};
  const uint64_t starts[] = {0, 441000, 485100};
  for (int64_t i = 0; i < 3; ++i) {
    auto r = layout->audioCDRegionAtIndex(i);
    EXPECT_EQ(r->title(), names[i]);
    EXPECT_EQ(r->start(), starts[i]);
    if (i > 0) {
      EXPECT_EQ(r->offset(), layout->audioCDRegionAtIndex(i - 1)->endFrameValue()) << i;
    }
  }
  EXPECT_EQ(layout->cdTrackTitle(2), "Short");
  EXPECT_EQ(layout->cdTrackPause(2), 0u);
}

TEST_F(LayoutImport, AnOlderDiscImageBecomesItsTracksAndAFileAtAnotherRateIsRefused) {
  auto project = makeRef<XAudioProjectDocument>();
  std::filesystem::create_directories(dir.file("AudioFiles"));
  project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
  XAudioProjectDocument::setCurrentAudioProject(project);
  auto list = makeRef<XAudioDocsListController>();
  layout->setDocsListController(list);
  const std::string image = dir.file("image.aiff"), other = dir.file("other.aiff");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + image + "' synth 6 sine 440 vol 0.4"));
  ASSERT_EQ(0, layouttest::sox("-n -r 48000 -c 2 -b 16 '" + other + "' synth 1 sine 440 vol 0.4"));
  for (const std::string& path : {image, other}) {
    brevtest::LegacyChunk chunk(4.5f);
    chunk.count(0);
    chunk.count(2);
    chunk.region(88200, 176400, "first");
    chunk.region(177400, 264600, "second");
    chunk.count(3);
    chunk.cdText("the disc", 1);
    chunk.cdText("track one", 2);
    chunk.cdText("track two", 3);
    ASSERT_TRUE(chunk.appendToAIFF(path));
  }
  EXPECT_FALSE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(other).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("not a Brevane v4 audio CD-ROM image"), std::string::npos);
  EXPECT_TRUE(layout->isAudioCDLayoutEmpty());

  ASSERT_TRUE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(image).get()));
  ASSERT_EQ(layout->numOfCDTracks(), 2);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2);
  EXPECT_EQ(layout->audioCDTextRecord()->cdTextTitle()->toUTF8(), "the disc");
  EXPECT_EQ(layout->cdTrackTitle(0), "track one");
  EXPECT_EQ(layout->cdTrackTitle(1), "track two");
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->title(), "track two");
  EXPECT_EQ(layout->cdTrackStart(0), 88200u);
  EXPECT_EQ(layout->cdTrackStart(1), 177400u);
  EXPECT_EQ(layout->cdTrackPause(1), 1000u);
  EXPECT_EQ(layout->audioCDRegionAtIndex(0)->start(), 88200u);
  EXPECT_EQ(layout->audioCDRegionAtIndex(1)->offset(), 177400u);
  EXPECT_EQ(layout->audioCDLength(), 264600u);
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

// Counts the whole-layout states written for undo steps.
class StateCountingLayout : public XAudioCDLayout {
public:
  StateCountingLayout() : XAudioCDLayout(2, 0) {}
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override {
    ++states;
    return XAudioCDLayout::prepareUndoState(state, error, userData);
  }
  int states = 0;
};

// An older disc image (44.1 kHz AIFF with the older application chunk) of
// `regions` regions of `frames` frames each after the disc's first pause,
// each with its track's CD-Text.
Ref<CfURL> olderDiscImage(const brevtest::TempDir& dir, const std::string& name, uint32_t regions, uint32_t frames) {
  const std::string path = dir.file(name);
  EXPECT_TRUE(brevtest::writeOlderDiscImage(path, regions, frames));
  return CfURL::fromFilePath(path);
}

// The current project (kept alive by the caller), with its audio-files
// folder, for an import.
Ref<XAudioDocsListController> importProject(const brevtest::TempDir& dir, Ref<XAudioProjectDocument>* project) {
  *project = makeRef<XAudioProjectDocument>();
  std::filesystem::create_directories(dir.file("AudioFiles"));
  (*project)->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
  XAudioProjectDocument::setCurrentAudioProject(*project);
  return makeRef<XAudioDocsListController>();
}

// An older disc image of many regions: one undo state for the whole import
// (a state per cut made it quadratic), which brings the earlier layout
// back. More regions than a layout holds refuse the file, the layout
// untouched.
TEST_F(LayoutImport, AnOlderDiscImageOfManyRegionsImportsInOneUndoStep) {
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  auto counting = makeRef<StateCountingLayout>();
  counting->setDocsListController(list);
  constexpr uint32_t kRegions = 150, kFrames = 1000;
  ASSERT_TRUE(counting->appendAudioCDRegionByURL(CfURL::fromFilePath(source).get(), -1, nullptr, S("Before"), true,
                                                 nullptr, nullptr));
  Ref<UndoManager> undo = counting->undoManager();
  undo->endEventGroup();
  undo->removeAllActions();
  counting->states = 0;
  alerts.answers = {kAlertFirstButtonReturn};  // "Proceed"
  ASSERT_TRUE(counting->importBREVv4CDROMImageFile(olderDiscImage(dir, "many.aiff", kRegions, kFrames).get()));
  undo->endEventGroup();
  EXPECT_EQ(counting->states, 1);
  EXPECT_EQ(undo->undoCount(), 1u);
  ASSERT_EQ(counting->numOfAudioCDRegions(), int64_t(kRegions));
  EXPECT_EQ(counting->numOfCDTracks(), int64_t(kRegions));
  EXPECT_EQ(counting->audioCDRegionAtIndex(kRegions - 1)->title(), "t" + std::to_string(kRegions - 1));
  ASSERT_TRUE(undo->undo());
  ASSERT_EQ(counting->numOfAudioCDRegions(), 1);
  EXPECT_EQ(counting->audioCDRegionAtIndex(0)->title(), "Before");

  // One region more than a layout holds: refused before the question.
  alerts.shown.clear();
  const uint32_t tooMany = uint32_t(XAudioCDLayout::kMaxNumOfAudioCDRegions) + 1;
  EXPECT_FALSE(counting->importBREVv4CDROMImageFile(olderDiscImage(dir, "too-many.aiff", tooMany, kFrames).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("Sorry, an error happened importing this Audio File"), std::string::npos);
  EXPECT_EQ(counting->numOfAudioCDRegions(), 1) << "the layout stays as it was";
  counting->setDocsListController({});
  counting->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
}

// A layout of the most regions it holds, imported and only loaded, costs
// memory in proportion to the regions' descriptions: a region's read
// buffers are made when it plays or renders, and a render of a few of them
// reads their frames as sox cuts them from the image.
TEST_F(LayoutImport, AnOlderDiscImageOfTheMostRegionsImportsWithin200MB) {
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  layout->setDocsListController(list);
  constexpr uint32_t kRegions = uint32_t(XAudioCDLayout::kMaxNumOfAudioCDRegions), kFrames = 600;
  Ref<CfURL> image = olderDiscImage(dir, "most.aiff", kRegions, kFrames);
  brevtest::PeakMemory memory;
  ASSERT_TRUE(memory.ok());
  ASSERT_TRUE(layout->importBREVv4CDROMImageFile(image.get()));
  const uint64_t rise = memory.riseBytes();
  ASSERT_EQ(layout->numOfAudioCDRegions(), int64_t(kRegions));
  EXPECT_EQ(layout->numOfCDTracks(), int64_t(kRegions));
  EXPECT_LT(rise, uint64_t(200) << 20) << rise / (1 << 20) << " MB";
  for (int64_t i : {int64_t(0), int64_t(kRegions / 2), int64_t(kRegions - 1)})
    EXPECT_FALSE(layout->audioCDRegionAtIndex(i)->audioCDRegionPlayer()->holdsStorage()) << i;

  // Three regions from the middle of the disc, rendered.
  auto first = layout->audioCDRegionAtIndex(kRegions / 2);
  auto range = makeRef<XAudioSelection>(-1, first->offset(), 3 * uint64_t(kFrames));
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(0x57415645u, 2, 44100, 16, &asbd);
  const std::string played = dir.file("played.wav");
  Ref<XError> error;
  ASSERT_TRUE(layout->exportAsPCMAudioFile(CfURL::fromFilePath(played).get(), range.get(), nullptr, 0x57415645u, &asbd,
                                           false, 0, &error));
  ASSERT_EQ(0, layouttest::sox("'" + image->path() + "' '" + dir.file("cut.wav") + "' trim " +
                               std::to_string(first->start()) + "s " + std::to_string(3 * kFrames) + "s"));
  EXPECT_EQ(brevtest::soxFloats(played), brevtest::soxFloats(dir.file("cut.wav")));
  EXPECT_FALSE(first->audioCDRegionPlayer()->holdsStorage()) << "dropped after the render";
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

// The layout saved as a project saves it and restored into a new layout over
// the same documents list; the alerts of the restore go to `alerts`.
Ref<XAudioCDLayout> reopened(XAudioCDLayout& layout, const Ref<XAudioDocsListController>& list) {
  Ref<CfDictionary> saved = CfDictionary::make(true);
  EXPECT_TRUE(layout.prepareProjectRestore(*saved, nullptr));
  auto again = makeRef<XAudioCDLayout>(2, 0);
  again->setDocsListController(list);
  Ref<XError> error;
  EXPECT_TRUE(again->projectRestore(*saved, &error));
  return again;
}

// The regions of one image share its file's CD-Text record, and each
// region's player hears every change of it: a region that takes the title
// the record already has tells it nothing (one post per region made the
// import, the redo and the reopening grow with the square of the regions).
TEST_F(LayoutImport, TheRegionsOfAnImageTellTheirSharedRecordOnlyOfATitleThatChanges) {
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  layout->setDocsListController(list);
  constexpr uint32_t kRegions = 80, kFrames = 1000;
  std::vector<CfRef> changed;
  auto& nc = NotificationCenter::defaultCenter();
  const uint64_t id = nc.addObserver(this, kXAudioCDTextRecordChanged, nullptr,
                                     [&changed](const Notification& note) { changed.push_back(note.object); });
  ASSERT_TRUE(layout->importBREVv4CDROMImageFile(olderDiscImage(dir, "shared.aiff", kRegions, kFrames).get()));
  layout->undoManager()->endEventGroup();
  ASSERT_EQ(layout->numOfAudioCDRegions(), int64_t(kRegions));
  const Ref<XAudioCDTextRecord> shared = layout->audioCDRegionAtIndex(0)->audioCDRegionPlayer()->audioCDTextRecord();
  ASSERT_TRUE(shared);
  for (int64_t i : {int64_t(1), int64_t(kRegions - 1)})
    ASSERT_EQ(layout->audioCDRegionAtIndex(i)->audioCDRegionPlayer()->audioCDTextRecord(), shared) << i;
  const auto posts = [&] {
    const auto n =
        std::count_if(changed.begin(), changed.end(), [&](const CfRef& o) { return o.get() == shared.get(); });
    changed.clear();
    return n;
  };
  // Reading the file's own CD-Text sets its fields: a few posts, whatever
  // the number of regions.
  EXPECT_LT(posts(), 20) << "the import";
  const Ref<CfString> title = shared->cdTextTitle();
  ASSERT_TRUE(layout->undoManager()->undo());
  ASSERT_TRUE(layout->undoManager()->redo());
  ASSERT_EQ(layout->numOfAudioCDRegions(), int64_t(kRegions));
  EXPECT_LE(posts(), 2) << "the undo and the redo";
  Ref<XAudioCDLayout> again = reopened(*layout, list);
  ASSERT_EQ(again->numOfAudioCDRegions(), int64_t(kRegions));
  EXPECT_LE(posts(), 2) << "the reopening";
  nc.removeObserver(id);
  // The record keeps the title it had.
  ASSERT_TRUE(title);
  EXPECT_TRUE(shared->cdTextTitle() && shared->cdTextTitle()->isEqual(title.get()))
      << shared->cdTextTitle()->toUTF8() << " / " << title->toUTF8();
  EXPECT_EQ(again->audioCDRegionAtIndex(kRegions - 1)->title(), "t" + std::to_string(kRegions - 1));
  again->setDocsListController({});
  again->dispose();
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

// Regions of an older disc image past the end of its audio (a file cut
// short): those that start inside it are kept, the one across its end ends
// with it, the others go with one alert naming them; the layout saves and
// opens again without a word.
TEST_F(LayoutImport, AnOlderDiscImageWhoseRegionsRunPastItsAudioKeepsWhatLiesInside) {
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  layout->setDocsListController(list);
  constexpr uint32_t kFirst = 88200, kRegions = 150, kFrames = 1000, kInside = 131;
  const uint64_t audio = kFirst + (kInside - 1) * kFrames + kFrames / 2;
  const std::string path = dir.file("short.aiff");
  ASSERT_TRUE(brevtest::writeOlderDiscImage(path, kRegions, kFrames, audio));

  ASSERT_TRUE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(path).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("19 of the 150 CD-Tracks"), std::string::npos) << alerts.shown[0];
  EXPECT_NE(alerts.shown[0].find("left out: 132-150."), std::string::npos) << alerts.shown[0];
  ASSERT_EQ(layout->numOfAudioCDRegions(), int64_t(kInside));
  ASSERT_EQ(layout->numOfCDTracks(), int64_t(kInside));
  EXPECT_EQ(layout->cdTrackTitle(kInside - 1), "t130");
  EXPECT_EQ(layout->audioCDRegionAtIndex(kInside - 1)->length(), kFrames / 2) << "ends with the audio";
  EXPECT_EQ(layout->audioCDLength(), audio);

  alerts.shown.clear();
  Ref<XAudioCDLayout> again = reopened(*layout, list);
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  EXPECT_EQ(again->numOfAudioCDRegions(), int64_t(kInside));
  EXPECT_EQ(again->numOfCDTracks(), int64_t(kInside));
  again->setDocsListController({});
  again->dispose();

  // An image holding no audio after the first pause is refused, the layout untouched.
  const std::string empty = dir.file("pause-only.aiff");
  ASSERT_TRUE(brevtest::writeOlderDiscImage(empty, kRegions, kFrames, kFirst));
  alerts.shown.clear();
  EXPECT_FALSE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(empty).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("no audio after its first pause"), std::string::npos) << alerts.shown[0];
  EXPECT_EQ(layout->numOfAudioCDRegions(), int64_t(kInside));
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

// Regions of an older disc image out of order or across its end: what the
// layout keeps, and the one alert naming what it left out.
TEST_F(LayoutImport, AnOlderDiscImageLeavesOutRegionsBeforeTheOneTheyFollow) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> regions;
    std::vector<uint64_t> starts;
    const char* alert;
  };
  const Case cases[] = {
      {"a region ending before the one it follows",
       {{88200, 150000}, {100000, 120000}, {160000, 200000}},
       {88200, 160000},
       "1 of the 3 CD-Tracks of this disc image lie outside its audio or before the track they "
       "follow, and were left out: 2."},
      {"a region overlapping the one it follows", {{88200, 150000}, {140000, 200000}}, {88200, 150000}, nullptr},
      {"a region across the end of the audio", {{88200, 150000}, {200000, 300000}}, {88200, 200000}, nullptr},
  };
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  layout->setDocsListController(list);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("image" + std::to_string(n++) + ".aiff");
    ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + path + "' synth 6 sine 440 vol 0.4"));
    brevtest::LegacyChunk chunk(4.5f);
    chunk.count(0);
    chunk.count(uint32_t(c.regions.size()));
    for (auto [from, to] : c.regions) chunk.region(from, to, "r");
    chunk.count(0);
    ASSERT_TRUE(chunk.appendToAIFF(path));
    alerts.shown.clear();
    alerts.answers = {kAlertFirstButtonReturn};  // "Proceed" over the last case's layout
    ASSERT_TRUE(layout->importBREVv4CDROMImageFile(CfURL::fromFilePath(path).get()));
    const size_t asked = n > 1 ? 1 : 0;
    ASSERT_EQ(alerts.shown.size(), asked + (c.alert ? 1 : 0));
    if (c.alert) {
      EXPECT_EQ(alerts.shown.back(), std::string(c.alert) + "|");
    }
    ASSERT_EQ(layout->numOfCDTracks(), int64_t(c.starts.size()));
    ASSERT_EQ(layout->numOfAudioCDRegions(), int64_t(c.starts.size()));
    for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(layout->cdTrackStart(int64_t(i)), c.starts[i]) << i;
    EXPECT_EQ(layout->audioCDLength(), 264600u);
  }
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

// DDP tracks that start before the track they follow or past the image's
// audio are left out with one alert naming them; the rest is cut as ever
// and saves and opens again without a word. Tracks that all lie past the
// audio refuse the folder.
TEST_F(LayoutImport, DDPTracksRunningBackwardsOrPastTheAudioAreLeftOutWithOneAlert) {
  Ref<XAudioProjectDocument> project;
  auto list = importProject(dir, &project);
  layout->setDocsListController(list);
  const std::string image = dir.file("IMAGE.DAT");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 -e signed -L -t raw '" + image + "' synth 6 sine 500 vol 0.4"));
  auto reader = makeRef<FakeDDPReader>();
  reader->title = "Disc";
  reader->image = image;
  reader->starts = {88200, 88200 + 100001, 88200 + 50000, 88200 + 200003, 88200 + 10000000};
  XAudioCDLayout::setDDPFileManagerFactory([&] { return Ref<XDDP_DDPFileManager>(reader); });
  ASSERT_TRUE(layout->doImportDDP(CfURL::fromFilePath(dir.file("ddp"), true).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("2 of the 5 CD-Tracks"), std::string::npos) << alerts.shown[0];
  EXPECT_NE(alerts.shown[0].find("left out: 3, 5."), std::string::npos) << alerts.shown[0];
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  EXPECT_EQ(layout->cdTrackTitle(2), "Song 4");
  const uint64_t cuts[] = {0, 100001, 200003, 264600};
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(layout->audioCDRegionAtIndex(i)->length(), cuts[i + 1] - cuts[i]) << i;
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(layout->cdTrackStart(i), 88200 + cuts[i]) << i;

  alerts.shown.clear();
  Ref<XAudioCDLayout> again = reopened(*layout, list);
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  EXPECT_EQ(again->numOfCDTracks(), 3);
  EXPECT_EQ(again->numOfAudioCDRegions(), 3);
  again->setDocsListController({});
  again->dispose();

  reader->starts = {88200 + 10000000};
  alerts.shown.clear();
  EXPECT_FALSE(layout->doImportDDP(CfURL::fromFilePath(dir.file("ddp"), true).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("lie outside its audio"), std::string::npos) << alerts.shown[0];
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3) << "the layout stays as it was";
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

TEST_F(LayoutImport, ADDPFolderBecomesAProjectFileCutAtItsTracksAndItsTitleStaysAFileName) {
  // A project for the imported copy.
  auto project = makeRef<XAudioProjectDocument>();
  std::filesystem::create_directories(dir.file("AudioFiles"));
  project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
  XAudioProjectDocument::setCurrentAudioProject(project);
  auto list = makeRef<XAudioDocsListController>();
  layout->setDocsListController(list);
  // The image: 6 s of headerless 16-bit stereo, track 1 at disc frame 88200
  // (the image's first frame), tracks 2 and 3 off sector boundaries.
  const std::string image = dir.file("IMAGE.DAT");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 -e signed -L -t raw '" + image + "' synth 6 sine 500 vol 0.4"));
  auto reader = makeRef<FakeDDPReader>();
  reader->title = "../../escape";
  reader->image = image;
  reader->starts = {88200, 88200 + 100001, 88200 + 200003};
  XAudioCDLayout::setDDPFileManagerFactory([&] { return Ref<XDDP_DDPFileManager>(reader); });
  Ref<CfURL> got = layout->doImportDDP(CfURL::fromFilePath(dir.file("ddp"), true).get());
  ASSERT_TRUE(got);
  ASSERT_EQ(layout->numOfCDTracks(), 3);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 3);
  EXPECT_EQ(layout->cdTrackTitle(1), "Song 2");
  EXPECT_EQ(layout->audioCDRegionAtIndex(2)->title(), "Song 3");
  EXPECT_EQ(layout->audioCDTextRecord()->cdTextTitle()->toUTF8(), "../../escape");
  // Each region is the image's part between its track starts.
  const uint64_t cuts[] = {0, 100001, 200003, 264600};
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(layout->audioCDRegionAtIndex(i)->length(), cuts[i + 1] - cuts[i]) << i;
  // The copy named after the title lies inside the temporary folder, none outside it.
  const auto temp = std::filesystem::path(XAudioFileFactory::tempFolderURL()->path());
  bool inside = false;
  for (auto& e : std::filesystem::directory_iterator(temp))
    inside |= e.path().filename().string().find("escape") != std::string::npos;
  EXPECT_TRUE(inside);
  EXPECT_FALSE(std::filesystem::exists(temp.parent_path() / "escape.caf"));
  EXPECT_FALSE(std::filesystem::exists(temp.parent_path().parent_path() / "escape.caf"));
  // The second region plays the image's second track, as sox cuts it.
  auto r = layout->audioCDRegionAtIndex(1);
  const std::string played = dir.file("played.wav");
  auto range = makeRef<XAudioSelection>(-1, r->offset(), r->length());
  AudioStreamBasicDescription asbd{};
  XFileUtilities::fillASBD(0x57415645u, 2, 44100, 16, &asbd);
  Ref<XError> error;
  ASSERT_TRUE(layout->exportAsPCMAudioFile(CfURL::fromFilePath(played).get(), range.get(), nullptr, 0x57415645u, &asbd,
                                           false, 0, &error));
  ASSERT_EQ(0, layouttest::sox("-t raw -e signed -b 16 -c 2 -r 44100 -L '" + image + "' '" + dir.file("cut.wav") +
                               "' trim 100001s 100002s"));
  EXPECT_EQ(brevtest::soxFloats(played), brevtest::soxFloats(dir.file("cut.wav")));
  layout->setDocsListController({});
  XAudioProjectDocument::setCurrentAudioProject({});
}

}  // namespace
