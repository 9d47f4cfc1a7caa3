// Playing states, winding, the stop-return rules, the cycle wrap and
// following a master transport.
#include <gtest/gtest.h>

#include "editing/TransportTestSupport.h"
#include "editing/XMasterTransport.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioProjectDocument.h"

using brevtest::TestTransport;

namespace {

// Drives test transports through commands, either by direct calls or by notifications posted to
// the default notification center, and reads state and position back at once. Playing moves no
// position by itself here: the tests set positions by hand to stand for elapsed playback. The
// center is shared by the whole process, so observers are removed and the transports a test makes
// are disposed before it ends. The later tests turn to followers, which obey a master only if
// their project knows it, and to the position setters underneath.
struct Posted {
  // A borrowed pointer that keeps nothing alive; use it only while the sender exists.
  const CfObject* sender;
  int64_t cmd, prm;
};

// Records the play state announcements posted during its lifetime. The observer captures this, so
// a log must stay where it was built and not be copied or moved.
class PostLog {
public:
  PostLog() {
    NotificationCenter::defaultCenter().addObserver(
        this, kXMasterTransportPlayingStateChanged, nullptr, [this](const Notification& n) {
          // The casts are used unchecked, so while a log is alive each post under this name must
          // carry a dictionary with the sender, command and parameter keys. The follower test that
          // posts a bare number therefore keeps no log.
          auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
          auto num = [&](const char* k) { return dynamic_cast<CfNumber*>(d->objectForKey(k))->int64Value(); };
          posts.push_back({d->objectForKey(kXMasterTransportSenderKey), num(kXMasterTransportCmdKey),
                           num(kXMasterTransportPrmKey)});
        });
  }
  // The center outlives the log; without the removal a later post would call into a destroyed
  // object.
  ~PostLog() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  std::vector<Posted> posts;
};

}  // namespace

