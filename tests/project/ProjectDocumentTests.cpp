// The document framework through the project document: an untitled
// project written into the temporary projects folder stays untitled and is
// asked about; the save question's three answers; quitting refused by one
// document keeps every document open; revert asks, then hands the project
// to the document controller.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <filesystem>
#include <fstream>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XFrameworkManager.h"
#include "core/XKeyEvent.h"
#include "core/XKeyboardUtilities.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "core/CXException.h"
#include "platform/corefoundation/CfString.h"
#include "project/XAudioProjectChoosenURLDelegate.h"
#include "project/XAudioProjectMainWindowControllerInterface.h"
#include "support/FileStepFaults.h"
#include "support/SoxReadBack.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "platform/documents/OpenDocuments.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/XBrevaneAudioProjectDocument.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Answer = DocumentPanels::SaveChangesAnswer;

namespace {

// Members are built in the order they stand here and destroyed in reverse, so the temporary folder
// exists before SetUp points the data home at its "share" and outlives the driver and the panels.
// The panels hold the scripted answers and record what was asked, so a test sets an answer before
// the call that needs it.
struct DocumentTest : ::testing::Test {
  void SetUp() override { brevtest::useDataHome(dir.file("share")); }
  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  brevtest::ScriptedPanels panels;
};

}  // namespace

// One project goes through every step, and each step needs the one before: the copied file makes
// the project edited, the edit makes the quit ask, and the cancelled quit leaves it registered for
// the last, successful one.
TEST_F(DocumentTest, ANewProjectInTheTemporaryFolderStaysUntitledSoSaveAsksWhere) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  XAudioProjectDocument::setCurrentAudioProject(project);
  const std::string temp = dir.file("tmpprojects/Untitled.brevproject");
  // Only the parent folder is made here; the package folder itself is left to
  // writeUntitledPackage.
  fs::create_directories(fs::path(temp).parent_path());
  {
    // Nothing of the user's is in it yet and the next start empties the
    // folder: the package is not flushed to the disk.
    brevtest::FileStepFaults counting;
    ASSERT_TRUE(project->writeUntitledPackage(CfURL::fromFilePath(temp, true).get()));
    EXPECT_EQ(counting.count(brevtest::FileStep::fsync), 0);
    // Without this check the zero above would prove little: writes were counted, so the counter
    // was watching while the package was made. Its block ends here, so the copies made later do
    // not enter the counts.
    EXPECT_GT(counting.count(brevtest::FileStep::write), 0);
  }
  EXPECT_TRUE(fs::exists(temp + "/MetaData.plist"));
  // Two locations are kept apart: projectURL tells where the package lies now, fileURL where the
  // user saved it. While only the first is set the display name stays "Untitled" and a save has to
  // ask for a place.
  EXPECT_FALSE(project->fileURL());
  EXPECT_EQ(project->displayName(), "Untitled");
  EXPECT_EQ(project->projectURL()->path(), CfURL::fromFilePath(temp, true)->path());
  // Files of the new project go into the temporary package.
  const std::string wav = dir.file("a.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(wav, 0.1));
  // The source is a WAVE file and the package receives a CAF: "a.wav" added under the name "a"
  // arrives as "AudioFiles/a.caf".
  ASSERT_TRUE(brevtest::addProjectCopy(*project->docsListController(), wav, "a"));
  EXPECT_TRUE(fs::exists(temp + "/AudioFiles/a.caf"));
  EXPECT_TRUE(project->isDocumentEdited());

  // Closing asks; Cancel keeps it open, and a quit is refused.
  OpenDocuments::add(project);
  panels.saveAnswers = {Answer::cancel};
  EXPECT_FALSE(OpenDocuments::requestQuit());
  // One question for one edited document, carrying its display name.
  EXPECT_EQ(panels.asked, std::vector<std::string>{"save Untitled"});
  EXPECT_EQ(OpenDocuments::documents().size(), 1u);
  // Save runs the save-as panel; a cancelled panel saves nothing.
  panels.saveAnswers = {Answer::save};
  // No save path has been scripted yet, which the panel gives back as a cancel. The document then
  // may not close, although the answer was Save.
  EXPECT_FALSE(project->canClose());
  // The list covers the whole test so far, so a single request also shows that the earlier Cancel
  // ended the quit before any save panel came up.
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_EQ(panels.requests[0].title, "Save As");
  EXPECT_EQ(panels.requests[0].allowedExtension, "brevproject");
  // With a place chosen (the extension added) the project is titled there.
  panels.saveAnswers = {Answer::save};
  panels.savePaths = {dir.file("Kept")};
  // The quit asks, saves under the chosen name and closes in one go. The copied file has to reach
  // the new package on the way, because until now it lay only in the temporary one.
  EXPECT_TRUE(OpenDocuments::requestQuit());
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/AudioFiles/a.caf")));
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/MetaData.plist")));
  EXPECT_TRUE(OpenDocuments::documents().empty());
  // The close kept the confirmed copy in the saved package.
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/AudioFiles/a.caf")));
}

