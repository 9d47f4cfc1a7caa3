// The mixer's strip row, strips and options outline offscreen, driven as a
// person would: a project with the audio editor (a sox file loaded), the CD
// layout, two inputs, an instrument slot holding MDA JX10 and an input
// recorder. The row stands in section order at cumulative x; adds and
// removals slide the others without overlap or gap, even in quick
// succession; renames go both ways; closing asks first; the outline's
// groups size their container.
#include <gtest/gtest.h>
#include "mixer/gui/XAudioMixerStripOptions.h"
#include <QTableView>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <functional>

#include "DocsListTestSupport.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioInput.h"
#include "midi/XMIDIClockGenerator.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioMixerStripOptions.h"
#include "effects/XAudioSendsManager.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioMixer.h"
#include "platform/foundation/UndoManager.h"
#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "mixer/gui/XAudioMixerStripOptionsController.h"
#include "mixer/gui/XAudioMixerStripsViewController.h"
#include "mixer/gui/XAudioOutputManagerStripViewController.h"
#include "mixer/gui/XAudioRecorderGUI.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioDocsListItem.h"
#include "support/TempDir.h"
#include "ui/controls/model/XOutlineViewListItem.h"
#include "ui/controls/XAlertBox.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XAudioInputGUI.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/PanelTestSupport.h"
#include "ui/effects/XAudioEffectControlGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

namespace {

using paneltest::app;
using paneltest::keepScreenshot;
using paneltest::typeInto;

using Strip = XAudioMixerStereoStripViewController;

// Keeps the event loop turning for at least the given time, so that timers and animations advance
// while a test waits. A plain sleep would leave the strips standing where they were. The wait can
// overrun a little, so callers may rely on the lower bound but not on an exact duration.
void spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(5);
  }
}

