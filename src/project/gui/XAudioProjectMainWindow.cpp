#include "project/gui/XAudioProjectMainWindow.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>

#include "platform/foundation/SystemLog.h"

XAudioProjectMainWindow::XAudioProjectMainWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("XAudioProjectMainWindow"));
}

void XAudioProjectMainWindow::visualizeConstraints(const QObject*) {
  SystemLog("visualizeConstraints - For Debugging");
}

void XAudioProjectMainWindow::closeEvent(QCloseEvent* event) {
  if (shouldClose_ && !shouldClose_()) {
    event->ignore();
    return;
  }
  event->accept();
  if (willClose_) willClose_();
}

void XAudioProjectMainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (frameChanged_) frameChanged_();
}

void XAudioProjectMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (frameChanged_) frameChanged_();
}

void XAudioProjectMainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && becameMain_) becameMain_();
}
