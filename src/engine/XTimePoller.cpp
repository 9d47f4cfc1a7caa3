/*
 * Runs one shared repeating Qt timer and turns each timeout into a message to the registered
 * receivers. A timeout does not broadcast directly: doIdleTime queues the broadcast on the
 * application's event loop, where the host time is read. A change of the refresh-rate setting
 * arrives as a notification and replaces the timer, while the receivers stay registered. The mutex
 * guards only the shared reference, not the timer.
 */
#include "engine/XTimePoller.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <mutex>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XFrameworkManager.h"
#include "core/XFrameworkManagerKeys.h"
#include "core/XReceiverProtocol.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

std::mutex& pollerMutex() {
  static std::mutex m;
  return m;
}

Ref<XTimePoller>& pollerSlot() {
  static Ref<XTimePoller> poller;
  return poller;
}

bool onApplicationThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

XTimePoller::XTimePoller() {
  start();
  // The observer captures a plain pointer, which is why the destructor removes it before anything
  // else.
  NotificationCenter::defaultCenter().addObserver(this, kXFrameworkManagerDefaultGraphicEngineRefreshFrameRate, nullptr,
                                                  [this](const Notification&) { frameRateMustChange(); });
}

XTimePoller::~XTimePoller() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  stop();
}

Ref<XTimePoller> XTimePoller::initDefaultTimePoller() { return defaultTimePoller(); }

Ref<XTimePoller> XTimePoller::defaultTimePoller() {
  std::lock_guard<std::mutex> g(pollerMutex());
  Ref<XTimePoller>& slot = pollerSlot();
  // Created under the lock, so two threads asking at once get the same poller.
  if (!slot) slot = makeRef<XTimePoller>();
  return slot;
}

void XTimePoller::deallocDefaultTimePoller() {
  // Declared outside the locked block so that stopping, and possibly destroying, the poller
  // happens after the mutex is released.
  Ref<XTimePoller> old;
  {
    std::lock_guard<std::mutex> g(pollerMutex());
    old = std::move(pollerSlot());
    pollerSlot() = Ref<XTimePoller>();
  }
  if (old) old->stop();
}

void XTimePoller::addReceiverToTimePoller(XReceiverProtocol* receiver) {
  if (!receiver) return;
  defaultTimePoller()->addReceiver(receiver);
}

void XTimePoller::removeReceiverToTimePoller(XReceiverProtocol* receiver) {
  if (!receiver) return;
  defaultTimePoller()->removeReceiver(receiver);
}

double XTimePoller::tickIntervalForRefreshRate(int64_t index) {
  // The table holds single-precision values.
  float seconds;
  switch (index) {
    case 0: seconds = 0.1f; break;
    case 1: seconds = 0.075f; break;
    case 3: seconds = 0.05f; break;
    // Index 2 and every unlisted value, negative ones included, land here.
    default: seconds = 0.06f; break;
  }
  return static_cast<double>(seconds);
}

double XTimePoller::currentTickInterval() {
  Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
  // -1 is not in the table, so it selects the default of 0.06 s.
  if (!manager) return tickIntervalForRefreshRate(-1);
  return tickIntervalForRefreshRate(manager->graphicEngineRefreshFrameRate());
}

uint64_t XTimePoller::hostTime() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void XTimePoller::start() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (onApplicationThread()) {
    startOnThisThread();
    return;
  }
  // Held weakly, so a start still waiting in the queue does not keep a released poller alive.
  WeakRef<XTimePoller> weak(this);
  QMetaObject::invokeMethod(
      app,
      [weak] {
        if (Ref<XTimePoller> p = weak.lock()) p->startOnThisThread();
      },
      Qt::QueuedConnection);
}

void XTimePoller::startOnThisThread() {
  // Makes repeated starts harmless: if two are queued from another thread, the second finds the
  // timer and leaves it running.
  if (timer_) return;
  const double interval = currentTickInterval();
  auto timer = std::make_unique<QTimer>();
  timer->setTimerType(Qt::PreciseTimer);
  timer->setSingleShot(false);
  // Rounding matters because the table is single precision: 0.06f * 1000 is slightly below 60, and
  // a plain cast would give 59 ms.
  timer->setInterval(static_cast<int>(std::lround(interval * 1000.0)));
  // The poller owns the timer, so a strong reference in its callback would form a cycle and the
  // poller would never be destroyed.
  WeakRef<XTimePoller> weak(this);
  QObject::connect(timer.get(), &QTimer::timeout, [weak] {
    if (Ref<XTimePoller> p = weak.lock()) p->doIdleTime();
  });
  // Qt timers keep firing inside nested loops (menus, drags), so no second
  // registration for a tracking mode is needed.
  timer->start();
  timer_ = std::move(timer);
  ++numOfTimerStarts_;
}

void XTimePoller::stop() {
  if (!timer_) return;
  if (timer_->thread() == QThread::currentThread()) {
    timer_->stop();
    timer_.reset();
  } else {
    // A timer is stopped and deleted only by its own thread.
    timer_.release()->deleteLater();
  }
}

// The interval is read only when a timer is created, so a new rate takes effect by replacing the
// timer. Without the stop, the start would find the old timer and do nothing.
void XTimePoller::frameRateMustChange() {
  stop();
  start();
}

OSStatus XTimePoller::doIdleTime() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return 0;
  WeakRef<XTimePoller> weak(this);
  QMetaObject::invokeMethod(
      app,
      [weak] {
        if (Ref<XTimePoller> p = weak.lock()) p->broadcastTimePollerMsg();
      },
      Qt::QueuedConnection);
  return 0;
}

void XTimePoller::broadcastTimePollerMsg() {
  try {
    Ref<CfNumber> now = CfNumber::fromInt64(static_cast<int64_t>(hostTime()));
    broadcastMessageToReceivers(CfRef::retain(this), kXTimePollerMsg, now);
  } catch (const CXException& e) {
    // A CXException from a receiver ends this broadcast but not the timer; the next tick tries
    // again.
    ReportError("XTimePoller broadcastTimePollerMsg", e.GetCode());
  }
}

int XTimePoller::timerIntervalMs() const { return timer_ ? timer_->interval() : 0; }
