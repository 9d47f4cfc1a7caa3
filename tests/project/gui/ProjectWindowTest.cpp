// The project window driven as a person would: its panes and their limits,
// the view buttons with the switch notifications, the outputs pane's width
// per main view, the transport keys of the window's monitor, the outputs
// strips, and a project saved with its view reopened from the package.
#include <algorithm>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <vector>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "cd/ui/XAudioCDLayoutTablesContainer.h"
#include "cd/ui/XAudioCDLayoutUpperViewController.h"
#include "cd/ui/XAudioCDLayoutViewController.h"
#include "core/XAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyEvent.h"
#include "engine/XAudioDriver.h"
#include "engine/XAudioOutputManager.h"
#include "mixer/gui/XAudioOutputManagerStripViewController.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListAudioInputItem.h"
#include "project/XAudioDocsListController.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/model/XOutlineViewListController.h"
#include <QMenu>
#include "project/XAudioProjectDocument.h"
#include "ui/editor/XAudioProjectCommonViewController.h"
#include "project/gui/XAudioProjectViewsServices.h"
#include "project/gui/XAudioProjectMainViewController.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectOutputsViewController.h"
#include "project/gui/XAudioProjectViewController.h"
#include "project/gui/XAudioProjectWindows.h"
#include "support/SoxReadBack.h"
#include "support/TempDir.h"
#include "ui/editor/XAudioEditorViewController.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "support/TestApplication.h"

namespace fs = std::filesystem;

namespace {

// SetUp calls this before anything else, because Qt needs a QApplication to exist before the first
// widget is made.
QApplication& app() { return brevtest::testApplication("brev_project_window_tests"); }

// A project that records the keys its window hands it and takes them all.
class KeyRecordingProject : public XAudioProjectDocument {
public:
  // Answering true for every key means a missing record can only come from the caller having held
  // the key back. Comparing keys.size() before and after a key click therefore shows whether the
  // window passed that key on.
  bool doKeyDown(const CfRef&, const XKeyEvent& e) override {
    keys.push_back(e.charactersIgnoringModifiers);
    return true;
  }
  std::vector<std::string> keys;
};

// The switch notifications as observers see them: the object and the view
// the main view controller holds at that moment.
struct SwitchLog {
  struct Entry {
    std::string name;
    int64_t object;
    // Read while the notification is being delivered, so the log can tell a post made before the
    // change from one made after it. A switch from view 1 to view 0 leaves two entries: the first
    // with object 1 and current 1, the second with object 0 and current 0.
    int32_t currentAtPost;
  };
  // Registers one handler for both names, with the log itself as the observer, so a single removal
  // drops the two together. The handler keeps main as a plain pointer, so the main view controller
  // has to outlive the log.
  explicit SwitchLog(XAudioProjectMainViewController* main) {
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    for (const char* n :
         {kXAudioProjectMainViewControllerWillSwitchMainView, kXAudioProjectMainViewControllerSwitchedMainView})
      nc.addObserver(this, n, nullptr, [this, main, n](const Notification& note) {
        // A posted object that is missing or is not a number is logged as -99. That lies outside
        // the view IDs used here, -1 to 3, so such a post cannot pass a comparison by chance.
        auto* number = dynamic_cast<const CfNumber*>(note.object.get());
        entries.push_back({n, number ? number->int64Value() : -99, main->currentViewID()});
      });
  }
  // The handlers write into entries through this, so they must be unregistered before the log's
  // storage goes. A later switch would otherwise append to a vector that no longer exists.
  ~SwitchLog() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  std::vector<Entry> entries;
};

// Every test gets its own framework manager as the process default and at most one project in the
// fixture's care. Tests that close their project early also clear the member, so that TearDown has
// nothing left to close.
class ProjectWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    app();
    XAudioProjectWindows::install();
    // The windows keep the sizes the tests give them unless a test says otherwise.
    previousSettings = XFrameworkManager::defaultXFrameworkManager();
    settings = makeRef<XFrameworkManager>(2);
    // One test turns this off before it opens its second window, to see the window fitted to the
    // screen instead of keeping the size passed to open().
    settings->setRestoreProjectWindowSize(true);
    XFrameworkManager::setDefaultXFrameworkManager(settings);
  }
  // Runs even when an ASSERT has ended the test early, so the default manager is put back and an
  // open project is closed whatever the outcome. Without that, one test's settings or window would
  // reach into the next.
  void TearDown() override {
    XFrameworkManager::setDefaultXFrameworkManager(previousSettings);
    if (project) {
      project->close();
      project = {};
    }
  }

  // A new project's window, shown and active at a given size.
  XAudioProjectMainWindowController* open(Ref<XAudioProjectDocument> p, QSize size = {1600, 900}) {
    project = p;
    // A list the project already has is kept; one is made only where there is none, as for the
    // KeyRecordingProject built directly with makeRef. It is set before the window controllers are
    // made, so the panes have a list to work from.
    if (!project->docsListController()) project->setDocsListController(makeRef<XAudioDocsListController>());
    project->makeWindowControllers();
    // The pointer handed back does not own the controller. It is good only while the project keeps
    // its window controller, so it must not be used after project has been closed and cleared.
    auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(project->audioProjectMainWindowController().get());
    if (!wc) return nullptr;
    // The size is set before the window is shown, so the first visible layout is already the one
    // the test asked for.
    wc->window()->resize(size);
    project->showWindows();
    // EXPECT is needed here because an ASSERT can only be used in a function returning void. The
    // window must be active, since focus and key events in the tests depend on it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(wc->window(), 2000));
    QApplication::processEvents();
    return wc;
  }
  XAudioProjectMainWindowController* openNew(QSize size = {1600, 900}) {
    return open(XAudioProjectDocument::init(), size);
  }

  // Works in the handle's own coordinates; a positive dx goes right. Handle i lies to the left of
  // widget i, so handle 1 widens the documents pane with a positive dx, while handle 2 widens the
  // outputs pane with a negative one: -50 takes it from 106 to 156.
  static void drag(QSplitterHandle* handle, int dx) {
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // One move: the handle follows the pointer, so later local positions would drift.
    QTest::mouseMove(handle, from + QPoint(dx, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, 0));
    QApplication::processEvents();
  }

  brevtest::TempDir dir;
  // As a member it is constructed before SetUp and destroyed after TearDown, so it is there both
  // while a window is being built and while it is being closed.
  brevtest::DriverWithBuses driver;
  Ref<XAudioProjectDocument> project;
  Ref<XFrameworkManager> settings, previousSettings;
};

}  // namespace

