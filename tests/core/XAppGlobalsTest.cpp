/*
 * Checks how the process-wide globals object turns the main bundle's version strings into a
 * version record and display texts, and how its shared instance is made, kept and disposed of. The
 * bundle info and the globals instance are both process state, so the fixture clears both after
 * each test. Order matters: a test sets the bundle first and then asks for the globals.
 */
#include <gtest/gtest.h>

#include "core/XAppGlobals.h"
#include "core/XBundleInfo.h"

namespace {

class XAppGlobalsTest : public ::testing::Test {
protected:
  void TearDown() override {
    XAppGlobals::disposeAppGlobals();
    XBundleInfo::resetMain();
  }
  static Ref<XAppGlobals> globalsFor(const std::string& shortVersion, const std::string& build,
                                     const std::string& name = "Brevane") {
    XBundleInfo b;
    b.name = name;
    b.shortVersion = shortVersion;
    b.version = build;
    XBundleInfo::setMain(b);
    // One test may come through here several times with no TearDown in between. Without this
    // disposal appGlobals() would hand back the instance built from the previous bundle.
    XAppGlobals::disposeAppGlobals();
    return XAppGlobals::appGlobals();
  }
};

TEST_F(XAppGlobalsTest, VersionRecordAndTextFromShortVersion) {
  struct Case {
    const char* shortVersion;
    const char* build;
    int64_t major, minor, sub;
    const char* text;
  };
  // Missing parts count as 0, a fourth part is dropped, and a third part of 0 is left out of the
  // text. " 2x.9beta" gives 2 and 9: the blank before the digits and the letters after them do not
  // count.
  const Case cases[] = {
      {"3.5", "1234", 3, 5, 0, "3.5 build 1234"},   {"3.5.2", "1234", 3, 5, 2, "3.5.2 build 1234"},
      {"3.5.0", "1234", 3, 5, 0, "3.5 build 1234"}, {"7", "42", 7, 0, 0, "7.0 build 42"},
      {"4.1.3.9", "1", 4, 1, 3, "4.1.3 build 1"},   {"3.5", "b12", 3, 5, 0, "3.5 build b12"},
      {" 2x.9beta", "9", 2, 9, 0, "2.9 build 9"},   {"", "0", 0, 0, 0, "0.0 build 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortVersion);
    Ref<XAppGlobals> g = globalsFor(c.shortVersion, c.build);
    Ref<XAppNumVersion> v = g->appNumVersion();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->majorRev(), c.major);
    EXPECT_EQ(v->minorAndBugRev(), c.minor);
    EXPECT_EQ(v->subVersion(), c.sub);
    EXPECT_EQ(v->nonRelRev(), c.build);
    EXPECT_EQ(v->stage(), 0);
    EXPECT_EQ(g->appVersionText(), c.text);
  }
}

TEST_F(XAppGlobalsTest, FixedValuesAndClassAccessors) {
  Ref<XAppGlobals> g = globalsFor("6.2", "7");
  EXPECT_EQ(XAppGlobals::numOfAudioOutBusses(), 5u);
  EXPECT_EQ(XAppGlobals::defaultNumOfEffxSlots(), 8u);
  EXPECT_EQ(XAppGlobals::appGraphicVersion(), 6);
  EXPECT_FLOAT_EQ(XAppGlobals::appWindowBackWhiteFactor(), 0.65f);
  EXPECT_EQ(XAppGlobals::appMajorVersion(), 6);
  EXPECT_TRUE(g->checkForUpdates());
  EXPECT_EQ(g->urlLastVersion(), "");
  EXPECT_EQ(g->appBuildText(), "Brevane 6.2 build 7");

  XAppGlobals::setNumOfAudioOutBusses(3);
  EXPECT_EQ(XAppGlobals::numOfAudioOutBusses(), 3u);
  // A fresh instance after disposal starts from the fixed values again.
  XAppGlobals::disposeAppGlobals();
  EXPECT_EQ(XAppGlobals::numOfAudioOutBusses(), 5u);
  // g still holds the disposed instance, so its address cannot be reused and the comparison really
  // tells two objects apart.
  EXPECT_NE(XAppGlobals::appGlobals(), g);
}

TEST_F(XAppGlobalsTest, BuildTextWithEmptyNameKeepsTheBlank) {
  Ref<XAppGlobals> g = globalsFor("1.0", "3", "");
  EXPECT_EQ(g->appBuildText(), " 1.0 build 3");
}

TEST_F(XAppGlobalsTest, InitDoesNotReplaceAndSetterRebuildsText) {
  Ref<XAppGlobals> mine = makeRef<XAppGlobals>();
  XAppGlobals::initAppGlobals(mine);
  // With an instance already in place, init without an argument must leave it alone.
  XAppGlobals::initAppGlobals();
  EXPECT_EQ(XAppGlobals::appGlobals(), mine);
  mine->setAppNumVersion(makeRef<XAppNumVersion>(2, 4, 1, "x9", 0));
  EXPECT_EQ(mine->appVersionText(), "2.4.1 build x9");

  // A record made without arguments starts at 0.1, unlike the 0.0 read from an empty version
  // string.
  Ref<XAppNumVersion> plain = makeRef<XAppNumVersion>();
  EXPECT_EQ(plain->majorRev(), 0);
  EXPECT_EQ(plain->minorAndBugRev(), 1);
  EXPECT_EQ(plain->nonRelRev(), "0");
}

}  // namespace
