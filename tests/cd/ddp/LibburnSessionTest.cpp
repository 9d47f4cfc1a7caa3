// The burn plan in real libburn, without a writer: a sox-made disc of three
// tracks planned into a session (sectors, modes, ISRC, CD-Text packs read
// back by cdrskin), the bytes its track sources give, and a burn onto a
// stdio pseudo drive, which libburn refuses for audio before writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/BurnPeer.h"
#include "cd/ddp/ScriptedDiscRecording.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/ddp/XAudioCDBurnerDialog.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/XFrameworkManager.h"
#include "platform/discrecording/DRLibburnLayout.h"
#include "platform/discrecording/DRLibburnService.h"
#include "support/TempDir.h"

using brevtest::TempDir;

namespace {

constexpr uint64_t kBlock = 2352;
constexpr uint64_t kFileFrames = 1800007;

Ref<XAudioCDTrack> track(uint64_t start, uint64_t pause, const char* isrc, const char* title, bool preEmphasis,
                         bool copyProtection) {
  auto r = makeRef<XAudioCDTextRecord>();
  r->setCdTextISRCCode(CfString::fromUTF8(isrc));
  r->setCdTextTitle(CfString::fromUTF8(title));
  r->setCdTextPerformer(CfString::fromUTF8("Perf\xC3\xB6rmer"));
  auto t = makeRef<XAudioCDTrack>(start, pause, r.get());
  t->setPreEmphasis(preEmphasis);
  t->setCopyProtection(copyProtection);
  return t;
}

struct Planned : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(burn.ok);
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDWriteCDTexts(true);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    path = dir.file("disc.raw");
    ASSERT_EQ(brevtest::RunCommand("sox -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + path + " synth " +
                                   std::to_string(kFileFrames) + "s pinknoise vol 0.5 2>/dev/null"),
              0);
    url = CfURL::fromFilePath(path);
    record = makeRef<XAudioCDTextRecord>();
    record->setCdTextTitle(CfString::fromUTF8("Brevane Test Disc"));
    record->setCdTextPerformer(CfString::fromUTF8("The Testers"));
    record->setCdTextISRCCode(CfString::fromUTF8("400638133393"));
    record->setCdTextGenreCode(8);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }

  // Plans the three tracks: starts and pauses off block boundaries, a good
  // ISRC, one of bad length and one libburn refuses.
  std::unique_ptr<DRLibburnLayout> plan(Ref<DRBurn>* burnOut = nullptr) {
    tracks = {track(90000, 90000, "GBAYE0601498", "First", false, true),
              track(600001, 44100, "GBAYE060149", "Second", true, true),
              track(1200500, 30000, "GB-YE0601498", "Third", false, false)};
    auto writer = service.attach("A");
    auto burner = makeRef<XAudioCDBurner>();
    auto b = DRBurn::burnForDevice(writer);
    EXPECT_EQ(burner->setupDRBurnProperties(b.get(), record.get(), &tracks), 0);
    auto list = burner->createTracks(url.get(), &tracks);
    EXPECT_TRUE(list);
    if (!list) return nullptr;
    platformTracks = *list;
    if (burnOut) *burnOut = b;
    return std::make_unique<DRLibburnLayout>(b.get(), b->properties(), platformTracks);
  }

  brevtest::Burn burn;
  TempDir dir;
  std::string path;
  Ref<CfURL> url;
  Ref<XFrameworkManager> manager;
  Ref<XAudioCDTextRecord> record;
  std::vector<Ref<XAudioCDTrack>> tracks;
  std::vector<Ref<DRTrack>> platformTracks;
  brevtest::ScriptedDiscRecording service;
};

}  // namespace

