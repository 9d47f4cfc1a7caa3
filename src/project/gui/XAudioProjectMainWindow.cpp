#include "project/gui/XAudioProjectMainWindow.h"

#include <QCloseEvent>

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
