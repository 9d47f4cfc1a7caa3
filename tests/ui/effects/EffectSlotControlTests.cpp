// The slot control offscreen over the installed LV2 plug-ins (mda-lv2,
// x42-plugins), driven through its buttons and menu actions: the
// choose-effect menu, loading effects and instruments, presets of every
// group and the MIDI options sheet.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/RecordingAlertPresenter.h"
#include "effects/XAUPlugin.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XCAAUPresetFile.h"
#include "effects/XLV2ComponentSource.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "midi/gui/XMIDIPortController.h"
#include "platform/audiounit/LV2Instance.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"
#include "ui/effects/XAUPluginGUI.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectControlMIDIOptions.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

QApplication& app() { return brevtest::testApplication("brev-slot-control-test"); }

// Collects a shell command's standard output. A command that cannot be started gives an empty
// string and the exit status is dropped, so callers notice a failure only by the text they miss.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// What lv2info says of a plug-in: its name, author and preset labels.
struct Lv2Info {
  std::string name, author;
  std::vector<std::string> presets;
};

// Reads the listing line by line. rfind with position 0 matches at the line's start only, so a
// name indented by two tabs, below the plug-in's own level, is not taken for the plug-in's name.
// An unknown URI leaves the fields empty.
Lv2Info lv2info(const std::string& uri) {
  std::istringstream in(run("lv2info '" + uri + "' 2>/dev/null"));
  Lv2Info info;
  bool inPresets = false;
  for (std::string line; std::getline(in, line);) {
    // Takes what follows the first colon, so a value with further colons stays whole. A value of
    // blanks alone becomes empty: find_first_not_of then gives npos and the erase removes
    // everything.
    auto value = [&line] {
      std::string v = line.substr(line.find(':') + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    };
    if (line.rfind("\tName:", 0) == 0)
      info.name = value();
    else if (line.rfind("\tAuthor:", 0) == 0)
      info.author = value();
    // The first label may stand on the heading line itself; the others follow on lines of their
    // own, indented by a tab and a run of spaces.
    if (line.rfind("\tPresets:", 0) == 0) {
      inPresets = true;
      std::string first = value();
      if (!first.empty()) info.presets.push_back(first);
      continue;
    }
    if (inPresets) {
      if (line.rfind("\t         ", 0) == 0) {
        std::string v = line;
        v.erase(0, v.find_first_not_of(" \t"));
        if (!v.empty()) info.presets.push_back(v);
      } else {
        // The first line indented otherwise ends the list, so that deeply indented lines further
        // down are not read as presets.
        inPresets = false;
      }
    }
  }
  return info;
}

// Separators become "-", so one vector comparison checks the entries, their order and their
// grouping together. Hidden actions are left out.
std::vector<std::string> titles(const QMenu* menu) {
  std::vector<std::string> out;
  for (QAction* a : menu->actions())
    if (a->isVisible()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  return out;
}

// Looks at one level only and gives null when no visible action has exactly this title; a nested
// entry is reached by a chain of calls, each on the submenu of the last.
QAction* item(const QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->isVisible() && a->text() == title) return a;
  return nullptr;
}

// GoogleTest builds a new fixture for each test, so the slot, its GUI and the recorded alerts
// start afresh. The component source, the plug-ins manager, the window factory and the MIDI client
// are shared by the process, which is why TearDown takes them away again.
struct SlotControlTest : ::testing::Test {
  void SetUp() override {
    app();
    XAudioEffectEditorWindow::install();
    // A MIDI client that is not signed in: ports and channels, no devices.
    XMIDIClient::setSharedMIDIClient(makeRef<XMIDIClient>("brev-slot-control-test"));
    // The source is set before the plug-in list is built, since the list is to hold the LV2
    // plug-ins it provides.
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    manager = XAUPluginsManager::allocDefaultAUPluginsManager();
    ASSERT_EQ(manager->buildPluginList(), 0);
    gui = makeRef<XAudioEffectControlGUI>();
    host.reset(new QWidget);
    view = gui->makeSlotView(host.get(), true);
    // The host serves twice: as parent of the slot view and as the window the MIDI sheet is
    // attached to.
    gui->setMidiOptionsHostWindow(host.get());
    slot = makeRef<XAudioEffectControl>();
    slot->setAudioEffectControlGUITitle("Insert 1");
    gui->setAudioGenerator(slot);
  }
  void TearDown() override {
    // Taken down from the user inwards: the GUI lets go of the slot before the slot is disposed
    // of, and the manager goes only after both. A test that replaces gui, slot or host leaves its
    // replacements to this same sequence.
    gui->setAudioGenerator({});
    slot->dispose();
    host.reset();
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
    XAudioEffectWindowController::setFactory({});
    XMIDIClient::setSharedMIDIClient({});
  }
  // Tests count on a filled menu here without any click, whereas the button's own menu is empty
  // until it is opened. Fetch it again after a change of the slot, because a refill destroys the
  // old actions.
  QMenu* chooseMenu() const { return gui->chooseEfxMenu(); }
  QMenu* presetsMenu() const { return gui->presetsButton()->menu(); }
  // Chooses a plug-in of the choose-effect menu's plug-ins submenu.
  void choosePlugin(const QString& maker, const QString& name) {
    // A failed ASSERT leaves this helper but not the calling test, so the callers check afterwards
    // what the slot really holds.
    QAction* plugins = item(chooseMenu(), "AudioUnit Plugins");
    ASSERT_TRUE(plugins && plugins->menu());
    QAction* m = item(plugins->menu(), maker);
    ASSERT_TRUE(m && m->menu()) << maker.toStdString();
    QAction* p = item(m->menu(), name);
    ASSERT_TRUE(p) << name.toStdString();
    p->trigger();
  }
  // Presses the instrument button and chooses from the menu it pops up.
  void chooseInstrument(const QString& maker, const QString& name) {
    QTest::mouseClick(gui->chooseInstButton(), Qt::LeftButton);
    // The click has returned while the menu is still open, so the popup can be read right here,
    // without the timer the choose-effect button needs.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "AudioUnit Plugins");
    EXPECT_EQ(menu->font().pointSize(), 11);
    QAction* m = item(menu, maker);
    ASSERT_TRUE(m && m->menu());
    QAction* p = item(m->menu(), name);
    ASSERT_TRUE(p);
    p->trigger();
    // Triggering an action from code does not close the popup it belongs to. Left open, it would
    // stay the active popup and take the next clicks.
    menu->close();
    QApplication::processEvents();
  }
  // Null both when the slot has no window controller and when it has one of another type. Asked
  // anew each time rather than kept, as loading another effect may bring another window.
  XAudioEffectEditorWindow* window() const {
    return dynamic_cast<XAudioEffectEditorWindow*>(slot->audioEffectWindowController());
  }
  bool editOn() const { return gui->editEfxButton()->state() == XToggleButton::kOnState; }

  XAUPluginsManager* manager = nullptr;
  Ref<XAudioEffectControlGUI> gui;
  std::unique_ptr<QWidget> host;
  QWidget* view = nullptr;
  Ref<XAudioEffectControl> slot;
  // Keeps the alerts in a list that starts empty for each test and grows during it, so a test can
  // count them.
  brevtest::RecordingAlertPresenter alerts;
};

}  // namespace

