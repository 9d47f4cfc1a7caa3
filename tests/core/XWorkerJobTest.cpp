// A job run off the calling thread: it runs on another thread while the
// caller's event loop turns, its steps reach the progress reporter on the
// calling thread, the reporter's -128 stops it, and its status (or the code
// it throws) is the run's answer. Without an application it runs in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <thread>

#include "core/XProgress.h"
#include "core/XWorkerJob.h"

namespace {

// A reporter whose updates record the thread and step, and answer -128 from
// a chosen step on.
class RecordingProgress : public XProgress {
public:
  RecordingProgress() : XProgress(Ref<XProgressWindow>(), 0, "", "", 0, false) {}
  OSStatus progressUpdate(int64_t current) override {
    threads.push_back(std::this_thread::get_id());
    steps.push_back(current);
    return current >= cancelAt ? kCXErrUserCanceled : 0;
  }
  std::vector<std::thread::id> threads;
  std::vector<int64_t> steps;
  int64_t cancelAt = INT64_MAX;
};

TEST(XWorkerJob, WithoutAnApplicationTheJobRunsInPlace) {
  ASSERT_FALSE(QCoreApplication::instance());
  Ref<RecordingProgress> progress = makeRef<RecordingProgress>();
  std::thread::id ranOn;
  const OSStatus s = XWorkerJob::run(progress.get(), [&](XWorkerJob& job) {
    ranOn = std::this_thread::get_id();
    job.report(7);
    return OSStatus(12);
  });
  EXPECT_EQ(s, 12);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(progress->steps, std::vector<int64_t>{7});
}

TEST(XWorkerJob, TheJobRunsAsideWhileTheCallersLoopTurnsAndMinus128StopsIt) {
  int argc = 1;
  char name[] = "brev_core_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  Ref<RecordingProgress> progress = makeRef<RecordingProgress>();
  progress->cancelAt = 3;
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  std::thread::id ranOn;
  int64_t step = 0;
  const OSStatus s = XWorkerJob::run(progress.get(), [&](XWorkerJob& job) {
    ranOn = std::this_thread::get_id();
    while (!job.stopRequested()) {
      job.report(++step);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return kCXErrUserCanceled;
  });
  EXPECT_EQ(s, kCXErrUserCanceled);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  EXPECT_GT(ticks, 0) << "the caller's timers fired meanwhile";
  ASSERT_FALSE(progress->steps.empty());
  EXPECT_GE(progress->steps.back(), 3);
  for (std::thread::id t : progress->threads) EXPECT_EQ(t, std::this_thread::get_id());

  // A job that throws answers the code it threw.
  EXPECT_EQ(XWorkerJob::run(progress.get(), [](XWorkerJob&) -> OSStatus { ThrowCX(-50); }), -50);
}

}  // namespace
