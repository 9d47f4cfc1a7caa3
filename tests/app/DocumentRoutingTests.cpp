// The files handed to the application, routed through a recording document
// controller; the main menu's setting items and recent files on a plain
// main window.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"
#include "app/RecordingDocumentController.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>

#include "app/BREVAppDelegate.h"
#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppMainMenu.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "batch/XBatchProcessor.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "support/TempDir.h"

namespace {

using RecordingDocuments = brevtest::RecordingDocumentController;

const char kLoadAlert[] = "Sorry, it was not possible to load the file.";

// Gives each test its own directory with one real audio file, two project packages, a text file
// and a path at which nothing is created. The packages are plain empty directories, told apart
// only by the case of their extension.
struct RoutingTest : ::testing::Test {
  brevtest::TempDir dir;
  std::string tone, project, capitals, text, missing;

  void SetUp() override {
    brevtest::shellApp();
    tone = dir.file("tone.wav");
    // Needs the sox command line tool on the path. A non-zero exit is a fatal failure, and
    // GoogleTest then skips the test body, so no case runs against a tone that was not made.
    ASSERT_EQ(brevtest::RunCommand("sox -n -r 44100 -c 1 -b 16 '" + tone + "' synth 0.2 sine 440 2>/dev/null"), 0);
    project = dir.file("Song.brevproject");
    capitals = dir.file("Song.BREVPROJECT");
    std::filesystem::create_directories(project);
    std::filesystem::create_directories(capitals);
    text = dir.file("notes.txt");
    std::ofstream(text) << "not audio";
    missing = dir.file("missing.wav");
  }
};

// Each case sets how the recording controller answers, opens one path and compares the whole list
// of calls, so an extra call fails as much as a lacking one. Error -128 from a failed project open
// counts as a cancel and stays silent, while error 5 is shown with its code. The text file and the
// missing file leave the call list empty: they are turned down before a project or the list is
// touched.
TEST_F(RoutingTest, FilesGoToTheProjectOrTheDocumentsListOfTheCurrentOrANewProject) {
  // The four flags and openError are copied to the recording controller; calls, alert and
  // alertCode are what is expected back. alertCode is compared only when alert is true.
  struct Case {
    const char* what;
    std::string path;
    bool projectOpen, untitledWorks, addWorks, openWorks;
    OSStatus openError;
    std::vector<std::string> calls;
    bool alert;
    OSStatus alertCode;
  };
  const Case cases[] = {
      {"a project package", project, false, true, true, true, 0, {"openProject " + project}, false, 0},
      {"a project that fails to open", project, true, true, true, false, 5, {"openProject " + project}, true, 5},
      {"a cancelled project open", project, true, true, true, false, -128, {"openProject " + project}, false, 0},
      {"the extension in capitals is no project",
       capitals,
       false,
       true,
       true,
       true,
       0,
       {"openUntitledProject", "addAudioFile " + capitals},
       false,
       0},
      {"an audio file joins the open project", tone, true, true, true, true, 0, {"addAudioFile " + tone}, false, 0},
      {"an audio file without a project makes one",
       tone,
       false,
       true,
       true,
       true,
       0,
       {"openUntitledProject", "addAudioFile " + tone},
       false,
       0},
      {"a file that is no audio is refused before the list",
       text,
       true,
       true,
       true,
       true,
       0,
       {},
       true,
       FourCharCode("typ?")},
      {"a file the list refuses", tone, true, true, false, true, 0, {"addAudioFile " + tone}, true, 0},
      {"no untitled project can be made", tone, false, false, true, true, 0, {"openUntitledProject"}, true, 0},
      {"a missing file", missing, true, true, true, true, 0, {}, true, -43},
  };
  for (const Case& c : cases) {
    // The controller and the alert presenter live for one round only, so the calls and alerts
    // counted below belong to this case alone.
    RecordingDocuments documents;
    documents.hasProject = c.projectOpen;
    documents.untitledWorks = c.untitledWorks;
    documents.addWorks = c.addWorks;
    documents.openWorks = c.openWorks;
    documents.openError = c.openError;
    brevtest::RecordingAlertPresenter alerts;
    BrevaneAppDelegate delegate;
    // True is expected for the failing cases too: the file counts as handled once the user has
    // been told, and only the alert tells success from failure.
    EXPECT_TRUE(delegate.applicationOpenFile(c.path)) << c.what;
    EXPECT_EQ(documents.calls, c.calls) << c.what;
    // This must be a fatal check, because the lines below read alerts[0], which does not exist
    // when the alert is lacking. The exact count also catches a second alert for the same file.
    ASSERT_EQ(alerts.alerts.size(), c.alert ? 1u : 0u) << c.what;
    if (c.alert) {
      EXPECT_EQ(alerts.alerts[0].message, kLoadAlert) << c.what;
      EXPECT_EQ(alerts.alerts[0].err, c.alertCode) << c.what;
      // The file is named.
      const std::string name = std::filesystem::path(c.path).filename().string();
      // The name is expected inside typographic quotation marks, and only the last part of the
      // path is looked for.
      EXPECT_NE(alerts.alerts[0].informativeText.find("\u201C" + name + "\u201D"), std::string::npos)
          << c.what << ": " << alerts.alerts[0].informativeText;
    }
  }
  // Without a document controller nothing is handled.
  brevtest::RecordingAlertPresenter alerts;
  // The recorders of the loop have gone out of scope by now, so this delegate finds no controller;
  // it returns false and shows no alert.
  BrevaneAppDelegate delegate;
  EXPECT_FALSE(delegate.applicationOpenFile(tone));
  EXPECT_TRUE(alerts.alerts.empty());
}

// Sets the two entry points side by side: applicationOpenFile answers true and shows an alert for
// a bad file, while openAudioFile reports the failure through its result and leaves the alert to
// its caller.
TEST_F(RoutingTest, TheBaseDelegateAddsOnlyAcceptableAudioFiles) {
  RecordingDocuments documents;
  brevtest::RecordingAlertPresenter alerts;
  BREVAppDelegate delegate;
  EXPECT_TRUE(delegate.applicationOpenFile(text));
  EXPECT_TRUE(documents.calls.empty()) << "-50: no audio file";
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, kLoadAlert);
  EXPECT_FALSE(delegate.openAudioFile(missing));
  EXPECT_TRUE(delegate.openAudioFile(tone));
  // The list is compared as a whole, so it also proves that neither the text file nor the missing
  // one reached the controller. With no project set as open, an untitled one is asked for before
  // the file is added.
  EXPECT_EQ(documents.calls, (std::vector<std::string>{"openUntitledProject", "addAudioFile " + tone}));
  EXPECT_EQ(alerts.alerts.size(), 1u) << "openAudioFile itself shows nothing";
  // Quitting asks the controller; with none installed it terminates.
  documents.reply = XAppDocumentController::TerminateReply::cancel;
  EXPECT_FALSE(delegate.applicationShouldTerminate());
  documents.reply = XAppDocumentController::TerminateReply::now;
  EXPECT_TRUE(delegate.applicationShouldTerminate());
  // Comes last because it takes the recorder away. The reply was already "now" before this, so
  // what is added here is that quitting does not depend on a controller being there.
  XAppDocumentController::install(nullptr);
  EXPECT_TRUE(delegate.applicationShouldTerminate());
}

