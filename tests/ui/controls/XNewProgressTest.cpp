// The polling progress dialog as a person sees it: the part done shown as a
// count and a bar while the worker moves on, Cancel answering NO, the end of
// the work or the worker's abort answering YES.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "ControlsTestSupport.h"
#include "ui/controls/XNewProgress.h"
#include "ui/controls/XNewProgressHelper.h"

namespace {

// What the window shows while it is up, read from a timer inside its loop.
struct Seen {
  QString text1, text2, text3;
  int bar = -1;
  bool cancelVisible = false;
};

QDialog* shownProgress() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "XNewProgress" && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

Seen look(QDialog* d) {
  Seen s;
  s.text1 = d->findChild<QLabel*>("text1")->text();
  s.text2 = d->findChild<QLabel*>("text2")->text();
  s.text3 = d->findChild<QLabel*>("text3")->text();
  s.bar = d->findChild<QProgressBar*>("progressBar")->value();
  s.cancelVisible = d->findChild<QPushButton*>("cancelBtn")->isVisible();
  return s;
}

}  // namespace

TEST(XNewProgress, ShowsTheCycleRatioAndCancelAnswersNo) {
  brevtest::app();
  Ref<XNewProgressHelper> helper = makeRef<XNewProgressHelper>();
  EXPECT_FLOAT_EQ(helper->cycleRatio(), 0.0f);
  EXPECT_FALSE(helper->mustAbort());
  helper->setCycleRatio(0.25f);
  Seen seen;
  // Look once the window shows the quarter (a loaded machine may take a
  // while to show it), then click Cancel.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QDialog* d = shownProgress();
    if (!d || d->findChild<QLabel*>("text3")->text().isEmpty()) return;
    poll.stop();
    seen = look(d);
    QTest::mouseClick(d->findChild<QPushButton*>("cancelBtn"), Qt::LeftButton);
  });
  poll.start(20);
  // Never hang: the worker gives up after a few seconds. The time-out goes
  // with the test, not into a later one.
  QObject timeout;
  QTimer::singleShot(5000, &timeout, [&] { helper->setMustAbort(true); });
  EXPECT_FALSE(XNewProgress::runProgressDialog(helper.get(), 1000, "Rendering", "Frames done:", true));
  EXPECT_FALSE(helper->mustAbort()) << "ended by the Cancel, not by the time-out";
  EXPECT_EQ(seen.text1, "Rendering");
  EXPECT_EQ(seen.text2, "Frames done:");
  EXPECT_EQ(seen.text3, "250");
  EXPECT_EQ(seen.bar, XNewProgress::kBarMaxValue / 4);
  EXPECT_TRUE(seen.cancelVisible);
  EXPECT_FALSE(shownProgress()) << "the window goes away";
}

TEST(XNewProgress, AWorkerThatFinishesOrAbortsAnswersYes) {
  brevtest::app();
  // A worker thread moves the ratio to the end; the dialog closes by itself.
  Ref<XNewProgressHelper> helper = makeRef<XNewProgressHelper>();
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 1; i <= 100 && !stop; ++i) {
      helper->setCycleRatio(float(i) / 100.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  Seen midway;
  QObject timers;  // what has not fired goes with the test
  QTimer::singleShot(20, &timers, [&] {
    if (QDialog* d = shownProgress()) midway = look(d);
  });
  QTimer::singleShot(5000, &timers, [&] { helper->setMustAbort(true); });
  EXPECT_TRUE(XNewProgress::runProgressDialog(helper.get(), 200, "Work", "Steps:", false));
  stop = true;
  worker.join();
  EXPECT_FALSE(helper->mustAbort());
  EXPECT_FALSE(midway.cancelVisible) << "no Cancel when the work cannot be cancelled";

  // The worker's abort ends the dialog as well and is no cancel.
  Ref<XNewProgressHelper> aborting = makeRef<XNewProgressHelper>();
  aborting->setCycleRatio(0.5f);
  QTimer::singleShot(50, &timers, [&] { aborting->setMustAbort(true); });
  EXPECT_TRUE(XNewProgress::runProgressDialog(aborting.get(), 10, "Work", "Steps:", true));

  // A ratio past the end shows the total; one that is no number shows 0.
  Ref<XNewProgress> d = makeRef<XNewProgress>();
  struct Odd : XNewProgressDelegate {
    explicit Odd(float r) : ratio(r) {}
    float ratio;
    int passes = 0;
    float xNewProgressCycleRatio(XNewProgress*) override { return ratio; }
    bool xNewProgressMustAbort(XNewProgress*) override { return ++passes > 3; }
  };
  Odd past(7.0f);
  d->setProgressDelegate(&past);
  d->run(40, "a", "b");
  EXPECT_TRUE(d->done());
  EXPECT_EQ(d->text3()->text(), "40");
  EXPECT_EQ(d->progressBar()->value(), XNewProgress::kBarMaxValue);
  Odd notANumber(std::nanf(""));
  d->setProgressDelegate(&notANumber);
  d->run(40, "a", "b");
  EXPECT_EQ(d->text3()->text(), "0");
  EXPECT_FALSE(d->userCancelled());
}