TEST_F(Planned, SectorsModesAndTheBytesTheSourcesGive) {
  auto layout = plan();
  ASSERT_TRUE(layout);
  // Track 1: blocks 0..945 of which libburn writes the first 150 itself;
  // track 2: 945..1990; track 3: 1990 up to the block after the file's end.
  const int sectors[] = {945 - 150, 1990 - 945, 3062 - 1990};
  const int modes[] = {BURN_AUDIO, BURN_AUDIO | BURN_PREEMPHASIS, BURN_AUDIO | BURN_COPY};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(burn_track_get_sectors(layout->track(i)), sectors[i]);
    EXPECT_EQ(burn_track_get_mode(layout->track(i)) & (BURN_AUDIO | BURN_PREEMPHASIS | BURN_COPY), modes[i]);
  }
  const auto warnings = layout->warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("GB-YE0601498"), std::string::npos);
  EXPECT_FALSE(platformTracks[1]->properties().isrc);  // 11 characters: never handed over

  std::ofstream out(dir.file("pulled.raw"), std::ios::binary);
  std::vector<unsigned char> buf(kBlock);
  for (size_t i = 0; i < 3; ++i) {
    burn_source* src = layout->source(i);
    int n = 0, blocks = 0;
    while ((n = src->read(src, buf.data(), int(kBlock))) > 0) {
      out.write(reinterpret_cast<char*>(buf.data()), n);
      ++blocks;
    }
    EXPECT_EQ(n, 0);
    EXPECT_EQ(blocks, sectors[i]);
  }
  out.close();
  EXPECT_FALSE(layout->readFailed());
  // The noise in track 1's first 150 pause blocks is replaced by libburn's silence: said once.
  ASSERT_EQ(layout->warnings().size(), 2u);
  EXPECT_NE(layout->warnings()[1].find("not silent"), std::string::npos);
  // The file from track 1's first burned sector, padded to a whole block.
  const std::string expected = dir.file("expected.raw");
  ASSERT_EQ(brevtest::RunCommand("tail -c +" + std::to_string(150 * kBlock + 1) + " " + path + " > " + expected +
                                 " && truncate -s " + std::to_string((3062 - 150) * kBlock) + " " + expected),
            0);
  std::string cmp;
  EXPECT_EQ(brevtest::RunCommand("cmp " + expected + " " + dir.file("pulled.raw") + " 2>&1", &cmp), 0) << cmp;
}

TEST_F(Planned, CDTextPacksReadBackByCdrskin) {
  auto layout = plan();
  ASSERT_TRUE(layout);
  std::vector<unsigned char> packs = layout->cdTextPacks();
  ASSERT_FALSE(packs.empty());
  ASSERT_EQ(packs.size() % 18, 0u);
  // A CD-Text file: the size of the packs plus 2, big-endian, two zero bytes.
  const uint16_t size = uint16_t(packs.size() + 2);
  std::ofstream f(dir.file("packs.cdt"), std::ios::binary);
  const char head[4] = {char(size >> 8), char(size & 0xff), 0, 0};
  f.write(head, 4);
  f.write(reinterpret_cast<const char*>(packs.data()), std::streamsize(packs.size()));
  f.close();
  std::string sheet;
  ASSERT_EQ(brevtest::RunCommand("cdrskin textfile_to_v07t=" + dir.file("packs.cdt") + " 2>/dev/null", &sheet), 0);
  auto e = brevtest::sheetEntries(sheet);
  EXPECT_EQ(e["Album Title"], "Brevane Test Disc");
  EXPECT_EQ(e["Artist Name"], "The Testers");
  EXPECT_EQ(e["Genre Code"], "Dance");
  EXPECT_EQ(e["UPC / EAN"], "0400638133393");
  EXPECT_EQ(e["Track 01 Title"], "First");
  EXPECT_EQ(e["Track 03 Title"], "Third");
  EXPECT_EQ(e["ISRC 01"], "GBAYE0601498");
  EXPECT_EQ(e["ISRC 02"], "");                      // 11 characters: left out
  EXPECT_EQ(e["Track 02 Artist"], "Perf\xF6rmer");  // ISO 8859-1
  EXPECT_EQ(e["Text Code"], "8859");
  EXPECT_EQ(e["Language Code"], "English");

  // libburn takes them for the lead-in with its checksum verification.
  burn_drive_info* info = nullptr;
  ASSERT_GT(burn_drive_scan_and_grab(&info, const_cast<char*>("stdio:/dev/null"), 0), 0);
  burn_write_opts* opts = burn_write_opts_new(info->drive);
  EXPECT_GT(burn_write_opts_set_leadin_text(opts, packs.data(), int(packs.size() / 18), 0), 0);
  std::string reason;
  EXPECT_TRUE(layout->applyTo(opts, &reason)) << reason;
  burn_write_opts_free(opts);
  burn_drive_release(info->drive, 0);
  burn_drive_info_free(info);
}

TEST_F(Planned, CDTextSettingOffKeepsOnlyTheISRCs) {
  manager->setAudioCDWriteCDTexts(false);
  Ref<DRBurn> b;
  auto layout = plan(&b);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->cdTextPacks().empty());
  EXPECT_FALSE(b->properties().mediaCatalogNumber);
  EXPECT_EQ(platformTracks[0]->properties().isrc, "GBAYE0601498");
  EXPECT_EQ(layout->warnings().size(), 1u);  // only libburn's refusal of the bad one
}