TEST_F(SlotControlTest, ChooseEffectMenuHoldsTheBuiltInsInOrderAndThePlugInsByMaker) {
  const std::vector<std::string> builtIns = {"No Effect",
                                             "-",
                                             "Gainer/Phase Inverter",
                                             "-",
                                             "Parametric EQ",
                                             "Graphical EQ",
                                             "-",
                                             "Resonant Filter",
                                             "-",
                                             "Chorus",
                                             "Stereoizer",
                                             "-",
                                             "Delay",
                                             "Dual Delay",
                                             "MultiTap Delay",
                                             "-",
                                             "Reverb 1",
                                             "Reverb 2"};
  // The tags are the effect IDs in menu order, not in numeric order: "Gainer/Phase Inverter"
  // stands second but has 4, "Delay" has 7 and "Chorus" 5, the values currentAudioEffectID() gives
  // once they are loaded.
  const std::vector<int> tags = {0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11};
  // Builds the whole expected menu for one setting. The external send goes between the built-ins
  // and the plug-ins, so its place is checked along with its presence.
  auto expect = [&](bool realTime) {
    std::vector<std::string> want = builtIns;
    if (realTime) want.insert(want.end(), {"-", "External Audio Send&Return"});
    want.insert(want.end(), {"-", "AudioUnit Plugins"});
    EXPECT_EQ(titles(chooseMenu()), want) << (realTime ? "real-time effects allowed" : "not allowed");
    std::vector<int> got;
    // Tags 12 and -1 are skipped, so what follows the built-ins does not count and one tag list
    // fits both settings. An action without a tag would read as 0 and show up as an extra entry.
    for (QAction* a : chooseMenu()->actions())
      if (!a->isSeparator() && a->property("tag").toInt() != 12 && a->property("tag").toInt() != -1)
        got.push_back(a->property("tag").toInt());
    EXPECT_EQ(got, tags);
  };
  expect(true);
  slot->setAllowRealTimeFXs(false);  // the slot announces it; the menu is rebuilt
  expect(false);
  slot->setAllowRealTimeFXs(true);
  expect(true);

  // The plug-ins submenu: the manager's makers, each with its plug-ins, as
  // lv2info names them.
  QMenu* plugins = item(chooseMenu(), "AudioUnit Plugins")->menu();
  ASSERT_TRUE(plugins);
  // One entry per maker and nothing else: a separator, a maker listed twice or one left out would
  // break the equality.
  ASSERT_EQ(uint32_t(plugins->actions().size()), manager->numOfEffectsManufacturers());
  for (const char* uri : {"http://drobilla.net/plugins/mda/Detune", "http://gareus.org/oss/lv2/balance"}) {
    // The expected names come from lv2info at run time, not from constants. Where it finds nothing
    // the author is empty and the lookup below fails the test.
    const Lv2Info info = lv2info(uri);
    QAction* maker = item(plugins, QString::fromStdString(info.author));
    ASSERT_TRUE(maker && maker->menu()) << info.author;
    EXPECT_EQ(maker->menu()->title().toStdString(), info.author);
    QAction* p = item(maker->menu(), QString::fromStdString(info.name));
    ASSERT_TRUE(p) << info.name;
    // Plug-ins share the tag -1, so the tag says only that an item is a plug-in, not which one.
    EXPECT_EQ(p->property("tag").toInt(), -1);
  }
}