// Builds the whole chain anew for each test: framework manager, driver, plugin list, project, then
// a shown window with the strip row. A fatal assertion in SetUp skips the test body, but TearDown
// still runs, so TearDown has to cope with members that were not yet filled.
class MixerWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    // No JACK server of the machine is seen: the driver plays on the null device.
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    manager = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    ASSERT_EQ(XAudioDriver::createXAudioDriverStaticInstance(), 0);
    XAudioDriver::setAudioDriverUsesDefaultIODevices(true);
    XAudioDriver::currentAudioDriver()->doOpenDriver();
    XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
    XAudioEffectEditorWindow::install();
    // The component source has to be in place before the plugin list is built from it, and the
    // list has to be built before the instrument is looked up by name and maker further down.
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
    ASSERT_EQ(plugins->buildPluginList(), 0);
    XAudioDocsListController::resetAppSwitches();
    project = std::make_unique<brevtest::DocsListProject>(dir.path());
    list = project->list.get();
    const std::string song = dir.file("song.wav");
    ASSERT_TRUE(brevtest::makeSoxFile(song, 0.2));
    editor = list->audioFileEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->loadAudioFileByURL(brevtest::fileURL(song)));
    // The numbers passed to addDocItem choose the kind of item: 1 adds an input and 3 a recorder.
    // A braced list is evaluated left to right, so inputs[0] is the one added first, which the
    // tests count on when they check the order of the row.
    inputs = {list->addDocItem(1), list->addDocItem(1)};
    list->addVirtualInstrument("MDA JX10", "David Robillard");
    // The instrument is picked up as the last child of the type 2 section. If that section is
    // missing or empty, or the cast fails, instrument stays null and the assertion below stops the
    // test.
    if (Ref<XOutlineViewRootItem> root = list->rootItemByType(2); root && !root->children().empty())
      instrument = Ref<XAudioDocsListItem>::retain(dynamic_cast<XAudioDocsListItem*>(root->children().back().get()));
    recorder = list->addDocItem(3);
    ASSERT_TRUE(inputs[0] && inputs[1] && instrument && recorder);

    window = std::make_unique<QWidget>();
    window->resize(1600, 900);
    strips = makeRef<XAudioMixerStripsViewController>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strips->view(window.get()));
    // The window is shown before the list is handed over, so the row is first built while visible.
    // That matters because changes to a hidden row take effect without a slide, and because
    // expectPacked demands that the strips be visible.
    window->show();
    QApplication::processEvents();
    strips->setDocsListController(project->list);
    QApplication::processEvents();
  }
  void TearDown() override {
    // Goes from the users to what they use: the strip row, then the window, then the references to
    // list items, then the project, and only after that the plugin manager and the driver. Letting
    // go of the project first would leave the row holding on to a list that is being taken down.
    strips = {};
    window.reset();
    editor = {};
    inputs.clear();
    instrument = recorder = {};
    // The check on project and its list covers a SetUp that stopped before the project was made.
    if (project && project->list) project->list->closeAudioFileEditor();
    project.reset();
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
    XAudioEffectWindowController::setFactory({});
    XMIDIClockGenerator::deallocSharedXMIDIClockGenerator();
    // The driver is stopped before its static instance is disposed of. The inner reference ends
    // with the if statement, so this block does not hold the driver during the disposal.
    if (Ref<XAudioDriver> d = XAudioDriver::currentAudioDriver()) d->doStop();
    XAudioDriver::disposeXAudioDriverStaticInstance();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }

  // The strips left to right with their x, and whether each is shown.
  struct Placed {
    // Borrowed from the row, so valid only while the strip is still placed there. The other fields
    // are copies taken at the moment of the call, which lets a test keep a row from before a
    // change and compare it with a later one.
    Strip* strip;
    int x, width;
    bool shown;
  };
  // Reads the geometry from the live widgets, so during a slide it gives the positions of that
  // instant. The shown flag comes from isVisible, which is also false when the window around the
  // strips is hidden.
  std::vector<Placed> row() const {
    std::vector<Placed> out;
    for (const auto& p : strips->placedStrips()) {
      QWidget* v = p->stripViewController()->view();
      out.push_back({p->stripViewController().get(), v->x(), v->width(), v->isVisible()});
    }
    return out;
  }
  // Every strip shown, side by side from 0 without overlap or gap, and the
  // row exactly as wide as they are.
  void expectPacked(const char* when) const {
    // Adds up the widths as it goes. With three strips 100, 120 and 100 wide, the expected
    // positions are 0, 100 and 220, and the container and the document view both have to be 320
    // wide.
    int x = 0;
    for (const Placed& p : row()) {
      EXPECT_EQ(p.x, x) << when;
      EXPECT_TRUE(p.shown) << when;
      x += p.width;
    }
    EXPECT_EQ(strips->stripsContainerWidth(), x) << when;
    EXPECT_EQ(strips->documentView()->width(), x) << when;
    // No view of a strip that left stays in the row.
    int views = 0;
    // Only direct children are counted, by the object name that strip views carry, so widgets
    // nested inside a strip do not add to the number.
    for (QWidget* w : strips->documentView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      views += w->objectName() == Strip::kNibName;
    EXPECT_EQ(views, int(row().size())) << when;
  }
  // Gives null when the item has no strip, which the tests use to show that a removed item has
  // left the row. The item itself must still be alive for the lookup; the references held by the
  // fixture see to that even after the list has dropped it.
  Strip* stripOf(const Ref<XAudioDocsListItem>& item) const {
    Ref<XAudioMixerStripsSubArrayItem> p = strips->stripByAudioDocsListItem(item.get());
    return p ? p->stripViewController().get() : nullptr;
  }
  // Waits one full slide plus 100 ms of slack, counted from the last change. Call it after the
  // last add or removal and before expectPacked, since strips in motion are not yet packed.
  void settle() {
    spin(XAudioMixerStripsViewController::kSlideMs + 100);
    EXPECT_FALSE(strips->isSliding());
  }

  // Declared first and therefore destroyed last, after the other members that may still refer to
  // files in the directory.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  XAUPluginsManager* plugins = nullptr;
  std::unique_ptr<brevtest::DocsListProject> project;
  XAudioDocsListController* list = nullptr;
  Ref<XAudioFileEditor> editor;
  std::vector<Ref<XAudioDocsListItem>> inputs;
  Ref<XAudioDocsListItem> instrument, recorder;
  std::unique_ptr<QWidget> window;
  Ref<XAudioMixerStripsViewController> strips;
};

