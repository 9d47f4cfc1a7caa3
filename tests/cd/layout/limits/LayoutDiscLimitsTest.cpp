// What a CD holds, told by the layout: a 100th track is refused wherever it
// would come from, a disc of more tracks (an older project) and a CD-Text
// too long for a CD are refused before anything is written, a disc past
// 79:59:74 asks first; and a 99-track disc with titles on some tracks
// exports CD-Text that cdrskin and a pack reader of their own read whole.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>

#include "cd/layout/LayoutTestSupport.h"
#include "cd/ddp/BurnPeer.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioSelection.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDLayoutDefaults.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using layouttest::ScriptedAlerts;

constexpr uint64_t kSecond = 44100;
constexpr const char kTooMany[] = "Sorry, a CD holds at most 99 tracks.";

// The DDP panel's answer: a folder, or a cancel; it counts its runs.
struct DDPPanel : XAudioCDLayoutPanels {
  std::string folder;
  int runs = 0;
  bool writeCDTexts = true;
  bool runExportPanel(std::string_view, bool, ExportChoice*) override { return false; }
  bool runDDPExportPanel(DDPChoice* choice) override {
    ++runs;
    if (folder.empty()) return false;
    choice->folder = CfURL::fromFilePath(folder, true);
    choice->createFolder = false;
    choice->writeCDTexts = writeCDTexts;
    return true;
  }
  bool chooseFolder(std::string_view, Ref<CfURL>*) override { return false; }
  bool chooseFile(std::string_view, Ref<CfURL>*) override { return false; }
};

// The pack reader's answer; a reader that finds a problem fails the test.
QJsonObject readPacks(const std::string& path) {
  std::string out;
  EXPECT_EQ(
      brevtest::RunCommand("/usr/bin/python3 '" BREV_TEST_SUPPORT_DIR "/cdtextread.py' '" + path + "' 2>&1", &out), 0)
      << out;
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

class LayoutDiscLimits : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings' defaults as the program registers them at start-up.
    XAudioCDLayoutDefaults::install();
    Ref<CfDictionary> defaults = CfDictionary::make(true);
    XFrameworkManager::registerDefaultSettings(*defaults);
    UserDefaults::standard().registerDefaults(*defaults);
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    // Splitting tracks by hand is the Advanced mode's.
    manager->setAudioCDEasyMode(false);
    XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
    previousPanels = XAudioCDLayoutPanels::Install(&panel);
    layout = makeRef<XAudioCDLayout>(2, 0);
  }
  void TearDown() override {
    XAudioCDLayoutPanels::Install(previousPanels);
    layout->dispose();
    XAudioCDLayout::setDDPFileManagerFactory({});
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  std::string song(const std::string& name, double seconds, int frequency) {
    const std::string path = dir.file(name + ".wav");
    EXPECT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) + " sine " +
                                 std::to_string(frequency) + " vol 0.5"));
    return path;
  }
  bool append(const std::string& path, int32_t pauseMs, Ref<XError>* error = nullptr) {
    return layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), pauseMs, nullptr, {}, true, nullptr,
                                            error);
  }
  // Four 25-second songs laid gapless, split into 99 tracks one second
  // apart; the titles of tracks 1-24 hold 1,978 bytes in all, the others none.
  void buildNinetyNineTracks() {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(append(song("song" + std::to_string(i), 25, 300 + 100 * i), 0));
    ASSERT_EQ(layout->numOfCDTracks(), 4);
    for (uint64_t f = layout->cdTrackStart(0) + kSecond; layout->numOfCDTracks() < 99; f += kSecond) {
      if (layout->isAFrameOnCDTrackStart(f)) continue;
      ASSERT_TRUE(layout->splitCDTrack(nullptr, f, 0, nullptr)) << f;
    }
    size_t bytes = 0;
    for (int64_t k = 0; k < 99; ++k) {
      layout->setCdTrackTitle(k, layouttest::mixTrackTitle(int(k + 1)));
      bytes += layout->cdTrackTitle(k).size();
    }
    titleBytes = bytes;
    ASSERT_EQ(layout->numOfCDTracks(), 99);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDLayout> layout;
  DDPPanel panel;
  XAudioCDLayoutPanels* previousPanels = nullptr;
  size_t titleBytes = 0;
};

