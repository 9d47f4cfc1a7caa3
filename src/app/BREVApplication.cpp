#include "app/BREVApplication.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppFontConfigPrefetch.h"
#include "app/XAppMainWindow.h"
#include "app/XAppSignalPipe.h"
#include "app/XAppStartupServices.h"
#include "app/XAppVersionCheckNetwork.h"
#include "core/AlertFunctions.h"
#include "core/XURLOpener.h"
#include "effects/XLV2ComponentSource.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "project/gui/XAudioProjectMainWindow.h"
#include "ui/controls/XItemViewAccessible.h"
#include "ui/controls/XScrollAreaAccessible.h"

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
  XAudioProjectMainWindow::setMainMenuInstaller([this](XAudioProjectMainWindow& window) {
    if (delegate_ && !terminated_) placeMainMenu(&window);
  });
}

BREVApplication::~BREVApplication() {
  XAudioProjectMainWindow::setMainMenuInstaller({});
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

  // The plug-in scan needs no application object and takes longest: it
  // starts first.
  auto plugIns = std::make_shared<XLV2ComponentSource>();
  plugIns->prefetch();
  XAppFontConfigPrefetch fontConfig;

  BREVApplication app(argc, argv);
  XScrollAreaAccessible::install();
  XItemViewAccessible::install();
  BrevaneAppDelegate::initializeClass();
  XAppStartupServices services;
  services.prefetchPlugIns(std::move(plugIns));
  services.prefetchAudioHardware();
  services.prefetchImageFormats();
  XFrameworkManagerServices::install(&services);
  XAppVersionCheckNetwork network;
  XAppVersionCheckServices::install(&network);

  QStringList files = app.arguments();
  files.removeFirst();
  int status = 0;
  {
    BrevaneAppDelegate delegate;
    app.setDelegate(&delegate);
    // The splash lays out the first text: the configuration is in by then.
    fontConfig.wait();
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
  launchLogged_ = false;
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
  XAppDocumentController* documents = XAppDocumentController::installed();
  if (documents) documents->reopenDocumentsAtLaunch();
  if (files.isEmpty() && documents && delegate_->applicationShouldOpenUntitledFile() && !documents->hasCurrentProject())
    documents->openUntitledProject();
  QStringList notOpened;
  for (const QString& file : files) {
    if (delegate_->applicationOpenFile(file.toStdString())) continue;
    // No document controller: say so rather than drop the file silently.
    SystemLogf("[BREVApplication] %s was not opened: there is no document controller", file.toUtf8().constData());
    notOpened << QFileInfo(file).fileName();
  }
  // No project window took the main menu: the shell's own window holds it.
  rehomeMainMenu();
  logLaunched();
  // What the documents pane lists once it has taken the files in.
  if (!files.isEmpty()) QTimer::singleShot(0, this, [this] { logDocumentsPane(); });
  if (mainWindow_ && !notOpened.isEmpty())
    mainWindow_->statusBar()->showMessage(
        QStringLiteral("Not opened: %1 (there is no document controller).").arg(notOpened.join(QStringLiteral(", "))));
}

void BREVApplication::logDocumentsPane() {
  QMainWindow* host = mainMenuHost();
  auto* pane = host ? host->findChild<QAbstractItemView*>(QStringLiteral("documentsTable")) : nullptr;
  QStringList rows;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    const QAbstractItemModel* model = pane->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex row = model->index(r, 0, parent);
      rows << row.data(Qt::DisplayRole).toString();
      walk(row);
    }
  };
  if (pane && pane->model()) walk({});
  SystemLog(("[BREVApplication] documents pane: " + rows.join(QStringLiteral(", "))).toStdString());
}

// Once per launch, when the window with the main menu is first shown.
void BREVApplication::logLaunched() {
  if (launchLogged_) return;
  launchLogged_ = true;
  SystemLog(("[BREVApplication] launched: " + XAppMainWindow::statusLines().join(QStringLiteral("; "))).toStdString());
}