TEST_F(MixerWindow, TheRowStandsInSourceOrderAtCumulativeXWithEachVariantBound) {
  const auto r = row();
  // Six strips: the audio editor, the CD layout, two inputs, the instrument and the recorder.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_TRUE(dynamic_cast<XAudioMixerAudioEditorStripViewController*>(r[0].strip));
  EXPECT_TRUE(dynamic_cast<XAudioMixerAudioCDStripViewController*>(r[1].strip));
  EXPECT_EQ(r[2].strip, stripOf(inputs[0]));
  EXPECT_EQ(r[3].strip, stripOf(inputs[1]));
  EXPECT_EQ(r[4].strip, stripOf(instrument));
  EXPECT_EQ(r[5].strip, stripOf(recorder));
  expectPacked("after the first rebuild");
  for (const auto& item : {inputs[0], inputs[1], instrument, recorder}) {
    Strip* s = stripOf(item);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->stripLabel()->text().toStdString(), item->name());
    EXPECT_EQ(s->audioGenerator(), item->audioGenerator());
    EXPECT_TRUE(s->renameStripButton()->isEnabled()) << "inputs, instruments and recorders rename";
    // isVisibleTo asks whether the button would show if the strip's view were shown, so the answer
    // depends on the strip's own setting and not on the state of the window.
    EXPECT_TRUE(s->closeButton()->isVisibleTo(s->view()));
  }
  for (Strip* s : {r[0].strip, r[1].strip}) {
    EXPECT_FALSE(s->renameStripButton()->isEnabled());
    EXPECT_FALSE(s->closeButton()->isVisibleTo(s->view())) << "editor and CD layout strips have no close button";
  }
  // Each panel's view object has the strip's source (or the part it edits).
  auto* editorStrip = static_cast<XAudioMixerAudioEditorStripViewController*>(r[0].strip);
  // The cast to the base class gives both sides of the comparison the same pointer type; the
  // player is a generator, and the strip knows it only as one.
  EXPECT_EQ(editorStrip->audioGenerator().get(), static_cast<XAudioGenerator*>(editor->currentAudioFilePlayer().get()));
  EXPECT_EQ(editorStrip->customViewController()->audioFilePlayerGUI()->audioGenerator(), editorStrip->audioGenerator());
  auto* cd = static_cast<XAudioMixerAudioCDStripViewController*>(r[1].strip);
  ASSERT_TRUE(cd->customViewController()->audioCDLayoutGUI()->syncButton());
  EXPECT_EQ(cd->customViewController()->audioCDLayoutGUI()->audioGenerator(), cd->audioGenerator());
  EXPECT_TRUE(dynamic_cast<XAudioCDLayout*>(cd->audioGenerator().get()));
  auto* in = static_cast<XAudioMixeInputStripViewController*>(r[2].strip);
  EXPECT_EQ(in->customViewController()->audioInputGUI()->audioGenerator(), inputs[0]->audioGenerator());
  auto* rec = static_cast<XAudioMixeInputRecorderStripViewController*>(r[5].strip);
  // A recorder strip has two panels with different sources. The input panel edits the XAudioInput
  // that the recorder owns a reference to, while the recorder panel edits the recorder itself, so
  // the two checks below expect different generators.
  auto source = refCast<XAudioInputRecorder>(recorder->audioGenerator());
  ASSERT_TRUE(source);
  EXPECT_EQ(rec->customViewController()->audioInputGUI()->audioGenerator().get(),
            static_cast<XAudioGenerator*>(source->audioInput().get()));
  EXPECT_EQ(rec->customViewController()->audioRecorderGUI()->audioGenerator(), recorder->audioGenerator());

  // The instrument strip's slot control holds the slot with MDA JX10.
  auto* inst = static_cast<XAudioMixeVirtualInstStripViewController*>(r[4].strip);
  XAudioEffectControlGUI* slotGUI = inst->customViewController()->auPluginControlGUI();
  EXPECT_EQ(slotGUI->audioGenerator(), instrument->audioGenerator());
  // For an instrument item the generator is the plugin slot itself, so it can be cast to the
  // effect control and asked whether a plugin is loaded.
  auto slot = refCast<XAudioEffectControl>(instrument->audioGenerator());
  ASSERT_TRUE(slot);
  EXPECT_TRUE(slot->isPluginLoaded());
  EXPECT_FALSE(slot->isAnEffect()) << "an instrument";
  keepScreenshot(window.get(), "mixer-row");
}

