// Every quit (the Quit command, closing the last window, SIGTERM) passes the
// document controller's question; Cancel keeps everything as it was, yes
// shuts down and empties the temporary folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/BREVApplication.h"
#include "app/BrevaneAppDelegate.h"
#include "app/RecordingDocumentController.h"
#include "app/XAppMainWindow.h"
#include "app/XAppStartupServices.h"
#include "app/XPreferencesDLG.h"
#include "core/RecordingAlertPresenter.h"
#include "project/ProjectTestSupport.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindow.h"
#include "project/gui/XDocumentController.h"
#include "support/TempDir.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/controls/XAlert.h"

namespace fs = std::filesystem;

namespace {

BREVApplication& app() {
  static int argc = 1;
  static char name[] = "brev_app_shell_tests";
  static char* argv[] = {name, nullptr};
  static BREVApplication* a = [] {
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", ("brev-none-" + std::to_string(getpid())).c_str(), 1);
    auto* made = new BREVApplication(argc, argv);
    BrevaneAppDelegate::initializeClass();
    return made;
  }();
  return *a;
}

// Answers Cancel until the test says otherwise; a project is open.
struct Documents : brevtest::RecordingDocumentController {
  Documents() {
    hasProject = true;
    reply = TerminateReply::cancel;
  }
};

template <class Pred>
bool spinUntil(Pred pred, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QTest::qWait(10);
  return pred();
}

struct QuitTest : ::testing::Test {
  XAppStartupServices services;
  std::unique_ptr<BrevaneAppDelegate> delegate;
  std::vector<fs::path> leftovers;
  brevtest::TempDir dir;

