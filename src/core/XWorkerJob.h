#pragma once
// A long job run on a worker thread while the calling thread keeps its event
// loop turning: the job's steps reach the progress reporter through queued
// calls on the calling thread, and the reporter's Cancel comes back to the
// job as a stop request. The run answers the job's status, as the job run in
// place would. Without an event loop to keep (no application object, or a
// call from another thread than the application's) the job runs in place.

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/CXException.h"

class QObject;
class XProgress;

class XWorkerJob {
public:
  // The job runs on the worker; a CXException it throws is its status.
  using Job = std::function<OSStatus(XWorkerJob& job)>;

  static OSStatus run(XProgress* progress, const Job& job);

  // From the job: the step reached. At most one hand-over waits at a time,
  // so a job may report as often as it likes.
  void report(int64_t step);
  // Whether the person cancelled (or the application stopped waiting).
  bool stopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

private:
  explicit XWorkerJob(XProgress* progress) : progress_(progress) {}
  OSStatus runGuarded(const Job& job);
  // On the calling thread: the reporter sees the step; -128 stops the job.
  void showStep();

  XProgress* progress_;
  QObject* context_ = nullptr;  // lives on the calling thread
  std::atomic<int64_t> step_{0};
  std::atomic<bool> pending_{false};
  std::atomic<bool> stop_{false};
};