TEST_F(MixerWindow, AnAddedInputSlidesTheLaterStripsAndShowsOnceTheyHaveArrived) {
  // A snapshot from before the change. The new input goes in behind the two existing ones at index
  // 4, so the instrument moves from index 4 to 5 and the recorder from 5 to 6. That is why
  // before[4] is compared with row()[5] below.
  const auto before = row();
  Ref<XAudioDocsListItem> third = list->addDocItem(1);
  Strip* added = stripOf(third);
  ASSERT_TRUE(added);
  EXPECT_TRUE(strips->isSliding());
  EXPECT_FALSE(added->view()->isVisible()) << "the new strip waits for the gap";
  EXPECT_EQ(row()[5].x, before[4].x) << "the instrument starts from where it stood";
  // This wait has to end inside the slide. The instrument must by then have left its start without
  // having reached its goal; a slide time at or below 200 ms would break the second check.
  spin(200);
  EXPECT_GT(row()[5].x, before[4].x);
  EXPECT_LT(row()[5].x, before[4].x + added->view()->width()) << "half way";
  settle();
  const auto after = row();
  ASSERT_EQ(after.size(), 7u);
  EXPECT_EQ(after[4].strip, added);
  // The new strip takes the place where the instrument stood, and the two later strips move right
  // by its width. If all strips were 100 wide, the new one would stand at 400, the instrument
  // would go from 400 to 500 and the recorder from 500 to 600.
  EXPECT_EQ(after[4].x, before[4].x);
  EXPECT_EQ(after[5].x, before[4].x + after[4].width);
  EXPECT_EQ(after[6].x, before[5].x + after[4].width);
  expectPacked("after the slide");

  // An audio file gets no strip and moves nothing.
  const std::string other = dir.file("other.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(other));
  // The file does become part of the project, yet the row still has seven strips and no slide is
  // started.
  list->addAudioFile(brevtest::fileURL(other).get());
  EXPECT_FALSE(strips->isSliding());
  EXPECT_EQ(row().size(), 7u);
}

TEST_F(MixerWindow, ChangesInQuickSuccessionEndWithNeitherOverlapNorGap) {
  // The waits between the changes are shorter than a slide, so each new change meets strips that
  // are still moving. Their targets have to be worked out from the final order and not from where
  // the strips happen to be.
  Ref<XAudioDocsListItem> a = list->addDocItem(1);
  spin(100);
  Ref<XAudioDocsListItem> b = list->addDocItem(3);
  spin(100);
  list->removeItemByAudioGenerator(inputs[0]->audioGenerator().get());
  spin(50);
  Ref<XAudioDocsListItem> c = list->addDocItem(1);
  settle();
  // Six strips at the start, plus two adds, minus one removal, plus one more add, makes eight.
  ASSERT_EQ(row().size(), 8u);
  expectPacked("two adds and a removal within 400 ms");
  EXPECT_FALSE(stripOf(inputs[0]));

  // A batch as a restore makes it: many at once, then one gone at once.
  std::vector<Ref<XAudioDocsListItem>> batch;
  // The remainder alternates the kinds: input, recorder, input, recorder. batch[1] is thus a
  // recorder, and it is removed with no event processing in between, before any slide from the
  // adds can have run.
  for (int i = 0; i < 4; ++i) batch.push_back(list->addDocItem(i % 2 ? 3 : 1));
  list->removeItemByAudioGenerator(batch[1]->audioGenerator().get());
  settle();
  expectPacked("a batch load");

  // While the row is hidden a strip between others takes its place at once.
  window->hide();
  list->addDocItem(1);
  EXPECT_FALSE(strips->isSliding());
  // Showing the window again has to come before the check, because expectPacked would otherwise
  // find the strips hidden even though their positions are right.
  window->show();
  QApplication::processEvents();
  expectPacked("inserted while hidden");
}

TEST_F(MixerWindow, RemovingTheLastStripShrinksAtOnceAnyOtherSlidesTheRestLeft) {
  const double width = strips->stripsContainerWidth();
  // Measured before the removal, since the strip can no longer be found afterwards.
  const int w = stripOf(recorder)->view()->width();
  list->removeItemByAudioGenerator(recorder->audioGenerator().get());
  // Nothing stands to the right of the last strip, so there is nothing to slide and the row takes
  // its new width in the same call. The checks below run without settle for that reason.
  EXPECT_FALSE(strips->isSliding());
  EXPECT_EQ(strips->stripsContainerWidth(), width - w);
  EXPECT_EQ(strips->documentView()->width(), int(width) - w);
  expectPacked("the last strip removed");

  // Taken after the recorder has gone but before the input is removed. The instrument must still
  // be at this x right after the removal and move left only as the slide runs.
  const int instX = stripOf(instrument)->view()->x();
  list->removeItemByAudioGenerator(inputs[0]->audioGenerator().get());
  EXPECT_TRUE(strips->isSliding());
  EXPECT_EQ(stripOf(instrument)->view()->x(), instX) << "starts where it stands";
  settle();
  expectPacked("a middle strip removed");

  strips->removeAllStrips();
  EXPECT_EQ(strips->stripsContainerWidth(), 0);
  EXPECT_TRUE(row().empty());
  // A rebuild places the strips directly. expectPacked follows without a wait, so a rebuild that
  // started a slide would fail here.
  strips->rebuildAll();
  EXPECT_EQ(row().front().x, 0);
  expectPacked("rebuilt");
}

TEST_F(MixerWindow, RenamesFollowTheListAndATypedNameRenamesTheItem) {
  Strip* s = stripOf(inputs[1]);
  ASSERT_TRUE(s);
  // First direction: the list renames the item and the strip's label follows. The typed name below
  // goes the other way, from the strip to the item, and must also come back to the label.
  ASSERT_TRUE(list->renameItem(inputs[1], "Guitar"));
  EXPECT_EQ(s->stripLabel()->text(), "Guitar");

  typeInto(s->renameStripButton(), "Vocals");
  QApplication::processEvents();
  EXPECT_EQ(inputs[1]->name(), "Vocals");
  EXPECT_EQ(s->stripLabel()->text(), "Vocals");

  // Another control's completed edit renames nothing.
  XTextControl other;
  // The strip has to look at which control reports the finished edit. Acting on the text alone
  // would rename the item to "Nothing".
  s->textControlDone(&other, "Nothing");
  EXPECT_EQ(inputs[1]->name(), "Vocals");
}

TEST_F(MixerWindow, ClosingAStripAsksThenRemovesTheItemOnlyOnRemove) {
  Strip* s = stripOf(inputs[0]);
  ASSERT_TRUE(s);
  // Arms the reply before the click that opens the question. The box is modal and the click does
  // not return until it is closed, so the timer has to fire inside the box's own event loop. The
  // argument is the button's index: 0 for Remove, 1 for Cancel.
  auto answer = [](int button) {
    QTimer::singleShot(50, [button] {
      auto* box = dynamic_cast<XAlertBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box) << "the question is the active modal widget";
      EXPECT_EQ(box->text(), "Do you really want to remove this item from the project?");
      ASSERT_EQ(box->alertButtons().size(), 2u);
      EXPECT_EQ(box->alertButtons()[0]->text(), "Remove");
      EXPECT_EQ(box->alertButtons()[1]->text(), "Cancel");
      box->alertButtons()[size_t(button)]->click();
    });
  };
  answer(1);
  QTest::mouseClick(s->closeButton(), Qt::LeftButton);
  // Compares the pointer as well, so Cancel has to leave the very same strip in place and not one
  // made anew.
  EXPECT_EQ(stripOf(inputs[0]), s) << "Cancel keeps the item";
  EXPECT_EQ(list->itemByAudioGenerator(inputs[0]->audioGenerator().get()), inputs[0]);

  // After this reply the strip has left the row, so the borrowed pointer s is used for the click
  // and not again after it. The item can still be asked for its generator because the fixture
  // holds a reference to it.
  answer(0);
  QTest::mouseClick(s->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(list->itemByAudioGenerator(inputs[0]->audioGenerator().get()));
  EXPECT_FALSE(stripOf(inputs[0]));
  settle();
  expectPacked("closed");

  // The recorder panel's own close button asks the same question.
  auto* rec = static_cast<XAudioMixeInputRecorderStripViewController*>(stripOf(recorder));
  // This is the button inside the recorder's custom panel, not the strip's closeButton used above.
  // Both have to lead to the same question and the same removal.
  answer(0);
  QTest::mouseClick(rec->customViewController()->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(stripOf(recorder));
}

TEST_F(MixerWindow, TheStripsMuteAndMonoButtonsSetTheSourceWithoutAnUndoStep) {
  Strip* s = stripOf(inputs[0]);
  ASSERT_TRUE(s && s->muteButton() && s->monoButton());
  Ref<XAudioGenerator> source = inputs[0]->audioGenerator();
  ASSERT_TRUE(source);
  Ref<UndoManager> undo = source->undoManager();
  ASSERT_TRUE(undo);
  // The name of the pending undo action is compared before and after the clicks; a registered step
  // with a name of its own would change it.
  const std::string before = undo->undoActionName();
  const bool otherMuted = inputs[1]->audioGenerator()->muted();
  // Pairs a button with a way to read the matching state from the source, so one loop can test
  // both buttons.
  struct Case {
    XToggleButton* button;
    std::function<bool()> state;
  };
  for (const Case& c : {Case{s->muteButton(), [&] { return source->muted(); }},
                        Case{s->monoButton(), [&] { return source->monoMode(); }}}) {
    const std::string name = c.button->objectName().toStdString();
    // The test does not presume whether the state starts on or off. The first click must flip it
    // and the second bring it back, so the mono case starts with the mute state as it was.
    const bool was = c.state();
    EXPECT_EQ(c.button->state() == XToggleButton::kOnState, was) << name;
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(c.state(), !was) << name << " clicked";
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(c.state(), was) << name << " clicked again";
  }
  EXPECT_EQ(undo->undoActionName(), before) << "the strip's own actions register no undo";
  // The other strips' sources are untouched.
  EXPECT_EQ(inputs[1]->audioGenerator()->muted(), otherMuted);
}

// Clicks an outline group's row, as a person opens or shuts it.
void clickGroup(Strip* s, int group) {
  QTreeView* outline = s->optionalViewsTable();
  const QModelIndex i = outline->model()->index(group, 0);
  // visualRect is given in the viewport's coordinates, so the click is sent to the viewport and
  // not to the tree view, where a header or frame would shift the point. The same click opens a
  // shut group and shuts an open one.
  QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, outline->visualRect(i).center());
  // Outlasts the opening or shutting animation, so heights read after clickGroup are the final
  // ones.
  spin(Strip::kCollapseMs + 100);
}

TEST_F(MixerWindow, OutlineGroupsSizeTheirContainerAndEffectsShowsTheInsertTable) {
  Strip* s = stripOf(inputs[0]);
  ASSERT_TRUE(s);
  QWidget* box = s->optionsTableContainer();
  // The heights in this test add up by group: Outputs adds 78 and Effects adds 464 to the shut
  // height. So 59 + 78 = 137, 137 + 464 = 601, and with Outputs shut again 601 - 78 = 523.
  EXPECT_EQ(box->height(), 59) << "both groups shut";
  clickGroup(s, 0);
  EXPECT_EQ(box->height(), 137) << "Outputs open";
  // The Outputs row's buttons, put in the strip when the group first opens,
  // show and set the source's buses.
  QWidget* outputs = s->view()->findChild<QWidget*>(QStringLiteral("XAudioMixerStripOutputViewController"));
  ASSERT_TRUE(outputs);
  EXPECT_TRUE(outputs->isVisible());
  // Bus 0 belongs to the main button and buses 1 to 4 to aux1Button to aux4Button. Only bus 1 is
  // clicked, twice, which leaves the source playing on the same buses as before.
  for (uint32_t bus = 0; bus < 5; ++bus) {
    auto* b = outputs->findChild<XToggleButton*>(bus ? QStringLiteral("aux%1Button").arg(bus)
                                                     : QStringLiteral("mainLRButton"));
    ASSERT_TRUE(b) << bus;
    const bool on = s->audioGenerator()->mustPlayOnAudioBusID(bus);
    EXPECT_EQ(b->state() == XToggleButton::kOnState, on) << bus;
    if (bus == 1) {
      QTest::mouseClick(b, Qt::LeftButton);
      EXPECT_EQ(s->audioGenerator()->mustPlayOnAudioBusID(bus), !on) << "AUX 1 clicked";
      QTest::mouseClick(b, Qt::LeftButton);
      EXPECT_EQ(s->audioGenerator()->mustPlayOnAudioBusID(bus), on);
    }
  }
  clickGroup(s, 1);
  EXPECT_EQ(box->height(), 601) << "both open";
  XAudioMixerStripFxViewController* fx = s->insertTableViewController();
  ASSERT_TRUE(fx);
  EXPECT_TRUE(fx->view()->isVisible()) << "Effects shows the insert table";
  EXPECT_FALSE(fx->tableViewHidden());
  EXPECT_EQ(fx->audioSendManager(), s->audioGenerator()->audioSendsManager());
  keepScreenshot(s->view(), "mixer-strip-open");
  clickGroup(s, 0);
  EXPECT_EQ(box->height(), 523) << "only Effects open";
  clickGroup(s, 1);
  EXPECT_EQ(box->height(), 59);

  // A bus strip offers only Effects.
  auto bus = makeRef<XAudioOutputManagerStripViewController>();
  // Until setBusID is called the strip stands on bus 0 without a source. The call below gives it
  // both the bus number and the output manager that becomes its generator.
  EXPECT_EQ(bus->busID(), 0);
  EXPECT_FALSE(bus->audioGenerator());
  QWidget host;
  auto* hl = new QVBoxLayout(&host);
  hl->addWidget(bus->view(&host));
  host.resize(200, 900);
  host.show();
  bus->setBusID(1, list->audioOutputManagerByIndex(1));
  EXPECT_EQ(bus->audioGenerator().get(), static_cast<XAudioGenerator*>(list->audioOutputManagerByIndex(1).get()));
  ASSERT_EQ(bus->optionsController()->itemArray().size(), 1u);
  EXPECT_EQ(bus->optionsController()->itemArray()[0]->name(), "Effects");
  // One group gives a shut height of 29. Opening Effects adds the same 464 as in an input strip,
  // hence the 493 expected below.
  EXPECT_EQ(bus->optionsTableContainer()->height(), 29);
  // Its insert rows are made when Effects first opens.
  auto* fxItem =
      dynamic_cast<XAudioMixerStripOptionsFxItem*>(bus->optionsController()->itemArray()[0]->children().front().get());
  ASSERT_TRUE(fxItem);
  // The table and its model already exist while Effects is shut, but the model has no rows. The
  // pointer is kept across the opening, so the same model must be the one that is filled.
  auto* rows = fxItem->view()->findChild<QTableView*>(QStringLiteral("tableView"));
  ASSERT_TRUE(rows && rows->model());
  EXPECT_EQ(rows->model()->rowCount(), 0) << "Effects shut";
  clickGroup(bus.get(), 0);
  EXPECT_EQ(bus->optionsTableContainer()->height(), 493);
  // The chain of the output manager decides how many rows there are, so the row count is compared
  // with its number of insert effects and not with a fixed figure.
  const Ref<XAudioSendsManager> chain = list->audioOutputManagerByIndex(1)->audioSendsManager();
  ASSERT_TRUE(chain);
  EXPECT_EQ(uint32_t(rows->model()->rowCount()), chain->numOfInsertEffects()) << "Effects open";
  EXPECT_TRUE(bus->insertTableViewController()->view()->isVisible());
  EXPECT_EQ(bus->insertTableViewController()->audioSendManager(), chain);
}

// The bus drop-down makes its list when first opened: it lists the driver's
// buses and has the source's bus chosen.
TEST_F(MixerWindow, TheBusDropDownFirstOpenedListsTheBusesWithTheSourcesOneChosen) {
  Strip* s = stripOf(inputs[0]);
  ASSERT_TRUE(s);
  auto* menu = s->view()->findChild<QComboBox*>(QStringLiteral("outputMenu"));
  ASSERT_TRUE(menu);
  const std::vector<std::string> names = XAudioDriver::currentAudioDriver()->outputBusNameList();
  // At least three names are needed, as the test chooses bus 2 and reads names[2].
  ASSERT_GE(names.size(), 3u);
  // The bus is set on the source while the menu has no list yet, so the right choice has to be
  // picked up when the list is made.
  ASSERT_EQ(s->audioGenerator()->doSetExclusivePlayOnAudioBusID(2), 0);
  QApplication::processEvents();
  // A QComboBox keeps its popup in a child frame that is created on demand. Calling view() would
  // create it too, so this check has to come before view() is used, and view() is asked for only
  // after showPopup.
  EXPECT_FALSE(menu->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly)) << "list made before it was opened";

  menu->showPopup();
  QAbstractItemView* shown = menu->view();
  ASSERT_TRUE(shown->isVisible());
  // The main bus, a separator, then the others.
  ASSERT_EQ(shown->model()->rowCount(), int(names.size()) + 1);
  EXPECT_EQ(shown->model()->index(0, 0).data().toString().toStdString(), names[0]);
  // The separator sits at row 1 and pushes the later buses down by one, so bus b is at row b + 1.
  // With three names there are four rows: main at 0, the separator at 1, bus 1 at 2 and bus 2 at
  // 3.
  for (size_t b = 1; b < names.size(); ++b)
    EXPECT_EQ(shown->model()->index(int(b + 1), 0).data().toString().toStdString(), names[b]) << b;
  EXPECT_EQ(shown->currentIndex().row(), 3) << "bus 2 chosen";
  // The popup is closed without a choice being made, and the closed menu must still show the name
  // of the source's bus.
  menu->hidePopup();
  EXPECT_EQ(menu->currentText().toStdString(), names[2]);
}

