/*
 * Forwards a message to the delegate while holding a reference of its own, then gives that
 * reference up through a queued call on the main thread. Without an application object, or on its
 * thread already, the reference ends on return.
 */
#include "midi/XMainThreadDelegateReceiver.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

OSStatus XMainThreadDelegateReceiver::listenToMessageFromController(const CfRef& controller, std::string_view message,
                                                                    const CfRef& prms) {
  CfRef held = delegate();
  if (!held) return 0;
  const OSStatus answer = broadcastMessageToDelegate(controller, message, prms);
  QCoreApplication* app = QCoreApplication::instance();
  // This reference may be the last: it goes on the main thread.
  if (app && QThread::currentThread() != app->thread())
    QMetaObject::invokeMethod(
        app, [held = std::move(held)]() mutable { held.reset(); }, Qt::QueuedConnection);
  return answer;
}