TEST_F(SlotControlTest, ChoosingAnEffectLoadsItAndOpensItsWindowNoEffectLeavesEditOff) {
  EXPECT_EQ(gui->efxTitle()->text(), "-");
  EXPECT_EQ(gui->chooseEfxButton()->text(), "No Effect");

  item(chooseMenu(), "Delay")->trigger();
  EXPECT_EQ(slot->currentAudioEffectID(), 7);
  EXPECT_EQ(gui->efxTitle()->text(), "Delay");
  EXPECT_EQ(gui->chooseEfxButton()->text(), "Delay");
  ASSERT_TRUE(window());
  EXPECT_TRUE(window()->isVisible());
  EXPECT_TRUE(editOn());
  EXPECT_TRUE(gui->onOffButton()->state() == XToggleButton::kOnState);

  // The edit button closes and opens it again.
  QTest::mouseClick(gui->editEfxButton(), Qt::LeftButton);
  // The window and the slot's own flag are checked separately, since either could change without
  // the other.
  EXPECT_FALSE(window()->isVisible());
  EXPECT_FALSE(slot->shouldShowAudioEffectWindow());
  QTest::mouseClick(gui->editEfxButton(), Qt::LeftButton);
  EXPECT_TRUE(window()->isVisible());

  choosePlugin("David Robillard", "MDA Detune");
  // The ID is -1 for a plug-in whatever its name. That is why the title has to tell which one is
  // loaded, while the button shows the name of the submenu.
  EXPECT_EQ(slot->currentAudioEffectID(), -1);
  EXPECT_EQ(gui->efxTitle()->text(), "MDA Detune");
  EXPECT_EQ(gui->chooseEfxButton()->text(), "AudioUnit Plugins");
  // Asked again after the exchange; the pointer from the Delay's window must not be reused.
  ASSERT_TRUE(window());
  EXPECT_TRUE(window()->isVisible());
  auto* editor = dynamic_cast<XAUPluginGUI*>(window()->plugInViewController().get());
  ASSERT_TRUE(editor) << "the plug-in's editor view";
  EXPECT_TRUE(editor->genericView()) << "offscreen: the generic form";

  item(chooseMenu(), "No Effect")->trigger();
  // Closing is checked on the button, the slot's flag and the editor, because "No Effect" must
  // leave none of them saying that a window is open.
  EXPECT_EQ(slot->currentAudioEffectID(), 0);
  EXPECT_FALSE(editOn());
  EXPECT_FALSE(slot->shouldShowAudioEffectWindow());
  EXPECT_FALSE(slot->isPlugInEditorVisible());
  EXPECT_EQ(gui->efxTitle()->text(), "-");
  // The on/off button stays off without an effect.
  QTest::mouseClick(gui->onOffButton(), Qt::LeftButton);
  EXPECT_EQ(gui->onOffButton()->state(), XToggleButton::kOffState);
}

