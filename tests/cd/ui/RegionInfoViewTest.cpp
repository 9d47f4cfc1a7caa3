// The region tab and the envelope handles of the CD layout, offscreen and
// used as a person would: values typed into the fields and committed with
// Return, buttons, pop-ups and menus clicked, the gain handle dragged in the
// waveform pane. Each edit is checked in the layout, with its undo step and
// the undo that reverts it; the effect chain commands run on MDA Delay.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <chrono>
#include <thread>

#include <cmath>
#include <filesystem>
#include <functional>

#include "CDPaneTestSupport.h"
#include "../../effects/NullDriverSupport.h"
#include "cd/ui/XAudioCDAudioRegionGUI.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutRegionInfoView.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "cd/ui/XAudioCDRegionInfoGUI.h"
#include "cd/ui/XAudioCDRegionViewController.h"
#include "core/XNumericalUtilities.h"
#include "core/XUtilities.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "engine/XAudioOutputManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/X_XYController.h"
#include "ui/controls/XTextControlEditorWindowController.h"

namespace {

using cdpanetest::CDPaneFixture;

// Open and save panels answered with one file.
class RegionInfoPanels : public XAudioEffectFilePanels {
public:
  // Constructing the object puts it in place as the panel handler and destroying it puts the
  // former one back, so a local variable covers just the part of a test that needs it. Nested ones
  // must end in reverse order.
  RegionInfoPanels() { previous_ = install(this); }
  ~RegionInfoPanels() override { install(previous_); }
  // The completion runs before this returns, so the file has been written or read by the time the
  // menu click comes back. The answer must be set before the click.
  void runPanel(const XFilePanelRequest& r, Completion done) override {
    requests.push_back(r);
    done(kXFilePanelOKButton, CfURL::fromFilePath(answer));
  }
  std::string answer;
  std::vector<XFilePanelRequest> requests;

private:
  XAudioEffectFilePanels* previous_ = nullptr;
};

// Runs the region tab in a real window over the three-region layout, with region 1 current at the
// start. The helpers drive it through mouse and key events, so a test also covers the path from
// the widget to the layout and its undo manager.
class RegionInfoViewTest : public CDPaneFixture {
protected:
  void SetUp() override {
    CDPaneFixture::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(320, 760);
    view = makeRef<XAudioCDLayoutRegionInfoView>();
    QWidget* v = view->view(window.get());
    v->setGeometry(0, 0, 320, 760);
    view->setAudioCDLayout(layout);
    layout->setCurrentAudioCDRegionIndex(0, true, true);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The order matters: the view lets go of the layout while both still exist, then the view
    // goes, then the window that is parent to its widget, and last the base fixture takes down
    // what it set up.
    view->setAudioCDLayout({});
    view = {};
    window.reset();
    CDPaneFixture::TearDown();
  }
  XAudioCDRegionInfoGUI::RegionOutlets& o() { return view->audioCDRegionInfoGUI()->regionOutlets(); }