// "a" belongs to the saved state and "b" is copied in afterwards, so a close without saving has to
// tell them apart: b.caf goes, a.caf stays.
TEST_F(DocumentTest, DontSaveClosesAndDropsTheNewFilesAndRevertHandsTheProjectOver) {
  const std::string package = dir.file("Song.brevproject");
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"a"}, dir.path().string(), 0.1);
  ASSERT_TRUE(project);
  ASSERT_TRUE(project->saveDocument());
  // A clean start matters here: the edited state checked after the copy can then come only from
  // the copy.
  EXPECT_FALSE(project->isDocumentEdited());
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("b.wav"), 0.1));
  ASSERT_TRUE(brevtest::addProjectCopy(*project->docsListController(), dir.file("b.wav"), "b"));
  ASSERT_TRUE(project->isDocumentEdited());

  // Revert: declined changes nothing; accepted hands the project to the
  // reverter (the document controller, which closes and reopens it) and
  // reads nothing itself.
  std::vector<XAudioProjectDocument*> handedOver;
  // The handler is shared by the whole class and captures a local vector by reference, so it is
  // taken out again below, before the vector ends. It stores bare pointers and so does not keep
  // the project alive.
  XAudioProjectDocument::setRevertHandler([&](const Ref<XAudioProjectDocument>& p) { handedOver.push_back(p.get()); });
  // The answers are used in order: the first revert is declined, the second accepted.
  panels.revertAnswers = {false, true};
  EXPECT_FALSE(project->revertDocumentToSaved());
  EXPECT_TRUE(handedOver.empty());
  EXPECT_TRUE(project->revertDocumentToSaved());
  XAudioProjectDocument::setRevertHandler({});
  EXPECT_EQ(handedOver, (std::vector<XAudioProjectDocument*>{project.get()}));
  // Both items and the new file are still there after the accepted revert, because replacing the
  // project is the handler's work and the handler of this test only records.
  EXPECT_EQ(project->docsListController()->audioFileItems().size(), 2u);
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/b.caf"));

  // Set by hand, so that the save question below does not depend on what the accepted revert did
  // to the edited state.
  project->setProjectDirty(true);
  panels.saveAnswers = {Answer::dontSave};
  // The question is answered in canClose, and close follows only on a yes. The package is looked
  // at after both, when the unsaved copy must be gone.
  ASSERT_TRUE(project->canClose());
  project->close();
  EXPECT_FALSE(fs::exists(package + "/AudioFiles/b.caf"));
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/a.caf"));
  // The closed project must not stay behind as the current one, since that pointer is shared by
  // the whole class.
  EXPECT_FALSE(XAudioProjectDocument::currentAudioProject());
}