// The main menu on a plain main window, over a delegate that has run its
// start-up with no services installed (the manager and the observers).
struct MainMenuTest : RoutingTest {
  // Held by pointers because neither object can be made along with the fixture: a QMainWindow
  // needs the application object, and the delegate is made after the defaults are registered.
  std::unique_ptr<BrevaneAppDelegate> delegate;
  std::unique_ptr<QMainWindow> holder;
  int quits = 0;

  void SetUp() override {
    // Must run first, since it creates the QApplication without which Qt refuses to construct the
    // window below.
    RoutingTest::SetUp();
    holder = std::make_unique<QMainWindow>();
    // The registered defaults (the number of recent files kept among them).
    BREVAppDelegate::initializeClass();
    XAudioFileMasterFactory::allocAudioFileMasterFactoryStaticInstance();
    delegate = std::make_unique<BrevaneAppDelegate>();
    ASSERT_EQ(delegate->initialize(), 0);
    ASSERT_TRUE(XFrameworkManager::defaultXFrameworkManager());
  }
  void TearDown() override {
    // The menu is built over this delegate, so no item may be triggered from here on, although the
    // window outlives the delegate by one step.
    delegate->dispose();
    delegate.reset();
    holder.reset();
  }
  QMainWindow& window() { return *holder; }
  // Kept out of SetUp so that a test can first put settings, bookmarks or a current project in
  // place for the menu to pick up. The quit command only counts, which lets a test trigger it
  // without ending the program.
  void build() {
    XAppMainMenu::Commands commands;
    commands.quit = [this] { ++quits; };
    XAppMainMenu::build(holder.get(), *delegate, commands);
  }
  // Finds an item by its object name at any depth below the menu bar. The spelling must match
  // exactly, "wavefrom" included, because an unknown name gives null.
  QAction* item(const char* name) { return window().menuBar()->findChild<QAction*>(name); }
  // Returns the check marks in the order of the names. Comparing the whole vector shows both that
  // the right item is marked and that the others of its group are not. Each name must exist, as
  // the result of item() is used directly.
  std::vector<bool> marks(std::initializer_list<const char*> names) {
    std::vector<bool> out;
    for (const char* n : names) out.push_back(item(n)->isChecked());
    return out;
  }
};