  void SetUp() override {
    app();
    XFrameworkManagerServices::install(&services);
  }
  void TearDown() override {
    if (!app().isTerminated()) {
      XAppDocumentController::install(nullptr);
      app().terminate();
    }
    app().setDelegate(nullptr);
    delegate.reset();
    XFrameworkManagerServices::install(nullptr);
  }
  void launch() {
    delegate = std::make_unique<BrevaneAppDelegate>();
    app().setDelegate(delegate.get());
    ASSERT_TRUE(app().launch({}));
    ASSERT_TRUE(spinUntil([] { return app().mainMenuHost() && app().mainMenuHost()->isVisible(); }));
    // Something in each temporary folder, which only a real quit empties.
    leftovers.clear();
    for (Ref<CfURL> folder :
         {XAudioFileMasterFactory::tempFolderURL(), XAudioFileMasterFactory::tempOverviewFolderURL(),
          XAudioFileMasterFactory::tempProjectFolderURL()}) {
      leftovers.push_back(fs::path(folder->path()) / "left.tmp");
      std::ofstream(leftovers.back()) << "x";
    }
  }
  bool running() const {
    return !app().isTerminated() && XFrameworkManager::defaultXFrameworkManager() &&
           XAudioDriver::currentAudioDriver() && XAudioDriver::currentAudioDriver()->isRunning();
  }
  bool leftoversThere() const {
    for (const fs::path& p : leftovers)
      if (!fs::exists(p)) return false;
    return true;
  }
  bool leftoversGone() const {
    for (const fs::path& p : leftovers)
      if (fs::exists(p)) return false;
    return true;
  }
  QAction* quitItem() const { return app().mainMenu()->findChild<QAction*>("quit"); }
};

TEST_F(QuitTest, TheQuitCommandAsksAndCancelChangesNothing) {
  Documents documents;
  launch();
  quitItem()->trigger();
  EXPECT_EQ(documents.calls, (std::vector<std::string>{"setupInstrumentsMenu", "applicationShouldTerminate"}));
  EXPECT_TRUE(running());
  EXPECT_TRUE(leftoversThere());
  EXPECT_TRUE(app().mainMenuHost()->isVisible());

  documents.reply = XAppDocumentController::TerminateReply::now;
  quitItem()->trigger();
  EXPECT_TRUE(app().isTerminated());
  EXPECT_EQ(documents.calls.back(), "applicationWillTerminate");
  EXPECT_FALSE(XFrameworkManager::defaultXFrameworkManager());
  EXPECT_FALSE(XAudioDriver::currentAudioDriver());
  EXPECT_TRUE(leftoversGone());
}

TEST_F(QuitTest, ClosingTheLastWindowIsAQuit) {
  Documents documents;
  launch();
  // No project window: the shell's own window holds the menu.
  XAppMainWindow* window = app().mainWindow();
  ASSERT_EQ(app().mainMenuHost(), window);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(running());
  EXPECT_TRUE(leftoversThere());
  documents.reply = XAppDocumentController::TerminateReply::now;
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(app().isTerminated());
  EXPECT_TRUE(leftoversGone());
}

TEST_F(QuitTest, SigtermIsAQuitThroughTheEventLoop) {
  Documents documents;
  launch();
  const size_t asked = documents.calls.size();
  ASSERT_EQ(::kill(getpid(), SIGTERM), 0);
  ASSERT_TRUE(spinUntil([&] { return documents.calls.size() > asked; }));
  EXPECT_EQ(documents.calls.back(), "applicationShouldTerminate");
  EXPECT_TRUE(running());
  documents.reply = XAppDocumentController::TerminateReply::now;
  ASSERT_EQ(::kill(getpid(), SIGTERM), 0);
  ASSERT_TRUE(spinUntil([] { return app().isTerminated(); }));
  EXPECT_TRUE(leftoversGone());
}

// Sends SIGTERM from inside a start-up step, while the splash serves events.
struct SignallingServices : XAppStartupServices {
  OSStatus start(Service s) override {
    if (s == Service::keyCmdsManager) {
      ::kill(getpid(), SIGTERM);
      // Let the notifier see it, as the splash's pass would.
      QCoreApplication::processEvents();
      terminatedInside = app().isTerminated();
    }
    return XAppStartupServices::start(s);
  }
  bool terminatedInside = true;
};

TEST_F(QuitTest, ASigtermDuringTheStartUpIsAskedOnceTheStartUpHasFinished) {
  SignallingServices signalling;
  XFrameworkManagerServices::install(&signalling);
  Documents documents;
  documents.reply = XAppDocumentController::TerminateReply::now;
  delegate = std::make_unique<BrevaneAppDelegate>();
  app().setDelegate(delegate.get());
  ASSERT_TRUE(app().launch({}));
  EXPECT_FALSE(signalling.terminatedInside) << "nothing is torn down under the start-up";
  EXPECT_TRUE(XAudioDriver::currentAudioDriver() && XAudioDriver::currentAudioDriver()->isRunning());
  ASSERT_TRUE(spinUntil([] { return app().isTerminated(); }));
  EXPECT_EQ(std::count(documents.calls.begin(), documents.calls.end(), "applicationShouldTerminate"), 1);
  EXPECT_FALSE(XAudioDriver::currentAudioDriver());
}

TEST_F(QuitTest, WithoutADocumentControllerAQuitTerminatesAtOnce) {
  launch();
  quitItem()->trigger();
  EXPECT_TRUE(app().isTerminated());
  EXPECT_TRUE(leftoversGone());
}

// How many main menus the application's windows hold, once the ones
// replaced have gone.
int mainMenus() {
  QTest::qWait(20);
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += int(w->findChildren<QMenuBar*>("mainMenu").size());
  return n;
}

// Help and the update check say so when their address is not set (the default).
TEST_F(QuitTest, HelpAndTheUpdateCheckSayWhenNoAddressIsSet) {
  Documents documents;
  launch();
  brevtest::RecordingAlertPresenter alerts;
  const struct {
    const char* item;
    const char* message;
    const char* key;
  } cases[] = {
      {"showHelp", "There is no help page to open.", "kBrevaneHelpURL"},
      {"checkForUpdates", "It was not possible to check for updates.", "kBrevaneVersionFileURL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    alerts.alerts.clear();
    app().mainMenu()->findChild<QAction*>(c.item)->trigger();
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].message, c.message);
    EXPECT_NE(alerts.alerts[0].informativeText.find("address is set in the settings"), std::string::npos);
    EXPECT_NE(alerts.alerts[0].informativeText.find(c.key), std::string::npos);
  }
}