// The return value tells whether an item is enabled and the out parameter whether it is hidden.
// The two are independent: the rename group is off and hidden, the cut group off but visible.
TEST_F(DocumentTest, MenuCommandsOfTheProject) {
  Ref<XBrevaneAudioProjectDocument> project = makeRef<XBrevaneAudioProjectDocument>();
  // One variable serves both loops on purpose. It starts false, so the first call has to set it;
  // it is true when the second loop begins, so "cut:" has to clear it and cannot pass by leaving
  // it alone.
  bool hidden = false;
  for (const char* a : {"renameDocument:", "moveDocument:", "duplicateDocument:"}) {
    EXPECT_FALSE(project->validateMenuItem(a, &hidden)) << a;
    EXPECT_TRUE(hidden) << a;
  }
  // No editor in view: cut, copy and paste are off, shown.
  for (const char* a : {"cut:", "copy:", "paste:"}) {
    EXPECT_FALSE(project->validateMenuItem(a, &hidden)) << a;
    EXPECT_FALSE(hidden) << a;
  }
  EXPECT_TRUE(project->validateMenuItem("saveDocument:", &hidden));
}

namespace {

// Keeps the path of each call, so that no call, a call without a URL, noted as "(nil)", and a call
// with a folder can be told apart.
struct RecordingDelegate : XAudioProjectChoosenURLDelegate {
  void userChoseURL(XAudioProjectDocument* sender, const Ref<CfURL>& url, const CfRef&) override {
    calls.push_back(url ? url->path() : "(nil)");
    // The windows are hidden only while the choice is handled, so the state has to be read inside
    // the call; after chooseFolder returns it is false again.
    hiddenDuringCall = sender->pluginAndToolWindowsHidden();
  }
  std::vector<std::string> calls;
  bool hiddenDuringCall = false;
};

}  // namespace

// Three calls cover the paths: no delegate gives no panel, a delegate without a scripted folder
// gives a panel but no call, and a scripted folder gives one call.
TEST_F(DocumentTest, TheFolderPanelAsksOnlyForADelegateAndBringsTheWindowsBack) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  RecordingDelegate delegate;
  project->chooseFolder(nullptr, {}, nullptr);
  EXPECT_TRUE(panels.folderRequests.empty());
  project->chooseFolder(&delegate, {}, nullptr);
  ASSERT_EQ(panels.folderRequests.size(), 1u);
  // A null message selects the default text; the third call passes its own and finds it in the
  // request instead.
  EXPECT_EQ(panels.folderRequests[0].message, "Select a folder");
  EXPECT_EQ(panels.folderRequests[0].prompt, "Choose");
  EXPECT_TRUE(panels.folderRequests[0].canCreateDirectories);
  // A cancelled panel does not reach the delegate, not even with a null URL, yet the windows have
  // to come back on this path too.
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(project->pluginAndToolWindowsHidden());
  const std::string message = "Select the DDP folder";
  panels.folderPaths = {dir.path().string()};
  project->chooseFolder(&delegate, {}, &message);
  EXPECT_EQ(panels.folderRequests.back().message, message);
  ASSERT_EQ(delegate.calls.size(), 1u);
  // Both sides are normalised, so a doubled slash or a "." in one spelling does not count as
  // another folder.
  EXPECT_EQ(fs::path(delegate.calls[0]).lexically_normal(), dir.path().lexically_normal());
  EXPECT_TRUE(delegate.hiddenDuringCall);
  EXPECT_FALSE(project->pluginAndToolWindowsHidden());
  // The flag follows the second argument: false here, while the panel opened by chooseFolder
  // allowed new folders.
  EXPECT_FALSE(XAudioProjectDocument::chooseFolderPanel(nullptr, false).canCreateDirectories);
  project->dispose();
}