// The menu is filled when the button opens it, not when the slot is built or
// bound; it opens above a button near the screen's foot and shows the slot's
// effect checked, also right after a binding.
TEST_F(SlotControlTest, ChooseEffectMenuIsFilledWhenOpenedAndChecksTheSlotsEffect) {
  // Loaded before the second GUI exists, so the title "Delay" on that GUI's button can come only
  // from the binding.
  ASSERT_EQ(slot->loadInternalEfx(7, false), 0);
  auto other = makeRef<XAudioEffectControlGUI>();
  // This local hides the fixture's window() for the rest of the test, so the slot's effect window
  // is reached through the slot at the end.
  QWidget window;
  other->makeSlotView(&window);
  other->setAudioGenerator(slot);
  QMenu* menu = other->chooseEfxButton()->menu();
  ASSERT_TRUE(menu);
  // The button's text is set by the binding even though there are no menu items yet; the two do
  // not depend on each other.
  EXPECT_TRUE(menu->actions().isEmpty()) << "not filled before it is opened";
  EXPECT_EQ(other->chooseEfxButton()->text(), "Delay");

  const QRect screen = window.screen()->availableGeometry();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The button 60 pixels above the screen's foot: too little room below.
  QPushButton* button = other->chooseEfxButton();
  // The button's lower left corner in window coordinates, so that y is the distance from the
  // window's top to the button's foot.
  const QPoint offset = button->mapTo(&window, QPoint(0, button->height()));
  // With a screen bottom of 799 and an offset of 40 the window goes to 799 - 60 - 40 = 699, which
  // puts the button's foot at 739, 60 pixels above the screen's.
  window.move(screen.left() + 20, screen.bottom() - 60 - offset.y());
  QApplication::processEvents();
  // Opens the menu with a click, reads it while it is shown, then closes it.
  struct Shown {
    // Copies of the texts, not action pointers, because the next opening destroys the actions.
    std::vector<std::string> checked;
    int items = 0;
    QRect geometry;
  };
  // The click is expected to return only when the menu has closed, so the reading is queued
  // beforehand and runs while the menu is up. The timer's lambda writes to this call's local
  // result, which holds as long as the click blocks like that.
  auto open = [&](QPushButton* button) {
    Shown shown;
    QTimer::singleShot(0, [&] {
      if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        shown.items = int(popup->actions().size());
        for (QAction* a : popup->actions())
          if (a->isChecked()) shown.checked.push_back(a->text().toStdString());
        shown.geometry = popup->geometry();
        // Without this the menu would stay open and the click below would not return.
        popup->close();
      }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return shown;
  };
  Shown shown = open(button);
  // titles() counts visible entries and separators, items counts all actions, so a hidden action
  // in the opened menu would make them differ.
  EXPECT_EQ(shown.items, int(titles(chooseMenu()).size())) << "as the filling method fills it";
  EXPECT_EQ(shown.checked, std::vector<std::string>{"Delay"});
  const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
  // Makes sure the case is a real one: with room enough below, the next check would pass for a
  // menu that simply opens downwards.
  ASSERT_GT(buttonRect.bottom() + shown.geometry.height(), screen.bottom()) << "no room below: it opens above";
  EXPECT_FALSE(shown.geometry.intersects(buttonRect)) << "the menu does not cover its button";

  // Unbinding leaves the filled items alone; the next opening fills it again
  // for what is bound then.
  QPointer<QAction> delay = item(menu, "Delay");
  // A QPointer turns null when its object is destroyed, which makes it a probe for whether the
  // menu has been rebuilt.
  ASSERT_TRUE(delay);
  other->setAudioGenerator({});
  EXPECT_TRUE(delay) << "no rebuild on unbinding";
  // Only the button's text follows the unbinding at once; the stale items wait for the next
  // opening.
  EXPECT_EQ(button->text(), "No Effect");
  other->setAudioGenerator(slot);
  shown = open(button);
  EXPECT_FALSE(delay) << "filled again when opened";
  EXPECT_EQ(shown.checked, std::vector<std::string>{"Delay"});

  // Choosing from the opened menu loads the effect and checks it.
  QTimer::singleShot(0, [] {
    // Goes through a real mouse click at the entry's place instead of trigger(). The close() that
    // follows also covers a missing entry, as the outer click would otherwise be stuck in the open
    // menu.
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      QAction* chorus = item(popup, "Chorus");
      if (chorus) QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(chorus).center());
      popup->close();
    }
  });
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(slot->currentAudioEffectID(), 5);
  EXPECT_EQ(button->text(), "Chorus");
  shown = open(button);
  EXPECT_EQ(shown.checked, std::vector<std::string>{"Chorus"});
  // Unbound before the locals go out of scope, while the fixture's own GUI stays bound to the slot
  // until TearDown.
  other->setAudioGenerator({});
  if (slot->audioEffectWindowController()) slot->showPlugInEditorWindow(false);
}