TEST_F(MixerWindow, TheEditorStripFollowsTheEditorsCurrentFile) {
  auto* s = static_cast<XAudioMixerAudioEditorStripViewController*>(row()[0].strip);
  // Asks the strip anew at each use. The strip object stays the same through the whole test while
  // its source changes with the editor's current player.
  auto current = [&] { return s->audioGenerator().get(); };
  const std::string second = dir.file("second.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(second));
  Ref<XAudioFilePlayer> p2 = editor->loadAudioFileByURL(brevtest::fileURL(second));
  ASSERT_TRUE(p2);
  EXPECT_EQ(current(), static_cast<XAudioGenerator*>(editor->currentAudioFilePlayer().get())) << "added";
  editor->setCurrentAudioFilePlayerIndex(0);
  EXPECT_EQ(current(), static_cast<XAudioGenerator*>(editor->audioFilePlayerByIndex(0).get())) << "selected";
  // Takes away the player that was just made current, so the strip has to move on to whichever one
  // the editor makes current next.
  editor->removeByAudioFilePlayer(editor->audioFilePlayerByIndex(0));
  EXPECT_EQ(current(), static_cast<XAudioGenerator*>(editor->currentAudioFilePlayer().get())) << "removed";

  // A strip given no editor observes nothing and keeps no source.
  auto lone = makeRef<XAudioMixerAudioEditorStripViewController>();
  lone->view();
  lone->setAudioFileEditor({});
  // One player is left after the removal, so index 0 is still valid. The call addresses the shared
  // editor, and the strip without an editor must not pick up a source from it.
  editor->setCurrentAudioFilePlayerIndex(0);
  EXPECT_FALSE(lone->audioGenerator());
}

}  // namespace

