// The document framework through the project document: an untitled
// project written into the temporary projects folder stays untitled and is
// asked about; the save question's three answers; quitting refused by one
// document keeps every document open; revert asks, then reads the package
// again and drops what entered it since.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "audiofile/XAudioFileFactory.h"
#include "core/XKeyEvent.h"
#include "mixer/XAudioMixer.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UndoManager.h"
#include "core/CXException.h"
#include "platform/corefoundation/CfString.h"
#include "project/XAudioProjectChoosenURLDelegate.h"
#include "project/XAudioProjectMainWindowControllerInterface.h"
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

struct DocumentTest : ::testing::Test {
  void SetUp() override { brevtest::useDataHome(dir.file("share")); }
  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  brevtest::ScriptedPanels panels;
};

}  // namespace

TEST_F(DocumentTest, ANewProjectInTheTemporaryFolderStaysUntitledSoSaveAsksWhere) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  XAudioProjectDocument::setCurrentAudioProject(project);
  const std::string temp = dir.file("tmpprojects/Untitled.brevproject");
  fs::create_directories(fs::path(temp).parent_path());
  ASSERT_TRUE(project->writeUntitledPackage(CfURL::fromFilePath(temp, true).get()));
  EXPECT_TRUE(fs::exists(temp + "/MetaData.plist"));
  EXPECT_FALSE(project->fileURL());
  EXPECT_EQ(project->displayName(), "Untitled");
  EXPECT_EQ(project->projectURL()->path(), CfURL::fromFilePath(temp, true)->path());
  // Files of the new project go into the temporary package.
  const std::string wav = dir.file("a.wav");
  ASSERT_TRUE(brevtest::makeSoxFile(wav, 0.1));
  ASSERT_TRUE(brevtest::addProjectCopy(*project->docsListController(), wav, "a"));
  EXPECT_TRUE(fs::exists(temp + "/AudioFiles/a.caf"));
  EXPECT_TRUE(project->isDocumentEdited());

  // Closing asks; Cancel keeps it open, and a quit is refused.
  OpenDocuments::add(project);
  panels.saveAnswers = {Answer::cancel};
  EXPECT_FALSE(OpenDocuments::requestQuit());
  EXPECT_EQ(panels.asked, std::vector<std::string>{"save Untitled"});
  EXPECT_EQ(OpenDocuments::documents().size(), 1u);
  // Save runs the save-as panel; a cancelled panel saves nothing.
  panels.saveAnswers = {Answer::save};
  EXPECT_FALSE(project->canClose());
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_EQ(panels.requests[0].title, "Save As");
  EXPECT_EQ(panels.requests[0].allowedExtension, "brevproject");
  // With a place chosen (the extension added) the project is titled there.
  panels.saveAnswers = {Answer::save};
  panels.savePaths = {dir.file("Kept")};
  EXPECT_TRUE(OpenDocuments::requestQuit());
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/AudioFiles/a.caf")));
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/MetaData.plist")));
  EXPECT_TRUE(OpenDocuments::documents().empty());
  // The close kept the confirmed copy in the saved package.
  EXPECT_TRUE(fs::exists(dir.file("Kept.brevproject/AudioFiles/a.caf")));
}

