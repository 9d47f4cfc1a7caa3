/*
 * Exercises reading and writing of property lists: values built here are serialized as binary and
 * XML and parsed back, and Python's plistlib acts as an independent reader and writer. Refusals
 * are provoked with values that have no property list form and with damaged or hand-built bytes,
 * and are judged by the null or empty result, usually together with the error text. parse is all
 * or nothing, while parseDictionaryEntries keeps the sound entries of a root dictionary and
 * reports the ones it leaves out. The tests that call plistlib need a python3 and work in a
 * temporary directory.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDate.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNull.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace {

// Builds the dictionary anew on each call, so a test can compare a parsed copy with a second,
// untouched one. A value type added here is covered by the round trip in both formats without
// further code.
Ref<CfDictionary> sample() {
  auto d = CfDictionary::make();
  d->setObject("text", CfString::fromUTF8("h\xC3\xA9llo"));
  d->setObject("int", CfNumber::fromInt64(-42));
  // 2^40 does not fit in 32 bits, so a writer or reader that cut integers short would be noticed.
  d->setObject("big", CfNumber::fromInt64(int64_t(1) << 40));
  // The argument is the float nearest to 0.1 widened to a double, so storing it in 32 bits loses
  // nothing and it can compare equal after a round trip.
  d->setObject("float", CfNumber::fromDouble(0.1f, CfNumberType::Float32));
  d->setObject("double", CfNumber::fromDouble(0.1));
  d->setObject("flag", CfBoolean::from(true));
  const uint8_t raw[] = {0, 1, 2, 255};
  d->setObject("data", CfData::make(raw, sizeof raw));
  d->setObject("date", CfDate::fromAbsoluteTime(100));  // XML dates hold whole seconds
  auto a = CfArray::make();
  a->appendObject(CfString::fromUTF8("x"));
  a->appendObject(CfNumber::fromInt64(7));
  d->setObject("list", a);
  return d;
}

// Null when the key is absent or its value is no number; callers that cannot be sure of either
// test the result before using it.
CfNumber* num(const CfDictionary* d, const char* k) { return dynamic_cast<CfNumber*>(d->objectForKey(k)); }

}  // namespace

TEST(PropertyList, RoundTripsEveryValueTypeInBothFormats) {
  for (auto fmt : {PropertyList::Format::Binary, PropertyList::Format::XML}) {
    std::string err;
    auto bytes = PropertyList::serialize(sample().get(), fmt, &err);
    ASSERT_FALSE(bytes.empty()) << err;
    PropertyList::Format seen;
    auto back = refCast<CfDictionary>(PropertyList::parse(bytes, &err, &seen));
    ASSERT_TRUE(back) << err;
    EXPECT_EQ(seen, fmt);
    auto want = sample();
    for (const void* k : want->keys()) {
      auto key = static_cast<const CfString*>(k)->toUTF8();
      ASSERT_TRUE(back->objectForKey(key)) << key;
      EXPECT_TRUE(back->objectForKey(key)->isEqual(want->objectForKey(key))) << key;
    }
    // The loop proves only that each wanted key came back; equal counts rule out extra ones.
    EXPECT_EQ(back->count(), want->count());
    EXPECT_FALSE(num(back.get(), "int")->isFloat());
    EXPECT_EQ(num(back.get(), "int")->int64Value(), -42);
    EXPECT_EQ(num(back.get(), "double")->numberType(), CfNumberType::Float64);
    // XML writes a real as decimal text without a width, so only the binary form can bring back
    // Float32.
    if (fmt == PropertyList::Format::Binary) {
      EXPECT_EQ(num(back.get(), "float")->numberType(), CfNumberType::Float32);
      // A date standing alone as the root, with a fraction of a second that only the binary form
      // keeps. 12.25 is exact in binary floating point, so plain equality is enough.
      auto when = PropertyList::parse(PropertyList::serialize(CfDate::fromAbsoluteTime(12.25).get(), fmt));
      ASSERT_TRUE(when);
      EXPECT_EQ(static_cast<CfDate*>(when.get())->absoluteTime(), 12.25);
    }
  }
}

TEST(PropertyList, PeersReadOurBinaryAndWeReadTheirs) {
  brevtest::TempDir dir;
  auto bytes = PropertyList::serialize(sample().get(), PropertyList::Format::Binary);
  std::ofstream(dir.file("ours.plist"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(d['int'], d['flag'], d['list'], d['text'], d['data'].hex())\" " +
                                     dir.file("ours.plist"),
                                 &out),
            0)
      << out;
  // The last field is the data item in hex: the bytes 0, 1, 2 and 255 give 000102ff.
  EXPECT_EQ(out, "-42 True ['x', 7] h\xC3\xA9llo 000102ff\n");

  out.clear();
  ASSERT_EQ(brevtest::RunCommand("python3 -c \"import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps("
                                 "{'n': [1, 2.5, {'deep': 'yes'}]}, fmt=plistlib.FMT_BINARY))\" " +
                                     dir.file("theirs.plist"),
                                 &out),
            0)
      << out;
  std::ifstream in(dir.file("theirs.plist"), std::ios::binary);
  std::vector<uint8_t> theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string err;
  auto d = refCast<CfDictionary>(PropertyList::parse(theirs, &err));
  ASSERT_TRUE(d) << err;
  auto list = dynamic_cast<CfArray*>(d->objectForKey("n"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3u);
  // 2.5 has an exact binary form, so it can be compared without a tolerance.
  EXPECT_EQ(static_cast<CfNumber*>(list->objectAt(1))->doubleValue(), 2.5);
}

TEST(PropertyList, RefusesValuesThatAreNotPropertyListValues) {
  std::string err;
  EXPECT_TRUE(PropertyList::serialize(CfNull::null().get(), PropertyList::Format::Binary, &err).empty());
  EXPECT_FALSE(err.empty());

  auto keyed = CfDictionary::make();
  // set takes any object as the key, unlike the setObject calls above with their text keys, and so
  // lets a number in where a property list needs a string.
  keyed->set(CfNumber::fromInt64(1).get(), CfString::fromUTF8("v").get());
  err.clear();
  EXPECT_TRUE(PropertyList::serialize(keyed.get(), PropertyList::Format::XML, &err).empty());
  EXPECT_NE(err.find("key"), std::string::npos);

  auto self = CfArray::make();
  self->appendObject(self);  // contains itself
  // Cleared so that the message left by the previous refusal cannot satisfy the check below.
  err.clear();
  EXPECT_TRUE(PropertyList::serialize(self.get(), PropertyList::Format::Binary, &err).empty());
  EXPECT_FALSE(err.empty());
  // Emptying the array breaks the loop, so it no longer refers to itself when the local reference
  // goes away.
  self->removeAll();
}

namespace {
// The tags are balanced and the innermost array is empty, so the depth is the only thing a parser
// can object to.
std::vector<uint8_t> nestedXML(int depth) {
  std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  s += "</plist>";
  return {s.begin(), s.end()};
}

// A binary list of `n` arrays, each holding the next one.
std::vector<uint8_t> nestedBinary(int n, bool cycle) {
  std::vector<uint8_t> b = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
  std::vector<uint64_t> offsets;
  for (int i = 0; i < n; ++i) {
    // An object's offset is noted before its bytes are added. The header takes 8 bytes and an
    // array with one reference takes 5, so for n = 3 the objects start at 8, 13 and 18.
    offsets.push_back(b.size());
    if (i + 1 < n || cycle) {
      b.push_back(0xA1);
      // With a cycle the last array points back to the first: for n = 3 the references run 0 to 1,
      // 1 to 2, 2 to 0. Without one the last array is empty and ends the chain.
      uint32_t next = cycle && i + 1 == n ? 0 : static_cast<uint32_t>(i + 1);
      for (int k = 3; k >= 0; --k) b.push_back(static_cast<uint8_t>(next >> (8 * k)));
    } else {
      b.push_back(0xA0);
    }
  }
  // Taken before the offsets are appended, since the trailer has to give the position where the
  // table starts.
  uint64_t table = b.size();
  for (auto o : offsets)
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<uint8_t>(o >> (8 * k)));
  uint8_t trailer[32] = {};
  // The widths of a table offset and of an object reference. Both must match the four-byte loops
  // above, or the list would be misread for a reason other than its nesting.
  trailer[6] = 4;
  trailer[7] = 4;
  // Object count and table position, written high byte first. The eight bytes between them stay
  // zero, which makes object 0, the outermost array, the root.
  for (int k = 0; k < 8; ++k) {
    trailer[8 + k] = static_cast<uint8_t>(uint64_t(n) >> (8 * (7 - k)));
    trailer[24 + k] = static_cast<uint8_t>(table >> (8 * (7 - k)));
  }
  b.insert(b.end(), trailer, trailer + 32);
  return b;
}
}  // namespace

TEST(PropertyList, DamagedOrHostileInputIsRefusedWithAnError) {
  auto good = PropertyList::serialize(sample().get(), PropertyList::Format::Binary);
  // The trailer is the last 32 bytes of a binary list, so the first half has lost it.
  auto truncated = std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2));
  auto badTrailer = good;
  badTrailer[badTrailer.size() - 25] = 0xFF;  // object count far past the file
  auto badOffset = good;
  badOffset[badOffset.size() - 9] = 0xF0;  // offset table beyond the end
  std::string garbage = "not a property list <<<";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated", truncated},
      {"absurd count", badTrailer},
      {"offset table out of range", badOffset},
      {"garbage", {garbage.begin(), garbage.end()}},
      {"xml too deep", nestedXML(400)},
      {"binary too deep", nestedBinary(400, false)},
      {"binary cycle", nestedBinary(3, true)},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(PropertyList::parse(c.bytes, &err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
  }
  // The same builders at 100 levels must still read, which shows that the 400-level lists are
  // refused for their depth and not for a mistake in how they are built. The limit lies somewhere
  // between the two; its exact place is not checked.
  std::string err;
  EXPECT_TRUE(PropertyList::parse(nestedXML(100), &err)) << err;
  EXPECT_TRUE(PropertyList::parse(nestedBinary(100, false), &err)) << err;
  // The header and trailer of a binary list alone take 40 bytes, so a bound of 16 refuses this
  // otherwise sound one.
  PropertyList::Limits small;
  small.maxBytes = 16;
  EXPECT_FALSE(PropertyList::parse(good, &err, nullptr, small));
}

// Texts libplist's getters would abort on (or cut short) are refused before
// any of them runs; a dictionary whose structure is sound can still be read
// without the entries that hold them.
TEST(PropertyList, HostileListsAreRefusedAndSoundEntriesSurviveThem) {
  std::string err;
  // The lists the faults are put into are sound, for plistlib too.
  brevtest::TempDir dir;
  int n = 0;
  std::string paths;
  for (const auto& sound : {brevtest::SoundArchive(), brevtest::SoundXMLArchive()}) {
    EXPECT_TRUE(PropertyList::parseTree(sound.data(), sound.size(), &err, PropertyList::Limits())) << err;
    std::string path = dir.file("sound" + std::to_string(n++));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(sound.data()), static_cast<std::streamsize>(sound.size()));
    paths += " " + path;
  }
  std::string out;
  // The dollar signs are escaped because the shell would expand $archiver inside double quotes.
  // The line break after the import is needed too: Python allows no for statement after a
  // semicolon.
  EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 -c \"import plistlib,sys\n"
                                 "for p in sys.argv[1:]: d=plistlib.load(open(p,'rb')); "
                                 "print(d['\\$archiver'], d['\\$version'], len(d['\\$objects']))\"" +
                                     paths,
                                 &out),
            0)
      << out;
  EXPECT_EQ(out, "NSKeyedArchiver 100000 7\nNSKeyedArchiver 100000 7\n");
  for (const auto& h : brevtest::HostilePlists()) {
    err.clear();
    EXPECT_FALSE(PropertyList::parse(h.bytes, &err)) << h.name;
    EXPECT_FALSE(err.empty()) << h.name;
    err.clear();
    std::vector<std::string> dropped;
    auto d =
        refCast<CfDictionary>(PropertyList::parseDictionaryEntries(h.bytes.data(), h.bytes.size(), &err, &dropped));
    // Reading entry by entry succeeds exactly for the lists whose only fault is a text; a broken
    // structure still refuses the whole list.
    ASSERT_EQ(bool(d), h.onlyATextIsBad) << h.name << ": " << err;
    if (!d) {
      EXPECT_FALSE(err.empty()) << h.name;
      continue;
    }
    // The bad text sits under $objects, so that entry is lost as a whole, while $archiver and
    // $version next to it keep their values.
    EXPECT_FALSE(d->objectForKey("$objects")) << h.name;
    auto archiver = dynamic_cast<CfString*>(d->objectForKey("$archiver"));
    EXPECT_EQ(archiver ? archiver->toUTF8() : "", "NSKeyedArchiver") << h.name;
    EXPECT_EQ(num(d.get(), "$version") ? num(d.get(), "$version")->int64Value() : 0, 100000) << h.name;
    // A binary archive's $top holds a reference, which is no plain value.
    bool objectsDropped = false;
    // Searched for by name, not by position or count, because other entries such as $top may be
    // dropped as well.
    for (const auto& why : dropped) objectsDropped |= why.find("\"$objects\"") != std::string::npos;
    EXPECT_TRUE(objectsDropped) << h.name;
  }
}

TEST(PropertyList, EntryByEntryReadingDropsBadKeysAndKeepsRealWidths) {
  brevtest::BinaryPlistWriter w;
  // The float's bits are copied out and written high byte first after the marker for a four-byte
  // real, so the list surely holds a 32-bit value whatever our own writer does.
  float tenth = 0.1f;
  uint32_t bits;
  std::memcpy(&bits, &tenth, 4);
  auto a = w.ascii("a"),
       real = w.raw({0x22, uint8_t(bits >> 24), uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)});
  // The length is passed explicitly so that the zero character becomes part of the key; without it
  // the text would end at "b" and be sound.
  auto badKey = w.utf16(std::u16string(u"b\0", 2)), one = w.integer(1);
  auto c = w.ascii("c"),
       note = w.utf16(std::u16string{char16_t(0xD83C), char16_t(0xDFB5)});  // a surrogate pair is sound
  auto bytes = w.build(w.dict({{a, real}, {badKey, one}, {c, note}}));
  std::string err;
  EXPECT_FALSE(PropertyList::parse(bytes, &err));
  EXPECT_NE(err.find("U+0000"), std::string::npos) << err;
  std::vector<std::string> dropped;
  auto d = refCast<CfDictionary>(PropertyList::parseDictionaryEntries(bytes.data(), bytes.size(), &err, &dropped));
  ASSERT_TRUE(d) << err;
  EXPECT_EQ(d->count(), 2u);
  ASSERT_TRUE(num(d.get(), "a"));
  EXPECT_EQ(num(d.get(), "a")->numberType(), CfNumberType::Float32);
  auto s = dynamic_cast<CfString*>(d->objectForKey("c"));
  // The pair joins to 0x10000 + 0x3C * 0x400 + 0x3B5 = U+1F3B5, which is these four bytes in
  // UTF-8.
  EXPECT_EQ(s ? s->toUTF8() : "", "\xF0\x9F\x8E\xB5");
  ASSERT_EQ(dropped.size(), 1u);
  // The key itself is the unreadable part, so the message gives the entry's position, counted from
  // 1.
  EXPECT_NE(dropped[0].find("entry 2"), std::string::npos) << dropped[0];

  // XML: a character reference can still make a text that is no UTF-8.
  std::string xml =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x&#xD800;</string>"
      "<key>b</key><integer>2</integer><key>&#xDC00;</key><integer>3</integer>"
      "<key>d</key><dict><key>&#xD800;</key><true/></dict></dict></plist>";
  std::vector<uint8_t> xb(xml.begin(), xml.end());
  EXPECT_FALSE(PropertyList::parse(xb, &err));
  d = refCast<CfDictionary>(PropertyList::parseDictionaryEntries(xb.data(), xb.size(), &err, &dropped));
  ASSERT_TRUE(d) << err;
  // Only b is left: a has a bad value, the third key is bad, and d is dropped whole because of a
  // key inside its nested dictionary.
  EXPECT_EQ(d->count(), 1u);
  EXPECT_EQ(num(d.get(), "b") ? num(d.get(), "b")->int64Value() : 0, 2);
  // dropped still held one message from the binary list, so a count of 3 and not 4 shows that each
  // call starts the list afresh.
  EXPECT_EQ(dropped.size(), 3u);

  // The root must be a dictionary.
  std::string arr = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>";
  EXPECT_FALSE(PropertyList::parseDictionaryEntries(arr.data(), arr.size(), &err, &dropped));
  EXPECT_FALSE(err.empty());
}

// The binary writer's widths and long forms, read by plistlib and by us:
// integers of every size, counts of 15 and more, UTF-16 texts with a pair
// of surrogates, and one text written once however often it is used.
TEST(PropertyList, PeersReadEveryWidthAndLongFormOfOurBinary) {
  brevtest::TempDir dir;
  auto d = CfDictionary::make();
  auto ints = CfArray::make();
  // Values on both sides of the steps from one to two, four and eight bytes. Negative ones need
  // the full eight: -1 written as the single byte 255 would read back as 255.
  for (int64_t v : {int64_t(0), int64_t(255), int64_t(256), int64_t(65535), int64_t(65536), int64_t(4294967295),
                    int64_t(4294967296), int64_t(-1), INT64_MIN})
    ints->appendObject(CfNumber::fromInt64(v));
  d->setObject("ints", ints);
  auto shared = CfArray::make();
  // The equal texts come from twenty separate calls, so the writer has to share by content. The
  // count of 20 also needs the long form, as an object's marker byte has room only for counts up
  // to 14.
  for (int i = 0; i < 20; ++i) shared->appendObject(CfString::fromUTF8("same"));
  d->setObject("shared", shared);
  d->setObject("long", CfString::fromUTF8("a text of more than fifteen bytes"));
  // Characters outside ASCII force UTF-16, where the length counts 16-bit units: the emoji is a
  // surrogate pair and counts as two.
  d->setObject("wide", CfString::fromUTF8("\xC3\xA9 \xF0\x9F\x98\x80 and more than fifteen"));
  std::vector<uint8_t> raw(300);
  // The cast wraps at 256, so the 300 bytes are 0 to 255 followed by 0 to 43, which is what the
  // Python side rebuilds for its comparison.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i);
  d->setObject("data", CfData::make(raw.data(), raw.size()));
  auto many = CfDictionary::make();
  for (int i = 0; i < 16; ++i) many->setObject("k" + std::to_string(i), CfNumber::fromInt64(i));
  d->setObject("many", many);

  std::string err;
  const auto bytes = PropertyList::serialize(d.get(), PropertyList::Format::Binary, &err);
  ASSERT_FALSE(bytes.empty()) << err;
  std::ofstream(dir.file("ours.plist"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::string out;
  ASSERT_EQ(brevtest::RunCommand(
                "/usr/bin/python3 -c \"import plistlib,sys; b=open(sys.argv[1],'rb').read(); d=plistlib.loads(b); "
                "print(d['ints'], len(d['shared']), set(d['shared']), d['long'], d['wide'].encode('utf-8').hex(), "
                "d['data']==bytes(range(256))+bytes(range(44)), sorted(d['many'].items())[:3], len(d['many']), "
                "b.count(b'same'))\" " +
                    dir.file("ours.plist"),
                &out),
            0)
      << out;
  // The keys sort as text, so k10 comes right after k1. The final 1 is how often the bytes of
  // "same" occur in the file, although the array holds the text 20 times.
  EXPECT_EQ(out,
            "[0, 255, 256, 65535, 65536, 4294967295, 4294967296, -1, -9223372036854775808] 20 {'same'} a text of "
            "more than fifteen bytes c3a920f09f988020616e64206d6f7265207468616e206669667465656e True [('k0', 0), "
            "('k1', 1), ('k10', 10)] 16 1\n");
  // plistlib's agreement shows that the bytes are well formed; this shows that our own reader
  // handles the same long forms.
  auto back = refCast<CfDictionary>(PropertyList::parse(bytes, &err));
  ASSERT_TRUE(back) << err;
  EXPECT_TRUE(back->isEqual(d.get()));
}