XAppMainMenu::Commands BREVApplication::menuCommands() {
  XAppMainMenu::Commands commands;
  commands.quit = [this] { terminate(); };
  commands.showHelp = [] { showHelp(); };
  return commands;
}

QMainWindow* BREVApplication::mainMenuHost() const {
  return mainMenu_ ? qobject_cast<QMainWindow*>(mainMenu_->parentWidget()) : nullptr;
}

void BREVApplication::placeMainMenu(QMainWindow* host) {
  if (!delegate_ || !host || mainMenuHost() == host) return;
  dropMainMenu();
  mainMenu_ = XAppMainMenu::build(host, *delegate_, menuCommands());
  connect(mainMenu_, &QObject::destroyed, this, [this] { scheduleRehome(); });
  if (mainWindow_ && host != mainWindow_) mainWindow_->hide();
}

void BREVApplication::scheduleRehome() {
  if (rehomePending_ || terminated_) return;
  rehomePending_ = true;
  rehomeWhenBackAt(QThread::currentThread()->loopLevel());
}

// The window often hides inside a command of its own menu that then runs a
// modal alert: moving the menu in the alert's loop would free the menu whose
// click is still being handled. It moves once the command's loop runs again.
void BREVApplication::rehomeWhenBackAt(int loopLevel) {
  const bool nested = QThread::currentThread()->loopLevel() > loopLevel;
  QTimer::singleShot(nested ? 50 : 0, this, [this, loopLevel] {
    if (QThread::currentThread()->loopLevel() > loopLevel) return rehomeWhenBackAt(loopLevel);
    rehomePending_ = false;
    rehomeMainMenu();
  });
}

void BREVApplication::rehomeMainMenu() {
  if (!delegate_ || terminated_) return;
  QMainWindow* host = mainMenuHost();
  if (host && host->isVisible()) return;
  for (QWidget* w : topLevelWidgets()) {
    auto* project = dynamic_cast<XAudioProjectMainWindow*>(w);
    // A project window not shown yet is about to be.
    if (project && (project->isVisible() || !project->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
      if (project != host) placeMainMenu(project);
      return;
    }
  }
  if (!mainWindow_) mainWindow_ = new XAppMainWindow();
  placeMainMenu(mainWindow_);
  mainWindow_->refreshStatus();
  mainWindow_->show();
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
  // The menu served this delegate; a later launch builds its own.
  dropMainMenu();
}

void BREVApplication::dropMainMenu() {
  QMenuBar* menu = mainMenu_;
  if (!menu) return;
  mainMenu_ = nullptr;
  disconnect(menu, &QObject::destroyed, this, nullptr);
  // Its keys stop now, not when it is deleted (two would be ambiguous); one
  // of its items may be the caller.
  for (QAction* item : menu->findChildren<QAction*>()) item->setEnabled(false);
  menu->deleteLater();
}

void BREVApplication::showHelp() {
  const std::string url = UserDefaults::standard().utf8StringForKey(kBrevaneHelpURLKey);
  if (url.empty()) {
    const std::string message = LocalizedString({}, "There is no help page to open.");
    const std::string explanation =
        LocalizedString({}, "No help address is set in the settings") + " (" + kBrevaneHelpURLKey + ").";
    ShowAlert(message.c_str(), explanation.c_str(), 0, nullptr);
    return;
  }
  XURLOpener::open(url);
}

bool BREVApplication::eventFilter(QObject* watched, QEvent* event) {
  // The project window holding the menu hid (it closed): the menu moves.
  if (event->type() == QEvent::Hide && !terminated_ && watched != mainWindow_ && watched == mainMenuHost())
    scheduleRehome();
  if (event->type() == QEvent::Show && !launchLogged_ && !terminated_ && delegate_ &&
      delegate_->applicationHasStarted() && watched == mainMenuHost())
    logLaunched();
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
