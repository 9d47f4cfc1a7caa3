// The layout's DDP set, written and read by our own writer and reader and
// checked from outside: the image is the disc from its first frame, its
// samples are the 16-bit sources' own (libsndfile reads them) with digital
// silence in every pause, the PQ descriptors and the map point at the
// sectors where that audio lies, dither touches only what is requantised,
// and importing the set gives the layout back frame for frame.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/ddp/XDDP_StagedImageSet.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XError.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"
#include "LayoutTestSupport.h"

namespace {

constexpr uint64_t kSector = 588;

std::string utf8(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string(); }

// Interleaved 16-bit samples of a file, as libsndfile reads them.
std::vector<int16_t> samplesOf(const std::string& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_TRUE(f) << path;
  if (!f) return {};
  std::vector<int16_t> out(size_t(info.frames) * size_t(info.channels));
  EXPECT_EQ(sf_readf_short(f, out.data(), info.frames), info.frames);
  sf_close(f);
  return out;
}

std::vector<int16_t> imageOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
  return out;
}

// One PQ descriptor as the file holds it: track ("AA" is 100), index, sector.
struct PQ {
  int track, index;
  uint64_t sector;
  std::string isrc, upc;
};

int digits(const char* p, size_t n) { return std::stoi(std::string(p, n)); }
std::string field(const char* p, size_t n) {
  std::string s(p, n);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::vector<PQ> descriptorsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<PQ> out;
  char r[64];
  while (in.read(r, 64)) {
    EXPECT_EQ(std::string(r, 4), "VVVS");
    const int track = std::string(r + 4, 2) == "AA" ? 100 : digits(r + 4, 2);
    out.push_back({track, digits(r + 6, 2),
                   uint64_t(digits(r + 10, 2)) * 4500 + uint64_t(digits(r + 12, 2)) * 75 + uint64_t(digits(r + 14, 2)),
                   field(r + 20, 12), field(r + 32, 13)});
  }
  return out;
}

class LayoutDDPRoundTrip : public ::testing::Test {
protected:
  void SetUp() override {
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    XAudioCDLayout::setDDPFileManagerFactory([] { return makeRef<XDDP_DDPFileManager>(); });
    layout = makeRef<XAudioCDLayout>(2, 0);
    // The import puts its copy of the image into the project.
    project = makeRef<XAudioProjectDocument>();
    std::filesystem::create_directories(dir.file("AudioFiles"));
    project->setAudioFilesFolderURL(CfURL::fromFilePath(dir.file("AudioFiles"), true));
    XAudioProjectDocument::setCurrentAudioProject(project);
  }
  void TearDown() override {
    for (auto& l : {layout, imported})
      if (l) {
        l->setDocsListController({});
        l->dispose();
      }
    XAudioProjectDocument::setCurrentAudioProject({});
    XAudioCDLayout::setDDPFileManagerFactory({});
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // Three 16-bit stereo songs, whole sectors long; a 1 s pause before the
  // second and a 3 s pause before the third; titles, ISRC and EAN.
  void buildDisc() {
    const struct {
      const char* synth;
      int32_t pauseMs;
      const char* title;
    } songs[] = {{"3 sine 440 vol 0.9", 2000, "One"},
                 {"2 pinknoise vol 0.7", 1000, "Two"},
                 {"4 sine 300-3000 vol 0.99", 3000, "Three"}};
    for (const auto& s : songs) {
      const std::string path = dir.file(std::string(s.title) + ".wav");
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + path + "' synth " + s.synth));
      sources.push_back(path);
      Ref<XError> error;
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(path).get(), s.pauseMs, nullptr,
                                                   CfString::fromUTF8(s.title), true, nullptr, &error));
      layout->cdTrackAtIndex(layout->numOfCDTracks() - 1)->setCdTrackTitle(s.title);
    }
    layout->setCdTrackIsrcCode(1, "USRC17607839");
    Ref<XAudioCDTextRecord> disc = layout->audioCDTextRecord();
    disc->setCdTextTitle(CfString::fromUTF8("The Disc"));
    disc->setCdTextPerformer(CfString::fromUTF8("The Band"));
    disc->setCdTextISRCCode(CfString::fromUTF8("4006381333931"));
    ASSERT_EQ(layout->numOfCDTracks(), 3);
    ASSERT_EQ(layout->cdTrackPause(1), 44100u);
    ASSERT_EQ(layout->cdTrackPause(2), 3u * 44100u);
  }
  std::string exportSet(bool dither) {
    const std::string folder = dir.file(dither ? "ddp-dither" : "ddp");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(0, layout->exportAsDDP(CfURL::fromFilePath(folder, true).get(), true, dither, 5));
    return folder;
  }
  // The disc as it should be on the image: silence, each source at its
  // region's place, in whole sectors.
  std::vector<int16_t> expectedImage() {
    const uint64_t frames = (layout->audioCDLength() + kSector - 1) / kSector * kSector;
    std::vector<int16_t> disc(frames * 2, 0);
    for (int64_t i = 0; i < layout->numOfAudioCDRegions(); ++i) {
      const std::vector<int16_t> s = samplesOf(sources[size_t(i)]);
      const uint64_t at = layout->audioCDRegionAtIndex(i)->offset() * 2;
      EXPECT_LE(at + s.size(), disc.size());
      std::copy(s.begin(), s.end(), disc.begin() + long(at));
    }
    return disc;
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioCDLayout> layout, imported;
  std::vector<std::string> sources;
};

