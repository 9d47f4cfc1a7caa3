#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNull.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/SystemLog.h"
#include "support/HostilePlists.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {
class UserDefaultsTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(StandardPaths::configFolder(), ec);
    ud.reloadForTesting();
  }
  bool anyLineHas(const SystemLogCapture& cap, const char* text) {
    for (const auto& l : cap.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void writeFile(const std::string& bytes) {
    fs::create_directories(StandardPaths::configFolder());
    std::ofstream(ud.filePath(), std::ios::binary) << bytes;
  }
  UserDefaults ud;
};
}  // namespace

TEST_F(UserDefaultsTest, StoredValueOverRegisteredDefaultOverNull) {
  auto defs = CfDictionary::make();
  defs->setObject("Volume", CfNumber::fromInt64(5));
  ud.registerDefaults(*defs);
  EXPECT_EQ(ud.integerForKey("Volume"), 5);
  ud.setInteger("Volume", 9);
  EXPECT_EQ(ud.integerForKey("Volume"), 9);
  ud.removeObjectForKey("Volume");
  EXPECT_EQ(ud.integerForKey("Volume"), 5);
  EXPECT_FALSE(ud.objectForKey("Missing"));
  EXPECT_FALSE(ud.stringForKey("Missing"));
  EXPECT_EQ(ud.utf8StringForKey("Missing", "fallback"), "fallback");
}

TEST_F(UserDefaultsTest, TypedGettersConvertLikeThePlatform) {
  struct Case {
    CfRef value;
    bool b;
    int64_t i;
    double d;
  } cases[] = {
      {CfString::fromUTF8("YES"), true, 0, 0},     {CfString::fromUTF8("true"), true, 0, 0},
      {CfString::fromUTF8("1"), true, 1, 1},       {CfString::fromUTF8("no"), false, 0, 0},
      {CfString::fromUTF8("42abc"), true, 42, 42}, {CfString::fromUTF8("2.5"), true, 2, 2.5},
      {CfNumber::fromInt64(0), false, 0, 0},       {CfNumber::fromDouble(3.75), true, 3, 3.75},
      {CfBoolean::from(true), true, 1, 1},
  };
  for (const auto& c : cases) {
    ud.setObject("K", c.value);
    EXPECT_EQ(ud.boolForKey("K"), c.b) << c.value->description();
    EXPECT_EQ(ud.integerForKey("K"), c.i) << c.value->description();
    EXPECT_DOUBLE_EQ(ud.doubleForKey("K"), c.d) << c.value->description();
  }
  ud.setInteger("N", 12);
  EXPECT_EQ(ud.utf8StringForKey("N"), "12");
  EXPECT_FALSE(ud.arrayForKey("N"));
}

