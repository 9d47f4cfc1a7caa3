/*
 * Starts the job on a std::thread and spins a local event loop on the application thread until the
 * worker posts a quit, then joins it and returns the status. The threaded and the in-place path
 * both go through runGuarded, which turns exceptions into status codes.
 */
#include "core/XWorkerJob.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <thread>

#include "core/XProgress.h"

OSStatus XWorkerJob::run(XProgress* progress, const Job& job) {
  XWorkerJob self(progress);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return self.runGuarded(job);
  // Receiver of the queued calls. Declared after self and so destroyed first, which drops step
  // calls still waiting before the object they point to goes.
  QObject context;
  QEventLoop loop;
  self.context_ = &context;
  std::atomic<bool> finished{false};
  OSStatus status = 0;
  std::thread worker([&] {
    status = self.runGuarded(job);
    finished.store(true);
    // Queued, so a job that ends before exec starts still has its quit waiting for the loop.
    QMetaObject::invokeMethod(
        &context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // An application that quits ends every event loop: the job is stopped,
  // and what it leaves behind is its own to clean.
  if (!finished.load()) self.stop_.store(true);
  worker.join();
  return status;
}

OSStatus XWorkerJob::runGuarded(const Job& job) {
  try {
    return job(*this);
  } catch (const CXException& e) {
    return e.GetCode();
  } catch (...) {
    return kCXErrIErr;
  }
}

void XWorkerJob::report(int64_t step) {
  step_.store(step, std::memory_order_relaxed);
  if (!context_) return showStep();
  if (pending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        showStep();
        pending_.store(false);
      },
      Qt::QueuedConnection);
}

void XWorkerJob::showStep() {
  if (progress_ && progress_->progressUpdate(step_.load(std::memory_order_relaxed)) == kCXErrUserCanceled)
    stop_.store(true);
}