  // Clicks the field, types each part into the editor's fields from the
  // first used one on, and presses Return.
  void typeInto(XTextControl* field, const std::vector<QString>& parts, int firstField = 1) {
    // A failed assertion leaves just this helper; the test goes on and fails at its own checks.
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    XTextControlEditorWindowController* e = field->editor();
    ASSERT_TRUE(e) << "no editor opened";
    // firstField counts from 1. With firstField = 2 and three parts, text2 to text4 are filled, so
    // firstField - 1 plus the number of parts must not exceed 4.
    XTextField* fields[] = {e->text1(), e->text2(), e->text3(), e->text4()};
    for (size_t i = 0; i < parts.size(); ++i) {
      XTextField* f = fields[size_t(firstField - 1) + i];
      // The old text is selected and deleted first, otherwise the keys would be added to the value
      // already there.
      f->selectAll();
      QTest::keyClick(f, Qt::Key_Backspace);
      QTest::keyClicks(f, parts[i]);
    }
    QTest::keyClick(fields[firstField - 1], Qt::Key_Return);
    QApplication::processEvents();
  }
  void typeInto(XTextControl* field, const QString& text) { typeInto(field, std::vector<QString>{text}); }
  std::string undoName() { return layout->undoManager()->undoActionName(); }
  void undo() {
    settle();
    layout->undoManager()->undo();
    QApplication::processEvents();
  }
  // Picks the menu item with the title by clicking it in the open menu.
  static void clickMenuItem(QMenu* menu, const QString& title) {
    // The first item with exactly this title is clicked, so titles have to match to the last dot.
    // A menu that is already open, as after a click on its button, is not opened again.
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions())
      if (a->text() == title) {
        if (!menu->isVisible()) menu->popup(QPoint(0, 0));
        // The menu must be laid out before actionGeometry() can give the place of the item.
        QApplication::processEvents();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QApplication::processEvents();
        return;
      }
    FAIL() << "no item " << title.toStdString();
  }
  // The helper moves downwards only: for an item above the current one the loop does not run, and
  // Return picks the current item again.
  void pickCurve(QComboBox* box, int item) {
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::processEvents();
    QAbstractItemView* list = box->view();
    // Down from the current item to the wanted one, chosen with Return.
    for (int i = box->currentIndex(); i < item; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
  }

  // The macro has to be a string literal, as it is joined with the slash at compile time.
  static QString grabPath(const char* name) { return QStringLiteral(BREV_TEST_OUTPUT_DIR "/") + QLatin1String(name); }

  std::unique_ptr<QWidget> window;
  Ref<XAudioCDLayoutRegionInfoView> view;
};

TEST_F(RegionInfoViewTest, FieldsFollowTheCurrentRegionAndStayEmptyWithoutOne) {
  EXPECT_EQ(o().regionID->title(), "1");
  EXPECT_EQ(o().regionFilePath->text(), "silence");
  EXPECT_EQ(o().regionLength->title().toStdString(), layout->framesToTime(int64_t(region(0)->length())));
  EXPECT_EQ(o().regionStart->title().toStdString(), layout->framesToTime(int64_t(region(0)->offset())));
  // The effect chain part of the tab has to be on the same region as the fields, which is why the
  // player is checked beside them.
  EXPECT_EQ(view->audioFileRegionPlayer(), region(0)->audioCDRegionPlayer());

  // The next-region button moves to region 2 and the playback position to its start.
  QTest::mouseClick(o().nextRegionButton, Qt::LeftButton);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 1);
  // Stepping with the button also moves the playback position, so the layout's position is checked
  // as well as its current index.
  EXPECT_EQ(layout->currentPosition(), region(1)->offset());
  EXPECT_EQ(o().regionID->title(), "2");
  EXPECT_EQ(o().regionFilePath->text(), "square");
  EXPECT_EQ(view->audioFileRegionPlayer(), region(1)->audioCDRegionPlayer()) << "the chain follows the region";

  // Selected from elsewhere (the layout), the panel follows too.
  layout->setCurrentAudioCDRegionIndex(2, true, true);
  EXPECT_EQ(o().regionID->title(), "3");
  QTest::mouseClick(o().prevRegionButton, Qt::LeftButton);
  QTest::mouseClick(o().prevRegionButton, Qt::LeftButton);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 0);
  QTest::mouseClick(o().prevRegionButton, Qt::LeftButton);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 0) << "nothing before region 1";

  // A view over an empty layout: empty, disabled fields.
  Ref<XAudioCDLayout> empty = makeRef<XAudioCDLayout>(2, 0);
  // The second view uses a layout of its own, so nothing shown here can come from the fixture's
  // layout or its view.
  Ref<XAudioCDLayoutRegionInfoView> none = makeRef<XAudioCDLayoutRegionInfoView>();
  none->view(window.get());
  none->setAudioCDLayout(empty);
  XAudioCDRegionInfoGUI::RegionOutlets& n = none->audioCDRegionInfoGUI()->regionOutlets();
  EXPECT_EQ(none->audioCDRegionInfoGUI()->currentAudioRegionIndex(), -1);
  EXPECT_EQ(n.regionFilePath->text(), "-");
  for (XTextControl* c : {n.regionID.data(), n.regionStart.data(), n.regionLength.data(), n.regionGain.data(),
                          n.regionTitle.data(), n.regionComment.data(), n.regionFadeInLength.data()}) {
    // Titles are trimmed before the check, so a field that shows blanks counts as empty.
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(c->title().trimmed().isEmpty()) << c->objectName().toStdString();
  }
  EXPECT_FALSE(n.regionFadeInModeButton->isEnabled());
  EXPECT_TRUE(n.regionFadeInCurveTypeLabel->text().isEmpty());
  EXPECT_FALSE(none->audioFileRegionPlayer());
  // The view is detached before its layout is disposed, so it does not hold on to a disposed
  // layout.
  none->setAudioCDLayout({});
  empty->dispose();
}