// Checks both directions: a triggered item writes its setting to the manager, and a setting
// changed on the manager moves the marks.
TEST_F(MainMenuTest, TheSettingItemsWriteTheSettingsAndFollowThem) {
  Ref<XFrameworkManager> m = XFrameworkManager::defaultXFrameworkManager();
  // Set before build(), so that the first marks can only come from the stored values and not from
  // a later notification.
  m->setXAxisDefaultUnitID(1);
  m->setWaveformDrawingMethod(1);
  build();
  // The names stand in the order of the setting's values, so a position in the list is the ID:
  // xAxisUnitToSeconds is at position 3 and triggering it must store 3. The drawing and cursor
  // lists follow the same rule.
  const auto xAxis = {"xAxisUnitToTime", "xAxisUnitToFrames", "xAxisUnitToMilliseconds", "xAxisUnitToSeconds",
                      "xAxisUnitToAudioCD"};
  const auto draw = {"wavefromDrawsDots", "wavefromDrawsLines", "wavefromDrawsVLines"};
  const auto cursor = {"playbackCursorFollowOFF", "playbackCursorFollowNextScreen"};
  EXPECT_EQ(marks(xAxis), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_EQ(marks(draw), (std::vector<bool>{false, true, false}));

  int xAxisPosts = 0;
  // The callback refers to a local counter, so the observer is removed again below, before the
  // counter goes out of scope. The fixture's address is the key under which it is removed.
  NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerXAxisUnitNotification, nullptr,
                                                  [&](const Notification&) { ++xAxisPosts; });
  item("xAxisUnitToSeconds")->trigger();
  EXPECT_EQ(m->xAxisDefaultUnitID(), 3);
  EXPECT_EQ(marks(xAxis), (std::vector<bool>{false, false, false, true, false}));
  // The unit already chosen is written again and keeps its mark.
  item("xAxisUnitToSeconds")->trigger();
  // Two triggers, two posts: choosing the unit that is already set is still announced. This
  // matters because a checkable item may change its own mark when clicked, and the mark has to end
  // up set.
  EXPECT_EQ(xAxisPosts, 2);
  EXPECT_EQ(marks(xAxis), (std::vector<bool>{false, false, false, true, false}));
  NotificationCenter::defaultCenter().removeObserversOf(this);

  item("yAxisUnitTodB")->trigger();
  EXPECT_EQ(m->yAxisDefaultUnitID(), 1);
  EXPECT_EQ(marks({"yAxisUnitToFloat", "yAxisUnitTodB"}), (std::vector<bool>{false, true}));

  // The starting value is not assumed; each check compares with it or its opposite. Triggering
  // twice tests both directions and leaves the setting as it was found.
  const bool autoZeroBefore = m->autoZero();
  EXPECT_EQ(item("autoZero")->isChecked(), autoZeroBefore);
  item("autoZero")->trigger();
  EXPECT_EQ(m->autoZero(), !autoZeroBefore);
  EXPECT_EQ(item("autoZero")->isChecked(), !autoZeroBefore);
  item("autoZero")->trigger();
  EXPECT_EQ(m->autoZero(), autoZeroBefore);
  EXPECT_EQ(item("autoZero")->isChecked(), autoZeroBefore);

  item("wavefromDrawsVLines")->trigger();
  EXPECT_EQ(m->waveformDrawingMethod(), 2);
  item("playbackCursorFollowNextScreen")->trigger();
  EXPECT_EQ(m->playbackCursorFollowMode(), 1);
  EXPECT_EQ(marks(cursor), (std::vector<bool>{false, true}));

  // Changes made elsewhere reach three of the groups through their notifications.
  m->setAutoZero(!autoZeroBefore);
  EXPECT_EQ(item("autoZero")->isChecked(), !autoZeroBefore);
  m->setPlaybackCursorFollowMode(0);
  EXPECT_EQ(marks(cursor), (std::vector<bool>{true, false}));
  m->setWaveformDrawingMethod(0);
  EXPECT_EQ(marks(draw), (std::vector<bool>{true, false, false}));
  // The drawing items cover 0 to 2, so 3 belongs to none of them and the mark stays on the dots
  // set just before.
  m->setWaveformDrawingMethod(3);
  EXPECT_EQ(marks(draw), (std::vector<bool>{true, false, false})) << "a value outside the group changes no mark";

  item("quit")->trigger();
  EXPECT_EQ(quits, 1);
  for (const char* menu : {"fileMenu", "viewMenu", "plugInsMenu", "settingsMenu", "helpMenu"})
    EXPECT_TRUE(window().menuBar()->findChild<QMenu*>(menu)) << menu;
}