TEST_F(LayoutDDPRoundTrip, TheImageIsTheSourcesBitForBitAndThePQCodesPointWhereTheirAudioIs) {
  buildDisc();
  // Dither chosen, as the export panel has it by default: nothing here is
  // requantised, so nothing is dithered.
  for (bool dither : {false, true}) {
    SCOPED_TRACE(dither);
    const std::string folder = exportSet(dither);
    const std::vector<int16_t> image = imageOf(folder + "/IMAGE.DAT");
    const std::vector<int16_t> expected = expectedImage();
    ASSERT_EQ(image.size(), expected.size());
    size_t differ = 0;
    for (size_t i = 0; i < image.size(); ++i) differ += image[i] != expected[i];
    EXPECT_EQ(differ, 0u) << "samples differing from the sources or from silence";

    const std::vector<PQ> pq = descriptorsOf(folder + "/PQDESCR");
    ASSERT_EQ(pq.size(), 1u + 2 * 3 + 2);
    EXPECT_EQ(pq[0].upc, "4006381333931");
    for (int64_t t = 0; t < 3; ++t) {
      const PQ& index0 = pq[size_t(1 + 2 * t)];
      const PQ& index1 = pq[size_t(2 + 2 * t)];
      EXPECT_EQ(index0.track, t + 1);
      EXPECT_EQ(index0.index, 0);
      EXPECT_EQ(index1.index, 1);
      EXPECT_EQ(index1.sector * kSector, layout->cdTrackStart(t)) << t;
      EXPECT_EQ((index1.sector - index0.sector) * kSector, layout->cdTrackPause(t)) << t;
      EXPECT_EQ(index1.isrc, t == 1 ? "USRC17607839" : "") << t;
      // The track's first sample lies at the sector of its index 1.
      const std::vector<int16_t> song = samplesOf(sources[size_t(t)]);
      ASSERT_FALSE(song.empty());
      EXPECT_TRUE(std::equal(song.begin(), song.begin() + 1176, image.begin() + long(index1.sector * kSector * 2)))
          << t;
    }
    for (size_t i : {pq.size() - 2, pq.size() - 1}) {
      EXPECT_EQ(pq[i].track, 100);
      EXPECT_EQ(pq[i].sector * kSector * 2, image.size()) << "the lead-out stands at the image's end";
    }
    // The map: the image's length and the first pause in sectors.
    std::ifstream map(folder + "/DDPMS", std::ios::binary);
    std::vector<char> m((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
    ASSERT_EQ(m.size(), 3u * 128);
    const char* main = m.data() + 256;
    ASSERT_EQ(std::string(main + 4, 2), "D0");
    EXPECT_EQ(uint64_t(digits(main + 14, 8)) * kSector * 2, image.size());
    EXPECT_EQ(std::string(main + 46, 4), "0150");
    ASSERT_EQ(brevtest::RunCommand("cd '" + folder + "' && md5sum -c --quiet MD5-Checksum.md5"), 0);
  }
}

TEST_F(LayoutDDPRoundTrip, DitherReachesOnlyTheRegionWhoseGainRequantisesIt) {
  buildDisc();
  layout->audioCDRegionAtIndex(1)->setGain(0.5f);
  const std::vector<int16_t> plain = imageOf(exportSet(false) + "/IMAGE.DAT");
  const std::vector<int16_t> dithered = imageOf(exportSet(true) + "/IMAGE.DAT");
  const std::vector<int16_t> expected = expectedImage();
  ASSERT_EQ(plain.size(), expected.size());
  ASSERT_EQ(dithered.size(), expected.size());
  auto region = [&](int64_t i) {
    Ref<XAudioCDAudioRegion> r = layout->audioCDRegionAtIndex(i);
    return std::pair<size_t, size_t>(size_t(r->offset() * 2), size_t((r->offset() + r->length()) * 2));
  };
  const auto [from, to] = region(1);
  size_t changed = 0, outside = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i >= from && i < to) {
      // Halved: one step of rounding without dither, the noise of a few steps with it.
      EXPECT_LE(std::abs(plain[i] - expected[i] / 2.0), 1.0) << i;
      EXPECT_LE(std::abs(dithered[i] - expected[i] / 2.0), 3.0) << i;
      changed += dithered[i] != plain[i];
    } else {
      outside += dithered[i] != expected[i] || plain[i] != expected[i];
    }
  }
  EXPECT_GT(changed, (to - from) / 4) << "the halved region is dithered";
  EXPECT_EQ(outside, 0u) << "the other songs and the pauses stay as they were";
}

