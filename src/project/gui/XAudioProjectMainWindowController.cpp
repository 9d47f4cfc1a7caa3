#include "project/gui/XAudioProjectMainWindowController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "app/XKeyboardManager.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XKeyEvent.h"
#include "core/XKeyboardUtilities.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/UserDefaults.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioProjectMainWindow.h"
#include "project/gui/XAudioProjectViewController.h"
#include "ui/controls/XScreenFit.h"

namespace {

// The panes' own minimum widths add up to 1280; 600 lines high fits a
// 1366x768 screen with a panel.
std::atomic<double> gMinWidth{1280.0}, gMinHeight{600.0};

// The key's characters without Ctrl or Alt applied (Shift applied).
XKeyEvent keyEventOf(const QKeyEvent& e) {
  XKeyEvent k;
  k.modifierFlags = XKeyboardUtilities::modifierFlagsFromQt(static_cast<int>(e.modifiers()));
  QString text = e.text();
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) text = QStringLiteral("\r");
  k.charactersIgnoringModifiers = text.toStdString();
  return k;
}

}  // namespace

void XAudioProjectMainWindowController::setAudioProjectWindowMinSize(double width, double height) {
  gMinWidth = width;
  gMinHeight = height;
}

QSizeF XAudioProjectMainWindowController::audioProjectWindowMinSize() { return {gMinWidth.load(), gMinHeight.load()}; }

XAudioProjectMainWindowController::XAudioProjectMainWindowController(XAudioProjectDocument& document)
    : document_(&document),
      audioProjectViewControllerNibName_(QString::fromLatin1(XAudioProjectViewController::kNibName)) {}

XAudioProjectMainWindowController::~XAudioProjectMainWindowController() {
  delete eventMonitor_.data();
  if (window_) {
    if (!closed_) saveFrame();
    // The close often comes from this window's own menu or alert, whose
    // event Qt is still handling: the window goes once that is over.
    QWidget* window = window_.data();
    window->hide();
    if (QCoreApplication::instance() && !QCoreApplication::closingDown())
      window->deleteLater();
    else
      delete window;
  }
}

Ref<XAudioProjectDocument> XAudioProjectMainWindowController::audioProjectDocument() const { return document_.lock(); }

QString XAudioProjectMainWindowController::windowTitleForDocumentDisplayName(const QString& displayName) {
  const QString ext = QStringLiteral(".") + QString::fromLatin1(XAudioProjectDocument::kFileExtension);
  return displayName.endsWith(ext) ? displayName.left(displayName.size() - ext.size()) : displayName;
}

XAudioProjectMainWindow* XAudioProjectMainWindowController::window() {
  if (!window_ && !closed_) {
    window_ = new XAudioProjectMainWindow();
    view_ = new QWidget(window_);
    view_->setObjectName(QStringLiteral("view"));
    window_->setCentralWidget(view_);
    WeakRef<XAudioProjectMainWindowController> self(this);
    window_->setShouldClose([self] {
      Ref<XAudioProjectMainWindowController> c = self.lock();
      return !c || c->windowShouldClose();
    });
    window_->setWillClose([self] {
      if (Ref<XAudioProjectMainWindowController> c = self.lock()) c->windowWillClose();
    });
    // The frame is kept as it changes, as a quit may not close the window first.
    window_->setFrameChanged([self] {
      if (Ref<XAudioProjectMainWindowController> c = self.lock()) {
        c->fitMinimumSizeToScreen();
        c->saveFrame();
      }
    });
    window_->setBecameMain([self] {
      Ref<XAudioProjectMainWindowController> c = self.lock();
      if (Ref<XAudioProjectDocument> d = c ? c->document_.lock() : Ref<XAudioProjectDocument>())
        d->projectWindowBecameMain();
    });
    windowDidLoad();
    window_->installMainMenu();
  }
  return window_;
}