TEST_F(LayoutDiscLimits, AHundredthTrackIsRefusedWithItsAlertWhereverItWouldCome) {
  buildNinetyNineTracks();
  const std::string extra = song("extra", 3, 900);
  const int64_t regions = layout->numOfAudioCDRegions();
  const uint64_t length = layout->audioCDLength();
  // Inside the last track, clear of its start.
  const uint64_t inside = layout->cdTrackStart(98) + kSecond / 2;
  ScriptedAlerts alerts;
  struct Case {
    const char* what;
    std::function<bool(Ref<XError>*)> run;  // false: refused with the error
  };
  const Case cases[] = {
      {"Split CD-Track at Playback",
       [&](Ref<XError>*) {
         layout->setCurrentPosition(inside);
         layout->performAction("cdTrackSplitAtPlayback:", {});
         return true;
       }},
      {"split at a frame",
       [&](Ref<XError>*) {
         layout->splitCDTrackAt(inside);
         return true;
       }},
      {"cut with a track",
       [&](Ref<XError>*) {
         layout->cut(inside, true, nullptr);
         return true;
       }},
      {"duplicate a region",
       [&](Ref<XError>*) {
         layout->copyAudioCDRegion(0, 2);
         return true;
       }},
      {"add a file", [&](Ref<XError>* e) { return append(extra, -1, e); }},
      {"insert a file",
       [&](Ref<XError>* e) {
         return layout->insertAudioCDRegionByURL(CfURL::fromFilePath(extra).get(), 1, -1, nullptr, {}, true, nullptr,
                                                 e);
       }},
      {"split through the model", [&](Ref<XError>* e) { return bool(layout->splitCDTrack(nullptr, inside, 0, e)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.shown.clear();
    Ref<XError> error;
    if (c.run(&error)) {
      ASSERT_EQ(alerts.shown.size(), 1u);
      EXPECT_EQ(alerts.shown[0].substr(0, alerts.shown[0].find('|')), kTooMany);
      EXPECT_NE(alerts.shown[0].find("holds 99 CD-Tracks"), std::string::npos) << alerts.shown[0];
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), kXAudioCDLayoutErrLocw);
      EXPECT_EQ(error->localizedDescription(), kTooMany);
    }
    EXPECT_EQ(layout->numOfCDTracks(), 99);
    EXPECT_EQ(layout->numOfAudioCDRegions(), regions);
    EXPECT_EQ(layout->audioCDLength(), length);
  }
  // With a track gone there is room for one again.
  layout->doRemoveCDTrack(98);
  alerts.shown.clear();
  layout->splitCDTrackAt(inside);
  EXPECT_EQ(layout->numOfCDTracks(), 99);
  for (const std::string& a : alerts.shown) EXPECT_EQ(a.find(kTooMany), std::string::npos) << a;
}

TEST_F(LayoutDiscLimits, ALayoutOfMoreThan99TracksIsRefusedAtTheDDPExportBeforeAnythingIsWritten) {
  ASSERT_TRUE(append(song("long", 120, 440), 2000));
  // An older project's 100 tracks, a second apart.
  std::vector<Ref<XAudioCDTrack>> tracks;
  for (uint64_t k = 0; k < 100; ++k)
    tracks.push_back(makeRef<XAudioCDTrack>(2 * kSecond + k * kSecond, k == 0 ? 2 * kSecond : 0, nullptr));
  layout->setCdTracksList(tracks);
  ASSERT_EQ(layout->numOfCDTracks(), 100);
  const std::string folder = dir.file("ddp");
  fs::create_directories(folder);
  EXPECT_EQ(layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), false, false, 5), kXAudioCDLayoutErrLocw);
  EXPECT_TRUE(fs::is_empty(folder));

  ScriptedAlerts alerts;
  panel.folder = folder;
  layout->exportAsDDP();
  EXPECT_EQ(panel.runs, 0) << "refused before the panel";
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].substr(0, alerts.shown[0].find('|')), kTooMany);
  EXPECT_NE(alerts.shown[0].find("holds 100 CD-Tracks: remove 1 of them"), std::string::npos) << alerts.shown[0];
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(LayoutDiscLimits, ANinetyNineTrackDiscExportsItsCDTextWhole) {
  buildNinetyNineTracks();
  ASSERT_EQ(titleBytes, 1978u);
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Gapless Mix"));
  layout->audioCDTextRecord()->setCdTextPerformer(CfString::fromUTF8("DJ"));
  const std::string folder = dir.file("ddp");
  fs::create_directories(folder);
  ScriptedAlerts alerts;
  panel.folder = folder;
  layout->exportAsDDP();
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  ASSERT_TRUE(fs::exists(folder + "/IMAGE.DAT"));

  // The packs, read apart: only the types that hold text, the titles of
  // every track, CRCs and sequence numbers sound, within one block.
  const QJsonObject set = readPacks(folder + "/CDTEXT.BIN");
  const QJsonObject counts = set["counts"].toObject();
  // Titles: the disc's 12 bytes, tracks 1-24's 1,978 and their 24 zeros,
  // the 75 empty titles' zeros: 2,089 bytes, 175 packs. The disc's
  // performer alone: 3 bytes and 99 zeros, 9 packs.
  EXPECT_EQ(counts["TITLE"].toInt(), 175);
  EXPECT_EQ(counts["PERFORMER"].toInt(), 9);
  EXPECT_EQ(counts["GENRE"].toInt(), 1);
  EXPECT_EQ(counts["TOC_INFO1"].toInt(), 26);
  EXPECT_EQ(counts["SIZE_INFO"].toInt(), 3);
  for (const char* empty : {"SONGWRITER", "COMPOSER", "ARRANGER", "MESSAGE", "DISC_ID", "UPC_ISRC"})
    EXPECT_FALSE(counts.contains(empty)) << empty;
  EXPECT_EQ(set["packs"].toInt(), 175 + 9 + 1 + 26 + 3);
  EXPECT_EQ(set["last_track"].toInt(), 99);
  const QJsonArray titles = set["texts"].toObject()["TITLE"].toArray();
  ASSERT_GE(titles.size(), 100);
  EXPECT_EQ(titles[0].toString().toStdString(), "Gapless Mix");
  for (int k = 0; k < 99; ++k)
    EXPECT_EQ(titles[k + 1].toString().toStdString(), layout->cdTrackTitle(k)) << "track " << k + 1;

  // And by cdrskin's library. (cdrskin textfile_to_v07t itself takes the
  // track range from SIZE_INFO and refuses any range whose first and last
  // numbers add up to 100 or more, 1 to 99 among them; given the range, its
  // reader takes the packs.)
  std::ifstream in(folder + "/CDTEXT.BIN", std::ios::binary);
  std::vector<unsigned char> packs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  brevtest::Burn burn;
  ASSERT_TRUE(burn.ok);
  char* text = nullptr;
  int charCode = -1;
  const int n = burn_make_input_sheet_v07t(packs.data(), int(packs.size() / 18), 1, 99, &text, &charCode, 0);
  ASSERT_GT(n, 0);
  const std::string sheetText(text, size_t(n));
  std::free(text);
  auto sheet = brevtest::sheetEntries(sheetText);
  EXPECT_EQ(charCode, 0);
  EXPECT_EQ(sheet["Album Title"], "Gapless Mix");
  EXPECT_EQ(sheet["Artist Name"], "DJ");
  EXPECT_EQ(sheet["Last Track Number"], "99");
  for (int k = 0; k < 99; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "Track %02d Title", k + 1);
    EXPECT_EQ(sheet.count(key) ? sheet[key] : "", layout->cdTrackTitle(k)) << key;
  }
  EXPECT_EQ(sheet.count("Track 01 Artist") ? sheet["Track 01 Artist"] : "", "");
}

