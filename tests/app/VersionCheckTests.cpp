// The check for a newer version against a real web server (Python's), its
// comparisons and reports, and the about window.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "app/XAboutDLG.h"
#include "app/XAppVersionCheckNetwork.h"
#include "app/XAppVersionUpdateDLG.h"
#include "app/XKeyboardManager.h"
#include "core/RecordingAlertPresenter.h"
#include "core/XAppGlobals.h"
#include "core/XFrameworkManager.h"
#include "core/XURLOpener.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

struct RecordingOpener : XURLOpener {
  std::vector<std::string> opened;
  RecordingOpener() { XURLOpener::install(this); }
  ~RecordingOpener() override { XURLOpener::install(nullptr); }
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

// The network services, with the update dialog recorded instead of shown.
struct RecordingNetwork : XAppVersionCheckNetwork {
  std::vector<std::string> dialogs;
  void runUpdateDialog(const std::string& message, const std::string&, const std::string&) override {
    dialogs.push_back(message);
  }
};

// Holds the completion until the test lets it run.
struct HeldDownload : XAppVersionCheckServices {
  Completion pending;
  std::vector<std::string> dialogs;
  void download(const std::string&, double, Completion done) override { pending = std::move(done); }
  void runUpdateDialog(const std::string& message, const std::string&, const std::string&) override {
    dialogs.push_back(message);
  }
};

struct VersionCheckTest : ::testing::Test {
  Ref<XFrameworkManager> manager;
  brevtest::RecordingAlertPresenter alerts;

  void SetUp() override {
    brevtest::shellApp();
    XAppGlobals::appGlobals()->setAppName("Brevane");
    XAppGlobals::appGlobals()->setAppNumVersion(makeRef<XAppNumVersion>(5, 2, 1, "", 0));
    manager = makeRef<XFrameworkManager>();
  }
  void TearDown() override {
    XAppVersionCheckServices::install(nullptr);
    XAppGlobals::appGlobals()->setUrlLastVersion("");
  }
  // Runs the event loop until pred holds or two seconds pass.
  template <class Pred>
  static bool spinUntil(Pred pred, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QTest::qWait(10);
    return pred();
  }
};

TEST_F(VersionCheckTest, TheDownloadedNumberIsComparedFieldByFieldWithTheRunningVersion) {
  struct Case {
    const char* file;
    int outcome;
  } cases[] = {{"05.02.02", 1}, {"05.02.01", 0}, {"5.2.2", 0}, {"06.00.00", 1}, {"not a number", 0}, {"", -1}};
  for (const Case& c : cases) {
    manager->setVersionUpdateIsAvailable(-1);
    manager->versionFileDownloaded(true, c.file);
    EXPECT_EQ(manager->versionUpdateIsAvailable(), c.outcome) << c.file;
  }
  manager->versionFileDownloaded(false, "");
  EXPECT_EQ(manager->versionUpdateIsAvailable(), -1);
  EXPECT_EQ(manager->webAppVersion(), "0");
}

TEST_F(VersionCheckTest, TheVersionIsShownWithoutLeadingZerosAndEmptyFields) {
  const std::pair<const char*, const char*> cases[] = {{"05.02.02", "5.2.2"},
                                                       {"05.03.00", "5.3"},
                                                       {"05.03.00.7", "5.3 build 7"},
                                                       {"05.03.01.0", "5.3.1"},
                                                       {"5.3", "5.3"}};
  for (auto [file, shown] : cases) {
    manager->setWebAppVersion(file);
    EXPECT_EQ(manager->webAppVersionToString(), shown) << file;
  }
}

// Python's web server on a free local port, serving one folder.
struct WebServer {
  pid_t pid = -1;
  quint16 port = 0;
  explicit WebServer(const std::string& folder) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    port = probe.serverPort();
    probe.close();
    std::string portText = std::to_string(port);
    const char* argv[] = {"/usr/bin/python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                          "--directory", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 200; ++i) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, port);
      if (s.waitForConnected(50)) return;
      QTest::qWait(20);
    }
  }
  ~WebServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string url(const char* file) const { return "http://127.0.0.1:" + std::to_string(port) + "/" + file; }
};

TEST_F(VersionCheckTest, ANewerVersionOnTheServerOpensTheUpdateDialog) {
  brevtest::TempDir dir;
  std::ofstream(dir.path() / "version.txt") << "05.02.02";
  std::ofstream(dir.path() / "same.txt") << "05.02.01";
  WebServer server(dir.path().string());
  RecordingNetwork network;
  XAppVersionCheckServices::install(&network);

  XAppGlobals::appGlobals()->setUrlLastVersion(server.url("version.txt"));
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !network.dialogs.empty(); }));
  EXPECT_EQ(network.dialogs[0], "A new version 5.2.2 of Brevane is available.");
  EXPECT_TRUE(alerts.alerts.empty());

  // At start-up the newest version shows nothing; from the menu it says so.
  XAppGlobals::appGlobals()->setUrlLastVersion(server.url("same.txt"));
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return manager->versionUpdateIsAvailable() == 0; }));
  QTest::qWait(50);
  EXPECT_TRUE(alerts.alerts.empty());
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }));
  EXPECT_EQ(alerts.alerts[0].message, "This is the most recent version available.");
  EXPECT_EQ(network.dialogs.size(), 1u);
}

