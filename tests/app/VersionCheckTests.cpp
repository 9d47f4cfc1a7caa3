// The check for a newer version against a real HTTPS server (Python's), its
// comparisons and reports, and the about window.
#include <gtest/gtest.h>

#include "app/AppTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <iterator>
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

// Feeds version texts to the framework manager, either directly or through a download from a
// Python HTTPS server run as a child process, and checks what it decides. The installed services
// object and the application globals are shared by the whole process, so a test installs its
// recorder before checkForUpdate and TearDown clears it. Results come out as dialog texts in the
// recorder, messages in the alert presenter, or the manager's own outcome and version. The last
// tests click through the update dialog and the about window, with opened addresses recorded
// instead of visited.
extern char** environ;

namespace {

// Installed for as long as it lives. The destructor installs null rather than an earlier opener,
// so two of these must not overlap.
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
  RecordingNetwork() { setModulePath(BREV_HTTPS_MODULE_PATH); }
  std::vector<std::string> dialogs;
  void runUpdateDialog(const std::string& message, const std::string&, const std::string&) override {
    dialogs.push_back(message);
  }
};

// Holds the completion until the test lets it run.
struct HeldDownload : XAppVersionCheckServices {
  Completion pending;
  std::vector<std::string> dialogs;
  int aborted = 0;
  // Returns without calling done, so nothing but the manager's own report timer can end the check.
  void download(const std::string&, double, Completion done) override { pending = std::move(done); }
  void abortDownload() override { ++aborted; }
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
    // A new manager for each test, so a report delay or display flag set by one does not reach the
    // next.
    manager = makeRef<XFrameworkManager>();
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the shared pointer to a derived
    // fixture's recorder is cleared while that recorder still exists.
    XAppVersionCheckServices::install(nullptr);
    XAppGlobals::appGlobals()->setUrlLastVersion("");
  }
  // Runs the event loop until pred holds or two seconds pass.
  template <class Pred>
  static bool spinUntil(Pred pred, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QTest::qWait(10);
    // Asked once more after the loop, so a condition that came true during the last wait still
    // counts. pred runs many times and must not change anything.
    return pred();
  }
};