TEST_F(RegionInfoViewTest, WhilePlayingTheFieldsSwitchToTheRegionUnderThePlaybackPosition) {
  fxtest::NullDriver null;
  // Playback needs a driver that pulls audio at 44.1 kHz. Where there is none the test is skipped,
  // since the position could not advance.
  if (!null.driver() || !null.setOutputRate(44100)) GTEST_SKIP() << "no null device";
  // The tables beside the pane make the playing region current, as in the program.
  QWidget tablesWindow;
  tablesWindow.resize(900, 400);
  Ref<XAudioCDLayoutTablesView> tables = makeRef<XAudioCDLayoutTablesView>(&tablesWindow);
  tables->setAudioCDLayout(layout);
  tablesWindow.show();
  Ref<XAudioOutputManager> bus = makeRef<XAudioOutputManager>(2, 8, 0);
  // The set-up goes from the outside in: the bus signs in to the driver, the layout gets the bus
  // and is switched on, and the driver runs before playback starts.
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  layout->addAudioOutputManager(bus);
  layout->setIsON(true);
  ASSERT_EQ(null.driver()->doStart(), 0);
  // Starting 4410 frames, a tenth of a second, before region 2 leaves region 1 showing at first,
  // so the later change can only come from playback crossing the border.
  layout->doGoTo(region(1)->offset() - 4410);
  QApplication::processEvents();
  EXPECT_EQ(o().regionID->title(), "1");
  layout->doPlay(1);
  // The wait aims 4410 frames into region 2. From the start that is 8820 frames, about 0.2 seconds
  // of playback, well within the four-second limit.
  const uint64_t past = region(1)->offset() + 4410;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  // Position and title are both waited for, since the title changes through the event loop, which
  // this loop has to keep running. At the time limit the loop just ends, and the checks below
  // report what did not arrive.
  while ((layout->currentPosition() < past || o().regionID->title() != "2") &&
         std::chrono::steady_clock::now() < until) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  layout->doStop();
  EXPECT_GE(layout->currentPosition(), past) << "playback moves on the null device";
  EXPECT_EQ(o().regionID->title(), "2") << "no click: the playing region shows";
  EXPECT_EQ(o().regionFilePath->text(), "square");
  // The driver is stopped before the bus is taken from the layout and disposed, and the tables let
  // go of the layout before their window goes out of scope.
  null.driver()->doStop();
  layout->removeAudioOutputManager(bus);
  bus->dispose();
  tables->setAudioCDLayout({});
}

