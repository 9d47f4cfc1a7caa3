/*
 * Checks a transport that serves as a clock: driver cycles move its position while it plays, and
 * its commands and moves are broadcast through the default notification center. Each fixture test
 * gets its own clock at 48000 Hz, acts on it, and can read a TransportLog that collected the
 * notifications in between. Moves made by a cycle wait for the next time poll, while those set
 * directly are posted at once. Two tests use plain transports, one following the clock and one
 * alone to pin the stop and pre-roll rules.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "editing/XMasterTransport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioProjectDocument.h"

namespace {

struct Announcement {
  const CfObject* sender;
  int64_t cmd;
  int64_t prm;
  int64_t state;
  double seconds;
};

// Records every play/stop announcement and every position notification.
class TransportLog {
public:
  TransportLog() {
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, kXMasterTransportPlayingStateChanged, nullptr, [this](const Notification& n) {
      // The payload dictionary travels as the notification's object. A failed ASSERT returns from
      // this lambda only, so a malformed announcement is reported and left out of the log while
      // the test runs on.
      auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
      ASSERT_NE(d, nullptr);
      // Gives null both for an absent key and for a value that is not a number, so the check below
      // covers both before the values are read.
      auto num = [&](const char* key) { return dynamic_cast<const CfNumber*>(d->objectForKey(key)); };
      ASSERT_TRUE(num(kXMasterTransportCmdKey) && num(kXMasterTransportPrmKey) && num(kXMasterTransportNewStateKey) &&
                  num(kXMasterTransportTimeSecondsKey));
      announcements.push_back({d->objectForKey(kXMasterTransportSenderKey), num(kXMasterTransportCmdKey)->int64Value(),
                               num(kXMasterTransportPrmKey)->int64Value(),
                               num(kXMasterTransportNewStateKey)->int64Value(),
                               num(kXMasterTransportTimeSecondsKey)->doubleValue()});
    });
    nc.addObserver(this, kXMasterTransportCurrentPosition, nullptr,
                   [this](const Notification& n) { positionPosts.push_back(n.object.get()); });
  }
  // The handlers capture this; a notification posted after the log is gone would otherwise write
  // into destroyed vectors.
  ~TransportLog() { NotificationCenter::defaultCenter().removeObserversOf(this); }

  std::vector<Announcement> fromSender(const CfObject* sender) const {
    std::vector<Announcement> out;
    for (const auto& a : announcements)
      if (a.sender == sender) out.push_back(a);
    return out;
  }

  std::vector<Announcement> announcements;
  std::vector<const CfObject*> positionPosts;
};

class MasterTransportTest : public ::testing::Test {
protected:
  void SetUp() override {
    clock_ = makeRef<XMasterTransport>();
    clock_->setSampleRate(48000.0);
  }
  void TearDown() override { clock_->dispose(); }
  Ref<XMasterTransport> clock_;
};

TEST_F(MasterTransportTest, SingleInstanceIsAClockOnTheTimePoller) {
  Ref<XMasterTransport> a = XMasterTransport::masterTransport();
  Ref<XMasterTransport> b = XMasterTransport::masterTransport();
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->numOfChannels(), 2u);
  EXPECT_TRUE(a->isInTimePoller());
  EXPECT_TRUE(a->isMasterTransportClock());
  EXPECT_EQ(a->currentPlayingState(), kXAudioTransportUserStopped);
}

TEST_F(MasterTransportTest, CyclesAdvanceOnlyWhilePlaying) {
  TransportLog log;
  // A cycle that arrives while stopped is dropped: no move, no pending change, and so nothing for
  // the explicit post to send.
  clock_->syncToAbsoluteTimeByDeltaTime(512);
  EXPECT_EQ(clock_->currentPosition(), 0u);
  EXPECT_FALSE(clock_->hasPendingPositionChange());
  EXPECT_FALSE(clock_->postPendingPositionChange());
  EXPECT_TRUE(log.positionPosts.empty());

  clock_->doPlay(1);
  // Ten cycles of 512 frames make 5120, and they merge into a single pending change rather than
  // ten posts.
  for (int i = 0; i < 10; ++i) clock_->syncToAbsoluteTimeByDeltaTime(512);
  EXPECT_EQ(clock_->currentPosition(), 10u * 512u);
  // The audio thread posts nothing; the next tick announces the position once.
  EXPECT_TRUE(log.positionPosts.empty());
  EXPECT_EQ(clock_->doTimePoll(1), 0);
  ASSERT_EQ(log.positionPosts.size(), 1u);
  EXPECT_EQ(log.positionPosts[0], clock_.get());
  EXPECT_EQ(clock_->playbackPosition(), 10u * 512u);
  clock_->doTimePoll(2);
  EXPECT_EQ(log.positionPosts.size(), 1u) << "no move, no post";

  clock_->doStop(false);
  const uint64_t stoppedAt = clock_->currentPosition();
  clock_->syncToAbsoluteTimeByDeltaTime(512);
  EXPECT_EQ(clock_->currentPosition(), stoppedAt);
}

TEST_F(MasterTransportTest, SettingThePositionPostsAtOnce) {
  TransportLog log;
  clock_->setCurrentPosition(96000);
  ASSERT_EQ(log.positionPosts.size(), 1u);
  EXPECT_EQ(log.positionPosts[0], clock_.get());
  clock_->doGoTo(1000);
  EXPECT_EQ(log.positionPosts.size(), 2u);
  EXPECT_EQ(clock_->currentPosition(), 1000u);
}

// Each action is announced exactly once, with its real direction and flag.
TEST_F(MasterTransportTest, EachCommandIsAnnouncedOnce) {
  struct Case {
    const char* name;
    void (*act)(XMasterTransport&);
    // prm is the direction for a play and the go-back flag, 1 or 0, for a stop; state is 1 after a
    // play and 0 after a stop.
    int64_t cmd, prm, state;
  };
  // The cases run in order on one clock, so the second play comes while it is already playing and
  // the second stop while it is already stopped; both must still be announced.
  const Case cases[] = {
      {"play forward", [](XMasterTransport& t) { t.doPlay(1); }, kXMasterTransportPlayCmd, 1, 1},
      {"play backward", [](XMasterTransport& t) { t.doPlay(-1); }, kXMasterTransportPlayCmd, -1, 1},
      {"stop and go back", [](XMasterTransport& t) { t.doStop(true); }, kXMasterTransportStopCmd, 1, 0},
      {"stop in place", [](XMasterTransport& t) { t.doStop(false); }, kXMasterTransportStopCmd, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransportLog log;
    c.act(*clock_);
    std::vector<Announcement> mine = log.fromSender(clock_.get());
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].cmd, c.cmd);
    EXPECT_EQ(mine[0].prm, c.prm);
    EXPECT_EQ(mine[0].state, c.state);
  }
}

TEST_F(MasterTransportTest, AnnouncementCarriesThePositionInSeconds) {
  clock_->setCurrentPosition(72000);
  TransportLog log;
  // 72000 frames at 48000 Hz are 1.5 seconds, whatever the direction of play.
  clock_->doPlay(-1);
  ASSERT_EQ(log.announcements.size(), 1u);
  EXPECT_FLOAT_EQ(log.announcements[0].seconds, 1.5);

  // With a rate of zero the time is reported as 0.0, not as the infinity a plain division would
  // give. The second log starts empty, while the first one also receives this stop.
  clock_->setSampleRate(0.0);
  TransportLog zero;
  clock_->doStop(false);
  ASSERT_EQ(zero.announcements.size(), 1u);
  EXPECT_EQ(zero.announcements[0].seconds, 0.0);
}

// A follower in sync mode obeys the clock; one stop leaves it where its own
// rules say, not at frame 0.
TEST_F(MasterTransportTest, FollowerObeysPlayAndSingleStop) {
  // A follower follows the masters of its project; the clock is one of them.
  auto project = makeRef<XAudioProjectDocument>();
  auto follower = makeRef<XAudioTransportUser>(2);
  follower->setAudioProject(project);
  follower->setSampleRate(48000.0);
  follower->setSyncMode(1);
  follower->setCurrentPosition(1000);

  clock_->doPlay(1);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserPlaying);
  EXPECT_EQ(follower->playbackDirection(), 1);
  EXPECT_EQ(follower->lastStartPlayPosition(), 1000u);
  follower->setCurrentPosition(5000);  // its render moved on
  // The single stop takes the follower from 5000 back to its start at 1000. A further stop with
  // go-back on an already stopped transport goes to 0, which is how a doubled announcement would
  // show.
  clock_->doStop(true);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(follower->currentPosition(), 1000u) << "a second stop would have sent it to 0";

  clock_->doPlay(-1);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserPlaying) << "a backward play must not be followed by a stop";
  EXPECT_EQ(follower->playbackDirection(), -1);
  clock_->doStop(false);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserStopped);

  // Not following: nothing happens; nor for announcements of a non-clock.
  follower->setSyncMode(0);
  clock_->doPlay(1);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserStopped);
  clock_->doStop(false);
  // Following is on again before the other transport plays, so a sync mode of 0 cannot be what
  // keeps the follower stopped.
  follower->setSyncMode(1);
  auto other = makeRef<XAudioTransportUser>(2);
  other->doPlay(1);
  EXPECT_EQ(follower->playingState(), kXAudioTransportUserStopped);
  other->dispose();
  follower->dispose();
}

// The driver advances the clock from its own thread while the main thread
// plays, stops and ticks: nothing is lost while playing, nothing moves while
// stopped (run under the thread sanitizer too).
TEST_F(MasterTransportTest, AudioThreadAdvancesWhileMainThreadCommands) {
  std::atomic<bool> run{true};
  std::atomic<uint64_t> cycles{0};
  clock_->doPlay(1);
  // The lambda uses locals by reference, so the thread must be joined before they go away. An
  // ASSERT between here and the join could return early and destroy a joinable thread, which ends
  // the process.
  std::thread audio([&] {
    while (run.load()) {
      clock_->syncToAbsoluteTimeByDeltaTime(64);
      cycles.fetch_add(1);
    }
  });
  for (uint64_t i = 0; cycles.load() < 20000; ++i) {
    clock_->doTimePoll(i);
    if (i % 50 == 49) clock_->doPlay(1);
    std::this_thread::yield();
  }
  run.store(false);
  audio.join();
  EXPECT_GT(cycles.load(), 0u);
  // The position starts at 0 and each cycle adds 64, so a remainder would mean a torn or partial
  // update.
  EXPECT_EQ(clock_->currentPosition() % 64, 0u);
  clock_->doStop(false);
  const uint64_t stopped = clock_->currentPosition();
  std::thread after([&] {
    for (int i = 0; i < 1000; ++i) clock_->syncToAbsoluteTimeByDeltaTime(64);
  });
  after.join();
  EXPECT_EQ(clock_->currentPosition(), stopped);
}

TEST(TransportUserTest, PreRollAndStopRules) {
  auto t = makeRef<XAudioTransportUser>(2);
  t->setSampleRate(1000.0);  // the 2000 ms pre-roll is 2000 frames
  t->setPreRollON(true);
  EXPECT_EQ(t->preRollLength(), 2000u);

  t->setCurrentPosition(1500);
  // 1500 minus the 2000 frames of pre-roll would fall below zero, so playback starts at 0 while
  // 1500 is remembered as the start.
  t->doPlay(1);
  EXPECT_EQ(t->currentPosition(), 0u) << "a position inside the pre-roll starts at 0";
  EXPECT_EQ(t->lastStartPlayPosition(), 1500u);
  t->setCurrentPosition(1200);  // still inside the pre-roll
  t->doStop(false);
  EXPECT_EQ(t->currentPosition(), 1500u) << "a stop inside the pre-roll returns to the start";

  t->setPreRollON(false);
  t->doPlay(1);
  t->setCurrentPosition(4000);
  t->doStop(false);
  EXPECT_EQ(t->currentPosition(), 4000u);
  t->doStop(true);
  EXPECT_EQ(t->currentPosition(), 0u) << "go back while stopped goes to frame 0";

  // Neither value is a known state, so both are ignored and the stopped state stays.
  t->setPlayingState(7);
  t->setPlayingState(-1);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped);

  t->doPlay(1);
  NotificationCenter::defaultCenter().post("kXAudioDriverSampleRateWillChange");
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped);

  // The real-time side's state is adopted at the next tick.
  t->doPlay(1);
  t->setCurrentPlayingState(kXAudioTransportUserStopped);
  t->doTimePoll(1);
  EXPECT_EQ(t->playingState(), kXAudioTransportUserStopped);
  t->dispose();
}

}  // namespace