void XAudioProjectMainWindowController::windowDidLoad() {
  try {
    const float white = XAppGlobals::appWindowBackWhiteFactor();
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(white, white, white, 1.0f));
    window_->setPalette(pal);
    window_->setAutoFillBackground(true);
    window_->setMinimumSize(QSizeF(gMinWidth.load(), gMinHeight.load()).toSize());
    Ref<XAudioProjectDocument> document = document_.lock();
    synchronizeWindowTitle();
    audioProjectViewController_ = makeRef<XAudioProjectViewController>();
    auto* fill = new QVBoxLayout(view_);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(audioProjectViewController_->view(view_));
    if (document) audioProjectViewController_->setDocsListController(document->docsListController());
    WeakRef<XAudioProjectMainWindowController> self(this);
    eventMonitor_ = XKeyboardManager::addLocalKeyDownMonitor(window_, [self](QKeyEvent* e) {
      if (Ref<XAudioProjectMainWindowController> c = self.lock()) c->keyDown(e);
    });
    if (document) document->setProjectDirty(false);
  } catch (const CXException& e) {
    ReportError("XAudioProjectMainWindowController windowDidLoad", e.GetCode());
  }
}

int32_t XAudioProjectMainWindowController::currentViewID() const {
  return audioProjectViewController_ ? audioProjectViewController_->currentAudioProjectMainViewID() : -1;
}

void XAudioProjectMainWindowController::keyDown(QKeyEvent* event) {
  Ref<XAudioProjectDocument> document = document_.lock();
  if (!event || !document) return;
  // An unhandled transport key ends here, as the window's own handler would leave it.
  document->keyDown(CfRef::retain(this), keyEventOf(*event));
}

bool XAudioProjectMainWindowController::windowShouldClose() {
  Ref<XAudioProjectDocument> document = document_.lock();
  return !document || document->canCloseProject(CfRef::retain(this));
}

void XAudioProjectMainWindowController::windowWillClose() {
  if (closed_) return;
  closed_ = true;
  saveFrame();
  if (Ref<XAudioProjectDocument> document = document_.lock()) document->willCloseProject(CfRef::retain(this));
  delete eventMonitor_.data();
  eventMonitor_ = nullptr;
}

bool XAudioProjectMainWindowController::prepareProjectRestore(CfDictionary* dictionary, bool* hasViewController) {
  window();
  if (hasViewController) *hasViewController = audioProjectViewController_ != nullptr;
  if (!dictionary || !audioProjectViewController_) return false;
  return audioProjectViewController_->prepareProjectRestore(*dictionary, nullptr);
}

bool XAudioProjectMainWindowController::projectRestore(const CfDictionary* dictionary, bool* hasViewController) {
  window();
  if (hasViewController) *hasViewController = audioProjectViewController_ != nullptr;
  if (!dictionary || !audioProjectViewController_) return false;
  return audioProjectViewController_->projectRestore(*dictionary, nullptr);
}

void XAudioProjectMainWindowController::setWindowFrameAutosaveName(const std::string& name) {
  frameAutosaveName_ = QString::fromStdString(name);
  window();
  // A name without a stored frame takes the window's present one; a window
  // not shown yet starts on the main screen, as a new project's does.
  if (restoreFrame()) return;
  if (!window_->isVisible()) setWindowFrameToMainScreen();
  saveFrame();
}

void XAudioProjectMainWindowController::fitMinimumSizeToScreen() {
  if (!window_ || !window_->isVisible()) return;
  // Only a frame the window manager drew counts: before it, and where there
  // is none, the least size stands.
  if (window_->frameGeometry() == window_->geometry()) return;
  const QRect area = XScreenFit::availableArea(window_);
  const QMargins frame = XScreenFit::frameMargins(window_, nullptr);
  const QSize least = QSizeF(gMinWidth.load(), gMinHeight.load()).toSize();
  // The width is what the panes need side by side; the height gives way to
  // the title bar on a screen no taller than the least height.
  const QSize fitted(least.width(),
                     std::max(1, std::min(least.height(), area.height() - frame.top() - frame.bottom())));
  if (window_->minimumSize() == fitted) return;
  window_->setMinimumSize(fitted);
  // A maximised window is fitted again by the window manager itself.
  if (!window_->isMaximized() && !area.contains(window_->frameGeometry())) XScreenFit::fitInPlace(window_);
}