TEST_F(VersionCheckTest, TheVersionFileIsComparedFieldByFieldAndOnlyAVersionIsAccepted) {
  // Running 5.2.1 with no build.
  struct Case {
    std::string file;
    // 1 is newer than the running version, 0 the same or older, -1 no usable version.
    int outcome;
    const char* shown;  // webAppVersion afterwards
  };
  const std::string longText(5000, 'A');
  const Case cases[] = {
      {"05.02.02", 1, "05.02.02"},
      {"5.2.2", 1, "5.2.2"},  // its digits alone would make 522
      {"5.10.0", 1, "5.10.0"},
      {"06.00.00", 1, "06.00.00"},
      {"5.2.1.3", 1, "5.2.1.3"},
      {" 5.2.2\n", 1, "5.2.2"},
      {"05.02.01", 0, "05.02.01"},
      {"5.2.1.0", 0, "5.2.1.0"},
      {"5.1.99", 0, "5.1.99"},
      {"4.99.99.99", 0, "4.99.99.99"},
      {"", -1, "0"},
      {"not a number", -1, "0"},
      {"<html><body>5.9.9</body></html>", -1, "0"},
      {"5.2", -1, "0"},
      {"5.2.2.1.1", -1, "0"},
      {"5.2.x", -1, "0"},
      {"5..2", -1, "0"},
      {"-5.2.2", -1, "0"},
      {"99999999999.0.0", -1, "0"},
      {longText, -1, "0"},
      {"5.3.0" + std::string(3000, ' '), 1, "5.3.0"},
  };
  for (const Case& c : cases) {
    // Reset so that a 0 or 1 has to come from this row and not from the one before.
    manager->setVersionUpdateIsAvailable(-1);
    manager->versionFileDownloaded(true, c.file);
    EXPECT_EQ(manager->versionUpdateIsAvailable(), c.outcome) << c.file.substr(0, 40);
    EXPECT_EQ(manager->webAppVersion(), c.shown) << c.file.substr(0, 40);
  }
  // The failure flag outweighs a body that would otherwise be newer. The last row left 1 and
  // "5.3.0", so both values have to be actively put back to -1 and "0".
  manager->versionFileDownloaded(false, "5.9.9");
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

// Python's web server over TLS on a port of its own choosing, serving one
// folder; "/stall/..." answers only after 20 seconds. Its certificate is
// self-signed for 127.0.0.1 and trusted by the test alone.
struct HttpsServer {
  pid_t pid = -1;
  int port = 0;
  std::filesystem::path cert;

  // The constructor cannot report a failure, so port stays 0 when the certificate or the server
  // could not be made, and the fixture's SetUp tests for that.
  explicit HttpsServer(const brevtest::TempDir& dir) {
    cert = dir.path() / "cert.pem";
    const std::string key = dir.file("key.pem");
    // The address is given as an IP subjectAltName because a numeric host is matched on that
    // entry. -nodes leaves the key without a passphrase, which Python would otherwise ask for.
    if (brevtest::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                             key + "' -out '" + cert.string() + "' >/dev/null 2>&1") != 0)
      return;
    const std::string script = dir.file("serve.py");
    // Binding port 0 lets the system pick a free one, which the script prints. The flush is needed
    // because output to a file is buffered and serve_forever does not return to empty it.
    std::ofstream(script) << R"(import functools, http.server, ssl, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith('/stall/'):
            time.sleep(20)
        super().do_GET()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=sys.argv[1]))
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";
    const std::string portFile = dir.file("port.txt");
    const std::string folder = dir.file("www");
    std::filesystem::create_directories(folder);
    // The script reads these in order as folder, certificate and key. posix_spawn does not search
    // PATH, hence the full path to the interpreter.
    const char* argv[] = {"/usr/bin/python3", script.c_str(), folder.c_str(), cert.c_str(), key.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the port file, which stays empty until the server is
    // listening.
    posix_spawn_file_actions_addopen(&actions, 1, portFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Waits up to 250 times 20 ms, or 5 seconds. Reading a still empty file leaves port at 0, so
    // the loop goes on.
    for (int i = 0; i < 250 && port == 0; ++i) {
      QTest::qWait(20);
      // Opened anew on each pass, since a stream that has met the end of the file stays in its
      // failed state.
      std::ifstream in(portFile);
      in >> port;
    }
  }
  ~HttpsServer() {
    // The guard matters: kill with -1, the initial pid, would signal every process the user may
    // signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      // Collects the child so that it does not remain as a zombie.
      waitpid(pid, nullptr, 0);
    }
  }
  // Needs the same dir as the constructor. A name with a subfolder works only if that folder
  // exists, because ofstream creates none.
  void put(const brevtest::TempDir& dir, const std::string& name, const std::string& body) const {
    std::ofstream(dir.path() / "www" / name, std::ios::binary) << body;
  }
  std::string url(const std::string& file) const { return "https://127.0.0.1:" + std::to_string(port) + "/" + file; }
  // The certificate is self-signed, so its own PEM text serves as the authority to trust.
  std::string trusted() const {
    std::ifstream in(cert, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

struct HttpsVersionCheckTest : VersionCheckTest {
  brevtest::TempDir dir;
  // Must come after dir, from which it is built. Members are destroyed in reverse order, so the
  // server is stopped before its folder's owner goes.
  HttpsServer server{dir};
  RecordingNetwork network;

  void SetUp() override {
    VersionCheckTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
    ASSERT_GT(server.port, 0);
    // Trust belongs to this one recorder; another RecordingNetwork made inside a test starts
    // without it.
    network.setCaCertificatesPem(server.trusted());
    XAppVersionCheckServices::install(&network);
  }
  // Dialogs and alerts are added up, so a check that showed one of each would count as two
  // reports.
  size_t reports() const { return network.dialogs.size() + alerts.alerts.size(); }
  // One check of the file: waits for its report, then a while for a second.
  void check(const std::string& file) {
    const size_t before = reports();
    XAppGlobals::appGlobals()->setUrlLastVersion(server.url(file));
    manager->checkForUpdate();
    // A failed assertion here leaves only this helper, so callers assert the number of reports
    // themselves before they index into them.
    ASSERT_TRUE(spinUntil([&] { return reports() > before; }, 8000)) << file;
    QTest::qWait(150);
    EXPECT_EQ(reports(), before + 1) << file << ": one report per check";
  }
};

TEST_F(HttpsVersionCheckTest, EachBodyGivesTheDialogOrTheAlertOfItsOutcome) {
  const std::string connection =
      "Sorry, it was not possible to connect to the web site to verify if there is a newer version available.";
  const std::string newest = "This is the most recent version available.";
  struct Case {
    const char* file;
    std::string body;
    const char* dialog;  // the update dialog's text, or null
    std::string alert;   // else the alert's message
  };
  const Case cases[] = {
      {"dotted.txt", "5.2.2\n", "A new version 5.2.2 of Brevane is available.", ""},
      {"padded.txt", "05.03.00.07", "A new version 5.3 build 7 of Brevane is available.", ""},
      {"same.txt", "05.02.01", nullptr, newest},
      {"older.txt", "5.1.9", nullptr, newest},
      {"empty.txt", "", nullptr, connection},
      {"page.html", "<!DOCTYPE html><html><body><h1>5.9.9</h1></body></html>", nullptr, connection},
      {"long.txt", std::string(64 * 1024, '9'), nullptr, connection},
      {"absent.txt", "", nullptr, connection},
  };
  // Without this flag the alerts for "most recent" and "no connection" would not be shown, and
  // check would wait in vain.
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  for (const Case& c : cases) {
    // absent.txt is not written, so the server answers 404, while empty.txt is a successful answer
    // with no body. Both end in the connection alert.
    if (std::string(c.file) != "absent.txt") server.put(dir, c.file, c.body);
    network.dialogs.clear();
    alerts.alerts.clear();
    check(c.file);
    if (c.dialog) {
      ASSERT_EQ(network.dialogs.size(), 1u) << c.file;
      EXPECT_EQ(network.dialogs[0], c.dialog) << c.file;
    } else {
      ASSERT_EQ(alerts.alerts.size(), 1u) << c.file;
      EXPECT_EQ(alerts.alerts[0].message, c.alert) << c.file;
    }
  }
}

TEST_F(HttpsVersionCheckTest, AtStartUpOnlyANewerVersionIsShown) {
  server.put(dir, "same.txt", "5.2.1");
  server.put(dir, "newer.txt", "5.10.0");
  for (const char* file : {"same.txt", "absent.txt"}) {
    XAppGlobals::appGlobals()->setUrlLastVersion(server.url(file));
    // A silent outcome gives no report to wait for. The marker "x" is overwritten when the check
    // finishes, by the version for same.txt and by "0" for absent.txt.
    manager->setWebAppVersion("x");
    manager->checkForUpdate();
    ASSERT_TRUE(spinUntil([&] { return manager->webAppVersion() != "x"; }, 8000)) << file;
    QTest::qWait(100);
    EXPECT_EQ(reports(), 0u) << file;
  }
  check("newer.txt");
  ASSERT_EQ(network.dialogs.size(), 1u);
  // The zero third field of 5.10.0 is dropped, but the zero that belongs to 10 stays.
  EXPECT_EQ(network.dialogs[0], "A new version 5.10 of Brevane is available.");
}

TEST_F(HttpsVersionCheckTest, AStallPastTheTimeOutIsReportedOnceAndTheRequestDropped) {
  std::filesystem::create_directories(dir.path() / "www" / "stall");
  server.put(dir, "stall/version.txt", "9.9.9");
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  // The server holds its answer for 20 seconds, so an alert within the 8 seconds check allows has
  // to come from this 300 ms limit. The 9.9.9 it would deliver is newer and would have opened the
  // dialog.
  manager->setVersionReportDelayMs(300);
  check("stall/version.txt");
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].message.rfind("Sorry, it was not possible to connect", 0), 0u);
  // Past the transfer's own time-out nothing more arrives.
  QTest::qWait(1500);
  EXPECT_EQ(reports(), 1u);
  EXPECT_TRUE(network.dialogs.empty());
}