TEST_F(SlotControlTest, InstrumentExchangeKeepsMidiAndWindowStateAnEmptySlotKeepsTheNewOnesOwn) {
  chooseInstrument("David Robillard", "MDA JX10");
  // Holding a reference keeps the first instrument readable after the slot has exchanged it; its
  // device index is compared further down.
  Ref<XAudioEffect> jx10 = slot->audioEffect();
  ASSERT_TRUE(jx10 && jx10->midiInPort());
  EXPECT_EQ(gui->efxTitle()->text(), "MDA JX10");
  EXPECT_FALSE(slot->isPlugInEditorVisible()) << "loading an instrument opens no window";
  // A slot that held nothing hands on no MIDI settings: the instrument keeps
  // its own, the channel a plug-in's port starts with.
  EXPECT_EQ(jx10->midiInChannel(), jx10->defaultMidiChannel()) << "not the channel of 'no effect'";

  // Set on the old instrument alone, so the new one's channel 5 shows that the exchange handed it
  // on.
  jx10->setMidiInChannel(5);
  slot->showPlugInEditorWindow(true);
  ASSERT_TRUE(window());
  const QPoint where(180, 140);
  window()->move(where);
  QApplication::processEvents();

  chooseInstrument("David Robillard", "MDA DX10");
  Ref<XAudioEffect> dx10 = slot->audioEffect();
  // Proves that the exchange took place; with the old instrument still loaded the MIDI checks
  // below would pass by themselves.
  ASSERT_TRUE(dx10 && dx10 != jx10);
  EXPECT_EQ(gui->efxTitle()->text(), "MDA DX10");
  EXPECT_EQ(dx10->midiInChannel(), 5);
  EXPECT_EQ(dx10->midiDeviceIndex(), jx10->midiDeviceIndex());
  EXPECT_TRUE(slot->isPlugInEditorVisible()) << "open before, open after";
  EXPECT_EQ(window()->pos(), where) << "the new window stands where the slot's window stood";
  // The GUI's port controller has to move to the new instrument's port, or edits would still go to
  // the one just replaced.
  EXPECT_EQ(gui->midiPortController()->midiPort().get(), dx10->midiInPort().get());

  // The opposite half of the rule: with the window hidden first, a mere "open after every load"
  // would fail here.
  slot->hidePlugInEditorWindow(true);
  chooseInstrument("David Robillard", "MDA JX10");
  EXPECT_FALSE(slot->isPlugInEditorVisible()) << "closed before, closed after";
}

