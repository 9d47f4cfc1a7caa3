// The metadata chunk coders on their own: field layouts, size and pad rules,
// and damaged payloads that must be cut short, never read past.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audiofile/XAIFFMetadataChunks.h"
#include "audiofile/XAudioMIDIPrms.h"
#include "audiofile/XCAFMetadataChunks.h"
#include "audiofile/XChunkBytes.h"
#include "audiofile/XWAVEMetadataChunks.h"

namespace {

using W = XWAVEMetadataChunks;
using Bytes = std::vector<uint8_t>;

Ref<CfString> S(const char* s) { return CfString::fromUTF8(s); }

// Each byte is widened to uint32_t before the shift, since a byte of 0x80 or more shifted by 24
// would overflow an int. There is no bounds check, so callers confirm the size first.
uint32_t le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The size is given apart from the body, so a case can state a length that does not match its
// bytes. No pad byte is added.
Bytes sub(const char id[5], uint32_t size, const Bytes& body) {
  Bytes b(id, id + 4);
  XChunkBytes::putU32LE(b, size);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Joins the parts as they are; a case that wants a pad byte passes Bytes{0} as a part of its own.
Bytes adtl(std::initializer_list<Bytes> parts) {
  Bytes b = {'a', 'd', 't', 'l'};
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The size is 4 for the id, plus the text, plus 1 for the zero: labelBody(1, "a") takes 6 bytes.
// Without terminate the text runs to the end of the body.
Bytes labelBody(uint32_t id, const std::string& text, bool terminate = true) {
  Bytes b;
  XChunkBytes::putU32LE(b, id);
  b.insert(b.end(), text.begin(), text.end());
  if (terminate) b.push_back(0);
  return b;
}

TEST(WAVELabels, SizeFieldCountsBytesWrittenAndPadsOddSizes) {
  // The expected size is 4 id bytes, the text and its zero, so "abcd" gives 4 + 4 + 1 = 9.
  struct Case {
    std::u16string name;
    uint32_t size;
    std::string bytes;
  } cases[] = {
      {u"", 5, ""},
      {u"abcd", 9, "abcd"},
      {u"abcde", 10, "abcde"},
      {u"\u00C9t\u00E9", 8, "\xC9t\xE9"},                       // Latin-1 one byte each
      {u"a\u20ACb", 8, "a?b"},                                  // outside Latin-1
      {std::u16string(300, u'x'), 260, std::string(255, 'x')},  // cut to 255 bytes
  };
  for (const Case& c : cases) {
    // Starts without the four bytes of the list type, so the sub-chunk's own header is at offset
    // 0.
    Bytes list;
    auto name = makeRef<CfString>(c.name);
    W::storeMarkerLabel(list, 0x01020304u, name.get());
    SCOPED_TRACE(c.bytes);
    ASSERT_GE(list.size(), 12u);
    EXPECT_EQ(std::string(list.begin(), list.begin() + 4), "labl");
    EXPECT_EQ(le32(list, 4), c.size);
    EXPECT_EQ(le32(list, 8), 0x01020304u);
    EXPECT_EQ(std::string(list.begin() + 12, list.begin() + 12 + c.bytes.size()), c.bytes);
    EXPECT_EQ(list[12 + c.bytes.size()], 0);
    // The pad byte is written but left out of the size field: "abcd" takes 8 + 9 + 1 = 18 bytes in
    // the list.
    EXPECT_EQ(list.size(), 8 + c.size + (c.size & 1));
  }
}

TEST(WAVELabels, LabeledTextLayoutAndRoundTrip) {
  Bytes list = {'a', 'd', 't', 'l'};
  W::storeLabeledText(list, 77, 44100, S("R").get());
  W::storeMarkerLabel(list, 5, S("five!").get());
  // The list type moves everything by 4: the size is at 8, the cue id at 12, the length at 16 and
  // the purpose code at 20.
  EXPECT_EQ(le32(list, 8), 22u);  // 20 fixed bytes, "R", zero
  EXPECT_EQ(le32(list, 12), 77u);
  EXPECT_EQ(le32(list, 16), 44100u);
  EXPECT_EQ(std::string(list.begin() + 20, list.begin() + 24), "capt");
  // The odd-length texts must not leave the list uneven: 4 + (8 + 22) + (8 + 10) = 52.
  EXPECT_EQ(list.size() % 2, 0u);

  std::vector<XWAVELabel> labels;
  std::vector<XWAVELabeledText> texts;
  // Labels and texts go to separate vectors, whatever their order in the list. Finding the label
  // after the text also proves that the step over the first sub-chunk is right.
  W::parseAssociatedDataList(list, &labels, &texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].cueID, 77u);
  EXPECT_EQ(texts[0].sampleLength, 44100u);
  EXPECT_EQ(texts[0].text->toUTF8(), "R");
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].cueID, 5u);
  EXPECT_EQ(labels[0].text->toUTF8(), "five!");
}

