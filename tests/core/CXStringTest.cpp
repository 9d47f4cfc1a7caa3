#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/CXException.h"
#include "core/CXString.h"

namespace {
Ref<CfString> T(const char* s) { return CfString::fromUTF8(s); }
}  // namespace

TEST(CXString, IntegerAndFloatTexts) {
  struct IntCase {
    int32_t value, digits;
    const char* want;
  };
  for (const IntCase& c : std::vector<IntCase>{{5, 1, "5"},
                                               {5, 4, "0005"},
                                               {-5, 3, "-05"},
                                               {7, 3, "007"},
                                               {-123, 1, "-123"},
                                               {12345, 2, "12345"},
                                               {0, 0, "0"}}) {
    CXString s;
    s.SetInteger(c.value, c.digits);
    EXPECT_EQ(s.ToUTF8(), c.want) << c.value << "/" << c.digits;
    s.SetLong(c.value, c.digits);
    EXPECT_EQ(s.ToUTF8(), c.want);
  }
  struct FloatCase {
    int32_t decimals;
    double value;
    const char* want;
  };
  for (const FloatCase& c :
       std::vector<FloatCase>{{0, 2.9, "2"}, {0, -2.9, "-2"}, {2, 2.5, "2.50"}, {3, -0.25, "-0.250"}, {0, NAN, "0"}}) {
    CXString s("junk");
    s.SetFloat(c.decimals, c.value);
    EXPECT_EQ(s.ToUTF8(), c.want) << c.value;
  }
  CXString s;
  s.SetInteger(12, 1);
  s.AppendInteger(-3);
  EXPECT_EQ(s.ToUTF8(), "12-3");
}

TEST(CXString, FormattedNumberTruncatesEveryDigit) {
  struct Case {
    uint32_t width, decimals;
    bool plus, spaces;
    double value;
    const char* want;
  };
  const Case cases[] = {
      {4, 2, false, false, 12.345, "0012.34"},
      {1, 1, true, false, -0.5, "-0.5"},
      {0, 2, false, false, 3.0, "3.00"},
      {0, 2, true, false, 3.0, "+3.00"},
      {4, 0, false, true, 12.9, "  12"},
      {0, 1, false, false, 0.5, ".5"},        // below 1 and no fill: no integer digit
      {0, 3, false, false, 1.0625, "1.062"},  // a leading fraction zero, then truncation
      {2, 2, false, false, 1.001, "01.00"},   // the zeros use up every decimal
      {3, 0, false, false, 0.0, "000"},
      {0, 0, false, false, 5e9, "5000000000"},  // beyond the 32-bit range, written in full
  };
  for (const Case& c : cases) {
    CXString s;
    s.SetFormattedNumber(c.width, c.decimals, c.plus, c.spaces, c.value);
    EXPECT_EQ(s.ToUTF8(), c.want) << c.value;
  }
  CXString s;
  s.SetFormattedNumber(2, 1, false, false, INFINITY);  // must finish
  EXPECT_FALSE(s.IsEmpty());
}

TEST(CXString, TimeTexts) {
  CXString s;
  s.SetTime(1, 2, -3);
  EXPECT_EQ(s.ToUTF8(), "00:00:00");
  s.SetTime(1, 2, 3);
  EXPECT_EQ(s.ToUTF8(), "01:02:03");
  s.SetTimeWithMilliseconds(0, 0, 0, -1);
  EXPECT_EQ(s.ToUTF8(), "00:00:00:000");
  s.SetTimeFromMilliseconds(3723004);
  EXPECT_EQ(s.ToUTF8(), "01:02:03:004");
  s.SetTimeFromMilliseconds(100 * 3600000 + 59999);
  EXPECT_EQ(s.ToUTF8(), "100:00:59:999");  // hours are not limited to 24
  s.SetTimeFromMilliseconds(-5);
  EXPECT_EQ(s.ToUTF8(), "00:00:00:000");
}

TEST(CXString, HexBytesAndFourCharCodes) {
  std::vector<uint8_t> bytes(300);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  CXString s;
  s.SetHexBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_EQ(s.GetLength(), 512u);
  EXPECT_EQ(s.ToUTF8().substr(0, 8), "00010203");
  EXPECT_EQ(s.ToUTF8().substr(496), "f8f9fafbfcfdfeff");
  s.SetHexBytes(nullptr, 4);
  EXPECT_TRUE(s.IsEmpty());

  EXPECT_TRUE(s.SetOSType(0x57415645));
  EXPECT_EQ(s.ToUTF8(), "WAVE");
}

TEST(CXString, StartsWithFindAndReplaceAndAdopt) {
  CXString empty;
  EXPECT_FALSE(empty.StartsWith(T("").get()));
  CXString s("track one, track two");
  EXPECT_TRUE(s.StartsWith(T("").get()));
  EXPECT_TRUE(s.StartsWith(T("track").get()));
  EXPECT_FALSE(s.StartsWith(T("Track").get()));
  EXPECT_FALSE(CXString("tr").StartsWith(T("track").get()));

  EXPECT_EQ(s.FindAndReplace(T("track").get(), T("take").get(), 0, s.GetLength(), 0), 2u);
  EXPECT_EQ(s.ToUTF8(), "take one, take two");
  EXPECT_EQ(s.FindAndReplace(T("TAKE").get(), T("x").get(), 5, 100, kCfCompareCaseInsensitive), 1u);
  EXPECT_EQ(s.ToUTF8(), "take one, x two");
  EXPECT_EQ(s.FindAndReplace(T("one").get(), nullptr, 0, s.GetLength(), 0), 0u);
  EXPECT_EQ(s.ToUTF8(), "take one, x two");

  EXPECT_EQ(s.AdoptString(nullptr), kCXErrParam);
  CfString* given = CfString::fromUTF8("adopted").detach();
  Ref<CfString> watch = Ref<CfString>::retain(given);
  EXPECT_EQ(s.AdoptString(given), 0);
  EXPECT_EQ(s.ToUTF8(), "adopted");
  EXPECT_EQ(watch->retainCount(), 1);  // the caller's reference was released
  s.SetString(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CXString, MacRomanSettersAndValues) {
  const uint8_t pascal[] = {4, 'C', 'a', 'f', 0x8E};
  CXString s;
  s.SetPascalString(pascal);
  EXPECT_EQ(s.ToUTF8(), "Caf\xC3\xA9");
  s.SetCString("\x8A\x9A");  // ä ö
  EXPECT_EQ(s.ToUTF8(), "\xC3\xA4\xC3\xB6");
  uint8_t back[8];
  ASSERT_TRUE(s.GetPascalString(back, sizeof back, CfStringEncoding::MacRoman));
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[1], 0x8A);
  char small[2];
  EXPECT_FALSE(s.GetCString(small, sizeof small, CfStringEncoding::MacRoman));
  EXPECT_EQ(small[0], 0);

  s.SetCharacters(u" 42.5", 5);
  EXPECT_EQ(s.GetIntValue(), 42);
  EXPECT_DOUBLE_EQ(s.GetDoubleValue(), 42.5);
  CfString* c = s.CreateCopy();
  s.SetCString("z");
  EXPECT_EQ(c->toUTF8(), " 42.5");
  EXPECT_FALSE(c->isMutable());
  c->release();

  CXString a("one");
  CXString b = a;  // a copy is a text of its own
  b.SetCString("two");
  EXPECT_EQ(a.ToUTF8(), "one");
}