TEST_F(SlotControlTest, FactoryPresetsListByLabelAndStepWrappingBothWays) {
  // A built-in effect: no groups, no separator, "Manual", stepping off.
  item(chooseMenu(), "Chorus")->trigger();
  EXPECT_EQ(titles(presetsMenu()), (std::vector<std::string>{"Load Preset...", "Save Preset As..."}));
  EXPECT_EQ(gui->currentPresetName()->text(), "Manual");
  EXPECT_FALSE(gui->currentPresetName()->isEnabled());
  EXPECT_FALSE(gui->prevPresetButton()->isEnabled());

  // A fresh control on an mda slot.
  gui->setAudioGenerator({});
  // The same order as in TearDown, which later takes down the new slot and GUI instead of these.
  slot->dispose();
  slot = makeRef<XAudioEffectControl>();
  gui = makeRef<XAudioEffectControlGUI>();
  host.reset(new QWidget);
  gui->makeSlotView(host.get());
  gui->setAudioGenerator(slot);
  choosePlugin("David Robillard", "MDA Detune");
  QAction* factory = item(presetsMenu(), "Factory Presets");
  ASSERT_TRUE(factory && factory->menu());
  std::vector<std::string> labels = lv2info("http://drobilla.net/plugins/mda/Detune").presets;
  // The menu lists by label, so the labels are sorted before comparing and lv2info's own order
  // does not matter.
  std::sort(labels.begin(), labels.end());
  // The step table below is written for exactly three presets, with indices 0 to 2; any other
  // number would move the wrap points.
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(titles(factory->menu()), labels);
  EXPECT_FALSE(item(presetsMenu(), "System Presets")) << "nothing installed for all users";
  EXPECT_TRUE(gui->currentPresetName()->isEnabled());
  EXPECT_TRUE(gui->prevPresetButton()->isEnabled());

  Ref<XAudioEffect> e = slot->audioEffect();
  // Chosen from the menu; then stepping both ways around the ends.
  item(factory->menu(), QString::fromStdString(labels[1]))->trigger();
  // The index is the position in the sorted list, the same one that labels uses.
  EXPECT_EQ(e->currentPresetIndex(), 1);
  EXPECT_EQ(gui->currentPresetName()->text().toStdString(), labels[1]);
  // Starting at 1: next gives 2, next wraps to 0, previous wraps back to 2, then 1, then 0, and a
  // last previous wraps to 2 again. Both ends are thus crossed, the lower one twice.
  const struct {
    XButton* button;
    int64_t index;
  } steps[] = {{gui->nextPresetButton(), 2}, {gui->nextPresetButton(), 0}, {gui->prevPresetButton(), 2},
               {gui->prevPresetButton(), 1}, {gui->prevPresetButton(), 0}, {gui->prevPresetButton(), 2}};
  for (const auto& s : steps) {
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(e->currentPresetIndex(), s.index);
    EXPECT_EQ(gui->currentPresetName()->text().toStdString(), labels[size_t(s.index)]);
  }
}