TEST_F(LayoutDDPRoundTrip, ImportingTheSetGivesTheLayoutBackFrameForFrame) {
  buildDisc();
  const std::string folder = exportSet(true);
  imported = makeRef<XAudioCDLayout>(2, 0);
  auto list = makeRef<XAudioDocsListController>();
  imported->setDocsListController(list);
  ASSERT_TRUE(imported->doImportDDP(CfURL::fromFilePath(folder, true).get()));
  ASSERT_EQ(imported->numOfCDTracks(), layout->numOfCDTracks());
  ASSERT_EQ(imported->numOfAudioCDRegions(), layout->numOfAudioCDRegions());
  EXPECT_EQ(imported->audioCDLength(), layout->audioCDLength());
  for (int64_t i = 0; i < layout->numOfCDTracks(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(imported->cdTrackStart(i), layout->cdTrackStart(i));
    EXPECT_EQ(imported->cdTrackPause(i), layout->cdTrackPause(i));
    EXPECT_EQ(imported->cdTrackLength(i), layout->cdTrackLength(i));
    EXPECT_EQ(imported->cdTrackTitle(i), layout->cdTrackTitle(i));
    EXPECT_EQ(imported->cdTrackIsrcCode(i), layout->cdTrackIsrcCode(i));
    Ref<XAudioCDAudioRegion> a = layout->audioCDRegionAtIndex(i), b = imported->audioCDRegionAtIndex(i);
    EXPECT_EQ(b->offset(), a->offset());
    EXPECT_EQ(b->length(), a->length());
    EXPECT_EQ(b->title(), a->title());
  }
  Ref<XAudioCDTextRecord> disc = imported->audioCDTextRecord();
  EXPECT_EQ(utf8(disc->cdTextTitle()), "The Disc");
  EXPECT_EQ(utf8(disc->cdTextPerformer()), "The Band");
  EXPECT_EQ(utf8(disc->cdTextISRCCode()), "4006381333931");
  // The imported layout renders the same image again.
  const std::string again = dir.file("again");
  std::filesystem::create_directories(again);
  ASSERT_EQ(0, imported->exportAsDDP(CfURL::fromFilePath(again, true).get(), true, true, 5));
  EXPECT_EQ(imageOf(again + "/IMAGE.DAT"), imageOf(folder + "/IMAGE.DAT"));
}

// Moves every PQ descriptor of the track to the sector.
void movePQTrack(const std::string& path, int track, uint64_t sector) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  char r[64];
  for (std::streamoff at = 0; f.seekg(at) && f.read(r, 64); at += 64) {
    if (std::string(r + 4, 2) != (track < 10 ? "0" : "") + std::to_string(track)) continue;
    char msf[7];
    std::snprintf(msf, sizeof msf, "%02d%02d%02d", int(sector / 4500), int(sector / 75 % 60), int(sector % 75));
    f.seekp(at + 10);
    f.write(msf, 6);
  }
}