// The frame as four integers, "x y width height", under "NSWindow Frame <name>".
void XAudioProjectMainWindowController::saveFrame() {
  if (!window_ || frameAutosaveName_.isEmpty() || restoringFrame_) return;
  const QRect r = window_->geometry();
  // The frame of the copy that writes last is the one kept.
  UserDefaults::standard().setObject(
      (QString::fromLatin1(kFrameKeyPrefix) + frameAutosaveName_).toStdString(),
      CfString::fromUTF8(QString::asprintf("%d %d %d %d", r.x(), r.y(), r.width(), r.height()).toStdString()),
      UserDefaults::Merge::lastWriterWins);
}

bool XAudioProjectMainWindowController::restoreFrame() {
  if (!window_ || frameAutosaveName_.isEmpty()) return false;
  const QString stored = QString::fromStdString(UserDefaults::standard().utf8StringForKey(
      (QString::fromLatin1(kFrameKeyPrefix) + frameAutosaveName_).toStdString()));
  const QStringList parts = stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.size() != 4) return false;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].toInt(&ok);
    if (!ok) return false;
  }
  // The minimum size holds over what was stored.
  restoringFrame_ = true;
  window_->setGeometry(v[0], v[1], v[2], v[3]);
  restoringFrame_ = false;
  return true;
}

void XAudioProjectMainWindowController::showWindow() {
  if (XAudioProjectMainWindow* w = window()) {
    w->show();
    w->raise();
    w->activateWindow();
  }
}

void XAudioProjectMainWindowController::setWindowFrameToMainScreen() {
  XAudioProjectMainWindow* w = window();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!w || !screen) return;
  // The whole screen, as the window manager may keep its panels over it;
  // maximised where it holds the least size, so that the manager fits the
  // window's frame and title bar on it.
  w->setGeometry(screen->geometry());
  const QSize least = QSizeF(gMinWidth.load(), gMinHeight.load()).toSize();
  if (screen->availableGeometry().width() >= least.width() && screen->availableGeometry().height() >= least.height())
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
}

void XAudioProjectMainWindowController::removeFileMenuItems(const std::vector<std::string>& actions) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* main = qobject_cast<QMainWindow*>(top);
    QMenuBar* bar = main ? main->menuBar() : nullptr;
    QMenu* file = bar ? bar->findChild<QMenu*>(QStringLiteral("fileMenu")) : nullptr;
    if (!file) continue;
    for (const std::string& action : actions) {
      QString name = QString::fromStdString(action);
      if (name.endsWith(QLatin1Char(':'))) name.chop(1);
      // A missing item is skipped.
      for (QAction* item : file->actions())
        if (item->objectName() == name) file->removeAction(item);
    }
  }
}

void XAudioProjectMainWindowController::synchronizeWindowTitle() {
  if (!window_) return;
  // A change counted on another thread reaches the window on the GUI thread.
  if (QThread::currentThread() != window_->thread()) {
    WeakRef<XAudioProjectMainWindowController> self(this);
    QMetaObject::invokeMethod(
        window_,
        [self] {
          if (Ref<XAudioProjectMainWindowController> c = self.lock()) c->synchronizeWindowTitle();
        },
        Qt::QueuedConnection);
    return;
  }
  Ref<XAudioProjectDocument> document = document_.lock();
  if (!document) return;
  window_->setWindowTitle(windowTitleForDocumentDisplayName(QString::fromStdString(document->displayName())) +
                          QStringLiteral("[*]"));
  window_->setWindowModified(document->isDocumentEdited());
}

// The project closes, not the person's last window: the window is hidden,
// which the application does not take for a quit.
void XAudioProjectMainWindowController::close() {
  if (!window_ || closed_) return;
  windowWillClose();
  window_->hide();
}
