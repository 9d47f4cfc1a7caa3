/*
 * Checks conversions between length-prefixed strings, C strings, string objects, numbers in
 * decimal and hex, and time texts. A conversion writes into a 256-byte buffer, and the test reads
 * it back through the length byte, so a wrong length fails as surely as wrong text. Larger groups
 * of inputs sit in tables whose rows carry a label or input value that is printed on failure. Bad
 * input is checked by status code or by a null result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/NumberTexts.h"
#include "core/PascalStrings.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Byte 0 is the length and the text starts at b + 1. The string constructor needs at most 255
// characters: the length is cut to one byte, but the copy uses the full size.
struct PStr {
  unsigned char b[256] = {};
  PStr() = default;
  explicit PStr(const std::string& s) {
    b[0] = static_cast<unsigned char>(s.size());
    std::memcpy(b + 1, s.data(), s.size());
  }
  std::string str() const { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
};

// A null result becomes "(null)", so a failed conversion shows as a text mismatch instead of a
// null dereference.
std::string Text(const Ref<CfString>& s) { return s ? s->toUTF8() : "(null)"; }

}  // namespace

TEST(PascalStrings, CopyAppendAndParts) {
  PStr dst("junk");
  PStrCopy(PStr("").b, dst.b);
  EXPECT_EQ(dst.b[0], 0);
  EXPECT_EQ(dst.b[1], 'j');  // only the length byte was copied

  const PStr hello("hello world");
  // run is a plain function pointer, so the lambdas cannot capture; the source string comes in as
  // the argument.
  struct Case {
    const char* what;
    std::string (*run)(const PStr&);
    std::string expected;
  } cases[] = {
      {"copy",
       [](const PStr& s) {
         PStr d;
         PStrCopy(s.b, d.b);
         return d.str();
       },
       "hello world"},
      {"limited",
       [](const PStr& s) {
         PStr d;
         PStrCopyLimited(s.b, d.b, 5);
         return d.str();
       },
       "hello"},
      {"limited above",
       [](const PStr& s) {
         PStr d;
         // A limit beyond the source length changes nothing: the 11 characters are copied and the
         // length stays 11.
         PStrCopyLimited(s.b, d.b, 900);
         return d.str();
       },
       "hello world"},
      {"right",
       [](const PStr& s) {
         PStr d;
         PStrRight(s.b, d.b, 5);
         return d.str();
       },
       "world"},
      {"right all",
       [](const PStr& s) {
         PStr d;
         PStrRight(s.b, d.b, 50);
         return d.str();
       },
       "hello world"},
      {"append",
       [](const PStr& s) {
         PStr d("say ");
         PStrAppend(d.b, s.b, 255);
         return d.str();
       },
       "say hello world"},
      {"append limited",
       [](const PStr& s) {
         PStr d("say ");
         // The limit is the total length of the result, not the number of characters added: 4 are
         // present, so 3 of the 11 fit.
         PStrAppend(d.b, s.b, 7);
         return d.str();
       },
       "say hel"},
      {"append to full",
       [](const PStr& s) {
         PStr d(std::string(255, 'z'));
         // The limit of 1000 is held to 255, the most a length byte can express, so a full string
         // stays as it was.
         PStrAppend(d.b, s.b, 1000);
         return d.str();
       },
       std::string(255, 'z')},
      {"to C and back",
       [](const PStr& s) {
         // Seven characters plus the terminating zero fill this array exactly.
         char c[8];
         PStrToCStr(s.b, c, 7);
         PStr d;
         EXPECT_EQ(CStrToPStr(c, d.b, 255), 7);
         return d.str();
       },
       "hello w"},
      {"C limited",
       [](const PStr&) {
         PStr d;
         CStrToPStr(std::string(400, 'c').c_str(), d.b, 1000);
         return d.str();
       },
       std::string(255, 'c')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(hello), c.expected) << c.what;
}

TEST(PascalStrings, ListItemsAndStringObjects) {
  // Three strings; the second holds Mac OS Roman bytes (0x8A is a with diaeresis).
  const std::vector<uint8_t> list{0, 3, 3, 'o', 'n', 'e', 3, 't', 'w', 0x8A, 0, 'x'};
  PStr out;
  // Item numbers start at 1. The first two bytes are the count, high byte first, and each item
  // begins with its own length byte.
  ASSERT_EQ(PStrListItem(list.data(), list.size(), 2, out.b), 0);
  EXPECT_EQ(out.str(), "tw\x8A");
  ASSERT_EQ(PStrListItem(list.data(), list.size(), 3, out.b), 0);
  EXPECT_EQ(out.str(), "");

  SystemLogCapture log;
  // The count is 3, so 4 and 0 are both out of range. A null list has its own code.
  EXPECT_EQ(PStrListItem(list.data(), list.size(), 4, out.b), kCXErrParam);
  EXPECT_EQ(PStrListItem(list.data(), list.size(), 0, out.b), kCXErrParam);
  EXPECT_EQ(PStrListItem(nullptr, 0, 1, out.b), kCXErrNilP);
  // A count that promises more than the bytes hold.
  const std::vector<uint8_t> damaged{0, 9, 3, 'o', 'n', 'e', 200, 'x'};
  // The count of 9 lets items 2 and 5 through the range check, but the length 200 runs past the
  // end of the eight bytes.
  EXPECT_EQ(PStrListItem(damaged.data(), damaged.size(), 2, out.b), kCXErrIErr);
  EXPECT_EQ(PStrListItem(damaged.data(), damaged.size(), 5, out.b), kCXErrIErr);

  LongPStr lp;
  // e acute and u diaeresis exist in Mac OS Roman; a CJK character does not.
  EXPECT_EQ(CStrToLongPStr("caf\xC3\xA9 \xC3\xBC \xE4\xB8\xAD", &lp), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(lp.text), lp.length), "caf\x8E \x9F ?");
  EXPECT_EQ(CfStringToLongPStr(CfString::fromUTF8(std::string(300, 'a')).get(), &lp), 0);
  EXPECT_EQ(lp.length, 255);
  EXPECT_EQ(CfStringToLongPStr(nullptr, &lp), kCXErrNilP);
  EXPECT_EQ(CStrToLongPStr("x", nullptr), kCXErrNilP);

  UniPStr255 u;
  EXPECT_FALSE(UniPStrToCfString(&u));
  EXPECT_FALSE(UniPStrToCfString(nullptr));
  u.length = 2;
  u.unicode[0] = u'\u00E9';
  u.unicode[1] = u'!';
  EXPECT_EQ(Text(UniPStrToCfString(&u)), "\xC3\xA9!");
  u.length = 300;
  EXPECT_FALSE(UniPStrToCfString(&u));

  const uint16_t block[2] = {0xBEEF, 1};
  const void* master = block;
  // A handle is the address of a master pointer, so two dereferences lead to the first word of
  // block.
  EXPECT_EQ(HandleFirstWord(&master), 0xBEEF);
  EXPECT_EQ(HandleFirstWord(nullptr), 0);
}

TEST(NumberTexts, HexAndNumbers) {
  PStr p;
  UInt16ToHexPStr(0x12AB, p.b);
  EXPECT_EQ(p.str(), "12AB");
  UInt32ToHexPStr(0x00C0FFEEu, p.b);
  EXPECT_EQ(p.str(), "00C0FFEE");
  EXPECT_EQ(HexPStrToUInt16(PStr("00ff").b), 255);
  EXPECT_EQ(HexPStrToUInt32(PStr("DEADbeef").b), 0xDEADBEEFu);
  // A character that is not a hex digit counts as 0 but keeps its place.
  EXPECT_EQ(HexPStrToUInt32(PStr("12x4").b), 0x1204u);
  EXPECT_EQ(HexPStrToUInt32(PStr("00ff").b), 255u);  // no digits past the text
  EXPECT_EQ(HexPStrToUInt16(PStr("123456").b), 0x1234);

  EXPECT_EQ(PStrToLong(PStr(" -42abc").b), -42);
  EXPECT_DOUBLE_EQ(PStrToDouble(PStr("2.5e3").b), 2500.0);
  FloatToPStr(3.14159, p.b);
  EXPECT_EQ(p.str(), "3.14");
  FloatToPStr(1e300, p.b);
  EXPECT_EQ(p.b[0], 255);  // cut to 255

  EXPECT_EQ(Text(IntToCfString(-17)), "-17");
  EXPECT_EQ(Text(DoubleToCfString(0.5)), "0.500000");
  EXPECT_EQ(Text(FixedToCfString(0x00018000)), "1.5");
  // 0x2E666 / 65536 is 2.89999, so the expected 2.8 shows that further decimals are cut, not
  // rounded.
  EXPECT_EQ(Text(FixedToCfString(0x0002E666)), "2.8");
  EXPECT_EQ(Text(FixedToCfString(-0x00018000)), "-1.5");
  EXPECT_EQ(CfStringToInt(CfString::fromUTF8("  123").get()), 123);
  EXPECT_EQ(CfStringToInt(nullptr), 0);
  EXPECT_DOUBLE_EQ(CfStringToDouble(CfString::fromUTF8("-0.25").get()), -0.25);
  EXPECT_EQ(UnsupportedChannelCountStatus(), 2394);
}

TEST(NumberTexts, TimeTexts) {
  // The second text counts 75 frames per second and rounds down: 500 ms is 37.5 frames, shown as
  // 037.
  struct Case {
    int64_t ms;
    const char* time;
    const char* cd;
  } cases[] = {
      {0, "00:00:00:000", "000:00:000"},
      {3723004, "01:02:03:004", "062:03:000"},
      {1500, "00:00:01:500", "000:01:037"},
      {59999, "00:00:59:999", "000:59:074"},
      {100 * 3600000LL, "100:00:00:000", "6000:00:000"},
  };
  for (const Case& c : cases) {
    PStr p;
    MSecsToTimePStr(c.ms, p.b);
    EXPECT_EQ(p.str(), c.time) << c.ms;
    MSecsToCDTimePStr(c.ms, p.b);
    EXPECT_EQ(p.str(), c.cd) << c.ms;
  }
}
