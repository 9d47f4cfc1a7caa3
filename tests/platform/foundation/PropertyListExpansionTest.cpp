// What a property list expands to, checked before libplist builds it: shared
// references counted at each reference (refused by what would be too large,
// lists that share a little read), XML items measured whole whatever CDATA
// sections and comments they hold, and integers past 64 signed bits refused
// in both forms, as Python's plistlib writes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/PropertyList.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace {

// The bytes a few lines of Python over plistlib print to standard output
// (as `sys.stdout.buffer.write(...)`).
std::vector<uint8_t> python(const std::string& code) {
  brevtest::TempDir dir;
  const std::string script = dir.file("make.py"), out = dir.file("out");
  std::ofstream(script) << "import plistlib,sys\n" << code << "\n";
  if (std::system(("/usr/bin/python3 '" + script + "' > '" + out + "'").c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> xmlList(const std::string& body) {
  return bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n");
}

}  // namespace

TEST(PropertyListExpansion, SharedReferencesAreRefusedByWhatTheParseWouldCopy) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {"a 30,000-byte text 2^20 times",
       brevtest::HostilePlistBytes("shared references expanding to 2^20 copies of a 30,000-byte text"),
       "bytes of strings and data (a shared object counted at each reference), more than the 268435456 a list may "
       "hold"},
      {"an integer 2^20 times", brevtest::HostilePlistBytes("shared references expanding to 2^20 copies of an integer"),
       "nodes (a shared object counted at each reference), more than the "},
      {"an empty array 2^40 times", brevtest::HostilePlistBytes("shared references expanding to 2^40 elements"),
       "property list expands to 2199023255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    std::string error;
    EXPECT_FALSE(PropertyList::parse(c.bytes, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    std::vector<std::string> dropped;
    EXPECT_FALSE(PropertyList::parseDictionaryEntries(c.bytes.data(), c.bytes.size(), &error, &dropped));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST(PropertyListExpansion, ListsThatShareALittleReadWithinTheBound) {
  // plistlib shares equal scalars and the same list object wherever it
  // appears: a 1,000-byte text 100 times, one list under 100 keys. Python
  // counts the bytes of the texts as the tree holds them.
  const std::string tree =
      "t='x'*1000\nl=[1,2,[3,t]]\n"
      "d={'texts':[t]*100,'lists':{'k%d'%i:l for i in range(100)}}\n"
      "def size(v):\n"
      "  if isinstance(v,str): return len(v)\n"
      "  if isinstance(v,dict): return sum(len(k)+size(x) for k,x in v.items())\n"
      "  if isinstance(v,list): return sum(size(x) for x in v)\n"
      "  return 0\n";
  const std::vector<uint8_t> list = python(tree + "sys.stdout.buffer.write(plistlib.dumps(d,fmt=plistlib.FMT_BINARY))");
  const std::vector<uint8_t> counted = python(tree + "print(size(d))");
  ASSERT_FALSE(list.empty());
  ASSERT_LT(list.size(), 3000u);  // both shared, not written out each time
  const size_t expanded = std::stoul(std::string(counted.begin(), counted.end()));
  ASSERT_GT(expanded, 200'000u);
  PropertyList::Limits limits;
  limits.maxExpandedBytes = expanded;
  std::string error;
  Ref<CfDictionary> d = refCast<CfDictionary>(PropertyList::parse(list, &error, nullptr, limits));
  ASSERT_TRUE(d) << error;
  auto lists = dynamic_cast<CfDictionary*>(d->objectForKey("lists"));
  ASSERT_TRUE(lists);
  EXPECT_EQ(lists->count(), 100u);
  auto l = dynamic_cast<CfArray*>(lists->objectForKey("k99"));
  ASSERT_TRUE(l);
  auto inner = dynamic_cast<CfArray*>(l->objectAt(2));
  ASSERT_TRUE(inner);
  EXPECT_EQ(static_cast<CfString*>(inner->objectAt(1))->toUTF8(), std::string(1000, 'x'));
  limits.maxExpandedBytes = expanded - 1;
  EXPECT_FALSE(PropertyList::parse(list, &error, nullptr, limits));
  EXPECT_NE(error.find("property list expands to " + std::to_string(expanded) + " bytes"), std::string::npos) << error;
}

TEST(PropertyListExpansion, AnXMLItemIsMeasuredWholeWhateverItHolds) {
  PropertyList::Limits limits;
  limits.maxItemBytes = 1000;
  const std::string many(2000, 'x'), few(500, 'x');
  struct Case {
    const char* what;
    std::string body;
    const char* why;  // empty: it reads, as `text`
    std::string text;
  };
  const Case cases[] = {
      {"a CDATA section holding a closing tag", "<string><![CDATA[</string>" + many + "]]></string>",
       "property list string of 2009 bytes is larger than the 1000 bytes one item may hold", ""},
      {"a comment holding a closing tag", "<string><!-- </string> -->" + many + "</string>",
       "property list string of 2000 bytes", ""},
      {"a key behind a CDATA section", "<dict><key><![CDATA[</key>]]>" + many + "</key><string>v</string></dict>",
       "property list key of 2006 bytes", ""},
      {"a data item behind a comment", "<data><!-- </data> -->" + std::string(2000, 'A') + "</data>",
       "property list data item of 1500 bytes", ""},
      {"CDATA and a comment within the bound",
       "<string>a<![CDATA[</string><b>]]>" + few + "<!-- </string> -->c</string>", "", "a</string><b>" + few + "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    CfRef v = PropertyList::parse(xmlList(c.body), &error, nullptr, limits);
    if (*c.why) {
      EXPECT_FALSE(v);
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
    } else {
      ASSERT_TRUE(v) << error;
      auto s = dynamic_cast<CfString*>(v.get());
      ASSERT_TRUE(s);
      EXPECT_EQ(s->toUTF8(), c.text);
    }
  }
}

TEST(PropertyListExpansion, IntegersReadRightOrAreRefusedPastSixtyFourSignedBits) {
  // plistlib writes values from 2^63 up as sixteen bytes, others in one to
  // eight; 2^64 it will not write: its sixteen bytes are patched in.
  const std::string write = "sys.stdout.buffer.write(plistlib.dumps([v],fmt=plistlib.FMT_%s))";
  struct Case {
    const char* what;
    std::string value;  // Python
    const char* why;    // empty: it reads as `expected`
    int64_t expected;
  };
  const Case cases[] = {
      {"2^64 - 1", "2**64-1", "property list integer 18446744073709551615 does not fit in 64 signed bits", 0},
      {"2^63", "2**63", "property list integer 9223372036854775808 does not fit in 64 signed bits", 0},
      {"2^63 - 1", "2**63-1", "", INT64_MAX},
      {"-1", "-1", "", -1},
      {"-2^63", "-2**63", "", INT64_MIN},
      {"five", "5", "", 5},
  };
  for (const char* format : {"BINARY", "XML"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + format);
      char code[200];
      std::snprintf(code, sizeof code, write.c_str(), format);
      const std::vector<uint8_t> list = python("v=" + c.value + "\n" + code);
      ASSERT_FALSE(list.empty());
      std::string error;
      Ref<CfArray> a = refCast<CfArray>(PropertyList::parse(list, &error));
      if (*c.why) {
        EXPECT_FALSE(a);
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        continue;
      }
      ASSERT_TRUE(a) << error;
      auto n = dynamic_cast<CfNumber*>(a->objectAt(0));
      ASSERT_TRUE(n);
      EXPECT_EQ(n->int64Value(), c.expected);
    }
  }
  // 2^64, which plistlib will not write: the high half of a sixteen-byte
  // integer patched to 1, and the decimal text in XML.
  const std::vector<uint8_t> wide = python(
      "b=plistlib.dumps([2**64-1],fmt=plistlib.FMT_BINARY)\n"
      "k=b.index(bytes([0x14])+bytes(8)+bytes([255])*8)\n"
      "sys.stdout.buffer.write(b[:k+8]+bytes([1])+bytes(8)+b[k+17:])");
  ASSERT_FALSE(wide.empty());
  std::string error;
  EXPECT_FALSE(PropertyList::parse(wide, &error));
  EXPECT_EQ(error, "property list integer of 16 bytes does not fit in 64 signed bits");
  EXPECT_FALSE(PropertyList::parse(xmlList("<array><integer> 18446744073709551616 </integer></array>"), &error));
  EXPECT_NE(error.find("does not fit in 64 signed bits"), std::string::npos) << error;
  EXPECT_FALSE(PropertyList::parse(xmlList("<integer>0x8000000000000000</integer>"), &error));
  EXPECT_NE(error.find("does not fit in 64 signed bits"), std::string::npos) << error;
  // Entry by entry, the integer costs only its own entry.
  const std::vector<uint8_t> settings =
      python("sys.stdout.buffer.write(plistlib.dumps({'big':2**64-1,'small':7},fmt=plistlib.FMT_BINARY))");
  std::vector<std::string> dropped;
  Ref<CfDictionary> d =
      refCast<CfDictionary>(PropertyList::parseDictionaryEntries(settings.data(), settings.size(), &error, &dropped));
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->count(), 1u);
  EXPECT_TRUE(d->objectForKey("small"));
  EXPECT_EQ(dropped, std::vector<std::string>{
                         "\"big\": property list integer 18446744073709551615 does not fit in 64 signed bits"});
}
