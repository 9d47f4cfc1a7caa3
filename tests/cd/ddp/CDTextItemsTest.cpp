/*
 * Tests the storage of CD-Text at three layers: single items, the container that chains the items
 * of one place, and the manager with a container for the disc and for each track. A container
 * sorts by block, then type; the manager is asked by track number, where 0 is the disc. The last
 * test fills a new manager for each case and compares the level its check returns and the lines it
 * logs. Argument order varies: some calls take the block first, others the type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_CDTextsManager.h"
#include "core/CXException.h"
#include "platform/foundation/SystemLog.h"

namespace {

Ref<XDDP_CDTextItem> text(int32_t type, int32_t block, const char* s = "x") {
  return makeRef<XDDP_CDTextItem>(type, block, s);
}

// Follows next() from the head of the chain to its end. The block comes first in each pair, so the
// pairs' own comparison matches the container's sort and std::is_sorted can test it.
std::vector<std::pair<int32_t, int32_t>> order(const XDDP_CDTextContainer& c) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (XDDP_CDTextItem* p = c.items().get(); p; p = p->next().get()) v.emplace_back(p->blockNr(), p->packType());
  return v;
}

}  // namespace

TEST(XDDP_CDTextItem, InitialisersKeepBytesAndLengths) {
  XDDP_CDTextItem t(0x80, 0, "Abc");
  EXPECT_EQ(t.dataType(), XDDP_CDTextItem::kTextData);
  ASSERT_EQ(t.dataLen(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.data()), 4), std::string("Abc", 4));

  const uint8_t bytes[] = {1, 0, 2};
  XDDP_CDTextItem b(0x88, 3, bytes, 3);
  EXPECT_EQ(b.dataType(), XDDP_CDTextItem::kBinaryData);
  EXPECT_EQ(b.blockNr(), 3);
  EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + 3), std::vector<uint8_t>(bytes, bytes + 3));
  // A negative length stores no bytes, yet dataLen() still gives back -4, so the length alone
  // doesn't tell whether there is data.
  XDDP_CDTextItem none(0x88, 0, bytes, -4);
  EXPECT_EQ(none.data(), nullptr);
  EXPECT_EQ(none.dataLen(), -4);

  // A UTF-8 text takes all its converted bytes, not one per character.
  XDDP_CDTextItem utf8(0x80, 0,
                       CfString::fromUTF8("\xC5\x81\xC3\xB3"
                                          "d\xC5\xBA")
                           .get(),
                       CfStringEncoding::UTF8);
  // 2 + 2 + 1 + 2 bytes for the four characters, plus the closing zero, make 8.
  EXPECT_EQ(utf8.dataLen(), 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(utf8.data()),
               "\xC5\x81\xC3\xB3"
               "d\xC5\xBA");
  XDDP_CDTextItem empty(0x80, 0, nullptr, CfStringEncoding::ISOLatin1);
  EXPECT_EQ(empty.dataLen(), 1);

  auto g = XDDP_CDTextItem::makeGenre(0, 0, 5, "Classical music here");
  EXPECT_EQ(g->packType(), 0x87);
  // Two code bytes, 20 characters and the closing zero make 23. Without a text the two code bytes
  // stand alone, with no zero after them.
  EXPECT_EQ(g->dataLen(), 23);
  EXPECT_EQ(XDDP_CDTextItem::makeGenre(0, 0, 5, nullptr)->dataLen(), 2);
}

TEST(XDDP_CDTextItem, TypeNamesAndKinds) {
  struct Case {
    int64_t value;
    int32_t type;
  };
  // Values outside 0x80 to 0x8F, here 0x7F, 0x90 and -1, fall back to 0x80 instead of failing.
  for (Case c : {Case{0x7F, 0x80}, {0x90, 0x80}, {0x80, 0x80}, {0x81, 0x81}, {0x8F, 0x8F}, {-1, 0x80}})
    EXPECT_EQ(XDDP_CDTextItem::int2PackType(c.value), c.type) << c.value;
  EXPECT_STREQ(XDDP_CDTextItem::packType2String(0, 0x8E), "UPC_EAN");
  EXPECT_STREQ(XDDP_CDTextItem::packType2String(1, 0x8E), "ISRC");
  EXPECT_STREQ(XDDP_CDTextItem::packType2String(0, 0x88), "TOC_INFO1");
  EXPECT_STREQ(XDDP_CDTextItem::packType2String(0, 0x8D), "RESERVED4");
  EXPECT_STREQ(XDDP_CDTextItem::packType2String(0, 0x90), "UNKNOWN");
  for (int32_t t = 0x80; t <= 0x8F; ++t) {
    EXPECT_EQ(XDDP_CDTextItem::isBinaryPack(t), t == 0x87 || t == 0x88 || t == 0x89 || t == 0x8F) << t;
    EXPECT_TRUE(XDDP_CDTextItem::isTrackPack(t));
  }
  EXPECT_FALSE(XDDP_CDTextItem::isTrackPack(0x7F));
}

TEST(XDDP_CDTextContainer, SortsReplacesAndRemoves) {
  XDDP_CDTextContainer c;
  c.add(text(0x8E, 0));
  c.add(text(0x80, 1));
  c.add(text(0x80, 0));
  c.add(text(0x81, 0, "first"));
  using V = std::vector<std::pair<int32_t, int32_t>>;
  EXPECT_EQ(order(c), (V{{0, 0x80}, {0, 0x81}, {0, 0x8E}, {1, 0x80}}));
  // Block 0 already has a 0x81, so the new item takes its place and the count stays at 4.
  c.add(text(0x81, 0, "second"));
  EXPECT_EQ(c.count(), 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(c.getPack(0, 0x81)->data()), "second");
  EXPECT_TRUE(c.existBlock(1));
  EXPECT_FALSE(c.existBlock(2));
  // remove() takes type, then block, while getPack() takes block, then type. This was the only
  // item of block 1, so the block goes with it.
  c.remove(0x80, 1);
  EXPECT_EQ(c.count(), 3);
  EXPECT_FALSE(c.existBlock(1));
  c.add(Ref<XDDP_CDTextItem>());
  EXPECT_EQ(c.count(), 3);

  // At most one item per block and type, whatever the order of adding.
  XDDP_CDTextContainer full;
  // 16 types in 8 blocks give 128 different pairs. The block counts down from 7, so new blocks
  // arrive in front of those present, and the 1000 rounds meet each pair at least seven times.
  for (int32_t i = 0; i < 1000; ++i) full.add(text(0x80 + i % 16, 7 - (i / 16) % 8));
  EXPECT_EQ(full.count(), 128);
  V fullOrder = order(full);
  EXPECT_TRUE(std::is_sorted(fullOrder.begin(), fullOrder.end()));
  full.removeAll();
  EXPECT_EQ(full.count(), 0);
  EXPECT_EQ(full.items(), nullptr);
}

TEST(XDDP_CDTextContainer, LanguagesAndTheirNames) {
  XDDP_CDTextContainer c;
  EXPECT_EQ(c.language(0), 9);
  EXPECT_EQ(c.language(1), -1);
  EXPECT_EQ(c.language(8), -1);
  EXPECT_EQ(c.language(2, 0x08), 0);
  EXPECT_EQ(c.language(2), 0x08);
  // A refused call must leave the stored languages alone, so block 2 is read again after each one.
  for (auto [block, code] : {std::pair{2, 256}, {2, -2}, {8, 9}, {-1, 9}}) {
    EXPECT_EQ(c.language(block, code), kCXErrAsrt) << block << " " << code;
    EXPECT_EQ(c.language(2), 0x08);
  }
  c.reset();
  EXPECT_EQ(c.language(2), -1);
  for (auto [code, name] : {std::pair{9, "English"},
                            {-1, "Undefined"},
                            {0, "Unknown"},
                            {0x69, "Japanese"},
                            {0x26, "Slovene"},
                            {0x75, "Chinese"}})
    EXPECT_EQ(XDDP_CDTextContainer::languageName(code), name) << code;
}

TEST(XDDP_CDTextsManager, TrackContainersComeInOrder) {
  XDDP_CDTextsManager m;
  // Adding to the next free track number creates its container. Number 3 would leave a gap after
  // track 1 and is refused, and so is 100, with another code; neither may change the count.
  EXPECT_EQ(m.addCDTextItem(1, text(0x80, 0)), 0);
  EXPECT_EQ(m.numOfTracks(), 1);
  EXPECT_EQ(m.addCDTextItem(3, text(0x80, 0)), kCXErrNilP);
  EXPECT_EQ(m.addCDTextItem(100, text(0x80, 0)), kCXErrAsrt);
  EXPECT_EQ(m.numOfTracks(), 1);
  EXPECT_EQ(m.addCDTextItem(2, text(0x80, 0)), 0);
  EXPECT_EQ(m.numOfTracks(), 2);
  EXPECT_EQ(m.addCDTextItem(0, text(0x81, 1)), 0);
  EXPECT_TRUE(m.existCDTextBlock(1));
  EXPECT_NE(m.cdTextItem(2, 0, 0x80), nullptr);
  EXPECT_EQ(m.cdTextItem(5, 0, 0x80), nullptr);
  EXPECT_EQ(m.removeCDTextItem(2, 0x80, 0), 0);
  EXPECT_EQ(m.cdTextItem(2, 0, 0x80), nullptr);
  EXPECT_EQ(m.removeCDTextItem(4, 0x80, 0), kCXErrNilP);
  EXPECT_EQ(m.removeCDTextItem(100, 0x80, 0), kCXErrAsrt);
  m.reset();
  EXPECT_EQ(m.numOfTracks(), 0);
  EXPECT_FALSE(m.existCDTextBlock(1));
}

TEST(XDDP_CDTextsManager, CheckLevels) {
  // Places: 'D' disc, '1' '2' tracks; each case lists (place, block, type).
  struct Item {
    uint32_t track;
    int32_t block;
    int32_t type;
  };
  struct Case {
    const char* what;
    std::vector<int32_t> blocks;  // used blocks beside block 0 (block 0 is dropped when -1 is listed)
    std::vector<Item> items;
    OSStatus level;
    const char* logLine;
  };
  auto everyPlace = [](std::vector<int32_t> types, int32_t block = 0) {
    std::vector<Item> v;
    for (uint32_t t = 0; t <= 2; ++t)
      for (int32_t type : types) v.push_back({t, block, type});
    return v;
  };
  auto plus = [](std::vector<Item> a, std::vector<Item> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A title absent everywhere weighs less than one present only in part: the first gives 1, a
  // title missing on track 2 alone gives 2. ISRCs on all tracks need no UPC, but a UPC without
  // ISRCs gives 2.
  const Case cases[] = {
      {"title and performer everywhere", {}, everyPlace({0x80, 0x81}), 0, nullptr},
      {"performer, no title", {}, everyPlace({0x81}), 1, nullptr},
      {"songwriter on disc and one track",
       {},
       plus(everyPlace({0x80, 0x81}), {{0, 0, 0x82}, {1, 0, 0x82}}),
       2,
       nullptr},
      {"title missing on a track", {}, plus(everyPlace({0x81}), {{0, 0, 0x80}, {1, 0, 0x80}}), 2, nullptr},
      {"disc UPC, no ISRC", {}, plus(everyPlace({0x80, 0x81}), {{0, 0, 0x8E}}), 2, nullptr},
      {"ISRC on all tracks, no UPC", {}, plus(everyPlace({0x80, 0x81}), {{1, 0, 0x8E}, {2, 0, 0x8E}}), 0, nullptr},
      {"ISRC on one of two tracks", {}, plus(everyPlace({0x80, 0x81}), {{1, 0, 0x8E}}), 2, nullptr},
      {"blocks 0 and 2",
       {2},
       plus(everyPlace({0x80, 0x81}), everyPlace({0x80, 0x81}, 2)),
       2,
       "CD-TEXT: Language number 2: Language numbers are not continuously used."},
      {"block 1 alone",
       {-1, 1},
       everyPlace({0x80, 0x81}, 1),
       2,
       "CD-TEXT: Language number 1: Language numbers must start at 0."},
      {"genre in one of two blocks",
       {1},
       plus(plus(everyPlace({0x80, 0x81}), everyPlace({0x80, 0x81}, 1)), {{0, 0, 0x87}}),
       1,
       "CD-TEXT: GENRE field not defined for all languages."},
  };
  for (const Case& c : cases) {
    auto m = makeRef<XDDP_CDTextsManager>();
    for (int32_t b : c.blocks) {
      // Block 0 starts out with a language, so a case without it has to set it to undefined.
      if (b < 0)
        m->setCDTextLanguage(0, -1);
      else
        m->setCDTextLanguage(b, 0x09);
    }
    m->appendCDTrack();
    m->appendCDTrack();
    for (const Item& i : c.items) ASSERT_EQ(m->addCDTextItem(i.track, text(i.type, i.block)), 0);
    SystemLogCapture log;
    EXPECT_EQ(m->checkCDTextData(), c.level) << c.what;
    if (c.logLine) {
      auto lines = log.lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end()) << c.what;
    } else {
      // Without an expected line the check must be silent, even when it returns 1 or 2.
      EXPECT_TRUE(log.lines().empty()) << c.what;
    }
  }
}