// Follows three bookmarked files through the submenu: one is deleted before the menu is built, one
// after, and the last before the submenu is refreshed.
TEST_F(MainMenuTest, TheRecentFilesAreTheBookmarksThatStillResolve) {
  RecordingDocuments documents;
  documents.hasProject = true;
  const std::string a = dir.file("a.wav"), gone = dir.file("gone.wav"), b = dir.file("b.wav");
  // All three files exist while their bookmarks are made. gone.wav is deleted only after the list
  // is saved, which leaves a stored bookmark that no longer leads to a file.
  for (const std::string& p : {a, gone, b}) std::filesystem::copy_file(tone, p);
  Ref<CfArray> bookmarks = CfArray::make();
  for (const std::string& p : {a, gone, b}) {
    auto item = makeRef<XAudioDocsListAudioFileItem>("x", CfURL::fromFilePath(p));
    bookmarks->appendObject(CfRef(item->sourceFileBookmark()));
  }
  // Saved before build(), because the submenu is filled from the stored list.
  XAudioFileMasterFactory::saveRecentAudioFileBookmarks(bookmarks.get());
  std::filesystem::remove(gone);
  build();
  QMenu* recent = window().menuBar()->findChild<QMenu*>("recentAudioFiles");
  ASSERT_TRUE(recent);
  // These are pointers to the submenu's own actions, so they are used only until the submenu is
  // refreshed further down.
  QList<QAction*> items = recent->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "a.wav");
  EXPECT_EQ(items[0]->data().toInt(), 0);
  EXPECT_EQ(items[1]->text(), "b.wav");
  // The tag counts the files that resolved, not the stored bookmarks: b.wav is the third bookmark
  // but gets 1. It therefore matches the position in recentAudioFileURLs(), checked next.
  EXPECT_EQ(items[1]->data().toInt(), 1);
  EXPECT_EQ(delegate->recentAudioFileURLs(), (std::vector<std::string>{a, b}));

  items[1]->trigger();
  EXPECT_EQ(documents.calls, (std::vector<std::string>{"addAudioFile " + b}));
  // A file gone since the menu was made says so.
  brevtest::RecordingAlertPresenter alerts;
  // The action made for b.wav stays in the submenu although its file is gone, so the loss has to
  // be noticed when it is triggered. The call count below stays at 1, from the first trigger.
  std::filesystem::remove(b);
  items[1]->trigger();
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message, "Sorry, file not found.");
  EXPECT_EQ(alerts.alerts[0].informativeText, "Please check if it still exists on disk");
  EXPECT_EQ(documents.calls.size(), 1u);
  // A tag beyond the list does nothing.
  QAction stray;
  // At most two files were ever listed after the first deletion, so 7 is out of range. The alert
  // count stays at 1, which shows the call is ignored silently.
  stray.setData(7);
  delegate->openRecentAudioFile(&stray);
  EXPECT_EQ(alerts.alerts.size(), 1u);

  // With every file gone the submenu says so.
  std::filesystem::remove(a);
  delegate->updateRecentAudioFilesMenuItems();
  // A disabled "None" takes the place of the files, so the submenu is not left empty.
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions()[0]->text(), "None");
  EXPECT_FALSE(recent->actions()[0]->isEnabled());
}

}  // namespace