// A set whose third track starts before the second is imported without
// it, with one alert naming it; the rest is as it was, and saves and opens
// again without a word. One whose third track starts past the image's end
// is refused with one alert.
TEST_F(LayoutDDPRoundTrip, ATrackStartingBackwardsIsLeftOutAndOnePastTheImageRefusesTheSet) {
  buildDisc();
  const std::string folder = exportSet(false);
  const std::vector<PQ> pq = descriptorsOf(folder + "/PQDESCR");
  const uint64_t second = pq[4].sector, leadOut = pq.back().sector;
  layouttest::ScriptedAlerts alerts;
  auto list = makeRef<XAudioDocsListController>();
  imported = makeRef<XAudioCDLayout>(2, 0);
  imported->setDocsListController(list);

  movePQTrack(folder + "/PQDESCR", 3, second - 10);
  ASSERT_TRUE(imported->doImportDDP(CfURL::fromFilePath(folder, true).get()));
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0],
            "1 of the 3 CD-Tracks of this DDP folder lie outside its audio or before the track they follow, and were "
            "left out: 3.|");
  ASSERT_EQ(imported->numOfCDTracks(), 2);
  ASSERT_EQ(imported->numOfAudioCDRegions(), 2);
  for (int64_t i = 0; i < 2; ++i) EXPECT_EQ(imported->cdTrackStart(i), layout->cdTrackStart(i)) << i;
  EXPECT_EQ(imported->audioCDLength(), leadOut * kSector) << "the second region runs to the image's end";

  Ref<CfDictionary> saved = CfDictionary::make(true);
  ASSERT_TRUE(imported->prepareProjectRestore(*saved, nullptr));
  alerts.shown.clear();
  Ref<XAudioCDLayout> again = makeRef<XAudioCDLayout>(2, 0);
  again->setDocsListController(list);
  EXPECT_TRUE(again->projectRestore(*saved, nullptr));
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  EXPECT_EQ(again->numOfCDTracks(), 2);
  EXPECT_EQ(again->numOfAudioCDRegions(), 2);
  again->setDocsListController({});
  again->dispose();

  movePQTrack(folder + "/PQDESCR", 3, leadOut + 100);
  alerts.shown.clear();
  EXPECT_FALSE(imported->doImportDDP(CfURL::fromFilePath(folder, true).get()));
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(imported->numOfCDTracks(), 2) << "the layout stays as it was";
}

// The DDP panel's answer: a destination folder typed by the user.
struct TypedFolder : XAudioCDLayoutPanels {
  std::string folder;
  bool runExportPanel(std::string_view, bool, ExportChoice*) override { return false; }
  bool runDDPExportPanel(DDPChoice* choice) override {
    choice->folder = CfURL::fromFilePath(folder, true);
    choice->createFolder = false;
    return true;
  }
  bool chooseFolder(std::string_view, Ref<CfURL>*) override { return false; }
  bool chooseFile(std::string_view, Ref<CfURL>*) override { return false; }
};