TEST_F(LayoutDiscLimits, WithoutCDTextTheSetCarriesNone) {
  ASSERT_TRUE(append(song("a", 3, 440), 2000));
  ASSERT_TRUE(append(song("b", 3, 660), 2000));
  layout->setCdTrackTitle(0, "One");
  layout->audioCDTextRecord()->setCdTextTitle(CfString::fromUTF8("Disc"));
  const std::string folder = dir.file("ddp");
  fs::create_directories(folder);
  ASSERT_EQ(layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), false, false, 5), 0);
  EXPECT_EQ(fs::file_size(folder + "/CDTEXT.BIN"), 0u);
  std::ifstream map(folder + "/DDPMS", std::ios::binary);
  const std::string records((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
  EXPECT_EQ(records.size(), 2u * 128) << "the PQ record and the main record";
  EXPECT_EQ(records.find("CDTEXT"), std::string::npos);
}

TEST_F(LayoutDiscLimits, ACDTextTooLongIsRefusedBeforeAnythingIsWrittenSayingByHowMuchAndWhere) {
  buildNinetyNineTracks();
  // 99 titles of 40 and performers of 20 characters, the disc's empty:
  // 4,060 and 2,080 bytes with their zeros.
  for (int64_t k = 0; k < 99; ++k) {
    layout->setCdTrackTitle(k, std::string(40, 't'));
    layout->cdTrackAtIndex(k)->audioCDTextRecord()->setCdTextPerformer(CfString::fromUTF8(std::string(20, 'p')));
  }
  ScriptedAlerts alerts;
  const std::string folder = dir.file("not yet there/ddp");
  panel.folder = folder;
  layout->exportAsDDP();
  EXPECT_EQ(panel.runs, 1);
  EXPECT_FALSE(fs::exists(folder)) << "nothing is made or written";
  ASSERT_EQ(alerts.shown.size(), 1u);
  // Titles 339 packs, performers 174, genre 1, TOC 26, SIZE_INFO 3: 543,
  // 287 packs or 3,444 bytes past the 256.
  const std::string& told = alerts.shown[0];
  EXPECT_NE(told.find("Sorry, the CD-Text is too long for a CD: it is 3,444 bytes (287 packs) over"), std::string::npos)
      << told;
  EXPECT_NE(told.find("Shorten the titles (4,060 bytes) or performers (2,080 bytes) by at least 3,444 characters"),
            std::string::npos)
      << told;

  // The model's export refuses it the same way, before the render.
  fs::create_directories(folder);
  EXPECT_EQ(layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), true, false, 5), FourCharCode("CTpk"));
  EXPECT_TRUE(fs::is_empty(folder));
  // With "Write CD-Text" unticked the same disc goes, without CD-Text.
  alerts.shown.clear();
  panel.writeCDTexts = false;
  layout->exportAsDDP();
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  ASSERT_TRUE(fs::exists(folder + "/IMAGE.DAT"));
  EXPECT_EQ(fs::file_size(folder + "/CDTEXT.BIN"), 0u);
}

