/*
 * Covers how strings convert to and from byte encodings, compare, search, format, parse numbers
 * and replace text. The encoding tests go from bytes to a string and back to the same bytes, and
 * check that strict decoding answers an empty Ref on bad input. The comparison and search tests
 * run the same text under different flags, so the flag accounts for the change in result. Search
 * results are ranges given as a start and a length in UTF-16 units.
 */
#include <gtest/gtest.h>

#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

namespace {
// Builds a byte string from numbers, which lets a test include zero bytes and bytes above 0x7F
// without string escapes. The cast keeps only the low eight bits of each number.
std::string bytesOf(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}
}  // namespace

TEST(CfStringEncoding, SingleByteRoundTrips) {
  struct Case {
    CfStringEncoding enc;
    std::string bytes;
    const char* utf8;
  };
  const Case cases[] = {
      // é ü ñ Å in Mac Roman
      {CfStringEncoding::MacRoman, bytesOf({0x8E, 0x9F, 0x96, 0x81}), "\xC3\xA9\xC3\xBC\xC3\xB1\xC3\x85"},
      {CfStringEncoding::MacRoman, bytesOf({'C', 'a', 'f', 0x8E}), "Caf\xC3\xA9"},
      {CfStringEncoding::ISOLatin1, bytesOf({0xE9, 0xFC, 0xF1, 0xC5}), "\xC3\xA9\xC3\xBC\xC3\xB1\xC3\x85"},
      {CfStringEncoding::ASCII, "plain", "plain"},
      // ł Ř ő in ISO Latin 2
      {CfStringEncoding::ISOLatin2, bytesOf({0xB3, 0xD8, 0xF5}), "\xC5\x82\xC5\x98\xC5\x91"},
      {CfStringEncoding::NonLossyASCII, "a\\\\b \\u00e9\\u20ac", "a\\b \xC3\xA9\xE2\x82\xAC"},
  };
  for (const Case& c : cases) {
    Ref<CfString> s = CfString::fromBytes(c.bytes.data(), c.bytes.size(), c.enc);
    ASSERT_TRUE(s) << c.utf8;
    EXPECT_EQ(s->toUTF8(), c.utf8);
    std::string back;
    // Encoding must give back exactly the bytes that were read, which for the non-lossy case
    // includes the doubled backslash and the lower-case hex digits.
    ASSERT_TRUE(s->toBytes(c.enc, back));
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(CfStringEncoding, InvalidInputAndUnrepresentableCharacters) {
  const std::string highByte = bytesOf({'a', 0xE9});
  EXPECT_FALSE(CfString::fromBytes(highByte.data(), highByte.size(), CfStringEncoding::ASCII));
  // In turn a lead byte with nothing after it, an overlong zero, an encoded surrogate, and a lead
  // byte followed by a letter. fromBytes refuses these, where fromUTF8 would put in replacement
  // characters.
  for (std::string bad : {bytesOf({0xC3}), bytesOf({0xC0, 0x80}), bytesOf({0xED, 0xA0, 0x80}), bytesOf({0xC3, 'A'})})
    EXPECT_FALSE(CfString::fromBytes(bad.data(), bad.size(), CfStringEncoding::UTF8));
  // In turn an escape one digit short, an unknown escape, a lone backslash, and a byte outside
  // ASCII.
  for (std::string bad : {std::string("\\u00e"), std::string("\\x0041"), std::string("\\"), bytesOf({0xE9})})
    EXPECT_FALSE(CfString::fromBytes(bad.data(), bad.size(), CfStringEncoding::NonLossyASCII)) << bad;

  Ref<CfString> s = CfString::fromUTF8(
      "a\xE2\x82\xAC"
      "b");  // the euro sign has no Latin-1 byte
  std::string out;
  // Without a substitute byte, one character that doesn't fit fails the whole conversion; with '?'
  // it alone is replaced.
  EXPECT_FALSE(s->toBytes(CfStringEncoding::ISOLatin1, out));
  ASSERT_TRUE(s->toBytes(CfStringEncoding::ISOLatin1, out, '?'));
  EXPECT_EQ(out, "a?b");
}

TEST(CfStringEncoding, UTF16HonoursByteOrderMark) {
  const std::string be = bytesOf({0xFE, 0xFF, 0x00, 'h', 0x00, 'i'});
  const std::string le = bytesOf({0xFF, 0xFE, 'h', 0x00, 'i', 0x00});
  EXPECT_EQ(CfString::fromBytes(be.data(), be.size(), CfStringEncoding::UTF16)->toUTF8(), "hi");
  EXPECT_EQ(CfString::fromBytes(le.data(), le.size(), CfStringEncoding::UTF16)->toUTF8(), "hi");
  // Three bytes are the order mark and half a unit, and an odd length is refused.
  EXPECT_FALSE(CfString::fromBytes(be.data(), 3, CfStringEncoding::UTF16));
  const std::string bom8 = bytesOf({0xEF, 0xBB, 0xBF, 'x'});
  // The three-byte UTF-8 mark is dropped here and doesn't become a character.
  EXPECT_EQ(CfString::fromExternalRepresentation(bom8.data(), bom8.size(), CfStringEncoding::UTF8)->toUTF8(), "x");
}

TEST(CfStringCompare, FlagsChangeOrderAndFind) {
  auto s = [](const char* t) { return CfString::fromUTF8(t); };
  struct Case {
    const char* a;
    const char* b;
    uint32_t flags;
    CfComparisonResult want;
  };
  // Compared as text, "file9" comes after "file10" because '9' is above '1'. Compared numerically,
  // the digit runs are read as 9 and 10, and leading zeros don't count, so 010 equals 10.
  const Case cases[] = {
      {"abc", "ABC", 0, CfComparisonResult::GreaterThan},
      {"abc", "ABC", kCfCompareCaseInsensitive, CfComparisonResult::EqualTo},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", kCfCompareCaseInsensitive, CfComparisonResult::EqualTo},
      {"file9", "file10", 0, CfComparisonResult::GreaterThan},
      {"file9", "file10", kCfCompareNumerically, CfComparisonResult::LessThan},
      {"file010", "file10", kCfCompareNumerically, CfComparisonResult::EqualTo},
      {"ab", "abc", 0, CfComparisonResult::LessThan},
  };
  for (const Case& c : cases) EXPECT_EQ(s(c.a)->compare(*s(c.b), c.flags), c.want) << c.a << " " << c.b;

  Ref<CfString> hay = s("one Two one two");
  EXPECT_EQ(hay->find(*s("one")), (CfRange{0, 3}));
  EXPECT_EQ(hay->find(*s("one"), kCfCompareBackwards), (CfRange{8, 3}));
  EXPECT_EQ(hay->find(*s("two"), kCfCompareCaseInsensitive), (CfRange{4, 3}));
  // Anchored means the match must begin at the start of the text, and "Two" begins at 4. Together
  // with the backwards flag it must finish at the end: 12 + 3 is the full length of 15.
  EXPECT_FALSE(hay->find(*s("Two"), kCfCompareAnchored).found());
  EXPECT_EQ(hay->find(*s("two"), kCfCompareAnchored | kCfCompareBackwards), (CfRange{12, 3}));
  EXPECT_FALSE(hay->find(*s("")).found());
  // The range covers units 1 to 9. The first "one" starts before it and the second takes 8 to 10,
  // so neither lies wholly inside.
  EXPECT_FALSE(hay->find(*s("one"), CfRange{1, 9}, 0).found());
}

TEST(CfStringFormat, PrintfConversionsAndObjects) {
  Ref<CfNumber> n = CfNumber::fromInt64(42);
  // The objects are passed as plain pointers because the arguments are variadic. A null object
  // prints as (null), and %*d takes two arguments, the width 4 and the value 9.
  Ref<CfString> s =
      CfString::fromFormat("%d|%05ld|%.2f|%s|%@|%@|%x|%%|%*d", -3, 7L, 2.345, "t\xC3\xA9",
                           static_cast<const CfObject*>(n.get()), static_cast<const CfObject*>(nullptr), 255u, 4, 9);
  EXPECT_EQ(s->toUTF8(), "-3|00007|2.35|t\xC3\xA9|42|(null)|ff|%|   9");
  std::string big(300, 'z');
  // The long argument comes out whole: 300 letters and the two brackets.
  EXPECT_EQ(CfString::fromFormat("<%s>", big.c_str())->length(), 302u);
}

TEST(CfStringValue, NumbersCopiesAndReplace) {
  // Leading spaces are skipped and reading stops at the first character that isn't part of the
  // number. Values too large are held at the limit, and text without a leading number gives 0.
  EXPECT_EQ(CfString::fromUTF8("  -42abc")->intValue(), -42);
  EXPECT_EQ(CfString::fromUTF8("99999999999")->intValue(), INT32_MAX);
  EXPECT_EQ(CfString::fromUTF8("x1")->intValue(), 0);
  EXPECT_DOUBLE_EQ(CfString::fromUTF8(" 2.5e1 s")->doubleValue(), 25.0);

  Ref<CfString> m = CfString::fromUTF8("aXbXc", true);
  // The copy is taken before the edit so that the test can show it doesn't share text with m.
  Ref<CfString> frozen = m->copy();
  Ref<CfString> x = CfString::fromUTF8("X"), yy = CfString::fromUTF8("XX");
  // The range covers the five original units. Two X's are replaced although the new text contains
  // X itself, and m grows to 7 units.
  EXPECT_EQ(m->findAndReplace(*x, *yy, CfRange{0, 5}, 0), 2u);  // the replacement is never searched
  EXPECT_EQ(m->toUTF8(), "aXXbXXc");
  EXPECT_EQ(frozen->toUTF8(), "aXbXc");
  EXPECT_FALSE(frozen->isMutable());
  EXPECT_TRUE(frozen->mutableCopy()->isMutable());
}