TEST_F(ProjectWindowTest, PanesComeInOrderAndDraggingKeepsEveryPaneAndTheWindowWithinItsLimits) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectViewController* pv = wc->audioProjectViewController();
  XSplitView* split = pv->splitView();
  // The lines below index widgets and sizes up to 2, so a different count has to end the test
  // here.
  ASSERT_EQ(split->count(), 3);
  EXPECT_EQ(split->widget(0), pv->docView());
  EXPECT_EQ(split->widget(1), pv->mainViewController()->view());
  EXPECT_EQ(split->widget(2), pv->mainOutSubView()->view());
  EXPECT_EQ(wc->window()->minimumSize(), QSize(1280, 600));
  // -1 stands for no view in the centre pane, which is how a new window begins until a button or a
  // command picks one.
  EXPECT_EQ(wc->currentViewID(), -1);

  // Five buses: the outputs pane opens at its small width, the main strip.
  XAudioProjectOutputsViewController* outputs = pv->mainOutSubView();
  EXPECT_EQ(outputs->smallSize().width(), 106.0);
  EXPECT_EQ(outputs->fullSize().width(), 506.0);
  EXPECT_EQ(split->sizes()[2], 106);

  const auto widths = [&] { return split->sizes(); };
  // A drag within the limits moves the divider by as much.
  drag(split->handle(2), -50);
  EXPECT_EQ(widths()[2], 156);
  // The documents pane ends at 280 after moving by 100, so it opened at 180, the least width the
  // loop below accepts for it when it is not collapsed.
  drag(split->handle(1), 100);
  EXPECT_EQ(widths()[0], 280);
  // The 2000 steps aim past the limits on either side; the 50 steps start from wherever the
  // previous drag left the divider. A width of 0 is a collapsed pane and is accepted, but a
  // documents pane of 120, say, is not.
  for (int dx : {-2000, 2000, -50, 50}) {
    drag(split->handle(1), dx);
    const QList<int> w = widths();
    EXPECT_TRUE(w[0] == 0 || (w[0] >= 180 && w[0] <= 400)) << "docs " << w[0] << " after " << dx;
    // Checked after each of the two drags, because widening either side pane takes its room from
    // the centre pane.
    EXPECT_GE(w[1], 970) << "after " << dx;
    drag(split->handle(2), dx);
    const QList<int> v = widths();
    EXPECT_TRUE(v[2] == 0 || (v[2] >= 106 && v[2] <= 506)) << "outputs " << v[2] << " after " << dx;
    EXPECT_GE(v[1], 970) << "after " << dx;
  }
  // The window is not made smaller than its minimum.
  wc->window()->resize(800, 400);
  QApplication::processEvents();
  EXPECT_GE(wc->window()->width(), 1280);
  EXPECT_GE(wc->window()->height(), 600);
  // At its minimum every pane keeps its content: no pane is made taller
  // than the window gives it.
  wc->window()->resize(1280, 600);
  QApplication::processEvents();
  EXPECT_EQ(wc->window()->height(), 600);
  // The least widths of the three panes add up to 180 + 970 + 106 = 1256, which leaves 24 for the
  // handles at a window width of 1280. What remains to be checked is the height, where a pane
  // asking for more than it is given would have its content cut off.
  for (QWidget* pane : {pv->docView(), pv->mainViewController()->view(), pv->mainOutSubView()->view()})
    EXPECT_LE(pane->minimumSizeHint().height(), pane->height()) << pane->objectName().toStdString();
}

TEST_F(ProjectWindowTest, ViewButtonsSwitchTheCentrePaneWithBothNotificationsAndTheButtonsAndBarsFollow) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectViewController* pv = wc->audioProjectViewController();
  XAudioProjectMainViewController* main = pv->mainViewController();
  // Created before the first click, so the switch away from the empty centre pane is logged as
  // well.
  SwitchLog log(main);
  // The order is that of the view IDs: 0 mixer, 1 editor, 2 CD layout, 3 batch processor. The
  // loops use one number both as button index and as view ID, so a reordering here would break
  // every comparison.
  XToggleButton* buttons[] = {pv->mixerButton(), pv->editorButton(), pv->audioCDButton(), pv->batchProcessorButton()};
  int32_t previous = -1;
  // Visits all four views and then returns to 1, so a view that has already been loaded and hidden
  // is shown again too. Starting at -1, the expected old and new IDs run -1 to 1, 1 to 0, 0 to 2,
  // 2 to 3 and 3 to 1.
  for (int target : {1, 0, 2, 3, 1}) {
    log.entries.clear();
    QTest::mouseClick(buttons[target], Qt::LeftButton);
    // Exactly two entries are required before they are indexed; a repeated post would also be
    // caught here.
    ASSERT_EQ(log.entries.size(), 2u) << "to " << target;
    EXPECT_EQ(log.entries[0].name, kXAudioProjectMainViewControllerWillSwitchMainView);
    EXPECT_EQ(log.entries[0].object, previous);
    EXPECT_EQ(log.entries[0].currentAtPost, previous);
    EXPECT_EQ(log.entries[1].name, kXAudioProjectMainViewControllerSwitchedMainView);
    EXPECT_EQ(log.entries[1].object, target);
    EXPECT_EQ(log.entries[1].currentAtPost, target);
    EXPECT_EQ(wc->currentViewID(), target);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(buttons[b]->state(), b == target ? 1 : 0) << "button " << b;
    // Only the chosen view is in the centre pane, with its transport bar showing.
    for (int v = 0; v < 4; ++v) {
      XAudioProjectCommonViewController* c = main->mainViewControllerByID(v);
      ASSERT_TRUE(c);
      // isViewLoaded() is asked first, so the check does not reach for the view of a controller
      // that has not loaded one yet. Being visible is not enough either: the view must also sit
      // inside the centre container.
      const bool shown =
          c->isViewLoaded() && c->view()->isVisible() && main->mainViewContainer()->isAncestorOf(c->view());
      EXPECT_EQ(shown, v == target) << "view " << v;
      if (v == target) {
        ASSERT_TRUE(c->transportBar());
        EXPECT_TRUE(c->transportBar()->view()->isVisible());
      }
    }
    previous = target;
  }
  // The shown view's button again: nothing is posted, the button stays on.
  log.entries.clear();
  QTest::mouseClick(buttons[1], Qt::LeftButton);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(buttons[1]->state(), 1);
  // Values out of range change nothing; -1 empties the centre pane.
  for (int bad : {-2, 4, 100}) main->switchMainView(bad);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(main->currentViewID(), 1);
  main->switchMainView(-1);
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[0].object, 1);
  EXPECT_EQ(log.entries[1].object, -1);
  // With the centre pane empty the mixer's button is the one that is on, so button 0 being on does
  // not tell view 0 from view -1. currentViewID() does.
  EXPECT_EQ(buttons[0]->state(), 1);
  // The container's children include objects that are not widgets, such as a layout, hence the
  // cast. The views are hidden rather than expected to be gone.
  for (QObject* child : main->mainViewContainer()->children())
    if (auto* w = qobject_cast<QWidget*>(child)) {
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
  // The bar's Info and Strip buttons reach the CD layout's panes, not the mixer's.
  main->switchMainView(2);
  auto* cd = static_cast<XAudioCDLayoutViewController*>(main->mainViewControllerByID(2));
  // Both buttons are found by object name below the project view, so renaming them in the
  // interface ends the test at the check that follows.
  XButton* info = pv->view()->findChild<XButton*>("upperBtnShowMainInfoView");
  XButton* strip = pv->view()->findChild<XButton*>("upperBtnShowMainChStripView");
  ASSERT_TRUE(info && strip);
  // The information pane starts hidden, the strip shown.
  XAudioCDLayoutUpperViewController* upper = cd->audioCDLayoutUpperViewController();
  ASSERT_TRUE(upper && upper->audioCDInfoViewHidden() && !upper->editorStripViewHidden());
  QTest::mouseClick(info, Qt::LeftButton);
  QTest::mouseClick(strip, Qt::LeftButton);
  EXPECT_FALSE(upper->audioCDInfoViewHidden());
  EXPECT_TRUE(upper->editorStripViewHidden());
  // The flag is checked at once after the click, while the widget is polled, which allows the
  // strip to finish closing a little later than the state it is heading for.
  QTRY_VERIFY(cd->stripView()->isHidden());
  EXPECT_FALSE(cd->infoView()->isHidden());
  main->switchMainView(0);
  // With the mixer in the centre the same button must leave the CD layout alone. Its information
  // pane was opened above and has to remain open.
  QTest::mouseClick(info, Qt::LeftButton);
  EXPECT_FALSE(upper->audioCDInfoViewHidden());
  // The input recorder has no window yet: its button stays off.
  QTest::mouseClick(pv->showHideInputRecorderButton(), Qt::LeftButton);
  EXPECT_EQ(pv->showHideInputRecorderButton()->state(), 0);
  // The output knob at its top computes +6 dB as a gain and applies nothing.
  pv->outVolumeSlider()->setNormalizedValue(1.0);
  pv->outVolumeSlider()->sendAction();
  // 6 dB as an amplitude factor is 10 to the power 6/20, about 1.9953. The slider's normalized
  // range ends at 1.0, which is therefore the +6 dB position.
  EXPECT_NEAR(pv->lastOutVolumeGain(), std::pow(10.0, 6.0 / 20.0), 1e-6);
  // The project document's command switches too; another object is ignored.
  project->switchProjectMainView(2);
  EXPECT_EQ(main->currentViewID(), 2);
  // The command is posted with a dictionary where a project is expected. The view stays at 2,
  // which shows that the receiver looks at the object before acting on the command.
  NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchMainViewCmd, CfDictionary::make(true));
  EXPECT_EQ(main->currentViewID(), 2);
}