TEST_F(HttpsVersionCheckTest, AFetchModuleThatCannotLoadFailsTheCheck) {
  server.put(dir, "newer.txt", "6.0.0");
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  RecordingNetwork missing;
  // No such file is created, and the served 6.0.0 would count as newer, so the failure can come
  // only from loading the module.
  missing.setModulePath((dir.path() / "none.so").string());
  XAppVersionCheckServices::install(&missing);
  XAppGlobals::appGlobals()->setUrlLastVersion(server.url("newer.txt"));
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }, 8000));
  EXPECT_TRUE(missing.dialogs.empty());
  EXPECT_EQ(manager->versionUpdateIsAvailable(), -1);
  // missing is destroyed when the test body ends, before TearDown, so the shared pointer must be
  // moved off it here.
  XAppVersionCheckServices::install(&network);
}

TEST_F(HttpsVersionCheckTest, OnlyTheTrustedCertificateAndHttpsAddressesAreUsed) {
  server.put(dir, "newer.txt", "6.0.0");
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  // A server the system's authorities do not know fails the check.
  RecordingNetwork untrusting;
  // This recorder has the working module but was not given the server's certificate, so the
  // refusal comes from the trust check.
  XAppVersionCheckServices::install(&untrusting);
  XAppGlobals::appGlobals()->setUrlLastVersion(server.url("newer.txt"));
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }, 8000));
  EXPECT_TRUE(untrusting.dialogs.empty());
  XAppVersionCheckServices::install(&network);

  // A plain-http or empty address: no connection is made, nothing is shown.
  QTcpServer listener;
  // A real listening socket turns any attempt to connect into a pending connection, which shows
  // that the address was refused before use and did not merely fail.
  ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
  alerts.alerts.clear();
  // The upper-case scheme shows that the refusal does not depend on the letters' case.
  for (const std::string& url :
       {"http://127.0.0.1:" + std::to_string(listener.serverPort()) + "/v.txt",
        std::string("HTTP://127.0.0.1:" + std::to_string(listener.serverPort()) + "/v.txt"), std::string()}) {
    XAppGlobals::appGlobals()->setUrlLastVersion(url);
    manager->checkForUpdate();
    // The wait runs the event loop, which QTcpServer needs in order to notice a connection.
    QTest::qWait(300);
    EXPECT_FALSE(listener.hasPendingConnections()) << url;
    EXPECT_EQ(manager->versionUpdateIsAvailable(), -1) << url;
  }
  EXPECT_EQ(reports(), 0u);
}