// The counter must rise once for the save as and stay there when the same location is set again.
TEST_F(DocumentTest, TheLocationFollowsTheFileURLAndIsAnnouncedOncePerChange) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  int posted = 0;
  // The observer is registered under this fixture's address, which is the key for removing it at
  // the end. It has to go before the test returns, because the block counts into a local variable.
  NotificationCenter::defaultCenter().addObserver(this, kXAudioProjectDocumentProjectFolderChanged, nullptr,
                                                  [&](const Notification&) { ++posted; });
  // Never written: no folders, nothing inside the package.
  EXPECT_FALSE(project->audioFilesFolderURL());
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(dir.file("x.caf")).get()));
  // Saved under a name: the package and its "AudioFiles" exist, announced once.
  const std::string package = dir.file("Song.brevproject");
  ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs));
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(fs::is_directory(package + "/AudioFiles"));
  // This is a new URL object with the same path, so the count stays at 1 only if locations are
  // compared by value and not by pointer.
  project->setFileURL(CfURL::fromFilePath(package, true));
  EXPECT_EQ(posted, 1);
  // Inside: a file directly in "AudioFiles" that exists.
  std::ofstream(package + "/AudioFiles/in.caf") << "x";
  fs::create_directories(package + "/AudioFiles/sub");
  std::ofstream(package + "/AudioFiles/sub/deep.caf") << "x";
  // Four cases draw the border: "in.caf" lies directly in the folder and exists, "sub/deep.caf"
  // exists but one level too deep, "gone.caf" has the right place but no file, and a null URL is
  // answered with no.
  EXPECT_TRUE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/in.caf").get()));
  EXPECT_FALSE(
      project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/sub/deep.caf").get()));
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/gone.caf").get()));
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(nullptr));
  // The single-file form reads back into a list.
  std::string error;
  // An empty result means failure, with the reason in the error text. The bytes must read back,
  // while three arbitrary bytes are refused by a false return.
  const std::vector<uint8_t> bytes = project->dataOfType(&error);
  ASSERT_FALSE(bytes.empty()) << error;
  EXPECT_TRUE(project->readFromData(bytes, &error)) << error;
  EXPECT_FALSE(project->readFromData({1, 2, 3}, &error));
  NotificationCenter::defaultCenter().removeObserversOf(this);
  project->dispose();
}

// The view's number decides whose undo manager the project answers: -1 keeps its own, 0 takes the
// mixer's and 1 the editor's. The checks follow each post directly, so the switch has to be done
// by the time post returns.
TEST_F(DocumentTest, MainViewSwitchesHandTheModulesUndoManagerToTheProject) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  // Taken before any switch, so that later checks compare with the very same object.
  const Ref<UndoManager> own = project->undoManager();
  auto switched = [](int64_t view) {
    // The view number travels as the notification's object, so a receiver has to check its type
    // before using it, which the dictionary posted below tries out.
    NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchedMainView,
                                             CfNumber::fromInt64(view));
  };
  switched(-1);
  EXPECT_EQ(project->undoManager(), own);
  // Not a number: ignored.
  NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchedMainView, CfDictionary::make(true));
  EXPECT_EQ(project->undoManager(), own);
  switched(0);
  EXPECT_EQ(project->undoManager(), list->audioMixer()->undoManager());
  switched(1);
  EXPECT_EQ(project->undoManager(), list->audioFileEditor()->undoManager());
  EXPECT_EQ(project->currentViewID(), 1);
  // In the batch processor's view a key-up reaches no module.
  switched(3);
  EXPECT_FALSE(project->keyUp({}, XKeyEvent{"a", 0}));
  // Every change of the list marks the project; a switch does not.
  project->setProjectDirty(false);
  // The mark was cleared just before, so if the project counted as edited now, only the view
  // switch could have done it.
  switched(0);
  EXPECT_FALSE(project->isDocumentEdited());
  // This notification carries no object; its arrival alone marks the project.
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectSetDirty, {});
  EXPECT_TRUE(project->isDocumentEdited());
  project->dispose();
}