TEST_F(ProjectWindowTest, TheOutputsWidthIsRememberedPerMainViewThroughSwitchesAndDrags) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectViewController* pv = wc->audioProjectViewController();
  XSplitView* split = pv->splitView();
  const auto outputsWidth = [&] { return split->sizes()[2]; };
  // Bounded: the side panes slide to their new widths.
  auto settle = [&] {
    // At most 300 waits of 10 ms, about three seconds. The check after the loop turns a slide that
    // never ends into a failure instead of a hang.
    for (int i = 0; i < 300 && pv->isSideAnimationRunning(); ++i) QTest::qWait(10);
    EXPECT_FALSE(pv->isSideAnimationRunning());
  };
  auto click = [&](QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    settle();
  };
  // The editor's first showing sets the pane to 120, not to the 106 it has when no view is chosen.
  click(pv->editorButton());
  EXPECT_EQ(outputsWidth(), 120);
  EXPECT_EQ(pv->mainViewController()->view()->minimumWidth(), 970);
  // The outputs pane lies right of the handle, so moving it 180 to the left gives 120 + 180 = 300.
  // This is the width expected back after the visit to the batch processor.
  drag(split->handle(2), -180);  // the editor's outputs now 300 wide
  EXPECT_EQ(outputsWidth(), 300);
  // The batch processor collapses the pane by itself. The return to 300 afterwards shows that this
  // 0 is not stored as the editor's width.
  click(pv->batchProcessorButton());
  EXPECT_TRUE(pv->isRightViewCollapsed());
  EXPECT_EQ(outputsWidth(), 0);
  click(pv->editorButton());
  EXPECT_EQ(outputsWidth(), 300);
  // The mixer opens at every strip's width, the CD layout at its first 120.
  click(pv->mixerButton());
  EXPECT_EQ(outputsWidth(), 506);
  // The centre's least width depends on the view: 970 for the editor, 492 for the mixer. The lower
  // figure leaves room for the outputs pane at its full 506.
  EXPECT_EQ(pv->mainViewController()->view()->minimumWidth(), 492);
  click(pv->audioCDButton());
  EXPECT_EQ(outputsWidth(), 120);
  // Collapsed in the editor, it stays collapsed there.
  click(pv->editorButton());
  click(pv->showHideRightViewButton());
  EXPECT_TRUE(pv->isRightViewCollapsed());
  // The collapse made in the editor must not follow to the CD layout, which opens at its own 120.
  click(pv->audioCDButton());
  EXPECT_EQ(outputsWidth(), 120);
  click(pv->editorButton());
  EXPECT_TRUE(pv->isRightViewCollapsed());
  // A collapsed pane is remembered as width 0, so 0 here is a stored choice of the person and not
  // an unset value.
  EXPECT_EQ(pv->audioEditorLastOutputsViewFrameWidth, 0.0f);
  // Shown again by its button, the pane takes back the width it had when it
  // collapsed (the CD layout's, left when the editor came back).
  click(pv->showHideRightViewButton());
  EXPECT_EQ(outputsWidth(), 120);
  // The documents pane collapses and comes back at its width.
  // It slides: narrower than its minimum on the way, shut at the end.
  const int docs = split->sizes()[0];
  std::vector<int> seen;
  // Collects the documents pane's width at each step of the slide, so that the steps can be
  // examined once it has ended.
  QObject::connect(split, &QSplitter::splitterMoved, split, [&](int, int) { seen.push_back(split->sizes()[0]); });
  // Sent directly and not through click(), which would wait for the slide to end. The next two
  // checks need the moment when the target state is already reported but the animation is still
  // running.
  QTest::mouseClick(pv->showHideLeftViewButton(), Qt::LeftButton);
  EXPECT_TRUE(pv->isLeftViewCollapsed()) << "the state it slides to";
  EXPECT_TRUE(pv->isSideAnimationRunning());
  settle();
  EXPECT_EQ(split->sizes()[0], 0);
  // At least one width strictly between 0 and the starting width must have been seen. A pane that
  // jumped shut would leave only the end values and fail.
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](int w) { return w > 0 && w < docs; }))
      << "no width on the way between " << docs << " and 0";
  click(pv->showHideLeftViewButton());
  EXPECT_EQ(split->sizes()[0], docs);
}

