/*
 * Posts the completion and the deletion as one queued event to the context, or to the application
 * object when none is given. The QPointer is tested again after the completion, which may itself
 * have destroyed the dialog.
 */
#include "ui/controls/XAfterDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

void afterDialog(QDialog* d, std::function<void()> completion, QObject* context) {
  QPointer<QDialog> dialog(d);
  QMetaObject::invokeMethod(
      context ? context : qApp,
      [dialog, completion = std::move(completion)] {
        if (completion) completion();
        if (dialog) dialog->deleteLater();
      },
      Qt::QueuedConnection);
}