TEST_F(VersionCheckTest, AMissingFileOrServerIsReportedOnlyForAChecksFromTheMenu) {
  brevtest::TempDir dir;
  WebServer server(dir.path().string());
  RecordingNetwork network;
  XAppVersionCheckServices::install(&network);
  XAppGlobals::appGlobals()->setUrlLastVersion(server.url("absent.txt"));
  manager->setVersionReportDelayMs(60000);
  manager->setWebAppVersion("x");
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return manager->webAppVersion() == "0"; }));
  QTest::qWait(50);
  EXPECT_TRUE(alerts.alerts.empty());

  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }));
  EXPECT_EQ(alerts.alerts[0].message,
            "Sorry, it was not possible to connect to the web site to verify if there is a newer version available.");
  EXPECT_EQ(alerts.alerts[0].informativeText, "Please check the Internet connection");

  // Without an address nothing is asked or shown, even from the menu.
  XAppGlobals::appGlobals()->setUrlLastVersion("");
  manager->checkForUpdate();
  QTest::qWait(50);
  EXPECT_EQ(alerts.alerts.size(), 1u);
  EXPECT_TRUE(network.dialogs.empty());
}

TEST_F(VersionCheckTest, TheTimerReportsFirstAndALateDownloadReportsAgain) {
  HeldDownload held;
  XAppVersionCheckServices::install(&held);
  XAppGlobals::appGlobals()->setUrlLastVersion("http://127.0.0.1:9/version.txt");
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  manager->setVersionReportDelayMs(30);
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }));
  EXPECT_EQ(alerts.alerts[0].message.rfind("Sorry", 0), 0u);
  ASSERT_TRUE(held.pending);
  held.pending(true, "05.03.00.7");
  ASSERT_TRUE(spinUntil([&] { return !held.dialogs.empty(); }));
  EXPECT_EQ(held.dialogs[0], "A new version 5.3 build 7 of Brevane is available.");
  EXPECT_EQ(alerts.alerts.size(), 1u);
}

TEST_F(VersionCheckTest, TheUpdateDialogsLinksOpenTheirAddressesAndEndTheRun) {
  RecordingOpener opener;
  std::string site = "https://example.org/", user = "https://example.org/account";
  for (const char* button : {"goToWebSite", "goToUserArea", "cancel"}) {
    XAppVersionUpdateDLG dlg(&site, &user);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>(button), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible()) << button;
  }
  EXPECT_EQ(opener.opened, (std::vector<std::string>{site, user}));
}

TEST_F(VersionCheckTest, TheAboutWindowShowsTheVersionAndKeepsTheTransportKeysOff) {
  RecordingOpener opener;
  EXPECT_EQ(XAboutDLG::runAboutDLG("", "https://example.org/", "v"), -50);
  EXPECT_EQ(XAboutDLG::runAboutDLG("Other", "https://example.org/", "v"), 0x6e696c50);
  EXPECT_FALSE(XKeyboardManager::trasportBarKeysDisabled());

  QString shown;
  bool keysOffInside = false, openAfterLink = false;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    shown = dlg->findChild<QLabel*>("versionText")->text();
    keysOffInside = XKeyboardManager::trasportBarKeysDisabled();
    QTest::mouseClick(dlg->findChild<QPushButton*>("goToWebSite"), Qt::LeftButton);
    openAfterLink = dlg->isVisible();
    QTest::mouseClick(dlg->findChild<QPushButton*>("close"), Qt::LeftButton);
  });
  EXPECT_EQ(XAboutDLG::runAboutDLG(kXBrevaneAboutDLGInterface, "https://example.org/", "Brevane 5.2.1"), 0);
  EXPECT_EQ(shown, "Brevane 5.2.1");
  EXPECT_TRUE(keysOffInside);
  EXPECT_TRUE(openAfterLink);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/"}));
  EXPECT_FALSE(XKeyboardManager::trasportBarKeysDisabled());

  // Opened from a dialog that switched the keys off, it leaves them off.
  bool outer = XKeyboardManager::disableTrasportBarKeys(true);
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("close")->click(); });
  XAboutDLG::runAboutDLG(kXBrevaneAboutDLGInterface, "", "v");
  EXPECT_TRUE(XKeyboardManager::trasportBarKeysDisabled());
  XKeyboardManager::disableTrasportBarKeys(outer);
}

}  // namespace