TEST_F(ProjectWindowTest, TransportKeysInTheProjectWindowGoToTheProjectAndNowhereElse) {
  auto recording = makeRef<KeyRecordingProject>();
  XAudioProjectMainWindowController* wc = open(recording);
  ASSERT_TRUE(wc);
  // Outside a field the keys are the transport's; a field gets every key.
  auto* button = new QPushButton(QStringLiteral("Stop"), wc->audioProjectViewController()->docView());
  button->show();
  auto* field = new QLineEdit(wc->audioProjectViewController()->docView());
  field->show();
  QWidget other;
  auto* otherField = new QLineEdit(&other);
  // A layout made with a parent widget installs itself on that widget, which is why the next line
  // can reach it through other.layout().
  new QVBoxLayout(&other);
  other.layout()->addWidget(otherField);

  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // Whether the project is expected to receive the key when the button has the focus. With the
    // focus in the field, none of the keys may reach it.
    bool caught;
  };
  // Plain Space, Return and digits are caught, and a digit from the keypad as well, so the keypad
  // modifier does not count as a modifier held down. Shift, Control or Alt with Space leave the
  // key alone, and so does a letter.
  const Case cases[] = {
      {Qt::Key_Space, Qt::NoModifier, true},     {Qt::Key_Return, Qt::NoModifier, true},
      {Qt::Key_5, Qt::KeypadModifier, true},     {Qt::Key_1, Qt::NoModifier, true},
      {Qt::Key_Space, Qt::ShiftModifier, false}, {Qt::Key_Space, Qt::ControlModifier, false},
      {Qt::Key_Space, Qt::AltModifier, false},   {Qt::Key_A, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    // Done for every case, so a key that moved the activation or the focus cannot change the
    // result of the next one.
    wc->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window(), 2000));
    button->setFocus();
    size_t before = recording->keys.size();
    QTest::keyClick(button, c.key, c.mods);
    // The difference is used because keys keeps growing through the loop: 1 means the key was
    // handed over once, 0 that it was not. A key delivered twice fails as well.
    EXPECT_EQ(recording->keys.size() - before, c.caught ? 1u : 0u) << "key " << c.key << " mods " << c.mods;
    field->setFocus();
    field->clear();
    before = recording->keys.size();
    QTest::keyClick(field, c.key, c.mods);
    EXPECT_EQ(recording->keys.size(), before) << "the field lost key " << c.key;
  }
  field->clear();
  // Digits and spaces are among the characters the transport takes outside a field, so a single
  // one diverted here would leave a gap in the text.
  QTest::keyClicks(field, QStringLiteral("Side A, take 2.5 + 1 - 0"));
  EXPECT_EQ(field->text(), QStringLiteral("Side A, take 2.5 + 1 - 0"));
  // Another window keeps its keys.
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 2000));
  otherField->setFocus();
  const size_t before = recording->keys.size();
  // Space is a caught key in the project window. Sent to another active window, it must end up as
  // text in that window's field.
  QTest::keyClick(otherField, Qt::Key_Space);
  EXPECT_EQ(recording->keys.size(), before);
  EXPECT_EQ(otherField->text(), QStringLiteral(" "));
  // Once the project window has closed, nothing is caught.
  EXPECT_TRUE(wc->eventMonitor());
  // Closing the window removes the monitor. A monitor left in place would go on seeing key events
  // meant for the application's other windows.
  wc->window()->close();
  EXPECT_FALSE(wc->eventMonitor());
  // Closing went through the project, which let its list go.
  EXPECT_FALSE(recording->docsListController());
  otherField->clear();
  QTest::keyClick(otherField, Qt::Key_Space);
  // before still holds the count from ahead of the close, so this also covers any key handed over
  // while the window was closing.
  EXPECT_EQ(recording->keys.size(), before);
  EXPECT_EQ(otherField->text(), QStringLiteral(" "));
}