TEST(WAVELabels, DamagedListsAreReadOnlyWithinTheirBounds) {
  struct Case {
    const char* what;
    Bytes list;
    std::vector<std::string> labels;  // "id:text"
    size_t texts;
  } cases[] = {
      {"not adtl",
       [] {
         Bytes b = {'I', 'N', 'F', 'O'};
         // This label is well formed, so the wrong list type alone must make the parser return
         // nothing.
         auto s = sub("labl", 6, labelBody(1, "a"));
         b.insert(b.end(), s.begin(), s.end());
         return b;
       }(),
       {},
       0},
      {"sub-chunk past its parent",
       adtl({sub("labl", 6, labelBody(1, "a")), sub("labl", 400, labelBody(2, "bb"))}),
       {"1:a"},
       0},
      {"zero-length and short labels skipped",
       adtl({sub("labl", 0, {}), sub("labl", 2, {9, 9}), sub("labl", 6, labelBody(3, "c"))}),
       {"3:c"},
       0},
      {"text without its zero byte ends with the sub-chunk",
       adtl({sub("labl", 7, labelBody(4, "xyz", false)), Bytes{0}, sub("labl", 6, labelBody(5, "q"))}),
       {"4:xyz", "5:q"},
       0},
      {"odd size skips the pad byte",
       adtl({sub("labl", 7, labelBody(6, "ab")), Bytes{0}, sub("labl", 6, labelBody(7, "z"))}),
       {"6:ab", "7:z"},
       0},
      {"odd size without room for the pad", adtl({sub("labl", 7, labelBody(8, "ab"))}), {"8:ab"}, 0},
      {"ltxt shorter than its fixed fields",
       adtl({sub("ltxt", 4, {1, 0, 0, 0}), sub("ltxt", 8, {2, 0, 0, 0, 10, 0, 0, 0})}),
       {},
       1},
      {"truncated header", Bytes{'a', 'd', 't', 'l', 'l', 'a', 'b'}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<XWAVELabel> labels;
    std::vector<XWAVELabeledText> texts;
    W::parseAssociatedDataList(c.list, &labels, &texts);
    std::vector<std::string> got;
    // Joining id and text lets one vector comparison check the contents, the order and the count.
    for (const auto& l : labels) got.push_back(std::to_string(l.cueID) + ":" + l.text->toUTF8());
    EXPECT_EQ(got, c.labels);
    // In the ltxt case the 4-byte chunk lacks a length and is skipped, while the 8-byte one holds
    // id and length and is kept without text.
    EXPECT_EQ(texts.size(), c.texts);
  }
}

TEST(WAVESampler, FieldsLoopOffAndDamagedChunks) {
  Bytes on = W::smplChunk(44100, 61, true, 2, 1000, 5000);
  // 36 fixed bytes and one 24-byte loop record.
  ASSERT_EQ(on.size(), 60u);
  EXPECT_EQ(le32(on, 8), 22675u);  // 1e9 / 44100, truncated
  EXPECT_EQ(le32(on, 12), 61u);
  EXPECT_EQ(le32(on, 28), 1u);
  EXPECT_EQ(le32(on, 40), 2u);
  EXPECT_EQ(le32(on, 44), 1000u);
  EXPECT_EQ(le32(on, 48), 5000u);
  XWAVESamplerLoop loop;
  ASSERT_TRUE(W::readSmplChunk(on, loop));
  EXPECT_EQ(loop.type, 2u);
  EXPECT_EQ(loop.start, 1000u);
  EXPECT_EQ(loop.end, 5000u);

  // A rate of 0 must give a period of 0 instead of a division by zero. With the loop off the chunk
  // keeps its size, but the count and the whole record are zero, so the start and end passed here
  // do not appear.
  Bytes off = W::smplChunk(0, 60, false, 0, 1000, 5000);
  ASSERT_EQ(off.size(), 60u);
  EXPECT_EQ(le32(off, 8), 0u);
  for (size_t i = 28; i < 60; ++i) EXPECT_EQ(off[i], 0) << i;
  // A loop count of 0 is reported as no loop, although the chunk is complete.
  EXPECT_FALSE(W::readSmplChunk(off, loop));
  EXPECT_EQ(W::smplChunk(48000, 60, true, 3, 0, 1)[40], 0);  // any other type plays forward

  // The loop record occupies bytes 36 to 59, so cutting at 50 leaves the count readable but the
  // record incomplete.
  Bytes cut(on.begin(), on.begin() + 50);  // count says 1, record cut short
  EXPECT_FALSE(W::readSmplChunk(cut, loop));
  EXPECT_FALSE(W::readSmplChunk(Bytes{}, loop));
}

TEST(WAVEInstrumentAndCues, RoundTripAndShortChunks) {
  auto midi = makeRef<XAudioMIDIPrms>();
  // 300 is 256 + 44, so 44 is stored and read back.
  midi->setOrgKeyNum(300);  // low 8 bits are written
  midi->setLowKey(10);
  midi->setHighKey(90);
  midi->setLowVel(5);
  midi->setHighVel(120);
  Bytes inst = W::instChunk(*midi);
  EXPECT_EQ(inst, (Bytes{44, 0, 0, 10, 90, 5, 120, 0}));
  auto back = makeRef<XAudioMIDIPrms>();
  ASSERT_TRUE(W::readInstChunk(inst, *back));
  EXPECT_EQ(back->orgKeyNum(), 44);
  EXPECT_EQ(back->highVel(), 120);
  auto untouched = makeRef<XAudioMIDIPrms>();
  // Six bytes stop just before the high velocity at index 6. The reader must then refuse the chunk
  // without changing the record, which still shows its initial 127.
  EXPECT_FALSE(W::readInstChunk(Bytes(inst.begin(), inst.begin() + 6), *untouched));
  EXPECT_EQ(untouched->highVel(), 127);

  Bytes cue = W::cueChunk({{7, 100}, {0xFFFFFFFFu, 200}});
  EXPECT_EQ(cue.size(), 4u + 2 * 24);
  auto points = W::parseCueChunk(cue);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].cueID, 0xFFFFFFFFu);
  EXPECT_EQ(points[1].position, 200u);
  // Byte 0 is the low byte of the little-endian count. The header now claims 200 points, but the
  // parser returns just the two that are whole.
  cue[0] = 200;  // count past the payload
  EXPECT_EQ(W::parseCueChunk(cue).size(), 2u);
}