namespace {

TEST(StripOptions, GroupsAndItemsAnswerTheirEdgeCases) {
  // The options controller is tested alone, without a strip, project or driver; only the
  // application is set up beforehand.
  app();
  auto options = makeRef<XAudioMixerStripOptionsController>();
  ASSERT_EQ(options->itemArray().size(), 2u);
  EXPECT_EQ(options->itemArray()[0]->name(), "Outputs");
  EXPECT_EQ(options->itemArray()[1]->name(), "Effects");
  EXPECT_FALSE(options->rootItemByType(7));
  // An item for a type no group has goes nowhere.
  auto stray = makeRef<XAudioMixerStripOptionsItem>(QStringLiteral("stray"));
  options->addItem(7, stray);
  // One child in each group is what the controller starts with, so the stray item has not slipped
  // into either of them.
  for (const auto& g : options->itemArray()) EXPECT_EQ(g->children().size(), 1u);
  // A position past the end or negative appends.
  auto group = makeRef<XAudioMixerStripOptionsRootItem>(QStringLiteral("G"), 3);
  auto a = makeRef<XAudioMixerStripOptionsItem>(QStringLiteral("a"));
  auto b = makeRef<XAudioMixerStripOptionsItem>(QStringLiteral("b"));
  auto c = makeRef<XAudioMixerStripOptionsItem>(QStringLiteral("c"));
  // Traced through: a at 5 in an empty group gives [a], b at -1 gives [a, b], and c at 0 goes in
  // front for [c, a, b].
  group->addChild(a, 5);
  group->addChild(b, -1);
  group->addChild(c, 0);
  ASSERT_EQ(group->children().size(), 3u);
  EXPECT_EQ(group->children()[0], c);
  EXPECT_EQ(group->children()[2], b);
  EXPECT_EQ(XAudioMixerStripOptionsController::itemHeight(nullptr), 0);
  EXPECT_EQ(XAudioMixerStripOptionsController::itemHeight(stray.get()), 0);
  // Removing the first group twice leaves none; a third time does nothing.
  options->removeOutputOptions();
  ASSERT_EQ(options->itemArray().size(), 1u);
  EXPECT_EQ(options->itemArray()[0]->type(), XAudioMixerStripOptionsRootItem::kEffectsType);
  options->removeOutputOptions();
  options->removeOutputOptions();
  EXPECT_TRUE(options->itemArray().empty());
}

}  // namespace