TEST_F(RegionInfoViewTest, EachTypedValueLandsWithItsUndoStepAndTheUndoRevertsIt) {
  layout->setXAxisUnit(1);  // frames
  view->audioCDRegionInfoGUI()->updateGUI();
  layout->setCurrentAudioCDRegionIndex(1, true, true);
  settle();
  // The lambdas below capture r by reference. After each undo r is fetched again, and they read
  // the region that is in the layout then.
  Ref<XAudioCDAudioRegion> r = region(1);
  // The field is a function so that it is looked up when its case runs. Values are compared as
  // doubles; for the two texts, 1 stands for a match and 0 for anything else.
  struct Case {
    const char* name;
    std::function<XTextControl*()> field;
    std::vector<QString> typed;
    const char* undoName;
    std::function<double()> value;
    double wanted;
  };
  // The start case works out its target while the table is built. It still holds when its turn
  // comes because each earlier case is undone first. For the gain, -6 dB is 10^(-6/20), about
  // 0.501.
  const Case cases[] = {
      {"title",
       [&] { return o().regionTitle.data(); },
       {"Intro"},
       "Set AudioCDRegion Title",
       [&] { return r->title() == "Intro" ? 1.0 : 0.0; },
       1.0},
      {"comment",
       [&] { return o().regionComment.data(); },
       {"take 2"},
       "Set AudioCDRegion Comment",
       [&] { return r->comment() == "take 2" ? 1.0 : 0.0; },
       1.0},
      {"gain",
       [&] { return o().regionGain.data(); },
       {"-6", "00"},
       "Set AudioCDRegion Gain",
       [&] { return double(r->gain()); },
       XNumericalUtilities::dBToAmp(-6.0)},
      {"fade-in",
       [&] { return o().regionFadeInLength.data(); },
       {"4410"},
       "Set AudioCDRegion FadeIn",
       [&] { return double(r->fadeInLength()); },
       4410.0},
      {"fade-out",
       [&] { return o().regionFadeOutLength.data(); },
       {"2205"},
       "Set AudioCDRegion FadeOut",
       [&] { return double(r->fadeOutLength()); },
       2205.0},
      {"length",
       [&] { return o().regionLength.data(); },
       {"22050"},
       "Set AudioCDRegion Length",
       [&] { return double(r->length()); },
       22050.0},
      {"start",
       [&] { return o().regionStart.data(); },
       {std::to_string(r->offset() + 441).c_str()},
       "Shift AudioCDRegion",
       [&] { return double(r->offset()); },
       double(r->offset() + 441)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is read before typing, so the undo is checked against what the region really had
    // and not against an assumed default.
    const double before = c.value();
    const size_t steps = undoSteps();
    typeInto(c.field(), c.typed);
    EXPECT_NEAR(c.value(), c.wanted, 1e-4);
    // Exactly one step more is expected: typing must not leave a step for each key, or one for
    // opening the editor.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undoName(), c.undoName);
    undo();
    r = region(1);
    EXPECT_NEAR(c.value(), before, 1e-4) << "reverted";
  }
  // Gain typed as 0 dB is linear 1; the reset button stores 1 as well.
  typeInto(o().regionGain, {"-3", "00"});
  // -3 dB is about 0.708 linear, well away from 1, so the reset that follows has something to
  // change.
  EXPECT_NEAR(region(1)->gain(), XNumericalUtilities::dBToAmp(-3.0), 1e-4);
  QTest::mouseClick(o().regionResetGain, Qt::LeftButton);
  EXPECT_FLOAT_EQ(region(1)->gain(), 1.0f);
  typeInto(o().regionGain, {"0", "00"});
  EXPECT_FLOAT_EQ(region(1)->gain(), 1.0f);
  // The field has to show the same dB text as the region's player, so the two cannot round
  // differently.
  EXPECT_EQ(o().regionGain->title().toStdString(), region(1)->audioCDRegionPlayer()->envGaindBText()->toUTF8());
}

TEST_F(RegionInfoViewTest, TimesTypedInEachUnitReachTheModelInFrames) {
  // 100 ms is 4410 frames at 44.1 kHz; 7 CD frames are 4116.
  struct Case {
    int32_t unit;
    int64_t type;
    std::vector<QString> typed;
    int firstField;
    uint64_t frames;
  };
  // Each row types a value in its own unit and expects frames: 100 ms and 0.10 s both give 4410,
  // while 22050 frames pass unchanged. In the last row a CD frame is 44100 / 75 = 588 frames, so 7
  // make 4116; its parts start at the editor's second field.
  const Case cases[] = {
      {0, XTextControl::kTimeType, {"00", "00", "00", "100"}, 1, 4410},
      {1, XTextControl::kIntegerType, {"22050"}, 1, 22050},
      {2, XTextControl::kIntegerType, {"100"}, 1, 4410},
      {3, XTextControl::kFloatType, {"0", "10"}, 1, 4410},
      {4, XTextControl::kCDTimeType, {"00", "00", "07"}, 2, 4116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // The field is refreshed after the unit changes and its type is checked before typing, because
    // the type decides which parts the editor expects.
    layout->setXAxisUnit(c.unit);
    view->audioCDRegionInfoGUI()->updateGUI();
    EXPECT_EQ(o().regionFadeInLength->textControlType(), c.type);
    typeInto(o().regionFadeInLength, c.typed, c.firstField);
    EXPECT_EQ(region(0)->fadeInLength(), c.frames);
    // The length is turned back into text in the same unit, so this covers the way from frames to
    // the field as well as the way in.
    EXPECT_EQ(o().regionFadeInLength->title().toStdString(), layout->framesToTime(int64_t(c.frames)))
        << "shown in the unit it was typed in";
    settle();
  }
  // A zero length is refused with its alert and changes nothing.
  layout->setXAxisUnit(1);
  view->audioCDRegionInfoGUI()->updateGUI();
  const uint64_t length = region(0)->length();
  const size_t steps = undoSteps();
  // Old alerts are dropped, so one found below must come from this entry.
  alerts.shown.clear();
  typeInto(o().regionLength, "0");
  EXPECT_EQ(region(0)->length(), length);
  EXPECT_EQ(undoSteps(), steps);
  ASSERT_FALSE(alerts.shown.empty());
  EXPECT_EQ(alerts.shown.back(), "Sorry, it is not possible to set the AudioRegion length to zero");
  // Longer than the file allows: clipped, with the warning.
  typeInto(o().regionLength, "441000");
  // The region already has the greatest length its file allows, so clipping 441000 leaves it as it
  // was and the warning is the visible result.
  EXPECT_EQ(region(0)->length(), length);
  EXPECT_EQ(alerts.shown.back(), "Warning: it was not possible to set the AudioRegion length to the wanted value");
}

TEST_F(RegionInfoViewTest, ModeButtonsAndCurvePopUpsChangeOnlyTheirFade) {
  Ref<XAudioCDAudioRegion> r = region(1);
  layout->setCurrentAudioCDRegionIndex(1, true, true);
  // The modes are set on the region directly, to give the buttons a known start, so the tab is
  // refreshed by hand before its titles are read.
  r->setFadeInMode(0);
  r->setFadeOutMode(0);
  view->audioCDRegionInfoGUI()->updateGUI();
  EXPECT_EQ(o().regionFadeInModeButton->title(), "MAN");
  QTest::mouseClick(o().regionFadeInModeButton, Qt::LeftButton);
  EXPECT_EQ(r->fadeInMode(), 1);
  // The other fade is checked after each change, since both fades have the same kind of controls
  // and a mixed-up connection would show here.
  EXPECT_EQ(r->fadeOutMode(), 0);
  EXPECT_EQ(o().regionFadeInModeButton->title(), "AUTO");
  EXPECT_EQ(undoName(), "Set FadeIn Mode");

  pickCurve(o().regionFadeInCurveCntrl, 1);
  EXPECT_EQ(r->fadeInCurveType(), 1);
  EXPECT_EQ(r->fadeOutCurveType(), 0) << "the fade-out keeps its own type";
  EXPECT_EQ(o().regionFadeInCurveTypeLabel->text(), "S-Curve");
  // ExpCurve is the name of type 0, which the fade-out still has.
  EXPECT_EQ(o().regionFadeOutCurveTypeLabel->text(), "ExpCurve");
  // This takes back the latest edit, the curve type, and not the mode change before it.
  undo();
  EXPECT_EQ(region(1)->fadeInCurveType(), 0);
}

TEST_F(RegionInfoViewTest, ChainCopyPasteSaveAndLoadCarryMDADelayAndItsSettings) {
  // The source is set before the plugin list is built, because the list is filled from it.
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager* plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(plugins->buildPluginList(), 0);
  // A layout whose regions have insert slots, as the project's has.
  Ref<XAudioCDLayout> fx = makeRef<XAudioCDLayout>(2, 4);
  fx->setAudioProject(project);
  // Three regions are needed: one to copy from, one to paste into and a third that must stay
  // without an effect.
  for (const std::string& f : {square, silence, silence2})
    ASSERT_TRUE(fx->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 0, nullptr, {}, true, nullptr, nullptr));
  fx->setCurrentAudioCDRegionIndex(0, true, true);
  view->setAudioCDLayout(fx);
  Ref<XAudioSendsManager> first = fx->audioCDRegionAtIndex(0)->audioCDRegionPlayer()->audioSendsManager();
  Ref<XAudioSendsManager> second = fx->audioCDRegionAtIndex(1)->audioCDRegionPlayer()->audioSendsManager();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->numOfInsertEffects(), 4u);
  const std::string maker = "David Robillard", name = "MDA Delay";
  ASSERT_EQ(first->slot(0)->loadEffectAUPlugIn(&maker, &name), 0);
  // The parameter is set before copying, so the checks on the pasted and the loaded chain cover
  // the settings and not just the plugin's name.
  first->slot(0)->audioEffect()->setParameterValue(0, 0.3f);
  QApplication::processEvents();
  EXPECT_EQ(view->tableView()->model()->rowCount(), 4);
  window->grab().save(grabPath("region-info.png"));

  // Its editor window closes while another region is shown and reopens with its region.
  XAudioEffectEditorWindow::install();
  // The window class has to be installed before the editor is shown; the cast below gives null if
  // another kind of window was opened.
  first->slot(0)->showPlugInEditorWindow(true);
  auto* editor = dynamic_cast<XAudioEffectEditorWindow*>(first->slot(0)->audioEffectWindowController());
  ASSERT_TRUE(editor && editor->isVisible());
  fx->setCurrentAudioCDRegionIndex(1, true, true);
  EXPECT_EQ(view->audioFileRegionPlayer(), fx->audioCDRegionAtIndex(1)->audioCDRegionPlayer());
  EXPECT_FALSE(editor->isVisible());
  fx->setCurrentAudioCDRegionIndex(0, true, true);
  EXPECT_TRUE(editor->isVisible()) << "reopened with its region";
  // The editor is closed here, so it stays out of the way of the menu clicks that follow.
  first->slot(0)->showPlugInEditorWindow(false);

  // Copy in region 1's view, paste in region 2's.
  QTest::mouseClick(view->commandsButton(), Qt::LeftButton);
  clickMenuItem(view->commandsMenu(), "Copy FX Chain");
  // A second view, with a player given to it directly, does the pasting. The copied chain
  // therefore has to be kept where both views can reach it.
  Ref<XAudioCDLayoutRegionInfoView> other = makeRef<XAudioCDLayoutRegionInfoView>();
  other->view(window.get());
  other->audioCDRegionInfoGUI()->setAudioGenerator(fx);
  other->setAudioFileRegionPlayer(fx->audioCDRegionAtIndex(1)->audioCDRegionPlayer());
  QTest::mouseClick(other->commandsButton(), Qt::LeftButton);
  clickMenuItem(other->commandsMenu(), "Paste FX Chain");
  ASSERT_TRUE(second->slot(0)->audioEffect());
  EXPECT_EQ(second->slot(0)->currentPluginName(), name);
  EXPECT_NEAR(second->slot(0)->audioEffect()->parameterValue(0), 0.3f, 1e-5);
  // The pasted effect must be an instance of its own. If both slots shared one, a change in region
  // 2 would also be heard in region 1.
  EXPECT_NE(second->slot(0)->audioEffect().get(), first->slot(0)->audioEffect().get());

  // Saved to a file, reset, and loaded back.
  RegionInfoPanels panels;
  // The panel answers inside the menu click, so the file name is set first and the file can be
  // looked for straight after.
  panels.answer = (dir.path() / "chain.brevFxPreset").string();
  clickMenuItem(other->commandsMenu(), "Save FX Chain...");
  ASSERT_TRUE(std::filesystem::exists(panels.answer));
  EXPECT_EQ(panels.requests.back().fileTypes, std::vector<std::string>{"brevFxPreset"});
  clickMenuItem(other->commandsMenu(), "Reset FX Chain");
  // The slot has to be empty before loading, or the checks after it could pass on the pasted
  // effect.
  EXPECT_FALSE(second->slot(0)->audioEffect());
  clickMenuItem(other->commandsMenu(), "Load FX Chain...");
  ASSERT_TRUE(second->slot(0)->audioEffect());
  EXPECT_EQ(second->slot(0)->currentPluginName(), name);
  EXPECT_NEAR(second->slot(0)->audioEffect()->parameterValue(0), 0.3f, 1e-5);
  EXPECT_FALSE(fx->audioCDRegionAtIndex(2)->audioCDRegionPlayer()->audioSendsManager()->slot(0)->audioEffect())
      << "the third region's chain is untouched";

  // Both views let go of this layout before it is disposed, and the first goes back to the
  // fixture's layout, which the tear-down expects. The plugin manager goes last, after the layout
  // whose slots held its plugins.
  other->setAudioFileRegionPlayer({});
  other->audioCDRegionInfoGUI()->setAudioGenerator({});
  view->setAudioCDLayout(layout);
  fx->dispose();
  XAUPluginsManager::deallocDefaultAUPluginsManager();
}

