/*
 * Puts a recorder view controller in a tool window that hides rather than closes. window() builds
 * the window on first use, and windowDidLoad makes the view controller, embeds its view and binds
 * a recorder set earlier; one set later is handed on at once. The close box and Ctrl+W meet in
 * closeEvent and go to the virtual windowShouldClose, where the input recorders' windows also
 * involve the project. The template supplies the typed recorder and view controller, and the
 * factory at the end gives projects their windows.
 */
#include "mixer/gui/XAudioRecorderWindowControllers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XKeyEvent.h"
#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioInputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "mixer/gui/XAudioRecorderViewControllers.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/controls/XScreenFit.h"
#include "ui/controls/XQtKeyEvent.h"
#include "ui/controls/XViewEmbedding.h"

namespace {
// The Command flag of XKeyboardUtilities (Ctrl here).
constexpr uint64_t kCommandFlag = 0x100000;
}  // namespace

XAudioRecorderWindow::XAudioRecorderWindow(XAudioRecorderWindowController* controller)
    : QWidget(nullptr, Qt::Tool), controller_(controller) {}

// Ignoring the event stops Qt from closing the window itself, and the controller decides instead.
// Once detached, the window merely hides.
void XAudioRecorderWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (controller_)
    controller_->windowShouldClose();
  else
    hide();
}

void XAudioRecorderWindow::keyPressEvent(QKeyEvent* event) {
  if (controller_ && controller_->keyDown(event)) return;
  QWidget::keyPressEvent(event);
}

