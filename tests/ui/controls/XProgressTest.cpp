/*
 * Runs the progress reporter against its real dialog with a hand-driven clock, so seconds of work
 * pass instantly and refresh times come out exact. A test starts the reporter, moves the clock,
 * calls an update and then reads the dialog's labels, bar and visibility. The window appears and
 * is first refreshed after 1000 ms, then refreshed every 500 ms; a click on Cancel is noticed only
 * during such a refresh. The last tests cover a disabled reporter, one without a window, and the
 * shared default reporter.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ControlsTestSupport.h"
#include "core/XProgress.h"
#include "ui/controls/XProgressDLG.h"

namespace {

struct Fixture {
  // Milliseconds, moved only by the tests. The reporter reads it through the lambda below, which
  // holds this fixture's address, so a fixture must not be copied or moved.
  uint64_t clock = 100000;
  Ref<XProgressDLG> dlg = makeRef<XProgressDLG>();
  Ref<XProgress> progress;
  explicit Fixture(int64_t total, bool canCancel = true) {
    brevtest::app();
    progress = makeRef<XProgress>(dlg, total, "Processing", "Blocks:", 500, canCancel);
    progress->setClock([this] { return clock; });
    progress->progressSet(total, "Processing", "Blocks:", canCancel);
  }
};

// A press and release queued for the button: they are only handled when an
// update lets the window run its events, as with a real click.
void postClick(QWidget* w) {
  const QPointF p(w->width() / 2.0, w->height() / 2.0);
  const QPointF g = w->mapToGlobal(p);
  // The event queue takes ownership of posted events and deletes them, hence the plain new.
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, {}));
  // The release names the left button as the cause but has no buttons held, as Qt reports it.
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, {}, {}));
}

}  // namespace

TEST(XProgress, ThreeSecondOperationShowsLateRefreshesRarelyAndCancelsOnce) {
  Fixture f(300);
  f.progress->progressStart();
  std::vector<uint64_t> refreshTimes;
  std::vector<int64_t> cancelSteps;
  QString lastShown;
  const uint64_t start = f.clock;
  for (int64_t block = 1; block <= 300; ++block) {
    f.clock += 10;  // one block takes 10 ms
    // Falls at block 170, between the refreshes at 1500 and 2000 ms, so the click has to wait in
    // the queue.
    if (f.clock - start == 1700) postClick(f.dlg->cancelButton());
    const OSStatus st = f.progress->progressUpdate(block);
    if (f.clock - start < 1000) {
      ASSERT_FALSE(f.dlg->window()->isVisible()) << block;
    }
    if (st == kCXErrUserCanceled) {
      cancelSteps.push_back(block);
    } else {
      ASSERT_EQ(st, 0);
    }
    // A refresh is detected by the label changing. Each one shows a different number of blocks
    // left (200, 150, 100, 50, 0), so none can be missed.
    if (f.dlg->text3()->text() != lastShown) {
      lastShown = f.dlg->text3()->text();
      refreshTimes.push_back(f.clock - start);
    }
  }
  EXPECT_EQ(refreshTimes, (std::vector<uint64_t>{1000, 1500, 2000, 2500, 3000}));
  // The refresh at 2000 ms is block 200. That one update returns the cancel code; the later ones
  // return 0 again, while userWantsToCancel stays true.
  ASSERT_EQ(cancelSteps, std::vector<int64_t>{200});  // the refresh after the click
  EXPECT_TRUE(f.progress->userWantsToCancel());
  EXPECT_TRUE(f.dlg->window()->isVisible());  // a cancel leaves the window up
  EXPECT_EQ(f.dlg->text3()->text(), "0");
  f.progress->progressEnd();
  EXPECT_FALSE(f.dlg->window()->isVisible());
  // A new start clears the cancel left from the run before.
  f.progress->progressStart();
  EXPECT_FALSE(f.progress->userWantsToCancel());
}

TEST(XProgress, WindowLayoutFollowsCancelPermission) {
  for (bool canCancel : {true, false}) {
    Fixture f(10, canCancel);
    // True shows the window at once, without waiting out the 1000 ms.
    f.progress->progressStart(true);
    QDialog* w = f.dlg->window();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->height(), canCancel ? 130 : 92);
    EXPECT_EQ(f.dlg->cancelButton()->isVisible(), canCancel);
    EXPECT_TRUE(w->isModal());
    // Texts above the bar, the button below it, all inside the window.
    const QRect bar = f.dlg->progressBar()->geometry();
    // QRect::bottom() is the last row inside the rectangle, so a strict comparison means the two
    // do not overlap.
    EXPECT_LT(f.dlg->text1()->geometry().bottom(), bar.top());
    EXPECT_LT(f.dlg->text2()->geometry().bottom(), bar.top());
    EXPECT_LE(bar.bottom(), w->height());
    if (canCancel) {
      EXPECT_GT(f.dlg->cancelButton()->geometry().top(), bar.bottom());
      EXPECT_LE(f.dlg->cancelButton()->geometry().bottom(), w->height());
    }
    EXPECT_EQ(f.dlg->text1()->text(), "Processing");
    EXPECT_EQ(f.dlg->text2()->text(), "Blocks:");
    f.progress->progressEnd();
    EXPECT_FALSE(w->isVisible());
  }
}

TEST(XProgress, CancelIsIgnoredWhenNotAllowed) {
  Fixture f(100, false);
  f.progress->progressStart(true);
  // Called directly because the button is hidden in this mode. The clock then moves far enough for
  // a refresh, the point where a permitted cancel would be reported.
  f.dlg->cancel();
  f.clock += 1000;
  EXPECT_EQ(f.progress->progressUpdate(5), 0);
  f.progress->progressEnd();
}

TEST(XProgress, ShortOperationNeverShowsAWindow) {
  Fixture f(100);
  f.progress->progressStart();
  // 99 updates of 10 ms reach 990 ms, just short of the time at which the window would appear.
  for (int i = 0; i < 99; ++i) {
    f.clock += 10;
    EXPECT_EQ(f.progress->progressUpdate(i), 0);
  }
  EXPECT_FALSE(f.dlg->window()->isVisible());
  // Ending must also work when no window session was ever begun.
  EXPECT_FALSE(f.dlg->hasSession());
  f.progress->progressEnd();
  EXPECT_FALSE(f.dlg->window()->isVisible());
}

TEST(XProgress, ShownAtOnceStillWaitsForTheFirstRefresh) {
  Fixture f(100);
  f.progress->progressStart(true);
  EXPECT_TRUE(f.dlg->window()->isVisible());
  const QString before = f.dlg->text3()->text();
  // One millisecond short of the first refresh. The next one makes it 1000, and the label becomes
  // 100 - 40 = 60.
  f.clock += 999;
  f.progress->progressUpdate(40);
  EXPECT_EQ(f.dlg->text3()->text(), before);
  f.clock += 1;
  f.progress->progressUpdate(40);
  EXPECT_EQ(f.dlg->text3()->text(), "60");
  f.progress->progressEnd();
}

TEST(XProgress, WindowShowsStepsLeftAndBar) {
  struct Case {
    int64_t total;
    int64_t step;
    bool byRatio;
    const char* text3;
    // The bar shows the part done while text3 shows the part left: step 250 of 1000 gives 250 and
    // "750". With a total of 0 there is no ratio to show, so the bar keeps its value.
    int bar;  // -1: untouched
  } cases[] = {
      {1000, 250, false, "750", 250},
      {1000, 1500, false, "1000", 1000},  // past the end shows the total, bar full
      {0, 7, false, "0", -1},
      {1000, 0, true, "500", 500},  // ratio 0.5
  };
  for (const Case& c : cases) {
    Fixture f(c.total);
    f.progress->progressStart();
    f.clock += 1000;
    const int barBefore = f.dlg->progressBar()->value();
    if (c.byRatio)
      f.progress->progressUpdateByRatio(0.5f);
    else
      f.progress->progressUpdate(c.step);
    EXPECT_EQ(f.dlg->text3()->text(), c.text3) << c.total << " " << c.step;
    EXPECT_EQ(f.dlg->progressBar()->value(), c.bar < 0 ? barBefore : c.bar) << c.total;
    f.progress->progressEnd();
  }
}

TEST(XProgress, DisabledReporterDoesNothing) {
  Fixture f(100);
  f.progress->setProgressDisabled(true);
  f.progress->progressStart(true);
  f.clock += 5000;
  // 5000 ms is well past both the show time and the refresh time, so only the disabling can keep
  // the window away.
  EXPECT_EQ(f.progress->progressUpdate(50), 0);
  EXPECT_FALSE(f.dlg->window()->isVisible());
}

TEST(XProgress, ReporterWithoutWindowAnswersZero) {
  Ref<XProgress> p = makeRef<XProgress>(Ref<XProgressWindow>(), 10, "a", "b", 500, true);
  p->progressStart(true);
  EXPECT_EQ(p->progressUpdate(3), 0);
  p->progressEnd();
}

TEST(XProgress, SharedReporterCanBeReplacedAndRestored) {
  brevtest::app();
  XProgressDLG::installAsDefaultWindow();
  Ref<XProgress> shared = XProgress::defaultProgress();
  ASSERT_TRUE(shared);
  EXPECT_EQ(XProgress::defaultProgress(), shared);
  EXPECT_TRUE(refCast<XProgressDLG>(shared->progressDLG()));
  EXPECT_EQ(shared->refreshTime(), 500u);
  EXPECT_EQ(shared->showWindowTime(), 1000u);
  Ref<XProgress> mine = makeRef<XProgress>();
  // Setting a default hands back the one it replaces. The test uses this to put the shared
  // reporter back, since it is seen by the whole process.
  EXPECT_EQ(XProgress::setDefaultProgress(mine), shared);
  EXPECT_EQ(XProgress::defaultProgress(), mine);
  EXPECT_EQ(XProgress::setDefaultProgress(shared), mine);
  EXPECT_EQ(XProgress::defaultProgress(), shared);
}