TEST_F(RegionInfoViewTest, DraggingAGainHandleChangesOnlyThatRegionWithOneUndoStep) {
  makePane();
  const auto& controllers = wf()->audioRegionWaveformViewList();
  ASSERT_EQ(controllers.size(), 3u);
  XAudioCDAudioRegionGUI* g = controllers[1]->audioCDAudioRegionGUI();
  EXPECT_EQ(g->audioRegionID(), region(1)->uniqueID());
  // The cast is needed for a correct comparison, as it gives the address of the region's envelope
  // part, the type the handle's controller is stored as.
  EXPECT_EQ(g->envelopeController(), static_cast<XAHDEnvController*>(region(1).get()));
  // Control 4 is the gain handle; it must be a child of region 2's own view for the coordinate
  // mapping below to work.
  X_XYController* gain = g->envCntrl(4);
  ASSERT_TRUE(gain && gain->isVisible());
  EXPECT_EQ(gain->parentWidget(), regionView(1));
  const float others[] = {region(0)->gain(), region(2)->gain()};
  const size_t steps = undoSteps();
  // Down by a quarter of the view: the hold level follows the pointer.
  // The pad follows the level, so each step is aimed in the region view.
  XAudioCDRegionWaveformView* rv = regionView(1);
  const QPoint start = gain->mapTo(rv, gain->rect().center());
  const int dy = rv->height() / 4;
  QTest::mousePress(gain, Qt::LeftButton, {}, gain->rect().center());
  // The handle moves under the pointer, so a fixed point inside it would mean a different place
  // after each step. With dy = 50 the pointer goes to 10, 20, 30, 40 and 50 below the start,
  // measured in the region view.
  for (int i = 1; i <= 5; ++i) QTest::mouseMove(gain, gain->mapFrom(rv, start + QPoint(0, dy * i / 5)));
  QTest::mouseRelease(gain, Qt::LeftButton, {}, gain->mapFrom(rv, start + QPoint(0, dy)));
  settle();
  // The bounds are wide on purpose: they show that the gain followed a quarter-height drag without
  // fixing the exact scale of the handle.
  EXPECT_LT(region(1)->gain(), 0.9f);
  EXPECT_GT(region(1)->gain(), 0.1f);
  EXPECT_FLOAT_EQ(region(0)->gain(), others[0]);
  EXPECT_FLOAT_EQ(region(2)->gain(), others[1]);
  EXPECT_EQ(undoSteps(), steps + 1) << "one step for the whole drag";
  EXPECT_EQ(undoName(), "Set AudioCDRegion Gain");
  paneWidget->grab().save(grabPath("region-handles.png"));
  layout->undoManager()->undo();
  EXPECT_FLOAT_EQ(region(1)->gain(), 1.0f);
}