TEST(AIFFInstrument, GainPlayModesAndShortChunks) {
  struct Case {
    float gain;
    int16_t field;
  } gains[] = {{0.5f, 16383},
               {2.0f, 32767},
               {1.0f, 32767},
               {0.0f, 0},
               {-0.5f, -16383},
               {-3.0f, -32768},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  // Gains are scaled by 32767 and cut toward zero: 0.5 gives 16383.5 and is stored as 16383, and
  // -0.5 as -16383. Values outside the 16-bit range stop at its ends, and NaN becomes 0.
  for (const Case& c : gains) EXPECT_EQ(XAIFFMetadataChunks::gainField(c.gain), c.field) << c.gain;

  auto midi = makeRef<XAudioMIDIPrms>();
  struct Mode {
    int32_t loopType;
    uint16_t mode;
  } modes[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}};
  // Loop types 0 and 1 map to play modes 1 and 2, and the others switch the loop off. The marker
  // ids stay 1 and 2 in every case, even with no loop.
  for (const Mode& m : modes) {
    Bytes inst = XAIFFMetadataChunks::instChunk(*midi, 0.5f, m.loopType);
    ASSERT_EQ(inst.size(), 20u);
    XAIFFInstrument i = XAIFFMetadataChunks::readInstChunk(inst);
    EXPECT_EQ(i.sustainPlayMode, m.mode) << m.loopType;
    EXPECT_EQ(i.sustainBeginID, 1);
    EXPECT_EQ(i.sustainEndID, 2);
    EXPECT_EQ(i.gain, 16383);
    EXPECT_EQ(i.baseNote, 60);
    EXPECT_EQ(i.highNote, 127);
  }
  // Four bytes reach as far as the high note. This reader keeps the fields that are present and
  // leaves the rest at 0, where the WAVE reader refuses a short chunk.
  XAIFFInstrument shortOne = XAIFFMetadataChunks::readInstChunk(Bytes{70, 0, 1, 2});
  EXPECT_EQ(shortOne.baseNote, 70);
  EXPECT_EQ(shortOne.highNote, 2);
  EXPECT_EQ(shortOne.gain, 0);
  EXPECT_EQ(shortOne.sustainPlayMode, 0);
}