// The keys the CD view's panes leave go to the layout: its own shortcut
// (the DDP export refuses an empty layout with its alert) and nothing else.
TEST_F(ProjectWindowTest, TheCDLayoutViewHandsTheKeysItsPanesLeaveToTheLayout) {
  // Both overloads note the message and return at once. A real dialog would wait for an answer
  // that no one gives during a test.
  struct Alerts : XAlertPresenter {
    void runAlert(std::string_view m, std::string_view, OSStatus, std::string_view) override { shown.emplace_back(m); }
    int runAlert(std::string_view m, std::string_view, const std::vector<std::string>&) override {
      shown.emplace_back(m);
      return 1001;
    }
    std::vector<std::string> shown;
  } alerts;
  // Install hands back the presenter it replaces. The last line of the test puts that one back,
  // since alerts is a local object and ends with the test.
  XAlertPresenter* previous = XAlertPresenter::Install(&alerts);
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectMainViewController* main = wc->audioProjectViewController()->mainViewController();
  main->switchMainView(2);
  auto* cd = static_cast<XAudioCDLayoutViewController*>(main->mainViewControllerByID(2));
  ASSERT_TRUE(cd && cd->tablesContainer());
  QWidget* tables = cd->tablesContainer()->leftViewController()->table();
  tables->setFocusPolicy(Qt::StrongFocus);
  tables->setFocus();
  // The key is sent to the table, not to the layout's own view, so it has to travel up through the
  // pane that leaves it unused.
  QTest::keyClick(tables, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(alerts.shown.size(), 1u) << "Ctrl+E reaches the layout's DDP export";
  EXPECT_EQ(alerts.shown[0], "Sorry, the AudioCD Layout is empty.");
  // A key the layout has no use for changes nothing.
  QTest::keyClick(tables, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  EXPECT_EQ(alerts.shown.size(), 1u);
  XAlertPresenter::Install(previous);
}

TEST_F(ProjectWindowTest, TheOutputsPaneHasOneStripPerBusAndAnEmptyRestoreEntry) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectOutputsViewController* outputs = wc->audioProjectViewController()->mainOutSubView();
  Ref<XAudioDocsListController> list = project->docsListController();
  ASSERT_TRUE(outputs->strips());
  const auto& strips = *outputs->strips();
  ASSERT_EQ(strips.size(), list->numOfAudioOutputManagers());
  ASSERT_EQ(strips.size(), 5u);
  for (size_t i = 0; i < strips.size(); ++i) {
    // The strips stand side by side without gaps: with a strip width of w, strip 3 begins at 3w.
    // The first strip's width is taken as the measure for all of them.
    EXPECT_EQ(strips[i]->view()->x(), int(i) * strips[0]->view()->width());
    EXPECT_EQ(strips[i]->stripLabel()->text().toStdString(), list->audioOutputManagerNameByIndex(i));
    EXPECT_FALSE(strips[i]->closeButton()->isVisibleTo(strips[i]->view()));
    // Compares object identity. Each strip must work on the very manager the list holds at that
    // index, not on an equal one.
    EXPECT_EQ(strips[i]->audioGenerator().get(),
              static_cast<XAudioGenerator*>(list->audioOutputManagerByIndex(i).get()));
    EXPECT_EQ(strips[i]->busID(), int32_t(i));
  }
  EXPECT_EQ(strips[0]->stripLabel()->text(), QStringLiteral("MainOUTs"));
  // Attaching the list again keeps the strips.
  outputs->setDocsListController(list);
  EXPECT_EQ(&strips, outputs->strips());

  Ref<CfDictionary> d = CfDictionary::make(true);
  EXPECT_TRUE(outputs->prepareProjectRestore(*d, nullptr));
  // The entry is filed under the controller's class name. Although it has nothing to record, it
  // must be present, as an empty dictionary.
  auto* entry = dynamic_cast<CfDictionary*>(d->objectForKey("XAudioProjectOutputsViewController"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->count(), 0);
  // Restoring from a dictionary without the entry succeeds here, unlike in the main view
  // controller, which refuses it.
  EXPECT_TRUE(outputs->projectRestore(*CfDictionary::make(true), nullptr));

  // Before any list is attached the record cannot be written: 'nilP'.
  auto bare = makeRef<XAudioProjectOutputsViewController>();
  bare->view();
  Ref<XError> error;
  EXPECT_FALSE(bare->prepareProjectRestore(*d, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrNilP);
  // Without a list there are no strips to measure, so the small width stays 0.
  EXPECT_EQ(bare->smallSize().width(), 0.0);
}

TEST_F(ProjectWindowTest, MainViewRestoreTakesTheStoredViewAndRefusesAMissingEntry) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectMainViewController* main = wc->audioProjectViewController()->mainViewController();
  main->switchMainView(2);
  Ref<CfDictionary> d = CfDictionary::make(true);
  ASSERT_TRUE(main->prepareProjectRestore(*d, nullptr));
  // Points into d, so removing a key through mine below changes what the next restore from d
  // reads.
  auto* mine = dynamic_cast<CfDictionary*>(d->objectForKey("XAudioProjectMainViewController"));
  ASSERT_TRUE(mine);
  auto* stored = dynamic_cast<CfNumber*>(mine->objectForKey("currentViewID"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->int64Value(), 2);
  EXPECT_TRUE(mine->objectForKey("XAudioEditorViewController"));
  EXPECT_TRUE(mine->objectForKey("XAudioCDLayoutViewController"));
  EXPECT_TRUE(mine->objectForKey("XBatchProcessorViewController"));

  // Moves away from the stored view first; otherwise the restore could do nothing and still leave
  // 2 as the current view.
  main->switchMainView(3);
  EXPECT_TRUE(main->projectRestore(*d, nullptr));
  EXPECT_EQ(main->currentViewID(), 2);
  // Without "currentViewID" the mixer is chosen.
  mine->removeObjectForKey("currentViewID");
  // The entry itself is still there, so a missing number is not an error. The view goes from 2 to
  // 0, which shows that a default is applied and the current view is not simply kept.
  EXPECT_TRUE(main->projectRestore(*d, nullptr));
  EXPECT_EQ(main->currentViewID(), 0);
  Ref<XError> error;
  EXPECT_FALSE(main->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
  EXPECT_EQ(main->currentViewID(), 0);
  // Cleared so that the next check sees the error of the project view's own restore and not the
  // one left from above.
  error = {};
  EXPECT_FALSE(wc->audioProjectViewController()->projectRestore(*CfDictionary::make(true), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kCXErrIErr);
}

TEST_F(ProjectWindowTest, ACommonTransportHostShowsOnlyTheCurrentViewsBar) {
  auto main = makeRef<XAudioProjectMainViewController>();
  main->view()->resize(1000, 600);
  QWidget host;
  // Set, together with the container, before the first switch, so all the bars go into the host
  // from the start.
  main->setUseCommonTransportBar(true);
  main->setCommonTransportBarContainer(&host);
  host.show();
  // Every bar must be in the host in each round, including those of views not yet shown. With -1
  // no view ID matches, so all four bars have to be hidden.
  for (int target : {0, 1, 2, 3, -1}) {
    main->switchMainView(target);
    for (int v = 0; v < 4; ++v) {
      XAudioTransportBarViewController* bar = main->mainViewControllerByID(v)->transportBar();
      ASSERT_TRUE(bar);
      EXPECT_TRUE(host.isAncestorOf(bar->view()));
      EXPECT_EQ(bar->view()->isVisible(), v == target) << "view " << v << " shown " << target;
    }
  }
}

TEST_F(ProjectWindowTest, AProjectSavedWithItsViewReopensInThatStateFromThePackage) {
  const std::string package = dir.file("Window.brevproject");
  // Kept outside the block because it is compared after the first project is gone.
  QRect frame;
  {
    XAudioProjectMainWindowController* wc = openNew({1500, 820});
    ASSERT_TRUE(wc);
    XAudioProjectViewController* pv = wc->audioProjectViewController();
    QTest::mouseClick(pv->audioCDButton(), Qt::LeftButton);
    // Collapses the documents pane so that the saved state holds something other than a new
    // window's defaults.
    QTest::mouseClick(pv->showHideLeftViewButton(), Qt::LeftButton);
    // The title names the project and marks unsaved changes.
    EXPECT_EQ(wc->window()->windowTitle(), QStringLiteral("Untitled[*]"));
    project->setProjectDirty(true);
    EXPECT_TRUE(wc->window()->isWindowModified());
    ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs));
    EXPECT_EQ(wc->window()->windowTitle(), QStringLiteral("Window[*]"));
    EXPECT_FALSE(wc->window()->isWindowModified());
    // The window keeps its frame under the package's path.
    wc->setWindowFrameAutosaveName(CfURL::fromFilePath(package, true)->path());
    // The frame is changed after the autosave name is set, so this is the frame stored under that
    // name. The width and height are looked for in the defaults further down.
    wc->window()->setGeometry(40, 30, 1500, 820);
    frame = wc->window()->geometry();
    project->close();
    project = {};
  }
  // The frame went into the user defaults under the autosave name.
  const std::string stored = UserDefaults::standard().utf8StringForKey(
      std::string(XAudioProjectMainWindowController::kFrameKeyPrefix) + CfURL::fromFilePath(package, true)->path());
  // The leading space makes the width match as a whole number, so a stored 11500 would not pass
  // for 1500.
  EXPECT_NE(stored.find(" 1500 820"), std::string::npos) << stored;
  // What an outside reader sees of the window's state.
  const std::string xml = brevtest::outputOf("plistutil -i '" + package + "/projectDocumentData.plist' -f xml");
  // The names are looked for as string values and not as key elements, which is how they appear in
  // the converted file.
  for (const char* key :
       {"XAudioProjectDocument", "projectDocumentSupportWindowRestore", "XAudioProjectMainWindowController",
        "rightViewCollapsed", "leftViewCollapsed", "XAudioProjectMainViewController", "currentViewID",
        "XAudioProjectOutputsViewController", "XAudioCDLayoutViewController"})
    EXPECT_NE(xml.find(std::string("<string>") + key + "</string>"), std::string::npos) << key << "\n" << xml;

  Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(reopened);
  XAudioProjectMainWindowController* wc = open(reopened, {1500, 820});
  ASSERT_TRUE(wc);
  // No view button was pressed on this window, so the 2 can only come from the package.
  EXPECT_EQ(wc->currentViewID(), 2);
  EXPECT_EQ(wc->audioProjectViewController()->audioCDButton()->state(), 1);
  // Only the size is compared; the position may be changed by the window system.
  EXPECT_EQ(wc->window()->geometry().size(), frame.size());
  EXPECT_EQ(wc->window()->windowTitle(), QStringLiteral("Window[*]"));
  EXPECT_FALSE(wc->window()->isWindowModified());
  // Opening, restoring the view and showing the window must not count as edits, or the project
  // would ask to be saved without a change having been made.
  EXPECT_FALSE(reopened->isDocumentEdited());
}

TEST_F(ProjectWindowTest, EachMainViewIsGrabbed) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectMainViewController* main = wc->audioProjectViewController()->mainViewController();
  // With BREV_GRAB_DIR set the pictures outlast the test; otherwise they go into the fixture's
  // temporary folder.
  const QString folder = qEnvironmentVariableIsSet("BREV_GRAB_DIR") ? qEnvironmentVariable("BREV_GRAB_DIR")
                                                                    : QString::fromStdString(dir.path().string());
  const char* names[] = {"mixer", "editor", "cdlayout", "batch"};
  for (int v = 0; v < 4; ++v) {
    main->switchMainView(v);
    QApplication::processEvents();
    // The outputs pane slides to the view's width first.
    for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
    const QImage image = wc->window()->grab().toImage();
    // A grabbed image is measured in device pixels, so the two sizes agree where one device pixel
    // equals one logical pixel.
    EXPECT_EQ(image.size(), wc->window()->size());
    const QString path = folder + QStringLiteral("/project-window-%1.png").arg(QString::fromLatin1(names[v]));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
  }
}

namespace {

// A main view whose subclass gives it no transport bar.
class BarlessView : public XAudioProjectCommonViewController {
public:
  // An empty reference is a permitted answer. The view then reports its transport area as hidden
  // with a height of 0, which the test of the common base checks at its end.
  Ref<XAudioTransportBarViewController> allocTransportBar() override { return {}; }
};

// Builds the dictionary that list notifications carry. The receiver compares sender with its own
// list, and item may be empty, as it is for the load events below.
Ref<CfDictionary> listEvent(const Ref<XAudioDocsListController>& sender, const CfRef& item) {
  Ref<CfDictionary> d = CfDictionary::make(true);
  d->setObject("sender", sender);
  d->setObject("item", item);
  return d;
}

// Flattens each entry to one string so that text, enabled state and tag are compared together. An
// enabled \"Beta\" with tag 1 reads \"Beta#1\", and the disabled placeholder reads \"None
// (off)#0\".
QStringList titles(QMenu* menu) {
  QStringList t;
  for (QAction* a : menu->actions())
    t << a->text() + (a->isEnabled() ? "" : " (off)") + "#" + a->property("tag").toString();
  return t;
}

}  // namespace

TEST_F(ProjectWindowTest, TheCommonBaseListsTheProjectsFilesAndHidesItsTransportArea) {
  auto view = makeRef<XAudioProjectCommonViewController>();
  view->view()->resize(900, 600);
  view->view()->show();
  QApplication::processEvents();
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), QStringList{"None (off)#0"});
  EXPECT_FALSE(view->isUsingURL(CfURL::fromFilePath("/tmp/x.wav").get()));

  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  view->setDocsListController(list);
  // An attached list without files gives the same menu as no list at all.
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), QStringList{"None (off)#0"});
  auto a = makeRef<XAudioDocsListAudioFileItem>("Alpha");
  auto b = makeRef<XAudioDocsListAudioFileItem>("Beta");
  list->addItem(4, a);
  list->addItem(4, b);
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), (QStringList{"Alpha#0", "Beta#1"}));
  list->removeItem(4, Ref<XOutlineViewListItem>(a));
  // Beta's tag drops from 1 to 0 when Alpha goes. A tag is the file's present position, not a
  // lasting identity, so a tag kept from an earlier menu may mean another file.
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), QStringList{"Beta#0"});

  // Hidden and shown twice, the divider ends one point above the bar's height.
  XSplitView* split = view->transportBarSplitView();
  const double h = split->height();
  // The second round catches an offset that adds up, such as a divider ending one point further
  // off each time it is shown.
  for (int round = 0; round < 2; ++round) {
    view->setTransportBarViewHidden(true);
    EXPECT_TRUE(view->transportBarViewHidden());
    view->setTransportBarViewHidden(false);
    EXPECT_FALSE(view->transportBarViewHidden());
  }
  // With the bar's 60 points a split view 600 high would have its divider at 600 - 60 - 1 = 539.
  EXPECT_EQ(split->positionOfDividerAtIndex(0), h - view->transportBarMaxCoordinate() - 1);
  EXPECT_EQ(view->transportBarMaxCoordinate(), 60.0);

  auto barless = makeRef<BarlessView>();
  barless->view()->resize(900, 600);
  EXPECT_EQ(barless->transportBarMaxCoordinate(), 0.0);
  EXPECT_TRUE(barless->transportBarViewHidden());
  list->dispose();
}