TEST_F(VersionCheckTest, TheTimerReportsAndALateCompletionIsDropped) {
  HeldDownload held;
  XAppVersionCheckServices::install(&held);
  XAppGlobals::appGlobals()->setUrlLastVersion("https://127.0.0.1:9/version.txt");
  manager->setShowAppVersionUpdateOtherThanAvailable(true);
  manager->setVersionReportDelayMs(30);
  manager->checkForUpdate();
  ASSERT_TRUE(spinUntil([&] { return !alerts.alerts.empty(); }));
  EXPECT_EQ(alerts.alerts[0].message.rfind("Sorry", 0), 0u);
  EXPECT_EQ(held.aborted, 1) << "the request is dropped at the time-out";
  ASSERT_TRUE(held.pending);
  // The late answer claims success with a newer version, so a dialog would appear if the manager
  // still accepted it after the time-out.
  held.pending(true, "05.03.00.7");
  QTest::qWait(100);
  EXPECT_TRUE(held.dialogs.empty());
  EXPECT_EQ(alerts.alerts.size(), 1u);
}

TEST_F(VersionCheckTest, TheUpdateDialogsLinksOpenTheirAddressesAndEndTheRun) {
  RecordingOpener opener;
  std::string site = "https://example.org/", user = "https://example.org/account";
  // Each of the three buttons closes the dialog, but cancel opens no address, so three clicks
  // leave two entries, in click order.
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
  // An empty and an unknown interface name each return their own error code, and neither call
  // leaves the transport keys switched off.
  EXPECT_EQ(XAboutDLG::runAboutDLG("", "https://example.org/", "v"), -50);
  EXPECT_EQ(XAboutDLG::runAboutDLG("Other", "https://example.org/", "v"), 0x6e696c50);
  EXPECT_FALSE(XKeyboardManager::trasportBarKeysDisabled());

  QString shown;
  bool keysOffInside = false, openAfterLink = false;
  // runAboutDLG blocks in its modal loop, so the clicks are queued beforehand and run once that
  // loop handles events. The captured locals outlive the call, which returns after the close
  // click.
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    shown = dlg->findChild<QLabel*>("versionText")->text();
    keysOffInside = XKeyboardManager::trasportBarKeysDisabled();
    // Unlike in the update dialog, the link leaves the window open, so close has to be clicked as
    // well to end the modal loop.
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