TEST_F(RegionInfoViewTest, AFadeHandleDraggedOnAPartlyVisibleRegionMovesByThePixelsDragged) {
  makePane();
  // Zoomed in until the square's region is wider than the pane, its start scrolled out.
  int32_t step = wf()->numOfFramesPerPixelID();
  while (regionView(1)->regionFrame().width() < 2 * kWidth && step > 1) wf()->doHZoomByFramesPerPixel(--step);
  ASSERT_GT(regionView(1)->regionFrame().width(), double(kWidth));
  // Centring the view on the region's second half puts its start outside the pane, so the widget
  // is narrower than the region frame. A handle that used the widget's width as its scale would
  // then give a wrong length.
  wf()->scrollToFrame(region(1)->offset() + region(1)->length() / 2);
  QApplication::processEvents();
  XAudioCDRegionWaveformView* rv = regionView(1);
  ASSERT_LT(rv->width(), int(rv->regionFrame().width())) << "only part of the region is shown";
  XAudioCDAudioRegionGUI* g = wf()->audioRegionWaveformViewList()[1]->audioCDAudioRegionGUI();
  // The fade-out start handle: dragged 40 pixels left of the region's end.
  X_XYController* pad = g->envCntrl(5);
  ASSERT_TRUE(pad && pad->isVisible());
  const uint64_t before = region(1)->fadeOutLength();
  // The drag is aimed in the region view, since the handle moves with it. Four moves of 10 pixels
  // to the left make 40.
  const QPoint start = pad->mapTo(rv, QPoint(0, pad->height() / 2));
  QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(0, pad->height() / 2));
  for (int i = 1; i <= 4; ++i) QTest::mouseMove(pad, pad->mapFrom(rv, start - QPoint(10 * i, 0)));
  QTest::mouseRelease(pad, Qt::LeftButton, {}, pad->mapFrom(rv, start - QPoint(40, 0)));
  // Dragging the start of the fade-out to the left lengthens it. At 100 frames per pixel, 40
  // pixels are 4000 frames, and anything from 2800 to 5200 passes.
  settle();
  // The handles' scale leaves 10 pixels of margin across the region.
  EXPECT_NEAR(double(region(1)->fadeOutLength()) - double(before), 40.0 * f(), 12.0 * f());
  EXPECT_EQ(undoName(), "Set AudioCDRegion FadeOut");
}