namespace {

// The project's own link, noting which file a chosen entry asks to add.
class NotingViewsLink final : public XAudioProjectViewsServices {
public:
  // Records the request instead of loading a file, so the test sees which list and which tag the
  // chosen entry passed on. The tag is read from the property of the action that was triggered.
  void loadTaggedAudioFile(XOutlineViewListController* list, QObject* sender) override {
    lists.push_back(list);
    tags.push_back(sender->property("tag").toLongLong());
  }
  std::vector<XOutlineViewListController*> lists;
  std::vector<int64_t> tags;
};

}  // namespace

TEST_F(ProjectWindowTest, TheLoadedFilesMenuComesThroughTheViewsLinkAndListsNoneWithoutIt) {
  auto view = makeRef<XAudioProjectCommonViewController>();
  view->view();
  Ref<XAudioDocsListController> list = makeRef<XAudioDocsListController>();
  list->addItem(4, makeRef<XAudioDocsListAudioFileItem>("Alpha"));
  list->addItem(4, makeRef<XAudioDocsListAudioFileItem>("Beta"));
  view->setDocsListController(list);

  XAudioProjectViewsLink* real = XAudioProjectViewsLink::installed();
  ASSERT_TRUE(real);
  NotingViewsLink noting;
  // The link is shared by the whole process and is held as a plain pointer, so the real one must
  // be installed again before noting goes out of scope.
  XAudioProjectViewsLink::install(&noting);
  QMenu* menu = view->loadedAudioFileMenu();
  ASSERT_EQ(titles(menu), (QStringList{"Alpha#0", "Beta#1"}));
  // The entry chosen asks the link for its own file of its own list.
  menu->actions().at(1)->trigger();
  // Both entries belong to the same list, so the tag is what tells them apart. Entry 1 must ask
  // for file 1, and exactly once.
  EXPECT_EQ(noting.tags, std::vector<int64_t>{1});
  EXPECT_EQ(noting.lists, std::vector<XOutlineViewListController*>{list.get()});

  // Outside any project the menu lists "None", files or not.
  XAudioProjectViewsLink::install(nullptr);
  // The menu is set up again after each change of link, so its entries are made with the link
  // installed at that moment.
  view->setupLoadedAudioFileMenu();
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), QStringList{"None (off)#0"});
  XAudioProjectViewsLink::install(real);
  view->setupLoadedAudioFileMenu();
  EXPECT_EQ(titles(view->loadedAudioFileMenu()), (QStringList{"Alpha#0", "Beta#1"}));
  list->dispose();
}