// The transition table: each command from each state.
TEST(TransportStateMachine, TransitionTable) {
  enum Cmd { Play, Stop, Pause, StartFF, StopFF, StartFB, StopFB, Scrub };
  // Both from and expect are playingState values: 0 stopped, 1 playing, 2 fast forward, 3 fast
  // backward, 4 scrubbing.
  struct Case {
    const char* name;
    int32_t from;
    Cmd cmd;
    int32_t expect;
  };
  // Reaching each start state: 0 as made, 1 play, 2 play+FF, 3 play+FB, 4 scrub.
  auto reach = [](TestTransport& t, int32_t s) {
    // Winding is ignored while stopped, so states 2 and 3 can only be reached through play.
    // Scrubbing starts directly from stopped.
    if (s == 1 || s == 2 || s == 3) t.doPlay(1);
    if (s == 2) t.doStartFastForward();
    if (s == 3) t.doStartFastBackward();
    if (s == 4) t.doAudioScrub();
  };
  const Case cases[] = {
      {"FF from stopped is ignored", 0, StartFF, 0},
      {"FF from play", 1, StartFF, 2},
      {"FF while FF ignored", 2, StartFF, 2},
      {"FF from FB", 3, StartFF, 2},
      {"FF from scrub", 4, StartFF, 2},
      {"FB from stopped ignored", 0, StartFB, 0},
      {"FB from FF", 2, StartFB, 3},
      {"FB while FB ignored", 3, StartFB, 3},
      {"stop FF returns to play", 2, StopFF, 1},
      {"stop FF ignored while playing", 1, StopFF, 1},
      {"stop FB returns to play", 3, StopFB, 1},
      {"stop FB ignored in FF", 2, StopFB, 2},
      {"scrub from anything", 2, Scrub, 4},
      {"pause while stopped", 0, Pause, 0},
      {"pause while scrubbing", 4, Pause, 0},
      {"play from FB", 3, Play, 1},
      {"stop from FF", 2, Stop, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = makeRef<TestTransport>();
    reach(*t, c.from);
    // Makes sure the row starts where it claims to; otherwise a row that expects a command to be
    // ignored could pass for the wrong reason.
    ASSERT_EQ(t->playingState(), c.from);
    switch (c.cmd) {
      case Play: t->doPlay(1); break;
      case Stop: t->doStop(false); break;
      case Pause: t->doPause(); break;
      case StartFF: t->doStartFastForward(); break;
      case StopFF: t->doStopFastForward(); break;
      case StartFB: t->doStartFastBackward(); break;
      case StopFB: t->doStopFastBackward(); break;
      case Scrub: t->doAudioScrub(); break;
    }
    EXPECT_EQ(t->playingState(), c.expect);
    // The two getters must agree after each command.
    EXPECT_EQ(t->currentPlayingState(), c.expect);
    t->dispose();
  }
}

TEST(TransportStateMachine, WindingRestoresDirectionAndTheLastInterruptedState) {
  auto t = makeRef<TestTransport>();
  PostLog log;
  t->doPlay(-1);
  t->doStartFastForward();
  // Fast forward turns the direction to 1 even from backward play, so the old -1 has to be
  // remembered for the stop.
  EXPECT_EQ(t->playbackDirection(), 1);
  t->doStopFastForward();
  EXPECT_EQ(t->playingState(), kXAudioTransportUserPlaying);
  EXPECT_EQ(t->playbackDirection(), -1) << "backward play resumes backward";

  // play -> FF -> FB: stopping FB goes back to FF, not to play.
  t->doPlay(1);
  t->doStartFastForward();
  // Fast backward interrupts fast forward here, so the state to return to is 2, although play was
  // the state before both.
  t->doStartFastBackward();
  t->doStopFastBackward();
  EXPECT_EQ(t->playingState(), kXAudioTransportUserFastForward);
  // Winding itself posts nothing; only play and stop do.
  for (const Posted& p : log.posts) EXPECT_TRUE(p.cmd == kXMasterTransportPlayCmd || p.cmd == kXMasterTransportStopCmd);
  t->dispose();
}

TEST(TransportStateMachine, PlayWrapsAtTheCycleEndBeforeThePreRoll) {
  auto t = makeRef<TestTransport>(100000);
  t->setAudioSelection(10000, 20000);  // cycle 10000..30000
  ASSERT_EQ(t->cycleMode(), kXAudioTransportUserCycleSelection);
  // The cycle end is exclusive: 30000 is already outside 10000..30000, so play wraps to 10000.
  t->setCurrentPosition(30000);
  t->doPlay(1);
  EXPECT_EQ(t->currentPosition(), 10000u);
  EXPECT_EQ(t->lastStartPlayPosition(), 30000u) << "the last start is taken before the wrap";
  t->doStop(false);

  t->cleanAudioSelection();
  t->setPreRollON(true);  // 2000 ms at 1 kHz
  // Without a selection the cycle is the whole source, 0..100000. The wrap gives 0, and taking off
  // 2000 frames of pre-roll must not go below 0.
  t->setCurrentPosition(100000);
  t->doPlay(1);
  EXPECT_EQ(t->currentPosition(), 0u) << "the end wraps to 0, which lies inside the pre-roll";
  t->doStop(false);
  // The pre-roll is 2000 frames, so play starts at 5000 - 2000 = 3000 while the last start stays
  // 5000. The stop comes at 3000, before that start, and so returns to 5000.
  t->setCurrentPosition(5000);
  t->doPlay(1);
  EXPECT_EQ(t->currentPosition(), 3000u);
  t->doStop(false);
  EXPECT_EQ(t->currentPosition(), 5000u) << "stopped inside the pre-roll: back to the last start";
  t->dispose();
}

TEST(TransportStateMachine, StopAndReturnRules) {
  auto t = makeRef<TestTransport>(100000);
  // The hook rounds down to hundreds, 4567 to 4500. It stays set for the whole test, so the later
  // positions are multiples of 100 that it leaves alone.
  t->snap = 100;
  t->setCurrentPosition(1000);
  t->doPlay(1);
  t->setCurrentPosition(4567);
  t->doStop(false);
  EXPECT_EQ(t->currentPosition(), 4500u) << "a stop in place goes through the auto-zero hook";
  t->doPlay(1);
  t->setCurrentPosition(9000);
  t->doReturnKey();  // playing: stop with the opposite of go-back (the default YES)
  EXPECT_EQ(t->currentPosition(), 9000u);
  t->doReturnKey();  // stopped: to the start
  EXPECT_EQ(t->currentPosition(), 0u);
  t->setCurrentPosition(2000);
  // The first press plays from 2000 and records it as the last start; the second stops with
  // go-back.
  t->doSpaceBarKey();
  t->setCurrentPosition(7000);
  t->doSpaceBarKey();
  EXPECT_EQ(t->currentPosition(), 2000u) << "the space bar returns to where play began";

  // The selection spans 30000..31000 and from here on bounds every position change.
  t->setAudioSelection(30000, 1000);
  t->doStop(true);
  EXPECT_EQ(t->currentPosition(), 30000u) << "go back while stopped: frame 0 clamped into the selection";
  t->doGoTo(50000);
  // 50000 is clamped to the selection's end, and the end itself is an allowed position.
  EXPECT_EQ(t->currentPosition(), 31000u);
  t->dispose();
}

TEST(TransportStateMachine, GoTosByMarkerIndexAndLoop) {
  auto t = makeRef<TestTransport>(100000);
  // The markers are added out of order on purpose: the index goes by position, not by insertion,
  // so 1 is 2000 and 2 is 5000. Index 0 is the start of the source.
  t->addGenericMarkerAt(5000);
  t->addGenericMarkerAt(2000);
  t->doGoToMarkerByIndex(2);
  EXPECT_EQ(t->currentPosition(), 5000u);
  EXPECT_EQ(t->lastStartPlayPosition(), 5000u);
  t->doGoToMarkerByIndex(3);
  EXPECT_EQ(t->currentPosition(), 5000u) << "no third marker";
  t->doGoToMarkerByIndex(1);
  EXPECT_EQ(t->currentPosition(), 2000u);
  t->doGoToMarkerByIndex(0);
  EXPECT_EQ(t->currentPosition(), 0u);
  // The play head sits exactly on a marker. Next and previous must look strictly beyond it, or the
  // position would never move on.
  t->setPlaybackPosition(2000);
  t->doGoToNextMarker();
  EXPECT_EQ(t->currentPosition(), 5000u);
  t->setPlaybackPosition(5000);
  t->doGoToPrevMarker();
  EXPECT_EQ(t->currentPosition(), 2000u);

  // The loop has its bounds, 40000 and 41000, but is switched off, so the go-to must wait for
  // setAudioLoopOn.
  t->setAudioLoop(false, 40000, 1000);
  t->doGoToLoopStart();
  EXPECT_EQ(t->currentPosition(), 2000u) << "loop off: nothing";
  t->setAudioLoopOn(true);
  t->doGoToLoopEnd();
  EXPECT_EQ(t->currentPosition(), 41000u);
  t->setCurrentPosition(7);
  t->doGoToStart();
  EXPECT_EQ(t->lastStartPlayPosition(), 0u);
  t->dispose();
}

TEST(TransportStateMachine, MaxPlaybackPositionFollowsTheCycle) {
  auto t = makeRef<TestTransport>(100000);
  // With the cycle off and no loop, the limit is the argument itself; with it on, the selection's
  // end at 1500 cuts 5000 down.
  t->setCycleON(false);
  t->setAudioSelection(1000, 500);
  EXPECT_EQ(t->maxPlaybackPosition(5000), 5000u);
  t->setCycleON(true);
  EXPECT_EQ(t->maxPlaybackPosition(5000), 1500u);
  t->setCycleON(false);
  t->cleanAudioSelection();
  // The loop ends at 200 + 300 = 500, which becomes the limit although the cycle is still off.
  t->setAudioLoop(true, 200, 300);
  EXPECT_EQ(t->cycleMode(), kXAudioTransportUserCycleLoop);
  EXPECT_EQ(t->maxPlaybackPosition(5000), 500u) << "cycle off but loop on in mode 1";
  t->dispose();
}

// A follower obeys all nine commands of a valid master and nothing else.
TEST(TransportFollower, ObeysEveryCommandOfAValidMasterOnly) {
  auto project = makeRef<XAudioProjectDocument>();
  auto master = makeRef<TestTransport>(100000);
  auto outsider = makeRef<TestTransport>(100000);
  // Only master is registered with the project; outsider is an equal transport that the project
  // does not know.
  project->setProjectMasterTransport(XProjectMasterTransportSlot::Mixer, master);
  auto f = makeRef<TestTransport>(100000);
  f->setAudioProject(project);
  // Sync mode 1 makes the transport listen to masters; the project set above decides which senders
  // count.
  f->setSyncMode(1);

  // Posts a command just as a master would announce it, with any sender, code and parameter. The
  // follower has handled it by the time post returns, which the checks right after each send
  // depend on.
  auto send = [&](XAudioTransportUser* sender, int32_t cmd, int64_t prm) {
    Ref<CfDictionary> d = CfDictionary::make();
    d->setObject(kXMasterTransportSenderKey, CfRef::retain(sender));
    d->setObject(kXMasterTransportCmdKey, CfNumber::fromInt64(cmd, CfNumberType::SInt32));
    d->setObject(kXMasterTransportPrmKey, CfNumber::fromInt64(prm));
    NotificationCenter::defaultCenter().post(kXMasterTransportPlayingStateChanged, d);
  };
  send(master.get(), kXMasterTransportGoToCmd, 3000);
  EXPECT_EQ(f->currentPosition(), 3000u);
  send(master.get(), kXMasterTransportPlayCmd, -1);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserPlaying);
  EXPECT_EQ(f->playbackDirection(), -1);
  send(master.get(), kXMasterTransportStartFFCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserFastForward);
  send(master.get(), kXMasterTransportStopFFCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserPlaying);
  send(master.get(), kXMasterTransportStartFBCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserFastBackward);
  send(master.get(), kXMasterTransportStopFBCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserPlaying);
  send(master.get(), kXMasterTransportScrubCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserScrubbing);
  send(master.get(), kXMasterTransportPauseCmd, 0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);
  // The follower still stands at 3000 after the go-to, so this play makes 3000 its last start.
  // Moving it to 9000 then gives the stop something to return from.
  send(master.get(), kXMasterTransportPlayCmd, 1);
  f->setCurrentPosition(9000);
  // 0x101 has the low byte 1, which means go back; the higher bits must not change that.
  send(master.get(), kXMasterTransportStopCmd, 0x101);  // only the low byte counts
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(f->currentPosition(), 3000u) << "stop with go-back returns to its own last start";
  send(master.get(), 99, 0);  // unknown code
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);

  // Not a master of the project, itself, a non-dictionary: nothing.
  send(outsider.get(), kXMasterTransportPlayCmd, 1);
  send(f.get(), kXMasterTransportPlayCmd, 1);
  NotificationCenter::defaultCenter().post(kXMasterTransportPlayingStateChanged, CfNumber::fromInt64(0));
  // One check covers all three posts: any of the two play commands obeyed would have left the
  // follower playing.
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);
  // Without a project nothing is a valid master.
  auto lone = makeRef<TestTransport>(100000);
  lone->setSyncMode(1);
  // The same post reaches both transports. The follower starts playing, which proves that the
  // command was valid and that only the missing project held the other one back.
  send(master.get(), kXMasterTransportPlayCmd, 1);
  EXPECT_EQ(lone->playingState(), kXAudioTransportUserStopped);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserPlaying);
  // Sync mode 0 ignores even the master; changing the mode stops.
  f->setSyncMode(0);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);
  send(master.get(), kXMasterTransportPlayCmd, 1);
  EXPECT_EQ(f->playingState(), kXAudioTransportUserStopped);
  for (auto* t : {master.get(), outsider.get(), f.get(), lone.get()}) t->dispose();
}