TEST_F(LayoutDDPRoundTrip, AMissingDestinationIsMadeAndOneThatCannotBeIsRefusedAtOnce) {
  buildDisc();
  layouttest::ScriptedAlerts alerts;
  TypedFolder panels;
  XAudioCDLayoutPanels* previous = XAudioCDLayoutPanels::Install(&panels);
  std::ofstream(dir.file("a file")) << "x";
  struct Case {
    std::string folder;
    bool written;
    const char* told;
  };
  const Case cases[] = {
      {dir.file("masters/new/ddp"), true, nullptr},
      {dir.file("a file/ddp"), false, "could not be created"},
      {dir.file("a file"), false, "is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    alerts.shown.clear();
    panels.folder = c.folder;
    layout->exportAsDDP();
    EXPECT_EQ(std::filesystem::exists(c.folder + "/IMAGE.DAT"), c.written);
    if (c.told) {
      ASSERT_EQ(alerts.shown.size(), 1u);
      EXPECT_NE(alerts.shown[0].find(c.told), std::string::npos) << alerts.shown[0];
    } else {
      EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
    }
  }
  XAudioCDLayoutPanels::Install(previous);
  // Called without the panel, the export refuses a folder that is not there.
  EXPECT_NE(layout->exportAsDDP(CfURL::fromFilePath(dir.file("nowhere"), true).get(), true, false, 5), 0);
}

// The DDP command with a journal it cannot write refuses before it renders
// or touches the folder, and its alert names the journal's file.
TEST_F(LayoutDDPRoundTrip, TheDDPCommandRefusesAnUnwritableJournalNamingItsFile) {
  buildDisc();
  const std::string folder = exportSet(false);
  const std::vector<int16_t> image = imageOf(folder + "/IMAGE.DAT");
  std::ofstream(dir.file("support")) << "a file where the support folder should be";
  const std::string journal = dir.file("support") + "/DDP exports";
  XDDP_StagedImageSet::setJournalFolder(journal);
  layouttest::ScriptedAlerts alerts;
  TypedFolder panels;
  panels.folder = folder;
  XAudioCDLayoutPanels* previous = XAudioCDLayoutPanels::Install(&panels);
  layout->setCdTrackTitle(1, "Changed");
  layout->exportAsDDP();
  XAudioCDLayoutPanels::Install(previous);
  XDDP_StagedImageSet::setJournalFolder({});
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(alerts.shown[0].find("The DDP export journal could not be written: " + journal + "/"), std::string::npos)
      << alerts.shown[0];
  EXPECT_EQ(alerts.shown[0].find(folder), std::string::npos) << alerts.shown[0];
  EXPECT_EQ(imageOf(folder + "/IMAGE.DAT"), image);
  std::string out;
  EXPECT_EQ(brevtest::RunCommand("cd '" + folder + "' && md5sum -c --strict MD5-Checksum.md5", &out), 0) << out;
}

// A set whose files fail its MD5 list is imported only after an alert that
// names them; Cancel leaves the layout as it was. A whole set asks nothing.
TEST_F(LayoutDDPRoundTrip, ASetThatFailsItsChecksumListIsImportedOnlyWhenThePersonSaysSo) {
  buildDisc();
  const std::string folder = exportSet(false);
  imported = makeRef<XAudioCDLayout>(2, 0);
  auto list = makeRef<XAudioDocsListController>();
  imported->setDocsListController(list);
  layouttest::ScriptedAlerts alerts;
  imported->importDDP(CfURL::fromFilePath(folder, true).get());
  EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
  ASSERT_EQ(imported->numOfAudioCDRegions(), 3);
  imported->setDocsListController({});
  imported->dispose();

  {
    std::fstream f(folder + "/IMAGE.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(100000);
    f.put('\x55');
  }
  for (const int answer : {kAlertSecondButtonReturn, kAlertFirstButtonReturn}) {
    SCOPED_TRACE(answer == kAlertFirstButtonReturn ? "Import Anyway" : "Cancel");
    imported = makeRef<XAudioCDLayout>(2, 0);
    imported->setDocsListController(list);
    alerts.shown.clear();
    alerts.answers = {answer};
    imported->importDDP(CfURL::fromFilePath(folder, true).get());
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown[0].rfind("The DDP set in \"" + folder +
                                        "\" is damaged: IMAGE.DAT does not match its MD5 "
                                        "checksum list.|",
                                    0),
              0u)
        << alerts.shown[0];
    EXPECT_EQ(imported->numOfAudioCDRegions(), answer == kAlertFirstButtonReturn ? 3 : 0);
    if (answer == kAlertSecondButtonReturn) {
      imported->setDocsListController({});
      imported->dispose();
    }
  }
}

// The DDP command into a folder whose last export was cut off half way (its
// staging folder's commit stands, its writer is gone, no note names it) and
// whose set fails its list: the alert names the folder; Cancel leaves it,
// Export writes a whole set.
TEST_F(LayoutDDPRoundTrip, TheDDPCommandTellsOfAnInterruptedExportBeforeItReplacesTheSet) {
  buildDisc();
  const std::string folder = exportSet(false);
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string staging = folder + "/" + XDDP_StagedImageSet::kFolderPrefix + std::to_string(gone) + "-1-AbCdEf";
  std::filesystem::create_directories(staging);
  std::ofstream(staging + "/.commit") << "+IMAGE.DAT\n";
  {
    std::fstream f(folder + "/IMAGE.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(100000);
    f.put('\x55');
  }
  layouttest::ScriptedAlerts alerts;
  TypedFolder panels;
  panels.folder = folder;
  XAudioCDLayoutPanels* previous = XAudioCDLayoutPanels::Install(&panels);
  const auto verifies = [&] {
    return brevtest::RunCommand("cd '" + folder + "' && md5sum -c --strict MD5-Checksum.md5 >/dev/null 2>&1") == 0;
  };
  for (const int answer : {kAlertSecondButtonReturn, kAlertFirstButtonReturn}) {
    SCOPED_TRACE(answer == kAlertFirstButtonReturn ? "Export" : "Cancel");
    alerts.shown.clear();
    alerts.answers = {answer};
    layout->exportAsDDP();
    ASSERT_FALSE(alerts.shown.empty());
    EXPECT_EQ(alerts.shown[0].rfind("The last DDP export into \"" + folder +
                                        "\" was interrupted and could not be finished: the DDP set there does not "
                                        "verify (IMAGE.DAT).|",
                                    0),
              0u)
        << alerts.shown[0];
    EXPECT_EQ(verifies(), answer == kAlertFirstButtonReturn);
  }
  XAudioCDLayoutPanels::Install(previous);
  alerts.shown.clear();
  EXPECT_EQ(XDDP_StagedImageSet::interruptedNotice(folder), "") << "a set that verifies tells nothing";
}

}  // namespace