TEST_F(RegionInfoViewTest, HandleAndRegionMenusRunTheRegionOperations) {
  makePane();
  const auto& controllers = wf()->audioRegionWaveformViewList();
  XAudioCDAudioRegionGUI* g = controllers[1]->audioCDAudioRegionGUI();
  // Both fades get a length first. The fade points have a handle on screen only while there is a
  // fade, so otherwise there would be nothing for the reset to hide.
  layout->willSetAudioCDRegionFadeOutLength(region(1)->uniqueID());
  layout->setAudioCDRegionFadeOutLength(region(1)->uniqueID(), 4410);
  layout->willSetAudioCDRegionFadeInLength(region(1)->uniqueID());
  layout->setAudioCDRegionFadeInLength(region(1)->uniqueID(), 4410);
  settle();
  QApplication::processEvents();
  ASSERT_TRUE(g->envCntrl(6)->isVisible());

  // The fade-out start's menu: reset length hides the fade-out point.
  clickMenuItem(g->cntrlMenu(5), "Reset Fade Length");
  EXPECT_EQ(region(1)->fadeOutLength(), 0u);
  EXPECT_EQ(undoName(), "Set AudioCDRegion FadeOut");
  EXPECT_FALSE(g->envCntrl(6)->isVisible());
  // The fade-in point's menu: S-curve, then linear, the fade-out untouched.
  clickMenuItem(g->cntrlMenu(2), "S-Curve");
  EXPECT_EQ(region(1)->fadeInCurveType(), 1);
  clickMenuItem(g->cntrlMenu(2), "Linear");
  // Linear is recognised by the control point of the curve, which then lies halfway across the
  // fade, at x = 0.5.
  float x = 0, y = 0;
  region(1)->fadeInCntrlPoint(&x, &y);
  EXPECT_FLOAT_EQ(x, 0.5f);
  EXPECT_EQ(region(1)->fadeOutLength(), 0u);
  clickMenuItem(g->cntrlMenu(3), "AUTO Mode");
  EXPECT_EQ(region(1)->fadeInMode(), 1);
  clickMenuItem(g->cntrlMenu(4), "Reset Gain to 0 dB");
  EXPECT_FLOAT_EQ(region(1)->gain(), 1.0f);

  // Normalise and remove from the region menu, each in its own undo step.
  std::string stat;
  // sox writes its statistics to standard error, so that is joined to standard output to be
  // captured.
  brevtest::RunCommand("sox '" + square + "' -n stat 2>&1", &stat);
  const size_t at = stat.find("Maximum amplitude:");
  ASSERT_NE(at, std::string::npos) << stat;
  // The label is 18 characters long, so the number starts after it; stod() skips the blanks in
  // between.
  const double peak = std::stod(stat.substr(at + 18));
  // The gain is first set to 0.25 to show that normalising works from the file's peak and not from
  // the current gain. A peak of 0.5 would give 1 / 0.5 = 2 in either case.
  region(1)->setGain(0.25f);
  clickMenuItem(controllers[1]->audioCDRegionViewMenu(), "Normalize AudioRegion");
  EXPECT_EQ(undoName(), "Normalize AudioCDRegion Gain");
  EXPECT_NEAR(region(1)->gain(), 1.0 / peak, 0.01) << "the square's peak reaches full scale";
  settle();
  // The ID is kept because index 0 belongs to another region after the removal.
  const uint64_t removedID = region(0)->uniqueID();
  clickMenuItem(wf()->audioRegionWaveformViewList()[0]->audioCDRegionViewMenu(), "Remove AudioRegion");
  settle();
  EXPECT_EQ(layout->numOfAudioCDRegions(), 2);
  EXPECT_FALSE(layout->audioCDRegionByID(removedID));
  EXPECT_EQ(undoName(), "Remove AudioCDRegion");
  layout->undoManager()->undo();
  QApplication::processEvents();
  EXPECT_EQ(layout->numOfAudioCDRegions(), 3);

  // The region menu's information item makes region 3 current and asks for the region tab.
  int asked = 0;
  // The lambda refers to a local counter, so the observer has to be removed before the test ends;
  // it is registered under this object to make that possible.
  NotificationCenter::defaultCenter().addObserver(this, kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, nullptr,
                                                  [&asked](const Notification&) { ++asked; });
  // Region 1 is made current first, so that index 2 afterwards can only come from the menu item.
  layout->setCurrentAudioCDRegionIndex(0, true, true);
  clickMenuItem(wf()->audioRegionWaveformViewList()[2]->audioCDRegionViewMenu(), "AudioRegion Info");
  NotificationCenter::defaultCenter().removeObserversOf(this);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(layout->currentAudioCDRegionIndex(), 2);
  EXPECT_EQ(o().regionID->title(), "3") << "the region tab follows";
}

}  // namespace