namespace {

// A project window's controller that keeps one value of its view.
struct FakeWindowController : XAudioProjectMainWindowControllerInterface {
  int32_t currentViewID() const override { return 1; }
  // Stores the view's state under the controller's own key in the dictionary it is given and
  // reports through the flag that there is something to keep.
  bool prepareProjectRestore(CfDictionary* d, bool* has) override {
    *has = true;
    d->setObject("XAudioProjectMainWindowController", CfString::fromUTF8(viewState));
    return true;
  }
  bool projectRestore(const CfDictionary* d, bool* has) override {
    *has = true;
    // A missing entry or one that is no string gives null here and is noted as "(none)". An empty
    // "restored" therefore means that restore was not called at all.
    auto* s = dynamic_cast<CfString*>(d->objectForKey("XAudioProjectMainWindowController"));
    restored = s ? s->toUTF8() : "(none)";
    return true;
  }
  void setWindowFrameAutosaveName(const std::string& name) override { autosaveName = name; }
  void showWindow() override { shown = true; }
  // Counted rather than flagged, so that a test can demand exactly one resize.
  void setWindowFrameToMainScreen() override { ++screenFills; }
  void removeFileMenuItems(const std::vector<std::string>&) override {}
  void close() override {}
  std::string viewState = "split 120";
  std::string restored, autosaveName;
  bool shown = false;
  int screenFills = 0;
};

}  // namespace

// The text "split 120" makes the whole trip: from the first controller into the package, then
// through the reopened project into a second controller.
TEST_F(DocumentTest, TheWindowsStateIsSavedBesideTheListAndRestoredWhenTheWindowIsMade) {
  std::vector<Ref<FakeWindowController>> made;
  // The controllers are kept in order of creation: index 0 belongs to the first project, index 1
  // to the reopened one. The factory writes into this local vector, so it is uninstalled at the
  // end of the test.
  XAudioProjectMainWindowControllerInterface::installFactory([&](XAudioProjectDocument&) {
    made.push_back(makeRef<FakeWindowController>());
    return made.back();
  });
  const std::string package = dir.file("Song.brevproject");
  {
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    // The window controller has to exist before the save, because the view's state is fetched from
    // it while the package is written.
    project->makeWindowControllers();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs));
    project->dispose();
  }
  // Python's plistlib reads the file independently of the program. The object table of a keyed
  // archive is named "$objects", and the backslash keeps the shell from expanding it as a
  // variable. Only the strings are printed, as a Python list, which is why the searches below
  // include single quotes.
  const std::string keys = brevtest::outputOf(
      "/usr/bin/python3 -c \"import plistlib,sys; a=plistlib.load(open(sys.argv[1],'rb')); o=a['\\$objects'];"
      " print(sorted(x for x in o if isinstance(x,str)))\" '" +
      package + "/projectDocumentData.plist'");
  EXPECT_NE(keys.find("'XAudioProjectDocument'"), std::string::npos) << keys;
  EXPECT_NE(keys.find("'projectDocumentSupportWindowRestore'"), std::string::npos) << keys;
  EXPECT_NE(keys.find("'split 120'"), std::string::npos) << keys;

  Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(reopened);
  // The saved state is already loaded at this point but has no window to go to; it is passed on
  // once the controller has been made.
  ASSERT_TRUE(reopened->projectDocumentDictionary());
  reopened->makeWindowControllers();
  reopened->showWindows();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->restored, "split 120");
  // The package's path serves as the autosave name, so two projects in different places do not
  // share one window frame.
  EXPECT_EQ(made[1]->autosaveName, CfURL::fromFilePath(package, true)->path());
  EXPECT_TRUE(made[1]->shown);
  EXPECT_TRUE(reopened->supportWindowRestore());
  // Putting the saved state back is no change by the user and must not lead to a save question.
  EXPECT_FALSE(reopened->isDocumentEdited());
  // A dictionary without the document's entry restores nothing: 'iErr'.
  OSStatus error = 0;
  EXPECT_FALSE(reopened->projectRestore(CfDictionary::make(true).get(), &error));
  EXPECT_EQ(error, kCXErrIErr);
  reopened->dispose();
  XAudioProjectMainWindowControllerInterface::installFactory({});
}

