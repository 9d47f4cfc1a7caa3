#include "app/BREVApplication.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppMainWindow.h"
#include "app/XAppSignalPipe.h"
#include "app/XAppStartupServices.h"
#include "app/XAppVersionCheckNetwork.h"
#include "core/XURLOpener.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// A window that counts for "the last window": not a dialog, tool or popup.
bool isPrimaryWindow(const QWidget* w) {
  return w && w->isWindow() && w->windowType() == Qt::Window && !w->testAttribute(Qt::WA_DontShowOnScreen);
}

}  // namespace

BREVApplication::BREVApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Brevane"));
  setDesktopFileName(QStringLiteral("brevane"));
  // Closing the last window is a quit like the others: it asks first.
  setQuitOnLastWindowClosed(false);
  installEventFilter(this);
  signals_ = std::make_unique<XAppSignalPipe>([this](int) { terminate(); });
}

BREVApplication::~BREVApplication() {
  removeEventFilter(this);
  delete mainWindow_.data();
}

bool BREVApplication::hasDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
  if (platform.startsWith("wayland")) return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.startsWith("xcb")) return !qEnvironmentVariableIsEmpty("DISPLAY");
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int BREVApplication::main(int argc, char** argv) {
  if (!hasDisplay()) {
    std::fprintf(stderr,
                 "Brevane needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                 "(QT_QPA_PLATFORM=offscreen runs it without one).\n");
    return 1;
  }
  // The application uses a sound server that runs; it never starts one.
  setenv("JACK_NO_START_SERVER", "1", 0);

  BREVApplication app(argc, argv);
  BrevaneAppDelegate::initializeClass();
  XAppStartupServices services;
  services.prefetchPlugIns();
  XFrameworkManagerServices::install(&services);
  XAppVersionCheckNetwork network;
  XAppVersionCheckServices::install(&network);

  QStringList files = app.arguments();
  files.removeFirst();
  int status = 0;
  {
    BrevaneAppDelegate delegate;
    app.setDelegate(&delegate);
    status = app.launch(files) ? app.exec() : 1;
    // An event loop ended some other way still shuts down.
    if (!app.isTerminated()) app.shutDown();
    app.setDelegate(nullptr);
  }
  XAppVersionCheckServices::install(nullptr);
  XFrameworkManagerServices::install(nullptr);
  return status;
}

bool BREVApplication::launch(const QStringList& files) {
  if (!delegate_) return false;
  terminated_ = false;
  // A quit asked while the start-up runs (its splash serves events) waits
  // for the event loop: the services are not torn down under it.
  launching_ = true;
  const bool started = delegate_->applicationWillFinishLaunching();
  launching_ = false;
  if (!started) {
    shutDown();
    return false;
  }
  if (quitDuringLaunch_) {
    quitDuringLaunch_ = false;
    QTimer::singleShot(0, this, [this] { terminate(); });
  }
  QTimer::singleShot(0, this, [this, files] { didFinishLaunching(files); });
  return true;
}

void BREVApplication::didFinishLaunching(const QStringList& files) {
  if (!delegate_ || terminated_) return;
  delegate_->applicationDidFinishLaunching();
  XAppMainMenu::Commands commands;
  commands.quit = [this] { terminate(); };
  commands.showHelp = [] { showHelp(); };
  // Until a project window hosts the main menu, the shell shows its own.
  if (!mainWindow_) mainWindow_ = new XAppMainWindow(*delegate_, commands);
  mainWindow_->show();
  SystemLog(("[BREVApplication] launched: " + XAppMainWindow::statusLines().join(QStringLiteral("; "))).toStdString());
  if (XAppDocumentController* documents = XAppDocumentController::installed()) documents->reopenDocumentsAtLaunch();
  if (files.isEmpty()) {
    if (XAppDocumentController* documents = XAppDocumentController::installed();
        documents && delegate_->applicationShouldOpenUntitledFile() && !documents->hasCurrentProject())
      documents->openUntitledProject();
  }
  for (const QString& file : files) {
    if (delegate_->applicationOpenFile(file.toStdString())) continue;
    // No document controller yet: say so rather than drop the file silently.
    SystemLogf("[BREVApplication] %s was not opened: there is no project window yet", file.toUtf8().constData());
    mainWindow_->statusBar()->showMessage(QStringLiteral("%1 was not opened: opening files comes with the project window.")
                                              .arg(QFileInfo(file).fileName()));
  }
}

bool BREVApplication::terminate() {
  if (terminated_) return true;
  if (launching_) {
    quitDuringLaunch_ = true;
    return false;
  }
  // A second quit while the question is open is the same quit.
  if (asking_ || !delegate_) return false;
  asking_ = true;
  const bool yes = delegate_->applicationShouldTerminate();
  asking_ = false;
  if (!yes) return false;
  shutDown();
  exit(0);
  return true;
}

void BREVApplication::shutDown() {
  terminated_ = true;
  if (delegate_) delegate_->applicationWillTerminate();
}

void BREVApplication::showHelp() {
  const std::string url = UserDefaults::standard().utf8StringForKey(kBrevaneHelpURLKey);
  if (!url.empty()) XURLOpener::open(url);
}

bool BREVApplication::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Close || terminated_) return QApplication::eventFilter(watched, event);
  auto* closing = qobject_cast<QWidget*>(watched);
  if (!isPrimaryWindow(closing) || !closing->isVisible()) return QApplication::eventFilter(watched, event);
  for (QWidget* w : topLevelWidgets())
    if (w != closing && isPrimaryWindow(w) && w->isVisible()) return QApplication::eventFilter(watched, event);
  // The last window: the quit question decides whether it closes.
  if (!terminate()) {
    event->ignore();
    return true;
  }
  return QApplication::eventFilter(watched, event);
}