void XAudioRecorderWindow::mousePressEvent(QMouseEvent* event) {
  // Keeps the pointer's distance from the window's corner. Pressed at (500, 300) with the window
  // at (420, 260), it is (80, 40); dragging to (510, 320) then puts the window at (430, 280).
  if (movable_ && event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - pos();
  QWidget::mousePressEvent(event);
}

void XAudioRecorderWindow::mouseMoveEvent(QMouseEvent* event) {
  // A move event reports no single button of its own, so the buttons being held are tested.
  if (movable_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
  QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------

XAudioRecorderWindowController::XAudioRecorderWindowController(const char* nibName, const char* title,
                                                               bool movableByBackground)
    : nibName_(nibName), title_(title), movableByBackground_(movableByBackground) {}

// Detaches first, so that nothing in the window's teardown can call into a controller already
// partly destroyed. The embedded view is a Qt descendant and goes with the window; the view
// controller's pointer to it turns null, so its own destructor finds no widget left to delete.
XAudioRecorderWindowController::~XAudioRecorderWindowController() {
  if (window_) {
    window_->detach();
    delete window_.data();
  }
}

QWidget* XAudioRecorderWindowController::window() {
  if (!window_) {
    window_ = new XAudioRecorderWindow(this);
    window_->setObjectName(QString::fromLatin1(nibName_));
    window_->setWindowTitle(QString::fromLatin1(title_));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    mainView_ = new QWidget(window_);
    mainView_->setObjectName(QStringLiteral("mainView"));
    layout->addWidget(mainView_);
    windowDidLoad();
  }
  return window_;
}

void XAudioRecorderWindowController::windowDidLoad() {
  try {
    XScreenFit::paintBackground(window_, XAppGlobals::appWindowBackWhiteFactor());
    window_->setMovableByWindowBackground(movableByBackground_);
    viewController_ = makeViewController();
    QWidget* view = viewController_->view(mainView_);
    XViewEmbedding::addAndCenterSubviewInContentView(view, mainView_, false, false);
    // Leaves 4 pixels on each side: a hint of 600 x 200 gives a minimum of 608 x 208. adjustSize
    // has to follow to take it into account.
    mainView_->setMinimumSize(view->sizeHint().grownBy(QMargins(4, 4, 4, 4)));
    window_->adjustSize();
    // Serves a recorder set before the window was loaded, which setOwnRecorder could only store.
    if (recorder()) bindViewController();
  } catch (const CXException& e) {
    ReportError("XAudioRecorderWindowController windowDidLoad", e.GetCode());
  }
}

void XAudioRecorderWindowController::showWindow() {
  QWidget* w = window();
  // First shown centred on the project window; where a person moved it after, it stays.
  if (!w->testAttribute(Qt::WA_Moved)) XScreenFit::fitAndCentre(w);
  // show() alone may leave an already visible window behind others, so it is also raised and
  // activated.
  w->show();
  w->raise();
  w->activateWindow();
}

void XAudioRecorderWindowController::orderOut() {
  if (window_) window_->hide();
}

bool XAudioRecorderWindowController::isWindowVisible() const { return window_ && window_->isVisible(); }

// Keeps the window and its view controller, so a later showWindow brings the same ones back.
void XAudioRecorderWindowController::close() { orderOut(); }

bool XAudioRecorderWindowController::windowShouldClose() {
  orderOut();
  return false;
}

// Ctrl+W is taken here; other Ctrl combinations return false and go to Qt's own handling, not to
// the recorder. Remaining keys are offered to the recorder, whose answer is returned; without a
// recorder the result is false.
bool XAudioRecorderWindowController::keyDown(QKeyEvent* event) {
  if (!event) return false;
  const XKeyEvent key = XQtKeyEvent::keyEvent(*event);
  if (key.modifierFlags & kCommandFlag) {
    if (key.charactersIgnoringModifiers == "w") {
      // Goes through closeEvent rather than orderOut, so that a subclass's windowShouldClose
      // applies as it does for the close box.
      if (window_) window_->close();
      return true;
    }
    return false;
  }
  Ref<XAudioFileRecorder> r = recorder();
  return r && r->manageKeyDownOnRecorderWindow(key);
}

// ---------------------------------------------------------------------------
// The input recorders' windows ask the project to hide them, so its
// input-recorder button and menu follow.

namespace {
// True only if the project was reached and returned 0. A missing recorder, list or project gives
// false, so a caller can tell that it has to hide the window itself.
bool hideThroughProject(XAudioFileRecorder* recorder) {
  Ref<XAudioDocsListController> list = recorder ? recorder->docsListController() : Ref<XAudioDocsListController>();
  Ref<XAudioProjectDocument> project = list ? list->audioProject() : Ref<XAudioProjectDocument>();
  return project && project->showInputRecorder(false) == 0;
}

// The view controllers' setters, one per kind of recorder.
void hand(XAudioOutRecorderViewController& v, const Ref<XAudioOutputRecorder>& r) { v.setAudioOutputRecorder(r); }
void hand(XAudioInputOutputRecorderViewController& v, const Ref<XAudioInputOutputRecorder>& r) {
  v.setAudioInputOutputRecorder(r);
}
void hand(XAudioInputRecorderViewController& v, const Ref<XAudioInputRecorder>& r) { v.setAudioInputRecorder(r); }

}  // namespace

template <class Recorder, class ViewController>
void XAudioRecorderWindowControllerOf<Recorder, ViewController>::setRecorder(const Ref<XAudioFileRecorder>& recorder) {
  setOwnRecorder(refCast<Recorder>(recorder));
}

template <class Recorder, class ViewController>
void XAudioRecorderWindowControllerOf<Recorder, ViewController>::setOwnRecorder(const Ref<Recorder>& recorder) {
  // Stored first, because bindViewController reads recorder_ instead of taking an argument.
  recorder_ = recorder;
  if (isWindowLoaded()) bindViewController();
}

template <class Recorder, class ViewController>
Ref<XAudioRecorderViewController> XAudioRecorderWindowControllerOf<Recorder, ViewController>::makeViewController() {
  // The same object is held twice: here in its own type, which hand() needs to pick its overload,
  // and in the base class as a general view controller.
  viewController_ = makeRef<ViewController>();
  return viewController_;
}

template <class Recorder, class ViewController>
Ref<XAudioFileRecorder> XAudioRecorderWindowControllerOf<Recorder, ViewController>::recorder() const {
  return Ref<XAudioFileRecorder>(recorder_.lock());
}

template <class Recorder, class ViewController>
void XAudioRecorderWindowControllerOf<Recorder, ViewController>::bindViewController() {
  // A recorder that has gone locks to an empty reference, and that is what the view controller is
  // then given.
  if (viewController_) hand(*viewController_, recorder_.lock());
}

// The template's bodies are in this source, so other sources link against these three
// instantiations. A further pair needs its own line here and a hand() overload.
template class XAudioRecorderWindowControllerOf<XAudioOutputRecorder, XAudioOutRecorderViewController>;
template class XAudioRecorderWindowControllerOf<XAudioInputOutputRecorder, XAudioInputOutputRecorderViewController>;
template class XAudioRecorderWindowControllerOf<XAudioInputRecorder, XAudioInputRecorderViewController>;

XAudioOutputRecorderWindowController::XAudioOutputRecorderWindowController()
    : XAudioRecorderWindowControllerOf("XAudioOutputRecorderWindowController", "Output Recorder", false) {}

bool XAudioOutputRecorderWindowController::windowShouldClose() {
  return XAudioRecorderWindowController::windowShouldClose();
}

XAudioInputOutputRecorderWindowController::XAudioInputOutputRecorderWindowController()
    : XAudioRecorderWindowControllerOf("XAudioInputOutputRecorderWindowController", "Input Recorder", true) {}

bool XAudioInputOutputRecorderWindowController::windowShouldClose() {
  // Hides the window directly only when the request through the project did not succeed.
  if (!hideThroughProject(recorder().get())) orderOut();
  return false;
}

XAudioInputRecorderWindowController::XAudioInputRecorderWindowController()
    : XAudioRecorderWindowControllerOf("XAudioInputRecorderWindowController", "Input Recorder", true) {}

bool XAudioInputRecorderWindowController::windowShouldClose() {
  // The project's hide concerns its own input recorder window; this one hides itself as well.
  hideThroughProject(recorder().get());
  orderOut();
  return false;
}

// ---------------------------------------------------------------------------

void XAudioRecorderWindows::install() {
  XAudioRecorderWindowControllerInterface::installFactory(
      [](XAudioProjectDocument&,
         XAudioRecorderWindowControllerInterface::Kind kind) -> Ref<XAudioRecorderWindowControllerInterface> {
        // Any kind other than output gets the input-output window; the project argument is not
        // used.
        if (kind == XAudioRecorderWindowControllerInterface::Kind::output)
          return makeRef<XAudioOutputRecorderWindowController>();
        return makeRef<XAudioInputOutputRecorderWindowController>();
      });
}