TEST_F(ProjectWindowTest, TheOwnListsEventsSwitchTheMainViewAndAnotherListsDoNot) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  XAudioProjectMainViewController* main = wc->audioProjectViewController()->mainViewController();
  Ref<XAudioDocsListController> own = project->docsListController();
  Ref<XAudioDocsListController> other = makeRef<XAudioDocsListController>();
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  // Starts in the editor so that a switch to the mixer, view 0, can be noticed.
  main->switchMainView(1);
  // An added file leaves the view as it is. Only an added input from the project's own list brings
  // the mixer forward, as the two posts after this one show.
  nc.post(kXOutlineViewListControllerAddItemNotificationID, listEvent(own, makeRef<XAudioDocsListAudioFileItem>("f")));
  EXPECT_EQ(main->currentViewID(), 1);
  nc.post(kXOutlineViewListControllerAddItemNotificationID,
          listEvent(other, makeRef<XAudioDocsListAudioInputItem>("in")));
  EXPECT_EQ(main->currentViewID(), 1);
  nc.post(kXOutlineViewListControllerAddItemNotificationID,
          listEvent(own, makeRef<XAudioDocsListAudioInputItem>("in")));
  EXPECT_EQ(main->currentViewID(), 0);
  // The other list's event comes first, while the mixer is showing, so the unchanged 0 proves that
  // it was ignored. The same event from the own list then switches to 1.
  nc.post("kXAudioDocsListControllerLoadOnAudioEditor", listEvent(other, {}));
  EXPECT_EQ(main->currentViewID(), 0);
  nc.post("kXAudioDocsListControllerLoadOnAudioEditor", listEvent(own, {}));
  EXPECT_EQ(main->currentViewID(), 1);
  nc.post("kXAudioDocsListControllerLoadOnAudioCDLayout", listEvent(own, {}));
  EXPECT_EQ(main->currentViewID(), 2);
  nc.post(kXAudioDocsListControllerLoadOnBatchProcessor, listEvent(own, {}));
  EXPECT_EQ(main->currentViewID(), 3);
  // The object is a number and not a dictionary, so there is no sender to compare. The event must
  // be dropped without a switch.
  nc.post("kXAudioDocsListControllerLoadOnAudioEditor", CfNumber::fromInt64(1));
  EXPECT_EQ(main->currentViewID(), 3);
  other->dispose();
}

TEST_F(ProjectWindowTest, AReleasedWindowLeavesNoObserverAndNoWindowBehind) {
  Ref<XAudioProjectDocument> p = XAudioProjectDocument::init();
  ASSERT_TRUE(p);
  // Listed files make the submenus' entries.
  p->docsListController()->addItem(4, makeRef<XAudioDocsListAudioFileItem>("Take"));
  // The count is taken while wc is still alive, because a return value is computed before the
  // locals are destroyed. The window is released right after that, so the caller holds the figure
  // with the window and can read the one without it.
  const auto openAndRelease = [&] {
    auto wc = makeRef<XAudioProjectMainWindowController>(*p);
    wc->window()->show();
    wc->audioProjectViewController()->mainViewController()->switchMainView(1);
    wc->audioProjectViewController()->mainViewController()->switchMainView(0);
    // Every view's submenu as a person opening it would have it made.
    for (int v = 0; v < 4; ++v)
      wc->audioProjectViewController()->mainViewController()->mainViewControllerByID(v)->loadedAudioFileMenu();
    QApplication::processEvents();
    return NotificationCenter::defaultCenter().observerCount();
  };
  // The first window may leave process-wide observers made once.
  openAndRelease();
  const size_t observers = NotificationCenter::defaultCenter().observerCount();
  // More observers with the window than without it shows that the window registers some; otherwise
  // the equality on the next line would prove nothing.
  EXPECT_GT(openAndRelease(), observers);
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), observers);
  // The window goes once the event loop is back from the close.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->inherits("XAudioProjectMainWindow") || w->objectName().startsWith("XAudio"))
        << w->objectName().toStdString();
  p->dispose();
}

TEST_F(ProjectWindowTest, ASecondProcessReopensTheProjectOnItsViewAndFrame) {
  const std::string package = dir.file("Across.brevproject");
  // Path of a separate program, given at compile time. Since it runs in a process of its own,
  // nothing held in this one's memory can help the project to reopen.
  const std::string run = std::string(BREV_PROJECT_WINDOW_ROUNDTRIP);
  // The 3 is the view to save the project with, and it comes back as \"view 3\" in the line read
  // below. The quotes keep a path with spaces in one piece.
  ASSERT_EQ(std::system(("'" + run + "' save '" + package + "' 3 > /dev/null 2>&1").c_str()), 0);
  const std::string xml = brevtest::outputOf("plistutil -i '" + package + "/projectDocumentData.plist' -f xml");
  EXPECT_NE(xml.find("<string>leftViewCollapsed</string>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<string>currentViewID</string>"), std::string::npos) << xml;
  // grep keeps just the lines beginning with \"view\", so other output of the program does not
  // disturb the comparison.
  const std::string line = brevtest::outputOf("'" + run + "' open '" + package + "' 2>/dev/null | grep '^view'");
  EXPECT_EQ(line.substr(0, line.find('\n')), "view 3 cd 0 frame 1440x810 edited 0") << line;
}

TEST_F(ProjectWindowTest, ALoadedProjectFillsTheScreenUnlessItsWindowSizeIsRestored) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  {
    XAudioProjectMainWindowController* wc = openNew({1300, 800});
    ASSERT_TRUE(wc);
    EXPECT_EQ(wc->window()->size(), QSize(1300, 800));
    project->close();
    project = {};
  }
  // Changed between the two windows, with the first project already closed, so both settings are
  // tried with the same requested size of 1300 by 800.
  settings->setRestoreProjectWindowSize(false);
  XAudioProjectMainWindowController* wc = openNew({1300, 800});
  ASSERT_TRUE(wc);
  // The minimum size holds over a smaller screen.
  const QRect want(screen->geometry().topLeft(), screen->geometry().size().expandedTo(wc->window()->minimumSize()));
  EXPECT_EQ(wc->window()->geometry(), want);
}