TEST(AIFFMarkers, RoundTripPadsAndTruncatedRecords) {
  std::vector<XAIFFMarker> in = {{1, 1000, S("beg loop")}, {2, 5000, S("end")}, {32767, 7, S("")}};
  // Names are stored with a length byte and evened out: "beg loop" takes 1 + 8 and a pad, 10 bytes
  // in all, "end" takes 4, and an empty name takes 2.
  Bytes mark = XAIFFMetadataChunks::markChunk(in);
  // count + per marker (2 + 4 + pstring padded to even)
  EXPECT_EQ(mark.size(), 2u + (6 + 10) + (6 + 4) + (6 + 2));
  auto out = XAIFFMetadataChunks::parseMarkChunk(mark);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].name->toUTF8(), "beg loop");
  EXPECT_EQ(out[1].position, 5000u);
  EXPECT_EQ(out[2].markerID, 32767);

  Bytes cut(mark.begin(), mark.end() - 3);  // last record runs past the end
  EXPECT_EQ(XAIFFMetadataChunks::parseMarkChunk(cut).size(), 2u);
  Bytes lying = mark;
  // The count and first record fill 18 bytes, and the second record's id and position 6 more, so
  // its name length is at 24. The third marker is lost too, because its start depends on that
  // length.
  lying[24] = 200;  // second name claims 200 bytes
  EXPECT_EQ(XAIFFMetadataChunks::parseMarkChunk(lying).size(), 1u);
}

TEST(CAFChunks, InstrumentRegionsMarkersAndStrings) {
  XCAFInstrument inst;
  inst.baseNote = 61.7f;
  inst.lowNote = 1;
  inst.highNote = 2;
  inst.lowVelocity = 3;
  inst.highVelocity = 4;
  inst.gainDB = -6.0f;
  inst.sustainRegionID = 6789;
  Bytes b = XCAFMetadataChunks::instChunk(inst);
  ASSERT_EQ(b.size(), 28u);
  // The base note is a 4-byte float, so the low note follows at offset 4.
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ((Bytes(b.begin() + 16, b.begin() + 20)), (Bytes{0, 0, 0x1A, 0x85}));  // 6789 big-endian
  XCAFInstrument back = XCAFMetadataChunks::readInstChunk(b);
  EXPECT_FLOAT_EQ(back.baseNote, 61.7f);
  EXPECT_FLOAT_EQ(back.gainDB, -6.0f);
  EXPECT_EQ(back.sustainRegionID, 6789u);
  // Nine bytes end long before the region id at offset 16, which therefore stays 0.
  EXPECT_EQ(XCAFMetadataChunks::readInstChunk(Bytes(b.begin(), b.begin() + 9)).sustainRegionID, 0u);

  XAudioFileRegionEntry r;
  r.regionID = 6789;
  r.flags = 3;
  r.markers.resize(2);
  r.markers[0].framePosition = 1000;
  r.markers[1].framePosition = 5000;
  r.markers[1].markerID = 2;
  Bytes regn = XCAFMetadataChunks::regnChunk({r, r});
  // An 8-byte header, then for each region 12 bytes and 28 per marker.
  EXPECT_EQ(regn.size(), 8u + 2 * (12 + 2 * 28));
  auto regions = XCAFMetadataChunks::parseRegnChunk(regn);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].flags, 3u);
  EXPECT_EQ(regions[1].markers[1].framePosition, 5000);
  // One missing byte breaks the last marker of the second region, and that region is dropped as a
  // whole.
  Bytes cut(regn.begin(), regn.end() - 1);
  EXPECT_EQ(XCAFMetadataChunks::parseRegnChunk(cut).size(), 1u);
  Bytes huge = regn;
  // Byte 16 is the high byte of the first region's marker count. The count times 28 no longer fits
  // in 32 bits, so a bounds check must not multiply at that width. Where the second region begins
  // depends on this count, so nothing is returned.
  huge[16] = 0x7F;  // first region claims 2^30 markers
  EXPECT_TRUE(XCAFMetadataChunks::parseRegnChunk(huge).empty());

  Bytes mark = XCAFMetadataChunks::markChunk(r.markers);
  // Low byte of the big-endian count. Both whole markers are still returned, unlike a region that
  // loses one of its markers.
  mark[7] = 9;  // count past the payload
  EXPECT_EQ(XCAFMetadataChunks::parseMarkChunk(mark).size(), 2u);

  Bytes strg = XCAFMetadataChunks::strgChunk({{1, S("one")}, {2, S("zw\u00F6")}});
  auto names = XCAFMetadataChunks::parseStrgChunk(strg);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].second->toUTF8(), "zw\u00F6");
  // Entries are 12 bytes after a 4-byte count, so this is the last byte of the second entry's
  // offset. The first name must survive.
  strg[4 + 12 + 11] = 200;  // second offset outside the string data
  EXPECT_EQ(XCAFMetadataChunks::parseStrgChunk(strg).size(), 1u);
  // The count becomes 0x40000002. Times 12 in 32 bits that wraps to 24, exactly the size of the
  // two real entries, so the check has to hold without wrapping.
  strg[0] = 0x40;  // entry count the payload cannot hold
  EXPECT_TRUE(XCAFMetadataChunks::parseStrgChunk(strg).empty());
}

}  // namespace
