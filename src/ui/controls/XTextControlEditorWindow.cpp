#include "ui/controls/XTextControlEditorWindow.h"

#include <QEvent>

#include "ui/controls/XButton.h"

XTextControlEditorWindow::XTextControlEditorWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("XTextControlEditorWindow"));
  setAutoFillBackground(true);
}

bool XTextControlEditorWindow::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    wasActive_ = true;
  } else if (e->type() == QEvent::WindowDeactivate && wasActive_) {
    // Only a window that was active can lose the focus; a deactivation that
    // arrives while it is being shown is not the user leaving it.
    wasActive_ = false;
    if (resignKey_) {
      auto h = resignKey_;
      h();
    }
  }
  return QWidget::event(e);
}
