// Every quit (the Quit command, closing the last window, SIGTERM) passes the
// document controller's question; Cancel keeps everything as it was, yes
// shuts down and empties the temporary folders.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "app/BREVApplication.h"
#include "app/BrevaneAppDelegate.h"
#include "app/RecordingDocumentController.h"
#include "app/XAppMainWindow.h"
#include "app/XAppStartupServices.h"
#include "audiofile/XAudioFileMasterFactory.h"
#include "core/XFrameworkManager.h"
#include "engine/XAudioDriver.h"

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
    ASSERT_TRUE(spinUntil([] { return app().mainWindow() && app().mainWindow()->isVisible(); }));
    // Something in each temporary folder, which only a real quit empties.
    leftovers.clear();
    for (Ref<CfURL> folder : {XAudioFileMasterFactory::tempFolderURL(), XAudioFileMasterFactory::tempOverviewFolderURL(),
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
  QAction* quitItem() const { return app().mainWindow()->menuBar()->findChild<QAction*>("quit"); }
};

TEST_F(QuitTest, TheQuitCommandAsksAndCancelChangesNothing) {
  Documents documents;
  launch();
  quitItem()->trigger();
  EXPECT_EQ(documents.calls, (std::vector<std::string>{"setupInstrumentsMenu", "applicationShouldTerminate"}));
  EXPECT_TRUE(running());
  EXPECT_TRUE(leftoversThere());
  EXPECT_TRUE(app().mainWindow()->isVisible());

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
  XAppMainWindow* window = app().mainWindow();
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

}  // namespace
