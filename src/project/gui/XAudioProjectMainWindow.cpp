/*
 * Forwards Qt's close, move, resize and activation events to callbacks set from outside, testing
 * each first so that an unset one is skipped. The menu installer is one function shared by every
 * window of the class.
 */
#include "project/gui/XAudioProjectMainWindow.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>

#include "platform/foundation/SystemLog.h"

namespace {

// Kept inside the function so that it is constructed on first use, whatever order other files'
// statics start in.
XAudioProjectMainWindow::MainMenuInstaller& installer() {
  static XAudioProjectMainWindow::MainMenuInstaller f;
  return f;
}

}  // namespace

XAudioProjectMainWindow::XAudioProjectMainWindow(QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setObjectName(QStringLiteral("XAudioProjectMainWindow"));
}

void XAudioProjectMainWindow::setMainMenuInstaller(MainMenuInstaller f) { installer() = std::move(f); }

void XAudioProjectMainWindow::installMainMenu() {
  if (installer()) installer()(*this);
}

void XAudioProjectMainWindow::visualizeConstraints(const QObject*) {
  SystemLog("visualizeConstraints - For Debugging");
}

void XAudioProjectMainWindow::closeEvent(QCloseEvent* event) {
  // A refusal ignores the event, so the window stays open and willClose_ does not run.
  if (shouldClose_ && !shouldClose_()) {
    event->ignore();
    return;
  }
  event->accept();
  if (willClose_) willClose_();
}

void XAudioProjectMainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (frameChanged_) frameChanged_();
}

void XAudioProjectMainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (frameChanged_) frameChanged_();
}

void XAudioProjectMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // ActivationChange also arrives when the window loses activation.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && becameMain_) becameMain_();
}
