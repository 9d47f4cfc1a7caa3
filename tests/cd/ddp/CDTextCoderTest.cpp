/*
 * Checks a CD-Text coder in both directions: items held by a texts manager are encoded into
 * 18-byte packs, and packs are decoded back into a manager. Small helpers fill a manager, run the
 * encoder into a growing buffer and copy the result out as pack structs, so that the tests can
 * compare headers, payloads and the size information byte for byte. Packs made by hand are sealed
 * with a valid CRC first, because the decoder refuses a stream with a wrong one before it looks at
 * types or strings. A fixed three-track disc is then shared by tests that hand the packs to a
 * Python script, libburn and cdrskin, and by one that decodes packs libburn built from the same
 * texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_CDTextCoder.h"
#include "core/CXException.h"
#include "platform/foundation/SystemLog.h"
#include "support/TempDir.h"
#include "BurnPeer.h"

namespace {

// A pack with the CRC of its bytes, as a reader accepts it.
CdTextPack sealed(CdTextPack p) {
  // The sum covers the first 16 bytes, four of header and twelve of data, so the two CRC bytes
  // themselves stay outside it. It is stored high byte first, whatever the byte order of the
  // machine.
  const uint16_t crc = XDDP_CDTextCoder::crc16(reinterpret_cast<const uint8_t*>(&p), 16);
  p.crc0 = uint8_t(crc >> 8);
  p.crc1 = uint8_t(crc & 0xFF);
  return p;
}

using brevtest::Burn;
using brevtest::inputSheet;
using brevtest::sheetEntries;

using Packs = std::vector<CdTextPack>;

// The buffer starts empty and grows as the coder writes. A caller that passes no status learns of
// a failure only through the packs it gets back, so tests that expect an error must ask for the
// status.
Packs encodePacks(const Ref<XDDP_CDTextsManager>& m, OSStatus* status = nullptr) {
  XDDP_CDTextCoder coder(m);
  auto buffer = CfData::make(nullptr, 0, true);
  OSStatus err = coder.encode(buffer.get());
  if (status) *status = err;
  Packs packs(buffer->length() / 18);
  if (!packs.empty()) std::memcpy(packs.data(), buffer->bytes().data(), packs.size() * 18);
  return packs;
}

// The length is given explicitly because the data holds zeros between and after the texts; a plain
// C string would stop at the first one.
std::string payload(const CdTextPack& p) { return std::string(reinterpret_cast<const char*>(p.data), 12); }

std::string itemString(const XDDP_CDTextsManager& m, uint32_t track, int32_t type, int32_t block = 0) {
  XDDP_CDTextItem* i = m.cdTextItem(track, block, type);
  return i ? std::string(reinterpret_cast<const char*>(i->data())) : std::string("<none>");
}

// The assertion leaves only this helper when it fails, not the calling test, which goes on with
// the item missing. The item's constructor takes block before text, while here the block comes
// last so that it can default to 0.
void addText(XDDP_CDTextsManager& m, uint32_t track, int32_t type, const char* s, int32_t block = 0) {
  ASSERT_EQ(m.addCDTextItem(track, makeRef<XDDP_CDTextItem>(type, block, s)), 0);
}

// An independent CRC: bit by bit, the polynomial 0x1021 from 0, inverted.
const char kPythonCrcCheck[] = R"(
import sys
data = open(sys.argv[1], 'rb').read()
bad = 0
for off in range(0, len(data) - len(data) % 18, 18):
    crc = 0
    for b in data[off:off + 16]:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    crc ^= 0xFFFF
    if data[off + 16] != crc >> 8 or data[off + 17] != crc & 0xFF:
        bad += 1
print('packs', len(data) // 18, 'bad', bad)
)";

}  // namespace

TEST(XDDP_CDTextCoder, CrcOfZeroPackAndKnownValue) {
  // A register that starts at 0 stays 0 over zero bytes, and the final inversion turns it into
  // 0xFFFF. A pack of 18 zeros therefore does not carry a valid CRC.
  uint8_t zero[16] = {};
  EXPECT_EQ(XDDP_CDTextCoder::crc16(zero, 16), 0xFFFF);
  // CRC-16/GSM check value of "123456789".
  EXPECT_EQ(XDDP_CDTextCoder::crc16(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCE3C);
}

TEST(XDDP_CDTextCoder, TextsRunOnAcrossPacksWithCharacterPositions) {
  auto m = makeRef<XDDP_CDTextsManager>();
  addText(*m, 0, 0x80, "abcd");                           // 5 bytes
  addText(*m, 1, 0x80, "0123456789012345678901234567A");  // 30 bytes from position 5
  addText(*m, 2, 0x80, "");                               // one zero in the middle of a pack
  addText(*m, 0, 0x81, "12345678901");                    // exactly 12 bytes
  addText(*m, 1, 0x81, "p");
  addText(*m, 2, 0x81, "q");
  Packs p = encodePacks(m);
  // Only the text packs are compared below; the size information follows them, hence a lower bound
  // and not an exact count.
  ASSERT_GE(p.size(), 5u);
  struct Expected {
    uint8_t type, track, seq, blockChar;
    std::string data;
  };
  // A header names the track whose text the pack starts in, and blockCharacter says how many
  // characters of that text earlier packs hold, up to 15. Track 1's title has 7 characters in the
  // first pack, giving 0x07, and 7 + 12 = 19 before the third, giving 0x0F. The performer
  // "12345678901" fills its pack with its zero, so "p" starts a new one at position 0. The first
  // literal is split because a digit right after \0 would be read as part of the octal escape.
  const Expected expected[] = {
      {0x80, 0, 0, 0x00,
       std::string("abcd\0"
                   "0123456",
                   12)},
      {0x80, 1, 1, 0x07, "789012345678"},
      {0x80, 1, 2, 0x0F, std::string("901234567A\0\0", 12)},
      {0x81, 0, 3, 0x00, std::string("12345678901\0", 12)},
      {0x81, 1, 4, 0x00, std::string("p\0q\0\0\0\0\0\0\0\0\0", 12)},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(p[i].packType, e.type) << i;
    EXPECT_EQ(p[i].trackNumber, e.track) << i;
    EXPECT_EQ(p[i].sequenceNumber, e.seq) << i;
    EXPECT_EQ(p[i].blockCharacter, e.blockChar) << i;
    EXPECT_EQ(payload(p[i]), e.data) << i;
  }
  // The track-2 title sits right after track 1's zero: one zero byte.
  EXPECT_EQ(p[2].data[10], 0);
}

TEST(XDDP_CDTextCoder, BinaryItemsGenreTocAndSizeInfo) {
  auto m = makeRef<XDDP_CDTextsManager>();
  addText(*m, 0, 0x80, "D");
  // Six titles of one letter and one zero make 12 bytes, exactly one pack.
  for (uint32_t t = 1; t <= 5; ++t) addText(*m, t, 0x80, "T");
  // Two code bytes, twenty characters and a zero make 23 bytes, hence two packs.
  ASSERT_EQ(m->addCDTextItem(0, XDDP_CDTextItem::makeGenre(0, 0, 5, "Twenty characters!!!")), 0);
  const uint8_t discToc[12] = {1, 5, 0, 40, 2, 3};
  ASSERT_EQ(m->addCDTextItem(0, makeRef<XDDP_CDTextItem>(0x88, 0, discToc, 12)), 0);
  // Five entries of three bytes make 15 bytes, so the first four share a pack and the fifth starts
  // another. The disc's own 12 bytes fill a pack before them.
  for (uint32_t t = 1; t <= 5; ++t) {
    const uint8_t entry[3] = {uint8_t(t), 2, 0};
    ASSERT_EQ(m->addCDTextItem(t, makeRef<XDDP_CDTextItem>(0x88, 0, entry, 3)), 0);
  }
  Packs p = encodePacks(m);
  // TITLE (1), GENRE (2), TOC_INFO1 (1 + 2), SIZE_INFO (3).
  ASSERT_EQ(p.size(), 9u);
  EXPECT_EQ(p[1].packType, 0x87);
  EXPECT_EQ(p[1].trackNumber, 0);
  EXPECT_EQ(p[1].blockCharacter, 0);
  EXPECT_EQ(p[1].data[0], 0);
  EXPECT_EQ(p[1].data[1], 5);
  // The first pack holds two code bytes and ten characters. The position counts characters of the
  // description only, so it is 10 and not 12.
  EXPECT_EQ(p[2].blockCharacter, 10);
  EXPECT_EQ(payload(p[3]), std::string(reinterpret_cast<const char*>(discToc), 12));
  EXPECT_EQ(p[4].trackNumber, 1);
  EXPECT_EQ(payload(p[4]), std::string("\1\2\0\2\2\0\3\2\0\4\2\0", 12));
  EXPECT_EQ(p[5].trackNumber, 5);
  EXPECT_EQ(payload(p[5]), std::string("\5\2\0\0\0\0\0\0\0\0\0\0", 12));
  for (size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].sequenceNumber, i);

  CdTextSizeInfo info;
  // The size information is one 36-byte structure cut into three packs. Their track number field
  // holds the index of the piece, 0 to 2, and not a track.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p[6 + k].packType, 0x8F);
    EXPECT_EQ(p[6 + k].trackNumber, k);
    std::memcpy(reinterpret_cast<uint8_t*>(&info) + 12 * k, p[6 + k].data, 12);
  }
  EXPECT_EQ(info.characterCode, 0);
  EXPECT_EQ(info.firstTrack, 1);
  EXPECT_EQ(info.lastTrack, 5);
  // The counts are indexed by the low four bits of the pack type, so 0x87 is at 7 and 0x8F at 15.
  // The size information counts its own three packs, and the last sequence number, 8 of nine
  // packs, includes them too.
  EXPECT_EQ(info.packTypeCount[0], 1);
  EXPECT_EQ(info.packTypeCount[7], 2);
  EXPECT_EQ(info.packTypeCount[8], 3);
  EXPECT_EQ(info.packTypeCount[15], 3);
  EXPECT_EQ(info.lastSequenceNumber[0], 8);
  EXPECT_EQ(info.lastSequenceNumber[1], 0);
  EXPECT_EQ(info.languageCode[0], 9);
  EXPECT_EQ(info.languageCode[1], 0);
}

TEST(XDDP_CDTextCoder, ATextTypeThatNoPlaceFillsTakesNoPacks) {
  // Titles on one track of three; every performer, message and code empty.
  auto m = makeRef<XDDP_CDTextsManager>();
  // Empty titles still matter when another title of the type has text: each keeps one zero, or
  // "Two" would be read as the title of an earlier track. The titles take 1 + 1 + 4 + 12 = 18
  // bytes, so two packs. A type whose texts are all empty is left out as a whole.
  for (uint32_t t = 0; t <= 3; ++t) {
    addText(*m, t, 0x80, t == 2 ? "Two" : t == 3 ? "Three, four" : "");
    addText(*m, t, 0x81, "");
    addText(*m, t, 0x85, "");
    addText(*m, t, 0x8E, "");
  }
  addText(*m, 0, 0x86, "");
  Packs p = encodePacks(m);
  // Two TITLE packs (disc "", "", "Two", "Three, four"), then SIZE_INFO.
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(payload(p[0]), std::string("\0\0Two\0Three,", 12));
  EXPECT_EQ(payload(p[1]), std::string(" four\0\0\0\0\0\0\0", 12));
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(p[i].packType, i < 2 ? 0x80 : 0x8F) << i;
  CdTextSizeInfo info;
  for (int k = 0; k < 3; ++k) std::memcpy(reinterpret_cast<uint8_t*>(&info) + 12 * k, p[2 + k].data, 12);
  EXPECT_EQ(info.packTypeCount[0], 2);
  for (int t : {1, 5, 6, 14}) EXPECT_EQ(info.packTypeCount[t], 0) << t;
  // The measure counts the same packs.
  XDDP_CDTextCoder coder(m);
  // Measuring gives the pack count per type for one block without an output buffer, again indexed
  // by the low four bits of the type.
  std::array<int64_t, 16> counts{};
  ASSERT_EQ(coder.measure(0, &counts), 0);
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1] + counts[5] + counts[6] + counts[14], 0);
  EXPECT_EQ(counts[15], 3);
}

TEST(XDDP_CDTextCoder, BlocksInOrderWithSequenceNumbersPerBlock) {
  auto m = makeRef<XDDP_CDTextsManager>();
  // Block 1 is filled before block 0, and performers before titles, to show that the output order
  // does not follow the order of insertion. Each block gives one title pack, one performer pack
  // and three of size information.
  m->setCDTextLanguage(1, 0x08);
  addText(*m, 0, 0x81, "Interpret", 1);
  addText(*m, 0, 0x80, "Titel", 1);
  addText(*m, 0, 0x80, "Title", 0);
  addText(*m, 0, 0x81, "Performer", 0);
  Packs p = encodePacks(m);
  ASSERT_EQ(p.size(), 10u);
  const int blocks[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
  const int seqs[] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
  for (size_t i = 0; i < p.size(); ++i) {
    // The block number sits in bits 4 to 6 of blockCharacter; the low four bits are the character
    // position.
    EXPECT_EQ((p[i].blockCharacter >> 4) & 7, blocks[i]) << i;
    EXPECT_EQ(p[i].sequenceNumber, seqs[i]) << i;
  }
  CdTextSizeInfo info;
  // Packs 7 to 9 are the size information of block 1. It lists the last sequence number and
  // language of both blocks, so the encoder must know the size of the other block as well as its
  // own.
  for (int k = 0; k < 3; ++k) std::memcpy(reinterpret_cast<uint8_t*>(&info) + 12 * k, p[7 + k].data, 12);
  EXPECT_EQ(info.lastSequenceNumber[0], 4);
  EXPECT_EQ(info.lastSequenceNumber[1], 4);
  EXPECT_EQ(info.languageCode[0], 9);
  EXPECT_EQ(info.languageCode[1], 8);
}

TEST(XDDP_CDTextCoder, MoreThan256PacksInABlockFail) {
  // 84 titles of three packs each, one performer of one or two packs, and
  // the three SIZE_INFO packs: 256 or 257 packs.
  for (auto [performer, fails] : {std::pair{"12345678901", false}, {"123456789012", true}}) {
    auto m = makeRef<XDDP_CDTextsManager>();
    // 35 characters and a zero fill three packs exactly, so 84 titles take 252. With three packs
    // of size information, one is left for the performer: 11 characters and a zero fit in it, 12
    // and a zero need a second. Tracks without a performer item add no bytes, unlike tracks with
    // an empty one.
    const std::string s(35, 'x');
    for (uint32_t t = 0; t <= 83; ++t) addText(*m, t, 0x80, s.c_str());
    addText(*m, 0, 0x81, performer);
    // The measure counts past the block's room too.
    XDDP_CDTextCoder sizer(m);
    std::array<int64_t, 16> counts{};
    ASSERT_EQ(sizer.measure(0, &counts), 0);
    int64_t total = 0;
    for (int64_t c : counts) total += c;
    EXPECT_EQ(total, fails ? 257 : 256);
    OSStatus status = 0;
    SystemLogCapture log;
    Packs p = encodePacks(m, &status);
    if (fails) {
      // Sequence numbers are one byte, so 256 packs, numbered 0 to 255, are the most a block can
      // hold. A block that needs more fails the whole encoding and leaves no packs in the buffer.
      EXPECT_EQ(status, kXDDP_CDTextErrTooManyPacks);
      EXPECT_TRUE(p.empty());
    } else {
      EXPECT_EQ(status, 0);
      ASSERT_EQ(p.size(), 256u);
      EXPECT_EQ(p.back().sequenceNumber, 255);
      EXPECT_EQ(p.back().packType, 0x8F);
    }
  }
}

TEST(XDDP_CDTextCoder, DecodesRunsStringsAndLanguages) {
  // One TITLE pack with three one-letter strings and six padding zeros.
  const CdTextPack title = sealed({0x80, 0, 0, 0, {'a', 0, 'b', 0, 'c', 0, 0, 0, 0, 0, 0, 0}, 0, 0});
  auto m = makeRef<XDDP_CDTextsManager>();
  m->setCDTextLanguage(3, 0x0A);
  XDDP_CDTextCoder coder(m);
  EXPECT_EQ(coder.decode(&title, 1), 0);
  EXPECT_EQ(itemString(*m, 0, 0x80), "a");
  EXPECT_EQ(itemString(*m, 1, 0x80), "b");
  EXPECT_EQ(itemString(*m, 2, 0x80), "c");
  // Each zero ends a string and moves on to the next track. With no size information to give a
  // last track, the six padding zeros become empty titles for tracks 3 to 8, which also raises the
  // number of tracks to 8.
  for (uint32_t t = 3; t <= 8; ++t) EXPECT_EQ(itemString(*m, t, 0x80), "") << t;
  EXPECT_EQ(m->numOfTracks(), 8);
  // Without SIZE_INFO the languages stay.
  EXPECT_EQ(m->cdTextLanguage(3), 0x0A);

  // GENRE cut after its description's zero.
  const CdTextPack genre[2] = {sealed({0x87, 0, 0, 0, {0, 7, 'F', 'o', 'l', 'k', 0, 'x', 'y', 0, 0, 0}, 0, 0}),
                               sealed({0x87, 0, 1, 10, {'z', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0})};
  EXPECT_EQ(coder.decode(genre, 2), 0);
  XDDP_CDTextItem* g = m->cdTextItem(0, 0, 0x87);
  ASSERT_NE(g, nullptr);
  // Two code bytes, "Folk" and its zero make 7. The bytes behind that zero, in this pack and the
  // next, are dropped.
  EXPECT_EQ(g->dataLen(), 7);

  // Null packs, a count of zero and a coder without a manager each have their own error code.
  EXPECT_EQ(coder.decode(nullptr, 1), kCXErrNilP);
  EXPECT_EQ(coder.decode(&title, 0), kCXErrAsrt);
  XDDP_CDTextCoder noManager{Ref<XDDP_CDTextsManager>()};
  EXPECT_EQ(noManager.decode(&title, 1), kCXErrIErr);
}

TEST(XDDP_CDTextCoder, DamagedPackFilesGiveTheirStatusNeverACrash) {
  const CdTextPack t = sealed({0x80, 0, 0, 0, {'A', 'B', 0, 'C', 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0});
  CdTextPack bad = t;
  bad.packType = 0x7F;
  // Sealed again after the type was changed; otherwise the CRC check would refuse the pack and the
  // type check would not be reached.
  bad = sealed(bad);
  const CdTextPack unterminated =
      sealed({0x81, 0, 0, 0, {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}, 0, 0});
  const CdTextPack toc2 = sealed({0x89, 0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, 0});
  // Joins the packs and takes the given number of bytes off the end, so a file can stop in the
  // middle of a pack.
  auto bytesOf = [](std::vector<CdTextPack> packs, size_t cut) {
    std::string s(reinterpret_cast<const char*>(packs.data()), packs.size() * 18);
    s.resize(s.size() - cut);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    OSStatus status;
    int items;  // items in the disc container after decoding
  };
  // An incomplete pack at the end is ignored, so 17 bytes decode to nothing with status 0. A bad
  // type stops the decoding with status 1 but keeps items already stored, hence one item when a
  // good pack came first. For binary data 256 packs, 3072 bytes, still fit and 257 do not. A
  // string that is still open when the packs end is dropped without an error.
  const Case cases[] = {
      {"17 bytes", bytesOf({t}, 1), 0, 0},
      {"40 bytes: two packs and four bytes", bytesOf({t, t, t}, 14), 0, 1},
      {"first pack of type 0x7F", bytesOf({bad, t}, 0), 1, 0},
      {"bad type after a good pack", bytesOf({t, bad}, 0), 1, 1},
      {"string longer than the buffer", bytesOf(std::vector<CdTextPack>(300, unterminated), 0), 1, 0},
      {"binary run longer than the buffer", bytesOf(std::vector<CdTextPack>(257, toc2), 0), 1, 0},
      {"binary run that fits", bytesOf(std::vector<CdTextPack>(256, toc2), 0), 0, 1},
      {"unterminated string at the end", bytesOf({unterminated}, 0), 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a new manager, since decoded items stay in it and would change the next
    // count.
    auto m = makeRef<XDDP_CDTextsManager>();
    XDDP_CDTextCoder coder(m);
    auto data = CfData::make(c.bytes.data(), c.bytes.size());
    SystemLogCapture log;
    EXPECT_EQ(coder.decode(data.get()), c.status) << c.what;
    EXPECT_EQ(m->discCDTextContainer()->count(), c.items) << c.what;
  }
  XDDP_CDTextCoder coder(makeRef<XDDP_CDTextsManager>());
  EXPECT_EQ(coder.decode(static_cast<const CfData*>(nullptr)), kCXErrNilP);
}

TEST(XDDP_CDTextCoder, LogsAnInvalidPackType) {
  // The CRC is valid, so the type is the only reason for the refusal and its message comes first
  // in the log.
  const CdTextPack bad = sealed({0x7F, 0, 0, 0, {}, 0, 0});
  auto m = makeRef<XDDP_CDTextsManager>();
  XDDP_CDTextCoder coder(m);
  SystemLogCapture log;
  EXPECT_EQ(coder.decode(&bad, 1), 1);
  auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "CD-TEXT: Found invalid pack type: 7f");
}

// A sample of the labels and values expected from the peers for the three-track disc, not the full
// sheet; other entries are not checked. The catalog number and the UPC / EAN agree because the
// disc has the same digits under 0x86 and 0x8E.
const std::pair<const char*, const char*> kSheetEntries[] = {
    {"Album Title", "Album Title"},      {"Artist Name", "Album Artist"},     {"Songwriter", "Album Writer"},
    {"Composer", "Album Composer"},      {"Arranger", "Album Arranger"},      {"Album Message", "Album Message"},
    {"Catalog Number", "4006381333931"}, {"Genre Code", "Classical"},         {"UPC / EAN", "4006381333931"},
    {"Language Code", "English"},        {"First Track Number", "1"},         {"Last Track Number", "3"},
    {"Track 01 Title", "Song 1"},        {"Track 03 Artist", "Singer 3"},     {"Track 02 Songwriter", "Writer 2"},
    {"Track 02 Composer", "Composer 2"}, {"Track 03 Arranger", "Arranger 3"}, {"Track 01 Message", "Message 1"},
    {"ISRC 01", "DEA123000001"},         {"ISRC 03", "DEA123000003"},
};

void expectSheetEntries(const std::map<std::string, std::string>& sheet) {
  for (auto [key, value] : kSheetEntries) {
    auto it = sheet.find(key);
    // Must stop here on a missing key, because the next line reads through the iterator. A wrong
    // value, in contrast, lets the loop go on and report further ones.
    ASSERT_NE(it, sheet.end()) << key;
    EXPECT_EQ(it->second, value) << key;
  }
}

// A disc with three tracks and every kind of text, as the DDP export builds it.
Ref<XDDP_CDTextsManager> threeTrackDisc() {
  auto m = makeRef<XDDP_CDTextsManager>();
  const char* disc[] = {"Album Title",    "Album Artist",   "Album Writer",
                        "Album Composer", "Album Arranger", "Album Message"};
  // The array follows the order of the pack types, 0x80 for the title up to 0x85 for the message,
  // so the index gives the type. The track texts below rely on the same order.
  for (int i = 0; i < 6; ++i) addText(*m, 0, 0x80 + i, disc[i]);
  addText(*m, 0, 0x86, "4006381333931");
  addText(*m, 0, 0x8E, "4006381333931");
  m->addCDTextItem(0, XDDP_CDTextItem::makeGenre(0, 0, 5, nullptr));
  for (uint32_t t = 1; t <= 3; ++t) {
    const std::string n = std::to_string(t);
    const std::string texts[] = {"Song " + n,     "Singer " + n,   "Writer " + n,
                                 "Composer " + n, "Arranger " + n, "Message " + n};
    for (int i = 0; i < 6; ++i) addText(*m, t, 0x80 + i, texts[i].c_str());
    // Type 0x8E holds the ISRC on a track, but the UPC / EAN on track 0.
    addText(*m, t, 0x8E, ("DEA12300000" + n).c_str());
  }
  const uint8_t toc[12] = {1, 3, 0, 12, 30, 0};
  m->addCDTextItem(0, makeRef<XDDP_CDTextItem>(0x88, 0, toc, 12));
  for (uint32_t t = 1; t <= 3; ++t) {
    // The entries are {0, 2, 0}, {4, 0, 0} and {8, 0, 0}, nine bytes that share one pack after the
    // disc's own.
    const uint8_t e[3] = {uint8_t(4 * (t - 1)), uint8_t(t == 1 ? 2 : 0), 0};
    m->addCDTextItem(t, makeRef<XDDP_CDTextItem>(0x88, 0, e, 3));
  }
  return m;
}

TEST(XDDP_CDTextCoder, PeersReadOurPacks) {
  brevtest::TempDir dir;
  Packs packs = encodePacks(threeTrackDisc());
  ASSERT_FALSE(packs.empty());
  const std::string file = dir.file("CDTEXT.BIN");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the command below reads the file.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(packs.data()), std::streamsize(packs.size() * 18));
  std::ofstream(dir.file("crc.py")) << kPythonCrcCheck;
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("python3 " + dir.file("crc.py") + " " + file, &out), 0);
  EXPECT_EQ(out, "packs " + std::to_string(packs.size()) + " bad 0\n");

  Burn burn;
  ASSERT_TRUE(burn.ok);
  expectSheetEntries(sheetEntries(inputSheet(packs, 3)));

  // The lead-in writer verifies every CRC and refuses a flipped byte.
  burn_drive_info* drives = nullptr;
  // libburn treats this address as a pseudo-drive, so the write options can be tested without a
  // real burner.
  ASSERT_EQ(burn_drive_scan_and_grab(&drives, const_cast<char*>("stdio:/dev/null"), 0), 1);
  burn_write_opts* opts = burn_write_opts_new(drives[0].drive);
  EXPECT_EQ(burn_write_opts_set_leadin_text(opts, reinterpret_cast<unsigned char*>(packs.data()), int(packs.size()), 0),
            1);
  Packs flipped = packs;
  // One changed bit in the stored CRC of the fifth pack, with its data intact, is enough for the
  // refusal. The change is made in a copy, and libburn reports it with a result of 0 or less.
  flipped[4].crc1 ^= 0x01;
  EXPECT_LE(
      burn_write_opts_set_leadin_text(opts, reinterpret_cast<unsigned char*>(flipped.data()), int(flipped.size()), 0),
      0);
  // The options were made for the drive, so they go first, then the drive is released, and the
  // drive list it belongs to is freed last.
  burn_write_opts_free(opts);
  burn_drive_release(drives[0].drive, 0);
  burn_drive_info_free(drives);
}

TEST(XDDP_CDTextCoder, CdrskinListsOurPacks) {
  if (brevtest::RunCommand("command -v cdrskin >/dev/null") != 0) GTEST_SKIP() << "cdrskin is not installed";
  brevtest::TempDir dir;
  Packs packs = encodePacks(threeTrackDisc());
  const std::string file = dir.file("CDTEXT.BIN");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(packs.data()), std::streamsize(packs.size() * 18));
  const std::string v07t = dir.file("sheet.txt");
  // The sheet goes to standard output and from there into the file. Messages on standard error are
  // dropped so that they cannot mix with the entries.
  ASSERT_EQ(brevtest::RunCommand("cdrskin textfile_to_v07t=" + file + " > " + v07t + " 2>/dev/null"), 0);
  std::ifstream in(v07t);
  expectSheetEntries(sheetEntries(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())));
}

TEST(XDDP_CDTextCoder, PacksOfThePeerDecodeIntoTheSameItems) {
  Burn burn;
  ASSERT_TRUE(burn.ok);
  burn_session* s = burn_session_create();
  // Works for the session and for tracks, whose setter is passed as the last argument. The length
  // includes the closing zero, which libburn expects to be part of the text; block is 0 and the
  // type is given by number, so the name is null.
  auto set = [](auto* owner, int type, const std::string& text, auto fn) {
    fn(owner, 0, type, nullptr, reinterpret_cast<unsigned char*>(const_cast<char*>(text.c_str())), int(text.size() + 1),
       0);
  };
  const char* disc[] = {"Album Title",    "Album Artist",   "Album Writer",
                        "Album Composer", "Album Arranger", "Album Message"};
  for (int i = 0; i < 6; ++i) set(s, 0x80 + i, disc[i], burn_session_set_cdtext);
  set(s, 0x8E, "4006381333931", burn_session_set_cdtext);
  // The genre code 5, high byte first, followed by an empty description.
  unsigned char genre[] = {0, 5, 0};
  burn_session_set_cdtext(s, 0, 0x87, nullptr, genre, 3, 0);
  std::vector<burn_track*> tracks;
  for (int t = 1; t <= 3; ++t) {
    burn_track* tr = burn_track_create();
    const std::string n = std::to_string(t);
    const std::string texts[] = {"Song " + n,     "Singer " + n,   "Writer " + n,
                                 "Composer " + n, "Arranger " + n, "Message " + n};
    for (int i = 0; i < 6; ++i) set(tr, 0x80 + i, texts[i], burn_track_set_cdtext);
    set(tr, 0x8E, "DEA12300000" + n, burn_track_set_cdtext);
    burn_session_add_track(s, tr, BURN_POS_END);
    // Kept so that each track can be freed at the end, in addition to the session.
    tracks.push_back(tr);
  }
  unsigned char* packs = nullptr;
  int count = 0;
  // libburn allocates the pack array and hands it over, so it is released with free() below. A
  // result of 0 or less means failure.
  ASSERT_GT(burn_cdtext_from_session(s, &packs, &count, 0), 0);
  ASSERT_GT(count, 0);

  auto m = makeRef<XDDP_CDTextsManager>();
  XDDP_CDTextCoder coder(m);
  EXPECT_EQ(coder.decode(reinterpret_cast<const CdTextPack*>(packs), count), 0);
  Ref<XDDP_CDTextsManager> ours = threeTrackDisc();
  for (uint32_t t = 0; t <= 3; ++t)
    for (int32_t type : {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x8E})
      EXPECT_EQ(itemString(*m, t, type), itemString(*ours, t, type)) << t << " " << type;
  XDDP_CDTextItem* g = m->cdTextItem(0, 0, 0x87);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->data()[1], 5);
  // Here the size information is present, so the languages come from it: block 0 gets 9, and block
  // 1, which has no packs, ends up as -1.
  EXPECT_EQ(m->cdTextLanguage(0), 9);
  EXPECT_EQ(m->cdTextLanguage(1), -1);

  std::free(packs);
  for (burn_track* tr : tracks) burn_track_free(tr);
  burn_session_free(s);
}

// A pack whose CRC fails, anywhere in an encoded disc, refuses the whole
// stream: nothing of it reaches the manager, and the log says which pack.
TEST(XDDP_CDTextCoder, APackWhoseCRCFailsRefusesTheStream) {
  auto encoded = CfData::make(nullptr, 0, true);
  ASSERT_EQ(XDDP_CDTextCoder(threeTrackDisc()).encode(encoded.get()), 0);
  const size_t packs = encoded->length() / XDDP_CDTextCoder::kPackSize;
  ASSERT_GT(packs, 3u);
  // The first, a middle and the last pack are damaged in turn, once in a header byte and once in
  // each of the two CRC bytes.
  for (const size_t at : {size_t(0), packs / 2, packs - 1}) {
    for (const size_t byte : {size_t(3), size_t(16), size_t(17)}) {
      SCOPED_TRACE("pack " + std::to_string(at) + ", byte " + std::to_string(byte));
      std::string bytes(reinterpret_cast<const char*>(encoded->bytes().data()), encoded->length());
      bytes[at * XDDP_CDTextCoder::kPackSize + byte] ^= 0x10;
      auto m = makeRef<XDDP_CDTextsManager>();
      SystemLogCapture log;
      EXPECT_EQ(XDDP_CDTextCoder(m).decode(CfData::make(bytes.data(), bytes.size()).get()), kXDDP_CDTextErrCRC);
      // Even a fault in the last pack leaves the manager empty, so all the CRCs have to be checked
      // before the first item is stored. A bad pack type differs: it keeps what came before it.
      EXPECT_EQ(m->discCDTextContainer()->count(), 0);
      EXPECT_EQ(m->numOfTracks(), 0);
      EXPECT_EQ(log.lines(), std::vector<std::string>{"CD-TEXT: Pack " + std::to_string(at) +
                                                      " fails its CRC: the CD-Text is not read."});
    }
  }
  // The unchanged bytes still decode, which shows that the refusals above came from the flipped
  // bit alone.
  auto m = makeRef<XDDP_CDTextsManager>();
  EXPECT_EQ(XDDP_CDTextCoder(m).decode(encoded.get()), 0);
  EXPECT_EQ(itemString(*m, 1, 0x80), itemString(*threeTrackDisc(), 1, 0x80));
}
