/*
 * Turns Escape and the close box into calls to onCancel. Since reject() and close() only ask
 * again, the owner must end the dialog another way, such as accept() or done().
 */
#include "ui/controls/XCancelOnCloseDialog.h"

#include <QCloseEvent>

XCancelOnCloseDialog::XCancelOnCloseDialog(QWidget* parent, std::function<void()> onCancel)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), onCancel_(std::move(onCancel)) {}

void XCancelOnCloseDialog::reject() {
  if (onCancel_) onCancel_();
}

void XCancelOnCloseDialog::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (onCancel_) onCancel_();
}