TEST(TransportFollower, TheApplicationClockIsAMasterOfEveryProject) {
  auto project = makeRef<XAudioProjectDocument>();
  // The slots are still empty here, and an empty slot must not match a null transport.
  EXPECT_FALSE(project->isProjectMasterTransport(nullptr));
  // The application clock was never put into a slot, yet it counts as a master.
  EXPECT_TRUE(project->isProjectMasterTransport(XMasterTransport::masterTransport().get()));
  auto player = makeRef<TestTransport>();
  EXPECT_FALSE(project->isProjectMasterTransport(player.get()));
  project->setProjectMasterTransport(XProjectMasterTransportSlot::AudioEditorCurrentPlayer, player);
  EXPECT_TRUE(project->isProjectMasterTransport(player.get()));
  // An empty reference clears the slot, and the former player loses its standing at once.
  project->setProjectMasterTransport(XProjectMasterTransportSlot::AudioEditorCurrentPlayer, {});
  EXPECT_FALSE(project->isProjectMasterTransport(player.get()));
  player->dispose();
}

// The real-time side's advance never overwrites a go-to made meanwhile.
TEST(TransportPosition, CompareAndSwapAdvanceLosesNoGoTo) {
  auto t = makeRef<TestTransport>();
  t->setCurrentPosition(1000);
  const uint64_t seen = t->currentPosition();
  t->setCurrentPosition(50000);  // the go-to lands between the read and the store
  // The store succeeds only if the position is still the one read before. It is 50000 and not
  // 1000, so nothing is written; a plain store would have put 1256 over the go-to.
  EXPECT_FALSE(t->advanceCurrentPosition(seen, 256));
  EXPECT_EQ(t->currentPosition(), 50000u);
  EXPECT_TRUE(t->advanceCurrentPosition(50000, 256));
  EXPECT_EQ(t->currentPosition(), 50256u);
  t->dispose();
}

// The base's setter is virtual: a base-class call reaches the override.
TEST(TransportPosition, BaseCallsReachTheClockAnnouncement) {
  auto clock = makeRef<XMasterTransport>();
  int posts = 0;
  // The counter's address serves as the observer's key, and the lambda writes to the counter, so
  // the observer has to be removed before the test returns.
  NotificationCenter::defaultCenter().addObserver(&posts, kXMasterTransportCurrentPosition, nullptr,
                                                  [&](const Notification&) { ++posts; });
  // Calling through the base reference is the point: with a setter that was not virtual, the
  // position would change without an announcement.
  XAudioGenerator& base = *clock;
  base.setCurrentPosition(1234);
  base.setPlaybackPosition(777);
  NotificationCenter::defaultCenter().removeObserversOf(&posts);
  // One post for each setter: setPlaybackPosition has to reach the override as well.
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(clock->currentPosition(), 777u);
  clock->dispose();
}