// Drives one step through undo and redo with the keyboard, then switches projects to show that the
// menu follows the current project's history and not the one it was built with.
TEST_F(MainMenuTest, TheEditMenuUndoesAndRedoesTheCurrentProjectsStepsByName) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  // The project is made current before build(), so the items start from its empty history: plain
  // titles, both disabled.
  XAudioProjectDocument::setCurrentAudioProject(project);
  build();
  QAction* undo = item("undo");
  QAction* redo = item("redo");
  ASSERT_TRUE(undo && redo);
  EXPECT_EQ(undo->text(), "Undo");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // A step as the editor records one: the inverse registered, then named.
  Ref<UndoManager> manager = project->undoManager();
  int value = 0;
  // Each call registers its own inverse, which is again a call of set. set(1) records a return to
  // 0; undoing runs set(0), which records a return to 1, and the manager keeps that as the redo
  // step. The lambda has to be a named std::function, captured by reference, to be able to call
  // itself.
  std::function<void(int)> set = [&](int v) {
    const int old = value;
    value = v;
    manager->registerUndo(&value, [&set, old] { set(old); });
  };
  set(1);
  manager->setActionName("FadeIn");
  // The titles are read only after the event loop has run, so that work pending from the new step
  // is done first.
  QApplication::processEvents();
  EXPECT_EQ(undo->text(), "Undo FadeIn");
  EXPECT_TRUE(undo->isEnabled());

  window().show();
  window().activateWindow();
  // Shortcuts are delivered only to an active window, so the key clicks below would do nothing if
  // this wait failed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(redo->text(), "Redo FadeIn");
  EXPECT_TRUE(redo->isEnabled());
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(undo->text(), "Undo FadeIn");
  EXPECT_FALSE(redo->isEnabled());

  // Another project made current: its own, empty, history.
  Ref<XAudioProjectDocument> other = XAudioProjectDocument::init();
  XAudioProjectDocument::setCurrentAudioProject(other);
  // The menu is never opened here, so its signal is emitted by hand to make the items look at the
  // newly current project.
  emit window().menuBar()->findChild<QMenu*>("editMenu")->aboutToShow();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(undo->text(), "Undo");
  XAudioProjectDocument::setCurrentAudioProject({});
  // The registered steps refer to the locals value and set, so they are dropped before those go
  // out of scope.
  manager->removeAllActions();
  other->dispose();
  project->dispose();
}

// Repeats the undo test with the steps of a real batch processor, once for a changed function slot
// and once for an added file.
TEST_F(MainMenuTest, TheEditMenuUndoesAndRedoesTheBatchProcessorsSteps) {
  // This directory hides the fixture's member of the same name, so Take.wav lies apart from
  // tone.wav.
  brevtest::TempDir dir;
  const std::string take = dir.file("Take.wav");
  ASSERT_EQ(brevtest::RunCommand("sox -D -n -r 44100 -c 2 -b 16 '" + take + "' synth 0.2 sine 440 2>/dev/null"), 0);
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project && project->docsListController());
  XAudioProjectDocument::setCurrentAudioProject(project);
  Ref<XBatchProcessor> batch = project->docsListController()->batchProcessor();
  ASSERT_TRUE(batch);
  // With the batch processor's view shown the project's steps are its own.
  project->setUndoManager(batch->undoManager());
  build();
  QAction* undo = item("undo");
  QAction* redo = item("redo");
  ASSERT_TRUE(undo && redo);

  // Puts function 6 in slot 3. The slot was empty before, so undo must bring back -1 and switch
  // the slot off, and redo must restore both the function and the switch.
  batch->setItemFuncID(3, 6);
  QApplication::processEvents();
  EXPECT_EQ(undo->text(), "Undo Set Processing Function");
  undo->trigger();
  EXPECT_EQ(batch->funcIDByIndex(3), -1);
  EXPECT_FALSE(batch->isFuncON(3));
  EXPECT_EQ(redo->text(), "Redo Set Processing Function");
  redo->trigger();
  EXPECT_EQ(batch->funcIDByIndex(3), 6);
  EXPECT_TRUE(batch->isFuncON(3));

  // A file sent to the batch processor by the documents list is a row; Undo
  // takes it away and Redo brings it back.
  ASSERT_TRUE(project->docsListController()->loadAudioFileIntoBatchProcessorByURL(CfURL::fromFilePath(take).get()));
  QApplication::processEvents();
  ASSERT_EQ(batch->numOfAudioFiles(), 1u);
  EXPECT_EQ(undo->text(), "Undo Add File Table Item");
  undo->trigger();
  EXPECT_EQ(batch->numOfAudioFiles(), 0u);
  redo->trigger();
  // Fatal, because the next line reads row 0. The row brought back by redo carries the file's name
  // without its extension.
  ASSERT_EQ(batch->numOfAudioFiles(), 1u);
  EXPECT_EQ(batch->batchProcessorItemByIndex(0)->itemName()->toUTF8(), "Take");
  XAudioProjectDocument::setCurrentAudioProject({});
  batch->undoManager()->removeAllActions();
  project->dispose();
}
