/*
 * Exercises the shared default time poller from the rate setting in the framework manager through
 * to the tick that reaches a delegate's doTimePoll. The poller and the manager are both
 * process-wide, so the fixture drops the poller and installs a new manager around each test. Timer
 * ticks are delivered while the main thread processes events, so some tests spin the loop and
 * count ticks against a measured time. Others stop the poller and push single ticks by hand, which
 * makes the counts exact.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "core/XFrameworkManager.h"
#include "engine/XTimePollReceiver.h"
#include "engine/XTimePoller.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

namespace {

// Qt keeps references to argc and argv, so both are static and outlive the call. The application
// is created on the first call and never deleted, because a process may hold just one and later
// tests reuse it.
QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "brev_engine_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

class CountingDelegate : public CfObject, public XTimePollReceiverDelegate {
public:
  // Answers 7 so that a test can tell a result passed through from the delegate from the 0 that
  // the receiver gives by itself.
  OSStatus doTimePoll(uint64_t hostTime) override {
    ++ticks;
    lastTime = hostTime;
    return 7;
  }
  int ticks = 0;
  uint64_t lastTime = 0;
};

// A receiver delegate without doTimePoll.
class PlainDelegate : public CfObject, public XReceiverDelegate {
public:
  // Answers 3, which differs from both 0 and CountingDelegate's 7, so the returned status shows
  // which path was taken.
  OSStatus listenToMessageFromController(const CfRef&, std::string_view message, const CfRef&) override {
    lastMessage = std::string(message);
    return 3;
  }
  std::string lastMessage;
};

// Processes events for at least `ms` milliseconds and may overrun a little, so callers that
// compare rates measure the time themselves. The short sleep keeps the loop from using a full core
// while nothing is pending.
void runLoopFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class TimePollerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The application comes first because Qt timers and posted events depend on it. An existing
    // poller is dropped before the new manager is installed, so that no timer carries over from
    // another test.
    app();
    XTimePoller::deallocDefaultTimePoller();
    manager_ = makeRef<XFrameworkManager>();
    XFrameworkManager::setDefaultXFrameworkManager(manager_);
  }
  void TearDown() override {
    // The poller goes before the manager whose setting it follows. The final event pass lets calls
    // that are already posted run here instead of inside the next test.
    XTimePoller::deallocDefaultTimePoller();
    XFrameworkManager::setDefaultXFrameworkManager({});
    QCoreApplication::processEvents();
  }
  Ref<XFrameworkManager> manager_;
};

TEST_F(TimePollerTest, IntervalTableFollowsTheSetting) {
  struct Case {
    int64_t index;
    double seconds;
    int ms;
  };
  // The seconds are float values widened to double and are compared exactly: 0.1f is not the same
  // double as 0.1. Indices 7 and -1 lie outside the table and give 0.06 s, the same as index 2.
  const Case cases[] = {{0, 0.1f, 100}, {1, 0.075f, 75}, {2, 0.06f, 60},
                        {3, 0.05f, 50}, {7, 0.06f, 60},  {-1, 0.06f, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(XTimePoller::tickIntervalForRefreshRate(c.index), c.seconds);
    manager_->setGraphicEngineRefreshFrameRate(c.index);
    // SetUp left no poller, so the first pass also covers creating one after the rate was set.
    Ref<XTimePoller> poller = XTimePoller::defaultTimePoller();
    EXPECT_EQ(poller->timerIntervalMs(), c.ms);
  }
  // With no manager to ask, the interval is the same 0.06 s that an unknown index gives.
  XFrameworkManager::setDefaultXFrameworkManager({});
  EXPECT_EQ(XTimePoller::currentTickInterval(), static_cast<double>(0.06f));
}

TEST_F(TimePollerTest, DeliversTheTickRateOfItsSettingOverFiveSeconds) {
  manager_->setGraphicEngineRefreshFrameRate(3);  // 0.05 s: 20 ticks a second
  auto delegate = makeRef<CountingDelegate>();
  XTimePoller::initDefaultTimePoller();
  // Constructing the receiver is enough to register it with the poller. The delegate is passed as
  // a raw pointer, so it is declared first and is destroyed after the receiver.
  auto receiver = makeRef<XTimePollReceiver>(delegate.get());
  QElapsedTimer clock;
  clock.start();
  runLoopFor(5000);
  // The measured time is used instead of 5000 ms because the loop can overrun. The tolerance is
  // one tick per second: for 5 s, 100 ticks are expected and 95 to 105 pass.
  const double seconds = clock.elapsed() / 1000.0;
  const double expected = seconds / 0.05;
  EXPECT_NEAR(delegate->ticks, expected, seconds) << "ticks " << delegate->ticks << " in " << seconds << " s";
  EXPECT_GT(delegate->lastTime, 0u);
}

TEST_F(TimePollerTest, RateChangeReplacesTheTimer) {
  manager_->setGraphicEngineRefreshFrameRate(0);
  Ref<XTimePoller> poller = XTimePoller::initDefaultTimePoller();
  ASSERT_TRUE(poller->isRunning());
  EXPECT_EQ(poller->timerIntervalMs(), 100);
  // The count is compared with this earlier value, so the test does not depend on how many starts
  // came before the rate change.
  const uint64_t starts = poller->numOfTimerStarts();
  manager_->setGraphicEngineRefreshFrameRate(2);
  EXPECT_EQ(poller->numOfTimerStarts(), starts + 1);
  EXPECT_EQ(poller->timerIntervalMs(), 60);

  // One timer only: two seconds at 0.06 s give about 33 ticks, not 53.
  auto delegate = makeRef<CountingDelegate>();
  auto receiver = makeRef<XTimePollReceiver>(delegate.get());
  QElapsedTimer clock;
  clock.start();
  runLoopFor(2000);
  const double seconds = clock.elapsed() / 1000.0;
  // Over two seconds the tolerance is 4 ticks, so about 29 to 37 pass. A leftover 0.1 s timer
  // would add 20 more and fall well outside.
  EXPECT_NEAR(delegate->ticks, seconds / 0.06, 2.0 * seconds);
}

// A nested loop (a menu held open, a drag) keeps the ticks coming.
TEST_F(TimePollerTest, TicksContinueInsideANestedLoop) {
  manager_->setGraphicEngineRefreshFrameRate(3);
  XTimePoller::initDefaultTimePoller();
  auto delegate = makeRef<CountingDelegate>();
  auto receiver = makeRef<XTimePollReceiver>(delegate.get());
  // Starting at -1 makes the last check fail if the lambda never runs.
  int ticksInside = -1;
  QTimer::singleShot(10, [&] {
    QEventLoop nested;
    const int before = delegate->ticks;
    // This timer ends the nested loop after 600 ms; exec() blocks the outer runLoopFor until then.
    // About 12 ticks fit into that time, and the check asks for 8 to leave room for a slow
    // machine.
    QTimer::singleShot(600, &nested, &QEventLoop::quit);
    nested.exec();
    ticksInside = delegate->ticks - before;
  });
  runLoopFor(800);
  EXPECT_GE(ticksInside, 8) << "0.6 s at 0.05 s";
}

TEST_F(TimePollerTest, TickIsDeferredToTheMainLoop) {
  Ref<XTimePoller> poller = XTimePoller::initDefaultTimePoller();
  // With the timer stopped, the tick made by hand below is the only one that can arrive.
  poller->stop();
  auto delegate = makeRef<CountingDelegate>();
  auto receiver = makeRef<XTimePollReceiver>(delegate.get());
  // doIdleTime returns before the delegate has heard anything; the tick waits for the next event
  // pass.
  EXPECT_EQ(poller->doIdleTime(), 0);
  EXPECT_EQ(delegate->ticks, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(delegate->ticks, 1);
}

TEST_F(TimePollerTest, ReceiverPassesOnlyNumberTicksToDoTimePoll) {
  Ref<XTimePoller> poller = XTimePoller::initDefaultTimePoller();
  poller->stop();
  auto counting = makeRef<CountingDelegate>();
  auto receiver = makeRef<XTimePollReceiver>(counting.get());
  // A number argument goes on to doTimePoll as the host time, and the delegate's 7 comes back
  // unchanged. The string and the null argument below give 0 without reaching the delegate, so its
  // count stays at 1.
  EXPECT_EQ(receiver->listenToMessageFromController(poller, kXTimePollerMsg, CfNumber::fromInt64(42)), 7);
  EXPECT_EQ(counting->lastTime, 42u);
  EXPECT_EQ(receiver->listenToMessageFromController(poller, kXTimePollerMsg, CfString::fromUTF8("x")), 0);
  EXPECT_EQ(receiver->listenToMessageFromController(poller, kXTimePollerMsg, {}), 0);
  EXPECT_EQ(counting->ticks, 1);

  // A delegate without doTimePoll yields 0 for ticks but still hears other messages.
  auto plain = makeRef<PlainDelegate>();
  auto other = makeRef<XTimePollReceiver>(plain.get());
  EXPECT_EQ(other->listenToMessageFromController(poller, kXTimePollerMsg, CfNumber::fromInt64(1)), 0);
  // The tick is not handed on as an ordinary message either, so the delegate's text is still
  // empty.
  EXPECT_EQ(plain->lastMessage, "");
  EXPECT_EQ(other->listenToMessageFromController(poller, "somethingElse", {}), 3);
  EXPECT_EQ(plain->lastMessage, "somethingElse");
}

TEST_F(TimePollerTest, ReceiversComeAndGoAndShutDownRestartsOnDemand) {
  Ref<XTimePoller> poller = XTimePoller::initDefaultTimePoller();
  poller->stop();
  auto delegate = makeRef<CountingDelegate>();
  {
    // The poller must not keep a receiver alive: the end of this scope drops the last reference,
    // and the receiver must then be gone from the poller's list.
    auto receiver = makeRef<XTimePollReceiver>(delegate.get());
    EXPECT_TRUE(poller->hasReceiver(receiver.get()));
    // A direct broadcast reaches receivers before it returns, so no event pass is needed here.
    poller->broadcastTimePollerMsg();
    EXPECT_EQ(delegate->ticks, 1);
  }
  poller->broadcastTimePollerMsg();
  EXPECT_EQ(delegate->ticks, 1) << "a released receiver must not hear ticks";
  EXPECT_TRUE(poller->allReceivers().empty());

  // A null receiver is accepted and must do no harm.
  XTimePoller::addReceiverToTimePoller(nullptr);
  XTimePoller::deallocDefaultTimePoller();
  EXPECT_FALSE(poller->isRunning());
  auto late = makeRef<XTimePollReceiver>(delegate.get());
  Ref<XTimePoller> fresh = XTimePoller::defaultTimePoller();
  // The test still holds the old poller, so its address cannot be reused and the two pointers can
  // be compared reliably. Registering `late` after the shutdown is what needs a running poller
  // again.
  EXPECT_NE(fresh.get(), poller.get());
  EXPECT_TRUE(fresh->isRunning());
  EXPECT_TRUE(fresh->hasReceiver(late.get()));
}

}  // namespace
