// The plug-in menus by maker, over a scripted component source: titles,
// order, tags and the callback of a chosen item; an empty or missing manager
// gives an empty, disabled menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

#include "effects/XAUPluginsManager.h"
#include "ui/effects/XAUPluginsMenus.h"
#include "support/TestApplication.h"

namespace {

// Feeds scripted plug-in names through the shared XAUPluginsManager and checks the menus built
// from its list. Each test fills the fixture's source first, then calls scan(), which builds the
// list, and hands the manager to a menu builder. The component source and the default manager are
// static state, so the fixture installs the source before each test and clears both afterwards.
QApplication& app() { return brevtest::testApplication("brev-ui-effects-tests"); }

struct ScriptedSource : XAUComponentSource {
  std::vector<CAComponent> effects, instruments;
  // Answers from whatever the two vectors hold at the time of the call, so a test must fill them
  // before scan(). A type other than the two gets an empty list.
  std::vector<CAComponent> components(uint32_t type) override {
    if (type == kXPluginTypeEffect) return effects;
    if (type == kXPluginTypeInstrument) return instruments;
    return {};
  }
};

// The full name carries both parts the menus show: "mda: Delay" becomes the item "Delay" in the
// submenu "mda".
CAComponent unit(uint32_t type, std::string fullName) {
  CAComponent c;
  c.type = type;
  c.fullName = std::move(fullName);
  return c;
}

struct PluginsMenusTest : ::testing::Test {
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  void SetUp() override {
    app();
    XAUPluginsManager::setComponentSource(source);
  }
  // Drops the manager before its source, so the next test's scan() starts with neither a list nor
  // a source left from this one.
  void TearDown() override {
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
  }
  XAUPluginsManager* scan() {
    XAUPluginsManager* m = XAUPluginsManager::allocDefaultAUPluginsManager();
    EXPECT_EQ(m->buildPluginList(), 0);
    return m;
  }
};

std::vector<std::string> titles(const QMenu* menu) {
  std::vector<std::string> out;
  for (const QAction* a : menu->actions()) out.push_back(a->text().toStdString());
  return out;
}

}  // namespace

TEST_F(PluginsMenusTest, OneSubmenuPerMakerWithItemsTaggedByTheirIndex) {
  // The makers are interleaved and the names unsorted on purpose, so grouping and ordering both
  // have to happen for the titles below to match.
  source->effects = {unit(kXPluginTypeEffect, "mda: Delay"), unit(kXPluginTypeEffect, "x42: EQ"),
                     unit(kXPluginTypeEffect, "mda: Ambience"), unit(kXPluginTypeEffect, "mda: Combo")};
  source->instruments = {unit(kXPluginTypeInstrument, "mda: Piano")};
  XAUPluginsManager* m = scan();
  std::vector<std::string> chosen;
  std::unique_ptr<QMenu> menu(XAUPluginsMenus::setupAUEffectsPluginsMenu(m, nullptr, [&](QAction* item) {
    // The maker's name is read from the item's parent, so this relies on each chosen item being a
    // child of its own submenu.
    chosen.push_back(qobject_cast<QMenu*>(item->parent())->title().toStdString() + "/" + item->text().toStdString() +
                     "/" + std::to_string(XAUPluginsMenus::tag(item)));
  }));
  EXPECT_EQ(menu->title(), "AudioUnit Plugins");
  EXPECT_TRUE(menu->isEnabled());
  ASSERT_EQ(titles(menu.get()), (std::vector<std::string>{"mda", "x42"}));
  QMenu* mda = menu->actions()[0]->menu();
  ASSERT_TRUE(mda);
  ASSERT_EQ(titles(mda), (std::vector<std::string>{"Ambience", "Combo", "Delay"}));
  // Tags follow the sorted order, not the scripted one: "Delay" is listed first in the source but
  // is tagged 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(XAUPluginsMenus::tag(mda->actions()[i]), i);
  mda->actions()[2]->trigger();
  // "EQ" is tagged 0 although "mda" comes before it, because the count starts again in each
  // submenu.
  menu->actions()[1]->menu()->actions()[0]->trigger();
  EXPECT_EQ(chosen, (std::vector<std::string>{"mda/Delay/2", "x42/EQ/0"}));

  std::unique_ptr<QMenu> synths(XAUPluginsMenus::setupAUInstrumentsPluginsMenu(m, nullptr, nullptr));
  ASSERT_EQ(titles(synths.get()), (std::vector<std::string>{"mda"}));
  EXPECT_EQ(titles(synths->actions()[0]->menu()), (std::vector<std::string>{"Piano"}));
}

TEST_F(PluginsMenusTest, NoManagerOrNothingListedGivesAnEmptyDisabledMenu) {
  std::unique_ptr<QMenu> none(XAUPluginsMenus::setupAUEffectsPluginsMenu(nullptr, nullptr, nullptr));
  EXPECT_TRUE(none->isEmpty());
  EXPECT_FALSE(none->isEnabled());
  // The second way to an empty menu: the manager exists and its scan succeeds, but both scripted
  // lists are empty.
  XAUPluginsManager* m = scan();
  std::unique_ptr<QMenu> empty(XAUPluginsMenus::setupAUEffectsPluginsMenu(m, nullptr, nullptr));
  EXPECT_EQ(empty->title(), "AudioUnit Plugins");
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_FALSE(empty->isEnabled());
}
