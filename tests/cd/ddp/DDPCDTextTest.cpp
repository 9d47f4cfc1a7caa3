/*
 * Drives CD-Text through the file manager: the records of a disc and its tracks go through
 * buildCDTexts() into the texts manager, writeCDTEXTToFile() turns them into 18-byte packs, and a
 * second manager reads the file back into new records. The packs are also checked against their
 * CRCs and against the sheet that the test's peer gives for them. A reading manager needs a map
 * entry that names the file before it can read. The fixture gives each test its own folder and
 * sets the default framework manager only while the test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BurnPeer.h"
#include "audiofile/XAudioCDTextRecord.h"
#include "cd/ddp/XDDP_DDPFileManager.h"
#include "cd/layout/XAudioCDTrack.h"
#include "core/CXException.h"
#include "core/XFrameworkManager.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"

namespace {

Ref<CfString> S(const std::string& s) { return CfString::fromUTF8(s); }
std::string U(const Ref<CfString>& s) { return s ? s->toUTF8() : std::string("<null>"); }

constexpr uint64_t kSecond = 44100;

// Each text holds the prefix and the field's name, so a value that lands in the wrong field or
// track can't compare equal. The code serves as UPC/EAN on a disc and as ISRC on a track.
Ref<XAudioCDTextRecord> record(const std::string& prefix, const std::string& code, int64_t genre = 1) {
  auto r = makeRef<XAudioCDTextRecord>();
  r->setCdTextTitle(S(prefix + " Title"));
  r->setCdTextPerformer(S(prefix + " Artist"));
  r->setCdTextSongWriter(S(prefix + " Writer"));
  r->setCdTextComposer(S(prefix + " Composer"));
  r->setCdTextArranger(S(prefix + " Arranger"));
  r->setCdTextMessage(S(prefix + " Message"));
  r->setCdTextISRCCode(S(code));
  r->setCdTextGenreCode(genre);
  return r;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<CdTextPack> packsOf(const std::vector<uint8_t>& bytes) {
  // Relies on CdTextPack being exactly 18 bytes without padding. Bytes after the last whole pack
  // are dropped: 40 bytes give 2 packs. With no whole pack the copy is left out, as an empty
  // vector's data may be null.
  std::vector<CdTextPack> packs(bytes.size() / 18);
  if (!packs.empty()) std::memcpy(packs.data(), bytes.data(), packs.size() * 18);
  return packs;
}

class DDPCDText : public ::testing::Test {
protected:
  void SetUp() override {
    settings = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(settings);
    folder = CfURL::fromFilePath(dir.path().string(), true);
  }
  void TearDown() override { XFrameworkManager::setDefaultXFrameworkManager({}); }

  // Three tracks at 2, 200 and 400 seconds, each after a 2-second pause.
  std::vector<Ref<XAudioCDTrack>> threeTracks() {
    std::vector<Ref<XAudioCDTrack>> tracks;
    for (int k = 1; k <= 3; ++k) {
      const uint64_t start = k == 1 ? 2 * kSecond : uint64_t(200 * (k - 1)) * kSecond;
      // The track number completes the code to 12 characters, the length of an ISRC: DEA123000001
      // to DEA123000003.
      tracks.push_back(makeRef<XAudioCDTrack>(
          start, 2 * kSecond, record("Track " + std::to_string(k), "DEA12300000" + std::to_string(k)).get()));
    }
    return tracks;
  }
  // Writes the manager's CD-Text file and its map entry, as the export does.
  std::string write(XDDP_DDPFileManager& m) {
    const std::string path = dir.file("CDTEXT.BIN");
    Ref<XError> error;
    // EXPECT, as ASSERT can't be used in a function that returns a value; the path is returned
    // even when the write failed.
    EXPECT_TRUE(m.writeCDTEXTToFile(CfURL::fromFilePath(path).get(), &error))
        << (error ? error->localizedDescription() : "");
    return path;
  }
  // Adds the record by which readCDTEXTFromFile() finds the file's name. A failed ASSERT here ends
  // only this helper, and the test goes on.
  static void mapCDText(XDDP_DDPFileManager& reader, const char* name = "CDTEXT.BIN") {
    auto r = makeRef<XDDP_DDPMSRecord>();
    ASSERT_EQ(reader.initDDPMSSubcodeRecord(r->ddpmsRecord(), 100, 0, 11, S(name).get(), 0), 0);
    reader.mDDPMS().push_back(r);
  }

  brevtest::TempDir dir;
  Ref<XFrameworkManager> settings;
  Ref<CfURL> folder;
};

TEST_F(DDPCDText, ADiscOfThreeTracksIsWrittenReadByThePeersAndReadBack) {
  XDDP_DDPFileManager m;
  auto disc = record("Album", "4006381333931", 5);
  auto tracks = threeTracks();
  SystemLogCapture log;
  ASSERT_EQ(m.buildCDTexts(disc.get(), &tracks, 600 * kSecond, nullptr), 0);
  const std::string path = write(m);
  const std::vector<CdTextPack> packs = packsOf(fileBytes(path));
  ASSERT_FALSE(packs.empty());
  for (const CdTextPack& p : packs) {
    // The CRC covers the first 16 bytes; the last two hold it, high byte first, so 0x12 and 0x34
    // stand for 0x1234.
    const uint16_t crc = XDDP_CDTextCoder::crc16(reinterpret_cast<const uint8_t*>(&p), 16);
    EXPECT_EQ(p.crc0 << 8 | p.crc1, crc);
  }

  brevtest::Burn burn;
  ASSERT_TRUE(burn.ok);
  auto sheet = brevtest::sheetEntries(brevtest::inputSheet(packs, 3));
  const std::pair<const char*, const char*> entries[] = {
      {"Album Title", "Album Title"},
      {"Artist Name", "Album Artist"},
      {"Album Message", "Album Message"},
      {"Catalog Number", "4006381333931"},
      {"UPC / EAN", "4006381333931"},
      {"Genre Code", "Classical"},
      {"Track 01 Title", "Track 1 Title"},
      {"Track 02 Artist", "Track 2 Artist"},
      {"Track 03 Arranger", "Track 3 Arranger"},
      {"ISRC 02", "DEA123000002"},
      {"Last Track Number", "3"},
  };
  for (auto [key, value] : entries) EXPECT_EQ(sheet[key], value) << key;

  // TOC_INFO1: the disc's entry (tracks 1 to 3, lead-out at 10:00:00), then
  // the tracks at 0:00:00, 3:18:00 and 6:38:00.
  std::vector<const CdTextPack*> toc;
  // 600 s are 10:00. Each track's time is its start less its pause: 200 - 2 = 198 s is 3:18 and
  // 400 - 2 = 398 s is 6:38. Three tracks of 3 bytes fit in one pack, hence two packs with the
  // disc's own.
  for (const CdTextPack& p : packs)
    if (p.packType == 0x88) toc.push_back(&p);
  ASSERT_EQ(toc.size(), 2u);
  EXPECT_EQ(std::vector<uint8_t>(toc[0]->data, toc[0]->data + 6), (std::vector<uint8_t>{1, 3, 0, 10, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(toc[1]->data, toc[1]->data + 9), (std::vector<uint8_t>{0, 0, 0, 3, 18, 0, 6, 38, 0}));

  // A new manager, so that what comes back can only be from the file.
  XDDP_DDPFileManager reader;
  mapCDText(reader);
  ASSERT_EQ(reader.readCDTEXTFromFile(folder.get(), nullptr), 0);
  auto discBack = makeRef<XAudioCDTextRecord>();
  ASSERT_EQ(reader.trackCDTexts(0, discBack.get()), 0);
  EXPECT_EQ(U(discBack->cdTextTitle()), "Album Title");
  EXPECT_EQ(U(discBack->cdTextMessage()), "Album Message");
  // The disc's UPC/EAN travels in the record's ISRC field.
  EXPECT_EQ(U(discBack->cdTextISRCCode()), "4006381333931");
  EXPECT_EQ(discBack->cdTextGenreCode(), 5);
  for (uint32_t k = 1; k <= 3; ++k) {
    auto back = makeRef<XAudioCDTextRecord>();
    ASSERT_EQ(reader.trackCDTexts(k, back.get()), 0);
    const XAudioCDTextRecord& src = *tracks[k - 1]->audioCDTextRecord();
    EXPECT_EQ(U(back->cdTextTitle()), U(src.cdTextTitle()));
    EXPECT_EQ(U(back->cdTextPerformer()), U(src.cdTextPerformer()));
    EXPECT_EQ(U(back->cdTextSongWriter()), U(src.cdTextSongWriter()));
    EXPECT_EQ(U(back->cdTextComposer()), U(src.cdTextComposer()));
    EXPECT_EQ(U(back->cdTextArranger()), U(src.cdTextArranger()));
    EXPECT_EQ(U(back->cdTextMessage()), U(src.cdTextMessage()));
    EXPECT_EQ(U(back->cdTextISRCCode()), U(src.cdTextISRCCode()));
  }
}

TEST_F(DDPCDText, TextsAreWrittenInLatin1WhateverTheRecordEncoding) {
  for (int64_t encoding : {XDDP_DDPFileManager::kEncodingUTF8, XDDP_DDPFileManager::kEncodingMacRoman,
                           XDDP_DDPFileManager::kEncodingISOLatin1}) {
    XDDP_DDPFileManager m;
    m.setCStringCurrentEncoding(encoding);
    auto disc = record("Caf\xC3\xA9 \xCE\xA9", "");
    std::vector<Ref<XAudioCDTrack>> tracks{makeRef<XAudioCDTrack>(0, 0, record("Cr\xC3\xA8me", "").get())};
    SystemLogCapture log;
    ASSERT_EQ(m.buildCDTexts(disc.get(), &tracks, kSecond, nullptr), 0);
    XDDP_CDTextItem* title = m.cdTextsManager()->cdTextItem(0, 0, 0x80);
    ASSERT_NE(title, nullptr);
    // The accented e has a Latin-1 byte, E9; the omega has none and becomes a question mark.
    EXPECT_STREQ(reinterpret_cast<const char*>(title->data()), "Caf\xE9 ? Title") << encoding;
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "SECOND CD-Text decoded: Caf\xC3\xA9 ? Title"),
              log.lines().end());
    write(m);
    XDDP_DDPFileManager reader;
    mapCDText(reader);
    ASSERT_EQ(reader.readCDTEXTFromFile(folder.get(), nullptr), 0);
    auto back = makeRef<XAudioCDTextRecord>();
    reader.trackCDTexts(1, back.get());
    EXPECT_EQ(U(back->cdTextTitle()), "Cr\xC3\xA8me Title") << encoding;
  }
  // No more than the 255 bytes of the text buffer.
  XDDP_DDPFileManager m;
  // 300 characters are cut to 255, and the closing zero makes 256.
  Ref<XDDP_CDTextItem> item = m.createCDTextRecord(S(std::string(300, 'x')).get(), 0, 0x80);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->dataLen(), 256);
}

TEST_F(DDPCDText, WithoutTextsTheFileCarriesNoCDText) {
  XDDP_DDPFileManager m;
  // Set before the build, since that is where the texts are emptied; the titles, codes and genre 7
  // given here must not get through.
  m.setWriteCDTexts(false);
  auto disc = record("Album", "4006381333931", 7);
  std::vector<Ref<XAudioCDTrack>> tracks{makeRef<XAudioCDTrack>(2 * kSecond, 2 * kSecond, record("A", "").get()),
                                         makeRef<XAudioCDTrack>(60 * kSecond, 0, record("B", "").get())};
  SystemLogCapture log;
  // 588 samples are one CD frame, a 75th of 44100, which puts the lead-out one frame after
  // 1:00:00.
  ASSERT_EQ(m.buildCDTexts(disc.get(), &tracks, 60 * kSecond + 588, nullptr), 0);
  // The manager holds every text empty, genre 1 and the real times...
  const XDDP_CDTextsManager& texts = *m.cdTextsManager();
  for (uint32_t k = 0; k <= 2; ++k)
    for (int32_t type : {0x80, 0x81, 0x85, 0x8E}) {
      const XDDP_CDTextItem* item = texts.cdTextItem(k, 0, type);
      ASSERT_NE(item, nullptr) << k << " " << type;
      EXPECT_EQ(item->dataLen(), 1);
    }
  const XDDP_CDTextItem* genre = texts.cdTextItem(0, 0, 0x87);
  ASSERT_NE(genre, nullptr);
  // The code is the second of the two genre bytes; the disc's 7 has been replaced by 1.
  EXPECT_EQ(genre->data()[1], 1);
  // Lead-out 1:00:01; track 1 at 0:00:00 (start minus pause), track 2 at 1:00:00.
  const XDDP_CDTextItem* toc = texts.cdTextItem(0, 0, 0x88);
  ASSERT_NE(toc, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(toc->data(), toc->data() + 6), (std::vector<uint8_t>{1, 2, 0, 1, 0, 1}));
  const XDDP_CDTextItem* second = texts.cdTextItem(2, 0, 0x88);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(second->data(), second->data() + 3), (std::vector<uint8_t>{1, 0, 0}));
  // ...and the file written from it none of it: no CD-Text at all.
  EXPECT_TRUE(packsOf(fileBytes(write(m))).empty());
  // packsOf() would also give nothing for a file of 1 to 17 bytes, so the size is checked by
  // itself.
  EXPECT_EQ(std::filesystem::file_size(dir.file("CDTEXT.BIN")), 0u);
}

TEST_F(DDPCDText, TocTimesOfTracks) {
  struct Case {
    uint64_t start, pause;
    uint8_t mm, ss, fr;
  };
  // Start less pause, split into minutes, seconds and 75ths: 3 s - 2 s is 0:01:00, and 61 s plus 3
  // x 588 samples is 1:01:03.
  const Case cases[] = {
      {2 * kSecond, 2 * kSecond, 0, 0, 0},
      {3 * kSecond, 2 * kSecond, 0, 1, 0},
      {3 * kSecond, 0, 0, 3, 0},
      {61 * kSecond + 588 * 3, 0, 1, 1, 3},
  };
  for (const Case& c : cases) {
    XDDP_DDPFileManager m;
    auto disc = record("D", "");
    std::vector<Ref<XAudioCDTrack>> tracks{makeRef<XAudioCDTrack>(c.start, c.pause, nullptr)};
    ASSERT_EQ(m.buildCDTextTOC_INFORecords(disc.get(), &tracks, 100 * kSecond), 0);
    XDDP_CDTextItem* t = m.cdTextsManager()->cdTextItem(1, 0, 0x88);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->dataLen(), 3);
    EXPECT_EQ(std::vector<uint8_t>(t->data(), t->data() + 3), (std::vector<uint8_t>{c.mm, c.ss, c.fr})) << c.start;
  }
}

TEST_F(DDPCDText, FailuresOfBuildWriteAndRead) {
  XDDP_DDPFileManager m;
  auto disc = record("D", "");
  std::vector<Ref<XAudioCDTrack>> tracks{makeRef<XAudioCDTrack>(0, 0, nullptr)};
  SystemLogCapture log;
  Ref<XError> error;
  // A null track list, a length of 0, an empty list of track times and a 100th track are each
  // refused: the null gives kCXErrNilP, a bad size or count kCXErrAsrt.
  EXPECT_EQ(m.buildCDTexts(disc.get(), nullptr, kSecond, &error), kCXErrNilP);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to build internal DDP data");
  EXPECT_EQ(m.buildCDTextTOC_INFORecords(disc.get(), &tracks, 0), kCXErrAsrt);
  std::vector<Ref<XDDP_TOC_INFORecord>> none;
  XDDP_TOC_INFORecord discToc;
  EXPECT_EQ(m.addCDTextTOC_INFORecords(&discToc, &none), kCXErrAsrt);
  std::vector<Ref<XAudioCDTrack>> hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(makeRef<XAudioCDTrack>(0, 0, nullptr));
  EXPECT_EQ(XDDP_DDPFileManager().buildCDTexts(disc.get(), &hundred, kSecond, nullptr), kCXErrAsrt);

  // Incomplete data: a songwriter on the disc only.
  XDDP_DDPFileManager partial;
  // Title and performer are on both the disc and track 1, so the songwriter, added to the disc
  // alone, is the one cause of the failed check.
  partial.addCDTextRecord(S("T").get(), 0, 0x80);
  partial.addCDTextRecord(S("P").get(), 0, 0x81);
  partial.addCDTextRecord(S("T1").get(), 1, 0x80);
  partial.addCDTextRecord(S("P1").get(), 1, 0x81);
  partial.addCDTextRecord(S("W").get(), 0, 0x82);
  // Cleared before the call, so that an error found afterwards belongs to that call.
  error = {};
  EXPECT_FALSE(partial.writeCDTEXTToFile(CfURL::fromFilePath(dir.file("CDTEXT.BIN")).get(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kXDDPErrCDTextCheck);
  EXPECT_EQ(error->localizedDescription(),
            "ERROR: CDTEXT Data check failed. It was not possible to write CDTEXT file into DDP Folder.");
  // A set refused by the check must leave no CDTEXT.BIN behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.file("CDTEXT.BIN")));
  // A folder that cannot take the file: code 0.
  partial.cdTextsManager()->removeCDTextItem(0, 0x82, 0);
  error = {};
  // With the songwriter gone the check passes, and the failure now comes from the missing folder.
  EXPECT_FALSE(partial.writeCDTEXTToFile(CfURL::fromFilePath(dir.file("no/such/CDTEXT.BIN")).get(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), 0);
  EXPECT_EQ(error->localizedDescription(), "ERROR: It was not possible to write CDTEXT file into DDP Folder.");

  // Reading: no map entry, no file, no folder.
  XDDP_DDPFileManager reader;
  // Must still be there after both failed reads below: a read that finds no file may not drop the
  // texts already held.
  reader.cdTextsManager()->addCDTextItem(0, makeRef<XDDP_CDTextItem>(0x80, 0, "kept"));
  error = {};
  EXPECT_EQ(reader.readCDTEXTFromFile(folder.get(), &error), kXDDPErrCDTextNoName);
  EXPECT_EQ(error->localizedDescription(), "ERROR: the CD-Text file is not valid");
  mapCDText(reader);
  error = {};
  EXPECT_EQ(reader.readCDTEXTFromFile(folder.get(), &error), kXDDPErrCDTextMissing);
  EXPECT_EQ(error->localizedDescription(), "ERROR: CD-Text file not found into the DDP source folder");
  EXPECT_NE(reader.cdTextsManager()->cdTextItem(0, 0, 0x80), nullptr);
  EXPECT_EQ(reader.readCDTEXTFromFile(nullptr, nullptr), kCXErrNilP);
  EXPECT_EQ(reader.trackCDTexts(0, nullptr), kCXErrNilP);
}

TEST_F(DDPCDText, GenreCodesReadBack) {
  struct Case {
    uint8_t first, second;
    int64_t genre;
  };
  // (0, code) as written now; (code, 0) of older sets; out of range is 1.
  const Case cases[] = {{0, 5, 5}, {5, 0, 5}, {0, 0, 1}, {0, 29, 1}, {29, 0, 1}, {0, 28, 28}};
  for (const Case& c : cases) {
    XDDP_DDPFileManager m;
    m.cdTextsManager()->addCDTextItem(0, XDDP_CDTextItem::makeGenre(0, c.first, c.second, nullptr));
    auto r = makeRef<XAudioCDTextRecord>();
    // 9 is no expected result in the table, so a genre left untouched would show.
    r->setCdTextGenreCode(9);
    ASSERT_EQ(m.trackCDTexts(0, r.get()), 0);
    EXPECT_EQ(r->cdTextGenreCode(), c.genre) << int(c.first) << "," << int(c.second);
  }
  // Empty texts leave the record's fields.
  XDDP_DDPFileManager m;
  m.cdTextsManager()->addCDTextItem(0, makeRef<XDDP_CDTextItem>(0x80, 0, ""));
  auto r = record("Old", "");
  ASSERT_EQ(m.trackCDTexts(0, r.get()), 0);
  EXPECT_EQ(U(r->cdTextTitle()), "Old Title");
}

}  // namespace