TEST_F(UserDefaultsTest, SynchronizeKeepsTypesAcrossAReloadAndNeverWritesDefaults) {
  auto defs = CfDictionary::make();
  defs->setObject("OnlyDefault", CfBoolean::from(true));
  ud.registerDefaults(*defs);
  ud.setBool("Flag", true);
  ud.setFloat("Gain", 0.1f);
  ud.setDouble("Rate", 0.1);
  ud.setInteger("Count", -3);
  ud.setString("Name", "Take \xE2\x99\xAA");
  auto list = CfArray::make();
  list->appendObject(CfString::fromUTF8("a"));
  ud.setObject("List", list);
  ASSERT_TRUE(ud.synchronize());
  EXPECT_TRUE(fs::exists(ud.filePath()));

  ud.reloadForTesting();
  EXPECT_EQ(ud.objectForKey("Flag")->kind(), CfTypeKind::Boolean);
  auto gain = refCast<CfNumber>(ud.objectForKey("Gain"));
  ASSERT_TRUE(gain);
  EXPECT_EQ(gain->numberType(), CfNumberType::Float32);
  EXPECT_EQ(ud.floatForKey("Gain"), 0.1f);
  EXPECT_EQ(refCast<CfNumber>(ud.objectForKey("Rate"))->numberType(), CfNumberType::Float64);
  EXPECT_EQ(ud.integerForKey("Count"), -3);
  EXPECT_EQ(ud.utf8StringForKey("Name"), "Take \xE2\x99\xAA");
  ASSERT_TRUE(ud.arrayForKey("List"));
  EXPECT_EQ(ud.arrayForKey("List")->count(), 1u);

  // Another process reads the same file.
  std::string out;
  ASSERT_EQ(brevtest::RunCommand("python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                 "print(sorted(d), d['Flag'] is True, type(d['Count']).__name__, d['Count'])\" '" +
                                     ud.filePath().string() + "'",
                                 &out),
            0)
      << out;
  EXPECT_EQ(out, "['Count', 'Flag', 'Gain', 'List', 'Name', 'Rate'] True int -3\n");
  out.clear();
  ASSERT_EQ(brevtest::RunCommand("plistutil -i '" + ud.filePath().string() + "' -o -", &out), 0) << out;
  EXPECT_NE(out.find("<key>Flag</key>\n\t<true/>"), std::string::npos) << out;
  EXPECT_EQ(out.find("OnlyDefault"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(StandardPaths::configFolder()) == false);
  for (const auto& e : fs::directory_iterator(StandardPaths::configFolder()))
    EXPECT_EQ(e.path().filename(), "Brevane.plist") << "temporary file left behind";
}

TEST_F(UserDefaultsTest, DamagedFilesAndEntriesFallBackToDefaultsWithAWarning) {
  auto defs = CfDictionary::make();
  defs->setObject("Flag", CfBoolean::from(true));
  ud.registerDefaults(*defs);

  ud.setBool("Flag", false);
  ASSERT_TRUE(ud.synchronize());
  std::ifstream in(ud.filePath(), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();

  const std::string files[] = {good.substr(0, good.size() - 10), "garbage",
                               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"};
  for (const auto& f : files) {
    writeFile(f);
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(ud.boolForKey("Flag"));
    EXPECT_TRUE(anyLineHas(cap, "WARNING")) << f;
  }

  {
    fs::remove(ud.filePath());
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(anyLineHas(cap, "WARNING"));
  }

  // A stored entry of the wrong type yields to its default.
  writeFile(
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Flag</key><array/>"
      "<key>Other</key><integer>4</integer></dict></plist>");
  SystemLogCapture cap;
  ud.reloadForTesting();
  EXPECT_TRUE(ud.boolForKey("Flag"));
  EXPECT_EQ(ud.integerForKey("Other"), 4);
  EXPECT_TRUE(anyLineHas(cap, "WARNING"));
}

TEST_F(UserDefaultsTest, RefusesValuesThatCannotBeStoredAndKeepsTheRest) {
  ud.setInteger("Keep", 1);
  SystemLogCapture cap;
  EXPECT_FALSE(ud.setObject("Bad", CfNull::null()));
  EXPECT_TRUE(anyLineHas(cap, "WARNING"));
  EXPECT_FALSE(ud.objectForKey("Bad"));
  EXPECT_TRUE(ud.synchronize());
  ud.reloadForTesting();
  EXPECT_EQ(ud.integerForKey("Keep"), 1);
}

// A file whose structure is damaged is ignored whole; one whose only fault
// is a bad text loses just the entry that holds it.
TEST_F(UserDefaultsTest, HostileFilesKeepTheDefaultsAndTheirSoundEntries) {
  auto defs = CfDictionary::make();
  defs->setObject("Flag", CfBoolean::from(true));
  ud.registerDefaults(*defs);
  for (const auto& h : brevtest::HostilePlists()) {
    writeFile(std::string(h.bytes.begin(), h.bytes.end()));
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(ud.boolForKey("Flag")) << h.name;
    EXPECT_TRUE(anyLineHas(cap, "WARNING")) << h.name;
    EXPECT_FALSE(ud.objectForKey("$objects")) << h.name;
    EXPECT_EQ(ud.integerForKey("$version"), h.onlyATextIsBad ? 100000 : 0) << h.name;
    EXPECT_EQ(ud.utf8StringForKey("$archiver"), h.onlyATextIsBad ? "NSKeyedArchiver" : "") << h.name;
  }
  // Bad texts alone: the entry whose value holds one, and the one whose key
  // is one, fall back; the others load.
  brevtest::BinaryPlistWriter w;
  auto good = w.dict({{w.ascii("Volume"), w.integer(7)},
                      {w.ascii("Name"), w.utf16(std::u16string(u"a\0b", 3))},
                      {w.utf16(std::u16string(u"Fl\0ag", 5)), w.integer(0)},
                      {w.ascii("Flag"), w.ascii("NO")}});
  std::vector<uint8_t> partly = w.build(good);
  writeFile(std::string(partly.begin(), partly.end()));
  {
    SystemLogCapture cap;
    ud.reloadForTesting();
    EXPECT_TRUE(anyLineHas(cap, "\"Name\": property list string holds U+0000"));
    EXPECT_TRUE(anyLineHas(cap, "entry 3: property list key holds U+0000"));
  }
  EXPECT_EQ(ud.integerForKey("Volume"), 7);
  EXPECT_FALSE(ud.objectForKey("Name"));
  EXPECT_FALSE(ud.boolForKey("Flag"));

  std::vector<uint8_t> sound = brevtest::SoundArchive();
  writeFile(std::string(sound.begin(), sound.end()));
  ud.reloadForTesting();
  EXPECT_EQ(ud.integerForKey("$version"), 100000);
}