TEST_F(DocumentTest, DontSaveClosesAndDropsTheNewFilesAndRevertReadsThePackageAgain) {
  const std::string package = dir.file("Song.brevproject");
  Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"a"}, dir.path().string(), 0.1);
  ASSERT_TRUE(project);
  ASSERT_TRUE(project->saveDocument());
  EXPECT_FALSE(project->isDocumentEdited());
  ASSERT_TRUE(brevtest::makeSoxFile(dir.file("b.wav"), 0.1));
  ASSERT_TRUE(brevtest::addProjectCopy(*project->docsListController(), dir.file("b.wav"), "b"));
  ASSERT_TRUE(project->isDocumentEdited());

  // Revert: declined changes nothing; accepted reads the package again and
  // the copy that entered since the save goes.
  panels.revertAnswers = {false, true};
  EXPECT_FALSE(project->revertDocumentToSaved());
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/b.caf"));
  EXPECT_TRUE(project->revertDocumentToSaved());
  EXPECT_FALSE(project->isDocumentEdited());
  EXPECT_EQ(project->docsListController()->audioFileItems().size(), 1u);
  EXPECT_FALSE(fs::exists(package + "/AudioFiles/b.caf"));

  ASSERT_TRUE(brevtest::addProjectCopy(*project->docsListController(), dir.file("b.wav"), "b"));
  panels.saveAnswers = {Answer::dontSave};
  ASSERT_TRUE(project->canClose());
  project->close();
  EXPECT_FALSE(fs::exists(package + "/AudioFiles/b.caf"));
  EXPECT_TRUE(fs::exists(package + "/AudioFiles/a.caf"));
  EXPECT_FALSE(XAudioProjectDocument::currentAudioProject());
}

TEST_F(DocumentTest, MenuCommandsOfTheProject) {
  Ref<XBrevaneAudioProjectDocument> project = makeRef<XBrevaneAudioProjectDocument>();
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

struct RecordingDelegate : XAudioProjectChoosenURLDelegate {
  void userChoseURL(XAudioProjectDocument* sender, const Ref<CfURL>& url, const CfRef&) override {
    calls.push_back(url ? url->path() : "(nil)");
    hiddenDuringCall = sender->pluginAndToolWindowsHidden();
  }
  std::vector<std::string> calls;
  bool hiddenDuringCall = false;
};

}  // namespace

TEST_F(DocumentTest, TheFolderPanelAsksOnlyForADelegateAndBringsTheWindowsBack) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  RecordingDelegate delegate;
  project->chooseFolder(nullptr, {}, nullptr);
  EXPECT_TRUE(panels.folderRequests.empty());
  project->chooseFolder(&delegate, {}, nullptr);
  ASSERT_EQ(panels.folderRequests.size(), 1u);
  EXPECT_EQ(panels.folderRequests[0].message, "Select a folder");
  EXPECT_EQ(panels.folderRequests[0].prompt, "Choose");
  EXPECT_TRUE(panels.folderRequests[0].canCreateDirectories);
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(project->pluginAndToolWindowsHidden());
  const std::string message = "Select the DDP folder";
  panels.folderPaths = {dir.path().string()};
  project->chooseFolder(&delegate, {}, &message);
  EXPECT_EQ(panels.folderRequests.back().message, message);
  ASSERT_EQ(delegate.calls.size(), 1u);
  EXPECT_EQ(fs::path(delegate.calls[0]).lexically_normal(), dir.path().lexically_normal());
  EXPECT_TRUE(delegate.hiddenDuringCall);
  EXPECT_FALSE(project->pluginAndToolWindowsHidden());
  EXPECT_FALSE(XAudioProjectDocument::chooseFolderPanel(nullptr, false).canCreateDirectories);
  project->dispose();
}

TEST_F(DocumentTest, TheLocationFollowsTheFileURLAndIsAnnouncedOncePerChange) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  int posted = 0;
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
  project->setFileURL(CfURL::fromFilePath(package, true));
  EXPECT_EQ(posted, 1);
  // Inside: a file directly in "AudioFiles" that exists.
  std::ofstream(package + "/AudioFiles/in.caf") << "x";
  fs::create_directories(package + "/AudioFiles/sub");
  std::ofstream(package + "/AudioFiles/sub/deep.caf") << "x";
  EXPECT_TRUE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/in.caf").get()));
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/sub/deep.caf").get()));
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(CfURL::fromFilePath(package + "/AudioFiles/gone.caf").get()));
  EXPECT_FALSE(project->isAudioFileURLIntoProjectBundle(nullptr));
  // The single-file form reads back into a list.
  std::string error;
  const std::vector<uint8_t> bytes = project->dataOfType(&error);
  ASSERT_FALSE(bytes.empty()) << error;
  EXPECT_TRUE(project->readFromData(bytes, &error)) << error;
  EXPECT_FALSE(project->readFromData({1, 2, 3}, &error));
  NotificationCenter::defaultCenter().removeObserversOf(this);
  project->dispose();
}