namespace {

// The modifier source is a plain function that cannot capture anything, so the value it answers
// sits in a global. The test sets it for each case and puts it back to 0 at the end.
int gHeldModifiers = 0;
int heldModifiers() { return gHeldModifiers; }

// A list that counts the keys reaching it and takes none.
struct KeyCountingList : XAudioDocsListController {
  // Returning false means the key was not taken, so the caller sees the same as if nobody had been
  // asked; only the counter shows the delivery.
  bool keyDown(const CfRef&, const XKeyEvent&) override {
    ++downs;
    return false;
  }
  bool keyUp(const CfRef&, const XKeyEvent&) override {
    ++ups;
    return false;
  }
  int downs = 0, ups = 0;
};

// A layout that plays until it is paused.
struct PlayingLayout : XAudioCDLayout {
  PlayingLayout() : XAudioCDLayout(2, 0) {}
  bool isPlaying() const override { return playing; }
  // Counts every call, also one made while already stopped, so a needless pause shows up in the
  // number.
  void doPause() override {
    playing = false;
    ++pauses;
  }
  bool playing = true;
  int pauses = 0;
};

}  // namespace

// The keys are read and the question is asked inside init. No Alt gives mode 0 without an alert,
// Alt with the first button gives mode 1, and Alt with the second gives mode 2.
TEST_F(DocumentTest, AltHeldAtOpenAsksForRecoveryAndTheAnswerSetsTheModeUntilTheWindowIsUp) {
  struct Case {
    bool alt;
    int answer;
    int32_t mode;
  };
  XKeyboardUtilities::setModifierSource(&heldModifiers);
  for (const Case c : {Case{false, kAlertFirstButtonReturn, 0}, Case{true, kAlertFirstButtonReturn, 1},
                       Case{true, kAlertSecondButtonReturn, 2}}) {
    SCOPED_TRACE(testing::Message() << "alt " << c.alt << " answer " << c.answer);
    gHeldModifiers = c.alt ? static_cast<int>(Qt::AltModifier) : 0;
    // A new presenter for each case, so the count of alerts starts at zero. It has to stand before
    // init, which already needs the answer.
    brevtest::RecordingAlertPresenter alerts(c.answer);
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    EXPECT_EQ(XAudioProjectDocument::loadInRecoveryMode(), c.mode);
    if (c.alt) {
      ASSERT_EQ(alerts.alerts.size(), 1u);
      EXPECT_EQ(alerts.alerts[0].message, "Loading the Project in recovery mode");
      EXPECT_EQ(alerts.alerts[0].buttons,
                (std::vector<std::string>{"Load without any plug-in", "Ask before to load any plug-in"}));
    } else {
      EXPECT_TRUE(alerts.alerts.empty());
    }
    // Once loaded the mode is normal again; a recovered project counts as changed.
    project->showWindows();
    // The mode belongs to the class and not to one project, so a value left behind would reach the
    // next project opened.
    EXPECT_EQ(XAudioProjectDocument::loadInRecoveryMode(), 0);
    EXPECT_EQ(project->isDocumentEdited(), c.mode != 0);
    project->dispose();
  }
  // The global and the modifier source outlive this test; left as they are, the next project
  // opened would still see Alt held.
  gHeldModifiers = 0;
  XKeyboardUtilities::setModifierSource(nullptr);
}

// A project without a window, then one in the batch processor's view: in both cases the key ends
// up at the list.
TEST_F(DocumentTest, KeysNoModuleTakesFallBackToTheDocumentsList) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  auto list = makeRef<KeyCountingList>();
  project->setDocsListController(list);
  auto switched = [](int64_t view) {
    NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchedMainView,
                                             CfNumber::fromInt64(view));
  };
  // No window: no view, so no module; the list gets both.
  EXPECT_FALSE(project->keyDown({}, XKeyEvent{"q", 0}));
  EXPECT_FALSE(project->keyUp({}, XKeyEvent{"q", 0}));
  // The false returns above cannot tell a refused key from a lost one. The counts can: each event
  // arrived exactly once.
  EXPECT_EQ(list->downs, 1);
  EXPECT_EQ(list->ups, 1);
  switched(3);
  EXPECT_FALSE(project->keyUp({}, XKeyEvent{"q", 0}));
  // The switch to view 3 brought no module that takes the key, so the count goes from 1 to 2.
  EXPECT_EQ(list->ups, 2);
  // The real list takes no keys.
  Ref<XAudioDocsListController> plain = makeRef<XAudioDocsListController>();
  EXPECT_FALSE(plain->keyDown({}, XKeyEvent{"q", 0}));
  EXPECT_FALSE(plain->keyUp({}, XKeyEvent{"q", 0}));
  plain->dispose();
  project->dispose();
}