TEST_F(LayoutDiscLimits, ADiscLongerThanACDSaysSoAndAsksBeforeItIsExported) {
  ASSERT_TRUE(append(song("a", 2, 440), 2000));
  EXPECT_FALSE(layout->isLongerThanACD());
  EXPECT_EQ(layout->longerThanACDText(), "");
  // A second song after a long pause, moved to end on the disc's last
  // sector, then one frame past it.
  const uint64_t capacity = XAudioCDLayout::kCDCapacitySectors * 588;
  ASSERT_TRUE(append(song("b", 2, 660), 79 * 60 * 1000));
  layout->shiftAudioCDRegion(layout->audioCDRegionAtIndex(1)->uniqueID(),
                             int64_t(capacity) - int64_t(layout->audioCDLength()), true);
  ASSERT_EQ(layout->audioCDLength(), capacity);
  EXPECT_EQ(layout->audioCDLengthInSectors(), XAudioCDLayout::kCDCapacitySectors);
  EXPECT_FALSE(layout->isLongerThanACD()) << "79:59:74 is the last sector a CD holds";
  layout->shiftAudioCDRegion(layout->audioCDRegionAtIndex(1)->uniqueID(), 1, true);
  EXPECT_TRUE(layout->isLongerThanACD());
  EXPECT_EQ(layout->longerThanACDText(), "Longer than a CD holds (79:59:74)");

  ScriptedAlerts alerts;
  panel.folder.clear();  // the panel, when it comes, is cancelled
  alerts.answers = {kAlertSecondButtonReturn};
  layout->exportAsDDP();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("This AudioCD is 80:00:01 long, longer than a CD holds (79:59:74). Do you wish to "
                                 "continue?|The disc will be exported as it is, but a pressing plant may refuse it"),
            std::string::npos)
      << alerts.shown[0];
  EXPECT_EQ(panel.runs, 0) << "Cancel ends the export";
  alerts.answers = {kAlertFirstButtonReturn};
  layout->exportAsDDP();
  EXPECT_EQ(panel.runs, 1) << "the person may go on";
}

}  // namespace