TEST_F(DocumentTest, MainViewSwitchesHandTheModulesUndoManagerToTheProject) {
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
  ASSERT_TRUE(project);
  Ref<XAudioDocsListController> list = project->docsListController();
  const Ref<UndoManager> own = project->undoManager();
  auto switched = [](int64_t view) {
    NotificationCenter::defaultCenter().post(kXAudioProjectMainViewControllerSwitchedMainView, CfNumber::fromInt64(view));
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
  switched(0);
  EXPECT_FALSE(project->isDocumentEdited());
  NotificationCenter::defaultCenter().post(kXAudioProjectDocumentProjectSetDirty, {});
  EXPECT_TRUE(project->isDocumentEdited());
  project->dispose();
}

namespace {

// A project window's controller that keeps one value of its view.
struct FakeWindowController : XAudioProjectMainWindowControllerInterface {
  int32_t currentViewID() const override { return 1; }
  bool prepareProjectRestore(CfDictionary* d, bool* has) override {
    *has = true;
    d->setObject("XAudioProjectMainWindowController", CfString::fromUTF8(viewState));
    return true;
  }
  bool projectRestore(const CfDictionary* d, bool* has) override {
    *has = true;
    auto* s = dynamic_cast<CfString*>(d->objectForKey("XAudioProjectMainWindowController"));
    restored = s ? s->toUTF8() : "(none)";
    return true;
  }
  void setWindowFrameAutosaveName(const std::string& name) override { autosaveName = name; }
  void showWindow() override { shown = true; }
  void close() override {}
  std::string viewState = "split 120";
  std::string restored, autosaveName;
  bool shown = false;
};

}  // namespace

TEST_F(DocumentTest, TheWindowsStateIsSavedBesideTheListAndRestoredWhenTheWindowIsMade) {
  std::vector<Ref<FakeWindowController>> made;
  XAudioProjectMainWindowControllerInterface::installFactory([&](XAudioProjectDocument&) {
    made.push_back(makeRef<FakeWindowController>());
    return made.back();
  });
  const std::string package = dir.file("Song.brevproject");
  {
    Ref<XAudioProjectDocument> project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    project->makeWindowControllers();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(project->saveToURL(CfURL::fromFilePath(package, true).get(), Document::SaveOperation::saveAs));
    project->dispose();
  }
  const std::string keys = brevtest::outputOf(
      "/usr/bin/python3 -c \"import plistlib,sys; a=plistlib.load(open(sys.argv[1],'rb')); o=a['\\$objects'];"
      " print(sorted(x for x in o if isinstance(x,str)))\" '" + package + "/projectDocumentData.plist'");
  EXPECT_NE(keys.find("'XAudioProjectDocument'"), std::string::npos) << keys;
  EXPECT_NE(keys.find("'projectDocumentSupportWindowRestore'"), std::string::npos) << keys;
  EXPECT_NE(keys.find("'split 120'"), std::string::npos) << keys;

  Ref<XAudioProjectDocument> reopened = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get());
  ASSERT_TRUE(reopened);
  ASSERT_TRUE(reopened->projectDocumentDictionary());
  reopened->makeWindowControllers();
  reopened->showWindows();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1]->restored, "split 120");
  EXPECT_EQ(made[1]->autosaveName, CfURL::fromFilePath(package, true)->path());
  EXPECT_TRUE(made[1]->shown);
  EXPECT_TRUE(reopened->supportWindowRestore());
  EXPECT_FALSE(reopened->isDocumentEdited());
  // A dictionary without the document's entry restores nothing: 'iErr'.
  OSStatus error = 0;
  EXPECT_FALSE(reopened->projectRestore(CfDictionary::make(true).get(), &error));
  EXPECT_EQ(error, kCXErrIErr);
  reopened->dispose();
  XAudioProjectMainWindowControllerInterface::installFactory({});
}