// With the real document controller the main menu is the project window's
// menu bar; its keys work from any window; once the project window has
// closed the shell's own window holds it until a project opens again.
TEST_F(QuitTest, TheMainMenuLivesInTheProjectWindow) {
  brevtest::ScriptedPanels panels;
  launch();
  auto* project = dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost());
  ASSERT_TRUE(project) << "an untitled project's window";
  EXPECT_TRUE(project->isVisible());
  EXPECT_EQ(project->menuBar(), app().mainMenu());
  EXPECT_FALSE(app().mainWindow() && app().mainWindow()->isVisible());
  EXPECT_EQ(mainMenus(), 1);
  for (const char* menu : {"fileMenu", "viewMenu", "plugInsMenu", "settingsMenu", "helpMenu"})
    EXPECT_TRUE(app().mainMenu()->findChild<QMenu*>(menu)) << menu;

  // Save As and Save typed in another window act on the current project.
  QWidget elsewhere;
  elsewhere.resize(200, 100);
  elsewhere.show();
  elsewhere.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, 2000));
  const fs::path saved = fs::path(dir.path()) / "Saved.brevproject";
  panels.savePaths.push_back(saved.string());
  QTest::keyClick(&elsewhere, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(panels.requests.size(), 1u);
  EXPECT_EQ(panels.requests[0].title, "Save As");
  ASSERT_TRUE(fs::is_regular_file(saved / "MetaData.plist"));
  // Every save writes the archive anew.
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat((saved / "MetaData.plist").c_str(), &before), 0);
  QTest::keyClick(&elsewhere, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(::stat((saved / "MetaData.plist").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "saved in place, no panel";
  EXPECT_EQ(panels.requests.size(), 1u);

  // The project window closes (another window stays): the shell's window takes the menu.
  panels.saveAnswers.push_back(DocumentPanels::SaveChangesAnswer::dontSave);
  EXPECT_TRUE(project->close());
  ASSERT_TRUE(spinUntil([] { return app().mainWindow() && app().mainWindow()->isVisible(); }));
  EXPECT_EQ(app().mainMenuHost(), app().mainWindow());
  EXPECT_EQ(mainMenus(), 1);
  EXPECT_FALSE(app().isTerminated());

  // A new project's window takes it back (the one-project question, if
  // asked, answered OK).
  brevtest::RecordingAlertPresenter alerts;
  app().mainMenu()->findChild<QAction*>("newProject")->trigger();
  ASSERT_TRUE(spinUntil([] { return dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost()); }));
  EXPECT_TRUE(spinUntil([] { return !app().mainWindow()->isVisible(); }));
  EXPECT_EQ(mainMenus(), 1);
  // Its Quit closes the project before the shut-down.
  quitItem()->trigger();
  EXPECT_TRUE(app().isTerminated());
  EXPECT_TRUE(XDocumentController::sharedDocumentController() == nullptr ||
              XDocumentController::sharedDocumentController()->documents().empty());
}

}  // namespace

TEST_F(QuitTest, ANewProjectOverTheOnlyWindowIsNoQuit) {
  brevtest::ScriptedPanels panels;
  launch();
  QPointer<QWidget> first = dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost());
  ASSERT_TRUE(first);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != first && w->isVisible()) w->hide();
  // An edited project: Don't Save, asked once. Its window goes away
  // without a person closing it.
  Ref<XAudioProjectDocument> edited = XAudioProjectDocument::currentAudioProject();
  ASSERT_TRUE(edited);
  edited->setProjectDirty(true);
  edited = {};
  panels.saveAnswers.push_back(DocumentPanels::SaveChangesAnswer::dontSave);
  brevtest::RecordingAlertPresenter alerts;
  app().mainMenu()->findChild<QAction*>("newProject")->trigger();
  EXPECT_FALSE(app().isTerminated());
  EXPECT_EQ(panels.asked, std::vector<std::string>{"save Untitled"});
  ASSERT_TRUE(spinUntil([&first] {
    auto* host = dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost());
    return host && host != first.data() && host->isVisible();
  }));
  EXPECT_TRUE(running());
  EXPECT_TRUE(leftoversThere());
  quitItem()->trigger();
  EXPECT_TRUE(app().isTerminated());
}