TEST_F(SlotControlTest, UserPresetFilesShowAsNestedMenusLoadAndDamagedOnesChangeNothing) {
  choosePlugin("David Robillard", "MDA Detune");
  auto* plugin = dynamic_cast<XAUPlugin*>(slot->audioEffect().get());
  ASSERT_TRUE(plugin && plugin->presetFile());
  // The test's files go into the first of the user folders, and the menu is expected to find them
  // there.
  const fs::path user = plugin->presetFile()->domainFolders(XCAAUPresetFile::kUserDomain).front();
  fs::create_directories(user / "Deep" / "Deeper");
  // A folder that holds only another folder, to show that emptiness is judged through the levels
  // below.
  fs::create_directories(user / "Empty" / "Nothing");

  // A preset saved with one value, read back by Python's plistlib.
  plugin->setParameterValue(0, 0.75f);
  const fs::path saved = user / "Deep" / "Deeper" / "Wide.aupreset";
  ASSERT_EQ(plugin->savePreset(CfURL::fromFilePath(saved.string()).get()), 0);
  // An independent reader checks the file: the name comes from the file's name, "Wide", and the
  // state need only mention "detune". If Python fails, its output is empty and the comparison
  // fails.
  const std::string py =
      run("/usr/bin/python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
          "print(d['name'], d['plugin'], 'detune' in d['state'])\" '" +
          saved.string() + "'");
  EXPECT_EQ(py, "Wide http://drobilla.net/plugins/mda/Detune True\n");

  // Damaged files: not a dictionary, truncated, huge; one with a name whose
  // state is of another plug-in.
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  // Well-formed XML whose root is an array, so only the check of the root's type can turn it down.
  write(user / "List.aupreset",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>");
  std::string whole;
  {
    std::ifstream in(saved, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  write(user / "Cut.aupreset", whole.substr(0, whole.size() / 2));
  {
    std::ofstream huge(user / "Huge.aupreset", std::ios::binary);
    huge << whole;
    // A good preset followed by blanks, which XML allows after the root. The file exceeds the
    // limit by exactly the length of the preset, so its size is the only ground for refusing it.
    huge << std::string(XCAAUPresetFile::kMaxPresetFileBytes, ' ');
  }
  // It has a name and is therefore listed; that it belongs to JX10 matters only when it is loaded.
  write(user / "Other.aupreset",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>name</key><string>Other</string>"
        "<key>plugin</key><string>http://drobilla.net/plugins/mda/JX10</string>"
        "<key>state</key><string>x</string></dict></plist>");

  // Moved away from 0.75 so that loading "Wide" makes a visible change back.
  plugin->setParameterValue(0, 0.25f);
  // The files were written after the plug-in was chosen, so the menus are filled anew before they
  // are read.
  gui->populatePresetMenus();
  QAction* userGroup = item(presetsMenu(), "User Presets");
  ASSERT_TRUE(userGroup && userGroup->menu());
  EXPECT_EQ(titles(userGroup->menu()), (std::vector<std::string>{"Deep", "Other"}))
      << "folders without presets, and files that give no name, are not listed";
  QAction* deep = item(userGroup->menu(), "Deep");
  ASSERT_TRUE(deep->menu());
  QAction* deeper = item(deep->menu(), "Deeper");
  ASSERT_TRUE(deeper && deeper->menu());
  QAction* wide = item(deeper->menu(), "Wide");
  ASSERT_TRUE(wide);
  wide->trigger();
  EXPECT_FLOAT_EQ(plugin->parameterValue(0), 0.75f) << "the saved preset loaded";

  // Counted just before the click, so the check is for one further alert, whatever came earlier.
  const size_t shown = alerts.alerts.size();
  item(userGroup->menu(), "Other")->trigger();
  EXPECT_FLOAT_EQ(plugin->parameterValue(0), 0.75f) << "another plug-in's state changes nothing";
  EXPECT_EQ(alerts.alerts.size(), shown + 1) << "and is told";
  // These are not in the menu, so they are loaded by path, straight through the plug-in. Each must
  // return an error and leave the value at 0.75.
  for (const char* name : {"List.aupreset", "Cut.aupreset", "Huge.aupreset"}) {
    EXPECT_NE(plugin->loadPreset(CfURL::fromFilePath((user / name).string()).get()), 0) << name;
    EXPECT_FLOAT_EQ(plugin->parameterValue(0), 0.75f) << name;
  }
}

TEST_F(SlotControlTest, MidiButtonAlertsForAnEffectWithoutMidiAndEditsAnInstrumentsPort) {
  item(chooseMenu(), "Delay")->trigger();
  QTest::mouseClick(gui->midiButtonOutlet(), Qt::LeftButton);
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, this plugin does not support MIDI.");
  // The sheet's controller does not exist until a first sheet is needed, so null proves that none
  // was made.
  EXPECT_FALSE(gui->midiOptionsWindowController()) << "no sheet";

  chooseInstrument("David Robillard", "MDA JX10");
  Ref<XAudioEffect> jx10 = slot->audioEffect();
  ASSERT_TRUE(jx10 && jx10->midiInPort());
  QTest::mouseClick(gui->midiButtonOutlet(), Qt::LeftButton);
  XAudioEffectControlMIDIOptions* sheet = gui->midiOptionsWindowController();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->window()->isVisible());
  EXPECT_EQ(sheet->window()->windowModality(), Qt::WindowModal);
  EXPECT_EQ(sheet->window()->parentWidget(), host.get());
  EXPECT_EQ(sheet->midiPortController()->midiPort().get(), jx10->midiInPort().get());
  QComboBox* channels = sheet->window()->findChild<QComboBox*>("midiChannelMenu");
  ASSERT_TRUE(channels);
  // The items carry the channel plus one as their data, so channel 3 is found under 4. findData
  // gives -1 for a value it does not have, hence the check that follows.
  const int at = channels->findData(3 + 1);
  ASSERT_GE(at, 0);
  channels->setCurrentIndex(at);
  // setCurrentIndex() does not emit activated(), which Qt keeps for choices by the user, so the
  // signal is sent by hand.
  emit channels->activated(at);
  EXPECT_EQ(jx10->midiInChannel(), 3) << "the sheet edits the instrument's port";
  QTest::mouseClick(sheet->window()->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
  EXPECT_FALSE(sheet->window()->isVisible());

  // Without a host window nothing happens.
  gui->setMidiOptionsHostWindow(nullptr);
  // The sheet's object outlives its closing, so it can still be asked whether this press has shown
  // it again.
  QTest::mouseClick(gui->midiButtonOutlet(), Qt::LeftButton);
  EXPECT_FALSE(sheet->window()->isVisible());
}