TEST_F(ProjectWindowTest, AWindowWithoutAStoredFrameStartsOnTheMainScreen) {
  // A project whose name has no frame stored opens over the main screen (its
  // least size holding over this small one), and keeps that frame.
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_TRUE(screen);
  Ref<XAudioProjectDocument> p = XAudioProjectDocument::init();
  // Process ID and time make the name new on every run, so no frame stored by an earlier run can
  // be found for it.
  p->setDisplayName("Never stored " + std::to_string(getpid()) + "-" +
                    std::to_string(QDateTime::currentMSecsSinceEpoch()));
  project = p;
  project->setDocsListController(makeRef<XAudioDocsListController>());
  // Follows the steps of open() but leaves out its resize, because the size the window picks for
  // itself is what is being checked.
  project->makeWindowControllers();
  auto* wc = dynamic_cast<XAudioProjectMainWindowController*>(project->audioProjectMainWindowController().get());
  ASSERT_TRUE(wc);
  const QSize want = screen->geometry().size().expandedTo(wc->window()->minimumSize());
  EXPECT_EQ(wc->window()->size(), want);
  project->showWindows();
  QApplication::processEvents();
  EXPECT_EQ(wc->window()->size(), want) << "the stored frame is kept";
  // A shown window given a new name keeps its present frame under it.
  wc->window()->resize(1300, 700);
  QApplication::processEvents();
  // Again a fresh name, with no stored frame to take over. The window must stay at 1300 by 700 and
  // not return to the size of the screen.
  wc->setWindowFrameAutosaveName("Renamed " + std::to_string(getpid()) + "-" +
                                 std::to_string(QDateTime::currentMSecsSinceEpoch()));
  EXPECT_EQ(wc->window()->size(), QSize(1300, 700));
}

TEST_F(ProjectWindowTest, DoubleClickingAFileInTheDocumentsListOpensItInTheEditor) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  const std::string package = dir.file("Untitled.brevproject");
  // The project needs a package on disk before a file can be copied into it, which addProjectCopy
  // does further down.
  ASSERT_TRUE(project->writeUntitledPackage(CfURL::fromFilePath(package, true).get()));
  Ref<XAudioDocsListController> list = project->docsListController();
  const std::string wav = dir.file("a.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(wav, 0.1));
  Ref<XAudioDocsListAudioFileItem> item = brevtest::addProjectCopy(*list, wav, "a");
  ASSERT_TRUE(item);
  XOutlineViewControllerOutlineView outline;
  outline.resize(400, 300);
  list->setOutlineTable(&outline);
  outline.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline, 2000));
  Ref<XAudioFileEditor> editor = list->audioFileEditor();
  ASSERT_TRUE(editor);
  int loads = 0;
  // Registered under the outline's address so that the removal at the end finds it. The handler
  // refers to the local loads and must be gone before the test returns.
  NotificationCenter::defaultCenter().addObserver(&outline, "kXAudioDocsListControllerLoadOnAudioEditor", nullptr,
                                                  [&](const Notification&) { ++loads; });
  // Press and release, then the second press a person makes within the double-click time.
  auto doubleClick = [&](QPoint at) {
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(outline.viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
  };
  // Goes from the item to its row, its index and then its rectangle. It is asked anew for each
  // item, since expanding a row changes what is shown below it.
  auto rectOf = [&](const CfObject* o) { return outline.visualRect(outline.indexForRow(outline.rowForItem(o))); };
  // A root item loads nothing.
  Ref<XOutlineViewRootItem> root = list->rootItemByType(4);
  ASSERT_TRUE(root);
  const QRect rootRect = rectOf(root.get());
  ASSERT_TRUE(rootRect.isValid());
  doubleClick(rootRect.center());
  EXPECT_EQ(loads, 0);
  // Also fixes the starting point: the editor has no player for the file yet, so the one found at
  // the end comes from the second double click.
  EXPECT_FALSE(editor->audioFilePlayerByURL(item->currentURL().get()));
  // The file's row has a rectangle only once its root is expanded, so this must come before the
  // position is asked for.
  outline.expandItem(root.get(), true);
  QApplication::processEvents();
  const QRect fileRect = rectOf(item.get());
  ASSERT_TRUE(fileRect.isValid());
  doubleClick(fileRect.center());
  QApplication::processEvents();
  // Exactly one load: the single click that precedes the double click must not open the file a
  // second time.
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(editor->audioFilePlayerByURL(item->currentURL().get()));
  NotificationCenter::defaultCenter().removeObserversOf(&outline);
  // The outline is a local widget and goes before the project does, so the list has to let go of
  // it here.
  list->setOutlineTable(nullptr);
}

TEST_F(ProjectWindowTest, TheFileMenuLosesTheRenameAndMoveItemsOnly) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  QMainWindow shell;
  QMenu* file = shell.menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName("fileMenu");
  for (const char* name : {"newProject", "renameDocument", "moveDocument", "quit"})
    file->addAction(QString::fromLatin1(name))->setObjectName(name);
  // An action of the same object name in another menu. It has to survive, which shows that the
  // removal is confined to the File menu.
  QMenu* view = shell.menuBar()->addMenu(QStringLiteral("&View"));
  view->addAction(QStringLiteral("renameDocument"))->setObjectName("renameDocument");
  project->removeUnwantedMenuItems();
  QStringList left;
  for (QAction* a : file->actions()) left << a->objectName();
  EXPECT_EQ(left, (QStringList{"newProject", "quit"}));
  EXPECT_EQ(view->actions().size(), 1);
  // Again, with the items gone: nothing more happens.
  project->removeUnwantedMenuItems();
  EXPECT_EQ(file->actions().size(), 2);
}

TEST_F(ProjectWindowTest, TheProjectWindowBecomingActiveMakesItsProjectCurrent) {
  XAudioProjectMainWindowController* wc = openNew();
  ASSERT_TRUE(wc);
  Ref<XAudioProjectDocument> other = XAudioProjectDocument::init();
  ASSERT_TRUE(other);
  // Another project is made current first, so that the change back can be noticed.
  XAudioProjectDocument::setCurrentAudioProject(other);
  QWidget elsewhere;
  elsewhere.show();
  // The project window has to lose the activation first, because activating a window that is
  // already active brings no change to react to.
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 2000));
  // Activating an unrelated window leaves the current project as it was.
  EXPECT_EQ(XAudioProjectDocument::currentAudioProject(), other);
  wc->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window(), 2000));
  EXPECT_EQ(XAudioProjectDocument::currentAudioProject(), project);
  other->dispose();
}