// File > Open from the project window's own menu, a package that cannot be
// read: the project closes (its window, which holds the menu, hides) and the
// refusal runs a modal alert while the menu's click is still being handled.
// The menu moves only once that click is over.
TEST_F(QuitTest, ARefusedPackageOpenedFromTheProjectWindowsMenuKeepsTheMenuUntilItsClickIsOver) {
  brevtest::ScriptedPanels panels;
  panels.saveAnswers.push_back(DocumentPanels::SaveChangesAnswer::dontSave);
  launch();
  if (!dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost())) {
    brevtest::RecordingAlertPresenter quiet;
    app().mainMenu()->findChild<QAction*>("newProject")->trigger();
  }
  ASSERT_TRUE(spinUntil([] { return dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost()); }));
  const fs::path broken = fs::path(dir.path()) / "Broken.brevproject";
  fs::create_directories(broken);
  std::ofstream(broken / "MetaData.plist") << "not a property list";
  XDocumentController::setAskBeforeClosing(true);
  XAlertPresenter* before = XAlertPresenter::Installed();
  XAlert::installPresenter();

  QPointer<QMenuBar> bar = app().mainMenu();
  QPointer<QMenu> file = bar->findChild<QMenu*>("fileMenu");
  QAction* open = bar->findChild<QAction*>("openFile");
  ASSERT_TRUE(file && open);
  // The panel takes the package; OK to the close question; under the
  // refusal the menu is looked at, then the refusal is closed.
  std::vector<std::string> asked;
  bool menuGoneUnderTheAlert = false;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    QFileDialog* panel = nullptr;
    QMessageBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (auto* p = qobject_cast<QFileDialog*>(top)) panel = p;
      if (auto* b = qobject_cast<QMessageBox*>(top)) box = b;
    }
    if (panel) {
      // The person types the package's path and takes it.
      auto* field = panel->findChild<QLineEdit*>("fileNameEdit");
      if (!field) return;
      field->setText(QString::fromStdString(broken.string()));
      QMetaObject::invokeMethod(panel, "accept");
    } else if (box) {
      asked.push_back(box->text().toStdString());
      if (box->text().startsWith("Sorry")) menuGoneUnderTheAlert = file.isNull() || bar.isNull();
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == "OK") return QTest::mouseClick(b, Qt::LeftButton);
    }
  });
  person.start(100);
  ASSERT_TRUE(open->isEnabled());
  ASSERT_TRUE(XDocumentController::sharedDocumentController());
  open->trigger();
  person.stop();
  XAlertPresenter::Install(before);

  ASSERT_EQ(asked.size(), 2u) << (asked.empty() ? "" : asked[0]);
  EXPECT_NE(asked[0].find("It is necessary to close the current project"), std::string::npos) << asked[0];
  EXPECT_EQ(asked[1], "Sorry, it was not possible to load the file.");
  EXPECT_FALSE(menuGoneUnderTheAlert) << "the menu was freed inside its own click";
  // Back in the application's loop the menu moves to the shell's window.
  ASSERT_TRUE(spinUntil([] { return app().mainWindow() && app().mainWindow()->isVisible(); }));
  EXPECT_EQ(app().mainMenuHost(), app().mainWindow());
  EXPECT_EQ(mainMenus(), 1);
  EXPECT_TRUE(running());
}

// Only what a project saves marks it changed: OK in the preferences and a
// file's tab closed with its close button leave it as it was, and the quit
// asks nothing.
TEST_F(QuitTest, ThePreferencesOKAndATabsCloseLeaveTheProjectAsItWas) {
  brevtest::ScriptedPanels panels;
  launch();
  auto* window = dynamic_cast<XAudioProjectMainWindow*>(app().mainMenuHost());
  ASSERT_TRUE(window);
  Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject();
  ASSERT_TRUE(project);
  // The title's mark is the window's modified state.
  auto marked = [&] { return project->isDocumentEdited() || window->isWindowModified(); };
  auto title = [&] { return window->windowTitle().remove(QStringLiteral("[*]")).toStdString(); };
  ASSERT_FALSE(marked());

  // Settings > Preferences..., OK, on the untitled project.
  bool shown = false;
  QTimer::singleShot(0, [&shown] {
    auto* dlg = dynamic_cast<XPreferencesDLG*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    shown = true;
    QTest::mouseClick(dlg->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  app().mainMenu()->findChild<QAction*>("preferences")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(marked());

  // A file opened into the editor as File > Open does, the project saved.
  const fs::path wav = fs::path(dir.path()) / "tone.wav";
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth 0.5 sine 440").c_str()), 0);
  Ref<XAudioDocsListController> list = project->docsListController();
  ASSERT_TRUE(list && list->loadAudioFileIntoAudioEditorByURL(CfURL::fromFilePath(wav.string()).get()));
  project->setProjectDirty(false);
  panels.savePaths.push_back((fs::path(dir.path()) / "Saved.brevproject").string());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, 2000));
  QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(panels.requests.size(), 1u) << "the save panel of the untitled project";
  ASSERT_TRUE(spinUntil([&] { return title() == "Saved" && !marked(); })) << title();

  // Its tab closed with the tab's close button.
  QWidget* tab = nullptr;
  for (QWidget* item : window->findChildren<QWidget*>(QStringLiteral("XTabItemViewController")))
    if (auto* b = item->findChild<QAbstractButton*>(QStringLiteral("itemButton")); b && b->text() == "tone") tab = item;
  ASSERT_TRUE(tab) << "the file's tab";
  auto* close = tab->findChild<QAbstractButton*>(QStringLiteral("closeButton"));
  ASSERT_TRUE(close);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(tab, &enter);
  ASSERT_TRUE(close->isVisible());
  QTest::mouseClick(close, Qt::LeftButton);
  ASSERT_TRUE(spinUntil([&] { return list->audioFileEditor()->audioFilePlayerList().empty(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(marked());
  EXPECT_EQ(title(), "Saved");

  project = {};
  quitItem()->trigger();
  EXPECT_TRUE(app().isTerminated());
  EXPECT_TRUE(panels.asked.empty()) << panels.asked.front();
}
