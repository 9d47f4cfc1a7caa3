/*
 * Builds the tool window on first need, fills it with the loop tool's view controller and answers
 * a close request by hiding it, so the content lives on for the next showing. Key presses come to
 * keyDown by two routes, the window's keyPressEvent and the monitor present while the window is
 * active, and go from there to the installed project link with the current source. The source is
 * held weakly, so it can vanish between two keys.
 */
#include "ui/editor/XAudioLoopWindowTool.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/XKeyboardManager.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XKeyboardUtilities.h"
#include "editing/XAudioTransportUser.h"
#include "ui/controls/model/XAudioEditorProjectLink.h"
#include "ui/editor/XAudioLoopToolViewController.h"
#include "ui/controls/XQtKeyEvent.h"

namespace {

constexpr const char kWindowNibName[] = "XAudioLoopWindowTool";

}  // namespace

// The tool window: closing hides it, activation installs the key monitor.
class XAudioLoopWindowTool::Window : public QWidget {
public:
  explicit Window(XAudioLoopWindowTool* owner) : QWidget(nullptr, Qt::Tool), owner_(owner) {
    setWindowTitle(QStringLiteral("Loop Tool"));
  }

protected:
  // windowShouldClose hides the window and answers false, so while the owner lives the event is
  // ignored. With the owner gone the base class handles the close.
  void closeEvent(QCloseEvent* e) override {
    Ref<XAudioLoopWindowTool> o = owner_.lock();
    if (o && !o->windowShouldClose()) {
      e->ignore();
      return;
    }
    if (o) o->windowWillClose();
    QWidget::closeEvent(e);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange)
      if (Ref<XAudioLoopWindowTool> o = owner_.lock())
        isActiveWindow() ? o->windowDidBecomeKey() : o->windowDidResignKey();
    QWidget::changeEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    Ref<XAudioLoopWindowTool> o = owner_.lock();
    if (o && o->keyDown(e)) return;
    QWidget::keyPressEvent(e);
  }

private:
  WeakRef<XAudioLoopWindowTool> owner_;
};

XAudioLoopWindowTool::XAudioLoopWindowTool() = default;

Ref<XAudioTransportUser> XAudioLoopWindowTool::audioTransportUser() const { return audioTransportUser_.lock(); }

XAudioLoopWindowTool::~XAudioLoopWindowTool() {
  removeEventMonitor();
  // Takes mainView_ and the embedded loop tool view along, as they are its children.
  delete window_.data();
}

void XAudioLoopWindowTool::installMaker() {
  XLoopWindowTool::setMaker([](std::string_view nib) -> Ref<XLoopWindowTool> {
    // Another name yields an empty reference.
    if (nib != kWindowNibName) return {};
    return makeRef<XAudioLoopWindowTool>();
  });
}

QWidget* XAudioLoopWindowTool::window() {
  if (!window_) {
    window_ = new Window(this);
    auto* l = new QVBoxLayout(window_);
    l->setContentsMargins(0, 0, 0, 0);
    mainView_ = new QWidget(window_);
    l->addWidget(mainView_);
    // Comes last because it lays out mainView_ and resizes window_, which must both exist by then.
    windowDidLoad();
  }
  return window_;
}

void XAudioLoopWindowTool::windowDidLoad() {
  // A CXException ends here as a report: the window stays, but loopToolViewController_ may be
  // null, so setAudioTransportUser tests it.
  try {
    loopToolViewController_ = makeRef<XAudioLoopToolViewController>();
    auto* l = new QVBoxLayout(mainView_);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(loopToolViewController_->view());
    window_->resize(760, 300);
  } catch (const CXException& e) {
    ReportError("XAudioLoopWindowTool windowDidLoad", e.GetCode());
  }
}

void XAudioLoopWindowTool::setAudioTransportUser(XAudioTransportUser* transport) {
  // The controller that takes the source is made while the window loads, so the window has to be
  // built first.
  window();
  Ref<XAudioTransportUser> t = Ref<XAudioTransportUser>::retain(transport);
  if (loopToolViewController_) loopToolViewController_->setAudioTransportUser(t);
  audioTransportUser_ = t;
}

void XAudioLoopWindowTool::showWindow() {
  window()->show();
  window_->raise();
  window_->activateWindow();
}

void XAudioLoopWindowTool::orderOut() {
  if (window_) window_->hide();
  removeEventMonitor();
}

bool XAudioLoopWindowTool::isVisible() const { return window_ && window_->isVisible(); }

bool XAudioLoopWindowTool::keyDown(QKeyEvent* event) {
  if (!event) return false;
  const XKeyEvent k = XQtKeyEvent::keyEvent(*event);
  // Command-W is not offered to the project; keyPressEvent then leaves it to QWidget.
  if ((k.modifierFlags & XKeyboardUtilities::kCommandKeyFlag) && k.charactersIgnoringModifiers == "w") return false;
  Ref<XAudioTransportUser> t = audioTransportUser_.lock();
  XAudioEditorProjectLink* link = XAudioEditorProjectLink::installed();
  return t && link && link->keyDown(*t, CfRef::retain(this), k);
}

bool XAudioLoopWindowTool::windowShouldClose() {
  if (window_) window_->hide();
  removeEventMonitor();
  return false;
}

void XAudioLoopWindowTool::windowDidBecomeKey() {
  // A second activation while a monitor exists must not add another, or one key press would run
  // keyDown twice.
  if (eventMonitor_ || !window_) return;
  // The transport keys typed in the tool window, unless a field has them.
  WeakRef<XAudioLoopWindowTool> self(this);
  eventMonitor_ = XKeyboardManager::addLocalKeyDownMonitor(window_, [self](QKeyEvent* e) {
    if (Ref<XAudioLoopWindowTool> o = self.lock()) o->keyDown(e);
  });
}

void XAudioLoopWindowTool::windowDidResignKey() { removeEventMonitor(); }
void XAudioLoopWindowTool::windowWillClose() { removeEventMonitor(); }

void XAudioLoopWindowTool::removeEventMonitor() {
  // Deleting null does nothing, so hiding, deactivation and destruction can each call this in any
  // order.
  delete eventMonitor_.data();
  eventMonitor_ = nullptr;
}