// A pseudo drive writing to /dev/null takes no audio: the start stops with
// libburn's reason in the alert, before "Burning...", and nothing is written.
TEST(LibburnPseudoDrive, BurnStopsBeforeWriting) {
  TempDir dir;
  const std::string path = dir.file("disc.raw");
  ASSERT_EQ(brevtest::RunCommand("sox -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed -L -t raw " + path +
                                 " synth 10 sine 440 2>/dev/null"),
            0);
  auto manager = makeRef<XFrameworkManager>();
  manager->setAudioCDWriteCDTexts(true);
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  brevtest::RecordedAlerts alerts;
  DRLibburnService service({"stdio:/dev/null"});
  DRService* previous = DRService::install(&service);
  static int64_t statusAfter = -1;
  struct Dialog : XAudioCDBurnerDialog {
    bool hasWindow() const override { return true; }
    void setAudioCDBurner(XAudioCDBurner* b) override { burner = b; }
    void runModal() override {
      burner->startBurn();
      statusAfter = burner->status();
      burner->cancel();
    }
    void stopModal() override {}
    void close() override {}
    XAudioCDBurner* burner = nullptr;
  };
  XAudioCDBurnerDialog::setFactory([](const std::string&) { return std::make_unique<Dialog>(); });
  bool started = false;
  NotificationCenter::defaultCenter().addObserver(&started, kXAudioCDBurnerBurnDidStart, nullptr,
                                                  [&](const Notification&) { started = true; });
  {
    auto burner = makeRef<XAudioCDBurner>();
    ASSERT_EQ(burner->deviceNameList(), std::vector<std::string>{"stdio:/dev/null"});
    auto record = makeRef<XAudioCDTextRecord>();
    auto t = makeRef<XAudioCDTrack>(88200, 88200, nullptr);
    std::vector<Ref<XAudioCDTrack>> tracks = {t};
    auto url = CfURL::fromFilePath(path);
    EXPECT_TRUE(burner->burn(url.get(), record.get(), &tracks, nullptr, nullptr));
  }
  NotificationCenter::defaultCenter().removeObserversOf(&started);
  XAudioCDBurnerDialog::setFactory(nullptr);
  DRService::install(previous);
  XFrameworkManager::setDefaultXFrameworkManager({});
  EXPECT_FALSE(started);
  EXPECT_NE(statusAfter, 4);
  ASSERT_FALSE(alerts.messages.empty());
  EXPECT_EQ(alerts.messages.back(), "Sorry, this CD cannot be burned.");
  EXPECT_FALSE(alerts.explanations.back().empty());
  std::cout << "libburn's reason: " << alerts.explanations.back() << "\n";
}

// The service over a pseudo drive writing to a new file: listed, held, its
// medium blank, ejected and held again; the burner shows it ready.
TEST(LibburnPseudoDrive, WriterStatusThroughTheService) {
  TempDir dir;
  const std::string target = "stdio:" + dir.file("image.bin");
  DRLibburnService service({target});
  DRService* previous = DRService::install(&service);
  {
    std::vector<Ref<DRDevice>> devices = service.devices();
    ASSERT_EQ(devices.size(), 1u);
    Ref<DRDevice> d = devices[0];
    EXPECT_TRUE(d->writesCD());
    EXPECT_EQ(service.status(*d)->mediaState, DRMediaState::None);  // not held: nothing known
    ASSERT_TRUE(d->acquireExclusiveAccess());
    std::optional<DRDeviceStatus> st = d->status();
    ASSERT_TRUE(st && st->mediaState);
    EXPECT_EQ(*st->mediaState, DRMediaState::MediaPresent);
    ASSERT_TRUE(st->mediaInfo);
    EXPECT_TRUE(st->mediaInfo->isBlank);
    d->ejectMedia();
    EXPECT_TRUE(d->status().has_value());  // held again after the eject
    d->releaseExclusiveAccess();

    brevtest::RecordedAlerts alerts;
    auto burner = makeRef<XAudioCDBurner>();
    burner->updateStatus();
    EXPECT_EQ(burner->status(), 3);
    EXPECT_EQ(burner->mainStatusDescriptor(), "Ready.");
    EXPECT_TRUE(alerts.messages.empty());
  }
  DRService::install(previous);
}