// The layout may play on in views 0 and 2 and on -1, while 1 and 3 stop it with a single pause.
TEST_F(DocumentTest, SwitchingToTheEditorOrTheBatchProcessorPausesAPlayingCDLayout) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  auto layout = makeRef<PlayingLayout>();
  Ref<XOutlineViewRootItem> root = list->rootItemByType(5);
  while (!root->children().empty()) root->removeChild(root->children().front().get());
  root->addChild(makeRef<XAudioDocsListAudioCDLayoutItem>(Ref<XAudioCDLayout>(layout)));
  ASSERT_EQ(list->audioCDLayout().get(), layout.get());
  auto switched = [](int64_t view) {
    NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchedMainView,
                                             CfNumber::fromInt64(view));
  };
  struct Case {
    int64_t view;
    bool paused;
  };
  for (const Case c : {Case{0, false}, Case{2, false}, Case{-1, false}, Case{1, true}, Case{3, true}}) {
    SCOPED_TRACE(c.view);
    // Reset for each case, because a case that pauses leaves the layout stopped and the next one
    // would have nothing to pause.
    layout->playing = true;
    layout->pauses = 0;
    switched(c.view);
    EXPECT_EQ(layout->pauses, c.paused ? 1 : 0);
    EXPECT_EQ(layout->playing, !c.paused);
  }
  // A stopped layout is not paused again.
  layout->playing = false;
  layout->pauses = 0;
  switched(1);
  // A pause sent without asking isPlaying first would give 1 here.
  EXPECT_EQ(layout->pauses, 0);
  project->dispose();
}

// Of the four combinations only setting and support together keep the frame; each of the other
// three fills the main screen once.
TEST_F(DocumentTest, TheLoadedProjectKeepsItsFrameOnlyWithRestoreOnBothSides) {
  Ref<FakeWindowController> made;
  XAudioProjectMainWindowControllerInterface::installFactory([&](XAudioProjectDocument&) {
    made = makeRef<FakeWindowController>();
    return Ref<XAudioProjectMainWindowControllerInterface>(made);
  });
  // The default manager is shared by the whole program, so the one found here is kept and put back
  // at the end.
  const Ref<XFrameworkManager> before = XFrameworkManager::defaultXFrameworkManager();
  auto settings = makeRef<XFrameworkManager>(2);
  XFrameworkManager::setDefaultXFrameworkManager(settings);
  struct Case {
    bool setting;
    bool support;
    bool fills;
  };
  for (const Case c :
       {Case{true, true, false}, Case{false, true, true}, Case{true, false, true}, Case{false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << " support " << c.support);
    settings->setRestoreProjectWindowSize(c.setting);
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    project->makeWindowControllers();
    ASSERT_TRUE(made);
    // A new project supports the restore from the start, so the other case has to be made. The
    // "XAudioProjectDocument" entry must be present, though empty: without it projectRestore fails
    // and the support flag would not be cleared.
    if (!c.support) {
      // A restore dictionary of an older package, without the flag.
      Ref<CfDictionary> d = CfDictionary::make(true);
      Ref<CfDictionary> e = CfDictionary::make(true);
      d->setObject("XAudioProjectDocument", e);
      ASSERT_TRUE(project->projectRestore(d.get(), nullptr));
      ASSERT_FALSE(project->supportWindowRestore());
    }
    project->showWindows();
    EXPECT_TRUE(made->shown);
    EXPECT_EQ(made->screenFills, c.fills ? 1 : 0);
    project->dispose();
    // Dropped so that the assertion in the next round cannot pass with the controller of this one.
    made = {};
  }
  XFrameworkManager::setDefaultXFrameworkManager(before);
  XAudioProjectMainWindowControllerInterface::installFactory({});
}
