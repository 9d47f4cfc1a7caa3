/*
 * Checks how the plug-in manager turns the units of a component source into lists sorted by maker
 * and name, and how lookups read them. A test first fills or replaces the source and then calls
 * scan(), because the lists are built from whatever source is set at that moment. The fixture
 * records the object of the scanning notifications on the way, so order and number of additions
 * can be checked too. The later tests swap the scripted source for the real LV2 one and compare
 * the result with what the lv2ls tool prints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/XAUPluginsManager.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

struct ScriptedSource : XAUComponentSource {
  std::vector<CAComponent> effects, musicEffects, instruments;
  std::vector<CAComponent> components(uint32_t type) override {
    if (type == kXPluginTypeEffect) return effects;
    if (type == kXPluginTypeMusicEffect) return musicEffects;
    if (type == kXPluginTypeInstrument) return instruments;
    return {};
  }
};

CAComponent unit(uint32_t type, std::string fullName) {
  CAComponent c;
  c.type = type;
  c.fullName = std::move(fullName);
  return c;
}

struct PluginsManagerTest : ::testing::Test {
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  // One string per scanning notification, in posting order; it is filled while scan() runs.
  std::vector<std::string> scanObjects;
  uint64_t observer = 0;

  void SetUp() override {
    XAUPluginsManager::setComponentSource(source);
    observer = NotificationCenter::defaultCenter().addObserver(
        this, kXAUPluginsManagerScanningAUPlugin, nullptr, [this](const Notification& n) {
          // A notification without an object and one whose object is no CfString both give a null
          // pointer here and are recorded as "<nil>".
          auto* s = dynamic_cast<CfString*>(n.object.get());
          scanObjects.push_back(s ? s->toUTF8() : std::string("<nil>"));
        });
  }
  void TearDown() override {
    // The callback captures this fixture, so it has to go before the fixture does. The manager is
    // dropped next, so that the following test allocates its own.
    NotificationCenter::defaultCenter().removeObserver(observer);
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
  }
  // Uses EXPECT because the fatal ASSERT macros need a function that returns void. The returned
  // manager belongs to the shared default and is not to be used after TearDown.
  XAUPluginsManager& scan() {
    XAUPluginsManager* m = XAUPluginsManager::allocDefaultAUPluginsManager();
    EXPECT_EQ(m->buildPluginList(), 0);
    return *m;
  }
};

TEST_F(PluginsManagerTest, ListsAreSortedIgnoringCaseAndKeepTheFoundOrderOfEqualNames) {
  // "zeta" is found before "Zeta". They compare equal when case is ignored, so they stay in that
  // order, while "alpha" moves ahead of both.
  source->effects = {unit(kXPluginTypeEffect, "zeta: b delay"), unit(kXPluginTypeEffect, "Zeta: A Reverb"),
                     unit(kXPluginTypeEffect, "alpha: Comp"), unit(kXPluginTypeEffect, "alpha: Comp")};
  source->musicEffects = {unit(kXPluginTypeMusicEffect, "Zeta: Arp")};
  source->instruments = {unit(kXPluginTypeInstrument, "Solo Synth")};
  XAUPluginsManager& m = scan();

  ASSERT_EQ(m.numOfEffectsManufacturers(), 3u);  // "zeta" and "Zeta" are two makers
  EXPECT_EQ(m.effectManufacturerName(0), "alpha");
  EXPECT_EQ(m.effectManufacturerName(1), "zeta");
  EXPECT_EQ(m.effectManufacturerName(2), "Zeta");
  // An index equal to the count answers an empty name instead of failing.
  EXPECT_EQ(m.effectManufacturerName(3), "");
  EXPECT_EQ(m.numOfEffectsByManufacturer("Zeta"), 2u);
  EXPECT_EQ(m.effectNameByManufacturer("Zeta", 0), "A Reverb");
  EXPECT_EQ(m.effectNameByManufacturer("Zeta", 1), "Arp");  // the music effect sorts in with the effects
  EXPECT_EQ(m.numOfEffectsByManufacturer("nobody"), 0u);

  // Two units with identical names are both kept and differ by component ID; a lookup by names
  // answers the first of them.
  Ref<XCAComponent> first = m.effectByManufacturer("alpha", 0);
  Ref<XCAComponent> second = m.effectByManufacturer("alpha", 1);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->componentID(), second->componentID());
  EXPECT_EQ(m.effectByNames("alpha", "Comp").get(), first.get());
  EXPECT_FALSE(m.effectByManufacturer("alpha", 2));

  // A name without ":" is both the maker and the item name.
  ASSERT_EQ(m.numOfSynthsManufacturers(), 1u);
  EXPECT_EQ(m.synthManufacturerName(0), "Solo Synth");
  EXPECT_EQ(m.synthNameByManufacturer("Solo Synth", 0), "Solo Synth");
  EXPECT_TRUE(m.isPlugInAvailable("Solo Synth", "Solo Synth"));
  EXPECT_TRUE(m.isPlugInAvailable("Zeta", "Arp"));
  EXPECT_FALSE(m.isPlugInAvailable("Zeta", "arp"));  // lookups are exact
}

TEST_F(PluginsManagerTest, EachAddedUnitPostsTheLastNameCompared) {
  source->effects = {unit(kXPluginTypeEffect, "M: b"), unit(kXPluginTypeEffect, "M: A"),
                     unit(kXPluginTypeEffect, "M: c"), unit(kXPluginTypeEffect, "K: x")};
  scan();
  // "b" meets an empty list, so nothing was compared. "A" is compared with "b" and goes before it;
  // "c" passes "A" and ends at "b". "K" is a new maker and is compared with the maker "M".
  EXPECT_EQ(scanObjects, (std::vector<std::string>{"<nil>", "b", "b", "M"}));
}

TEST_F(PluginsManagerTest, ListsRefuseAnotherMakersComponentAndTheClipboardHoldsOneState) {
  // The list takes its maker from this first component, "M", so a component of "N" is refused. An
  // empty reference is accepted with status 0 but adds nothing, and the count stays 1.
  XAUPluginsList list(makeRef<XCAComponent>(unit(kXPluginTypeEffect, "M: a")));
  EXPECT_NE(list.addItem(makeRef<XCAComponent>(unit(kXPluginTypeEffect, "N: b"))), 0);
  EXPECT_EQ(list.addItem({}), 0);
  EXPECT_EQ(list.numOfItems(), 1u);
  EXPECT_FALSE(list.item(1));

  XAUPluginsManager& m = scan();
  EXPECT_TRUE(m.isPresetClipboardEmpty());
  m.setClipboardPreset(CfRef(CfString::fromUTF8("state")));
  EXPECT_FALSE(m.isPresetClipboardEmpty());
  EXPECT_EQ(m.numOfEffectsManufacturers(), 0u);
}

}  // namespace

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <set>

#include "effects/XLV2ComponentSource.h"

namespace {

// A set, so that URIs can be looked up and repeated ones count once. A command that can't be
// started and one that prints nothing both give an empty set, which the caller has to check.
std::set<std::string> lv2lsUris() {
  std::set<std::string> uris;
  FILE* p = popen("lv2ls 2>/dev/null", "r");
  if (!p) return uris;
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (!s.empty()) uris.insert(s);
  }
  pclose(p);
  return uris;
}

TEST_F(PluginsManagerTest, TheLV2SourceListsTheInstalledPluginsByAuthor) {
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager& m = scan();
  std::set<std::string> installed = lv2lsUris();
  ASSERT_FALSE(installed.empty()) << "no LV2 plug-ins installed";

  Ref<XCAComponent> piano = m.synthByNames("David Robillard", "MDA Piano");
  ASSERT_TRUE(piano);
  EXPECT_EQ(piano->component().uri, "http://drobilla.net/plugins/mda/Piano");
  EXPECT_TRUE(m.effectByNames("David Robillard", "MDA Delay"));
  EXPECT_FALSE(m.effectByNames("David Robillard", "MDA Piano"));

  // Runs on across all makers, since the inner loop's header raises it for every effect visited.
  uint32_t listed = 0;
  for (uint32_t i = 0; i < m.numOfEffectsManufacturers(); ++i) {
    std::string maker = m.effectManufacturerName(i);
    if (i > 0) {
      // Equality is allowed because makers that differ only in case are separate neighbours.
      EXPECT_LE(strcasecmp(m.effectManufacturerName(i - 1).c_str(), maker.c_str()), 0);
    }
    for (uint32_t j = 0; j < m.numOfEffectsByManufacturer(maker); ++j, ++listed) {
      Ref<XCAComponent> c = m.effectByManufacturer(maker, j);
      EXPECT_TRUE(installed.count(c->component().uri)) << c->component().uri;
      if (j > 0) {
        EXPECT_LE(strcasecmp(m.effectNameByManufacturer(maker, j - 1).c_str(), c->itemName().c_str()), 0);
      }
    }
  }
  EXPECT_GT(listed, 10u);
  // One notification is posted per added unit, so the posts equal the effects plus the synths. The
  // sum takes in the synths of this one maker only.
  EXPECT_EQ(scanObjects.size(), listed + m.numOfSynthsByManufacturer("David Robillard"));
}

TEST_F(PluginsManagerTest, AnEmptyPluginPathListsNothing) {
  const char* old = getenv("LV2_PATH");
  // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards the pointer
  // only tells whether the variable was set at all, so an empty value and an unset one are
  // restored differently.
  std::string saved = old ? old : "";
  setenv("LV2_PATH", ::testing::TempDir().c_str(), 1);
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  // The scan has to run while the variable points at the temporary directory; the counts below
  // come from the lists it built.
  XAUPluginsManager& m = scan();
  if (old)
    setenv("LV2_PATH", saved.c_str(), 1);
  else
    unsetenv("LV2_PATH");
  EXPECT_EQ(m.numOfEffectsManufacturers(), 0u);
  EXPECT_EQ(m.numOfSynthsManufacturers(), 0u);
}

}  // namespace
