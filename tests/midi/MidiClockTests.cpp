// The tempo clock that follows the master transport, the platform clock
// under it, and the master MIDI clock manager without destinations.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/CTimePoller.h"
#include "editing/XMasterTransport.h"
#include "midi/CXMIDIClockGenerator.h"
#include "midi/XMIDIClockGenerator.h"
#include "platform/audiotoolbox/AudioClock.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Sleeps for at least ms, often longer, so the tests take lower bounds from the time slept and
// upper bounds from steadySeconds.
void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the generator's notifications.
struct ClockPosts {
  // The observers name no object, so posts are counted whichever generator sends them. The
  // handlers capture this, so the destructor has to take them out of the shared centre.
  ClockPosts() {
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, kXMIDIClockGeneratorDidStart, nullptr, [this](const Notification&) { ++started; });
    nc.addObserver(this, kXMIDIClockGeneratorDidStop, nullptr, [this](const Notification&) { ++stopped; });
    nc.addObserver(this, kXMIDIClockGeneratorCurrentBPM, nullptr, [this](const Notification&) { ++tempo; });
  }
  ~ClockPosts() { NotificationCenter::defaultCenter().removeObserversOf(this); }
  int started = 0, stopped = 0, tempo = 0;
};

double beatsOf(const XMIDIClockGenerator& g) { return g.currentTime(kAudioClockTimeFormat_Beats).value; }

}  // namespace

TEST(AudioClockTest, BeatsAccumulateAcrossTempoChanges) {
  AudioClock clock(48000.0);
  EXPECT_EQ(clock.setSyncMode(kAudioClockSyncMode_Internal), 0);
  EXPECT_NE(clock.setSyncMode(0x6D746320u), 0);
  AudioClockTime t;
  ASSERT_EQ(clock.setCurrentTempo(120.0), 0);
  // 2 s at 120 beats per minute is 2 * 120 / 60 = 4 beats, and 2 * 48000 = 96000 samples: both
  // formats read the same position.
  clock.setCurrentTime({kAudioClockTimeFormat_Seconds, 0, 2.0});
  clock.getCurrentTime(kAudioClockTimeFormat_Beats, &t);
  EXPECT_DOUBLE_EQ(t.value, 4.0);  // stopped: it stands still
  clock.getCurrentTime(kAudioClockTimeFormat_Samples, &t);
  EXPECT_DOUBLE_EQ(t.value, 96000.0);
  EXPECT_NE(clock.getCurrentTime(0x78787878u, &t), 0);

  const double t0 = steadySeconds();
  clock.start();
  sleepMs(200);
  // Beats run up so far must be kept at the old tempo, and only later time counted at the new one:
  // at least 4 + 0.2 * 2 + 0.2 * 1 = 4.6 beats. Rescaling the whole 2.4 s to 60 would give only
  // 2.4.
  clock.setCurrentTempo(60.0);
  // Taken after the tempo change, so the short gap between the two is counted at the faster tempo
  // and the upper bound holds. For the same reason t0 comes before the start and t2 after the
  // stop.
  const double t1 = steadySeconds();
  sleepMs(200);
  clock.stop();
  const double t2 = steadySeconds();
  clock.getCurrentTime(kAudioClockTimeFormat_Beats, &t);
  // At least the time slept at each tempo, at most the time measured.
  const double least = 4.0 + 0.2 * 2.0 + 0.2 * 1.0, most = 4.0 + (t1 - t0) * 2.0 + (t2 - t1) * 1.0;
  EXPECT_GE(t.value, least - 1e-9);
  EXPECT_LE(t.value, most + 1e-9);
  AudioClockTime again;
  sleepMs(50);
  clock.getCurrentTime(kAudioClockTimeFormat_Beats, &again);
  EXPECT_DOUBLE_EQ(again.value, t.value);
  EXPECT_NE(clock.setCurrentTempo(0.0), 0);
}

TEST(XMIDIClockGeneratorTest, FreshGeneratorAndTempoLimits) {
  ClockPosts posts;
  auto g = makeRef<XMIDIClockGenerator>();
  EXPECT_FALSE(g->isPlaying());
  EXPECT_DOUBLE_EQ(g->currentBPM(), 120.0);
  EXPECT_TRUE(g->hasClock());
  // Making the generator may already have posted a tempo, so only posts after this point are
  // counted.
  const int before = posts.tempo;
  struct Case {
    double in, stored;
  };
  // Tempos are held within 30 to 300: 20 becomes 30, 500 becomes 300, 133.3 stays. Each of the
  // three calls posts once, the limited ones too.
  for (const Case& c : {Case{20, 30}, Case{500, 300}, Case{133.3, 133.3}}) {
    g->setCurrentBPM(c.in);
    EXPECT_DOUBLE_EQ(g->currentBPM(), c.stored);
  }
  EXPECT_EQ(posts.tempo - before, 3);
  g->stop();
  EXPECT_EQ(posts.stopped, 0);
}

TEST(XMIDIClockGeneratorTest, FollowsTheMasterTransport) {
  ClockPosts posts;
  auto g = makeRef<XMIDIClockGenerator>();
  g->setCurrentBPM(90.0);  // stored while stopped, applied at the start
  Ref<XMasterTransport> master = XMasterTransport::masterTransport();
  master->setSampleRate(48000.0);
  master->setCurrentPosition(600000);  // 12.5 s
  const double t0 = steadySeconds();
  master->doPlay(1);
  const double t1 = steadySeconds();
  ASSERT_TRUE(g->isPlaying());
  EXPECT_EQ(posts.started, 1);
  const double p = 12.5;
  const double b0 = beatsOf(*g);
  // 12.5 s at 90 beats per minute is 12.5 * 1.5 = 18.75 beats. The clock is already running, so
  // the time since just before doPlay is added for the upper bound.
  EXPECT_GE(b0, p * 90.0 / 60.0 - 1e-6);
  EXPECT_LE(b0, p * 90.0 / 60.0 + (steadySeconds() - t0) * 1.5 + 1e-6);
  (void)t1;

  // A second start while running changes nothing.
  master->doPlay(1);
  EXPECT_EQ(posts.started, 1);

  const double s0 = steadySeconds();
  const double a = beatsOf(*g);
  sleepMs(300);
  const double b = beatsOf(*g);
  const double s1 = steadySeconds();
  EXPECT_GE(b - a, 0.3 * 1.5 - 1e-6);
  EXPECT_LE(b - a, (s1 - s0) * 1.5 + 1e-6);

  // Another transport user's announcement is ignored.
  auto other = makeRef<XMasterTransport>();
  other->setSampleRate(48000.0);
  other->doPlay(1);
  other->doStop(false);
  EXPECT_TRUE(g->isPlaying());
  other->dispose();

  master->doStop(false);
  EXPECT_FALSE(g->isPlaying());
  EXPECT_EQ(posts.stopped, 1);
  const double still = beatsOf(*g);
  sleepMs(50);
  EXPECT_DOUBLE_EQ(beatsOf(*g), still);
}

TEST(XMIDIClockGeneratorTest, SharedInstanceComesAndGoes) {
  XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
  Ref<XMIDIClockGenerator> first = XMIDIClockGenerator::sharedXMIDIClockGenerator();
  ASSERT_TRUE(first);
  // A second alloc replaces the shared instance. Holding first keeps the old object alive, so its
  // address cannot be reused and comparing the pointers means something.
  XMIDIClockGenerator::allocSharedXMIDIClockGenerator();
  EXPECT_NE(XMIDIClockGenerator::sharedXMIDIClockGenerator().get(), first.get());
  XMIDIClockGenerator::deallocSharedXMIDIClockGenerator();
  EXPECT_FALSE(XMIDIClockGenerator::sharedXMIDIClockGenerator());
}

// A reader on a render-like thread while the main thread starts, stops and
// changes the tempo: every answer is one the clock could give (run this
// under the thread sanitizer).
TEST(XMIDIClockGeneratorTest, RenderThreadReadsWhileTheMainThreadChanges) {
  auto g = makeRef<XMIDIClockGenerator>();
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::atomic<long> reads{0};
  std::thread render([&] {
    double last = -1.0;
    bool lastPlaying = false;
    while (!done.load()) {
      // These are three separate reads, not one snapshot: the main thread may change the clock
      // between them, so tempo and beats are each checked against their own limits.
      const bool playing = g->isPlaying();
      const double bpm = g->currentBPM();
      const double beats = g->currentTime(kAudioClockTimeFormat_Beats).value;
      if (bpm < 30.0 || bpm > 300.0 || beats < 0.0) ++bad;
      // Beats only go back when the main thread moves the position.
      if (playing && lastPlaying && beats + 1e-9 < last && beats > 0.5) ++bad;
      // Beats are compared only between two reads in a row that both saw it playing. A new start
      // can take them back to the beginning, which is why a drop ending at 0.5 beats or less is
      // not counted.
      last = beats;
      lastPlaying = playing;
      ++reads;
    }
  });
  for (int i = 0; i < 200; ++i) {
    g->setCurrentBPM(30.0 + i);
    // Starts fall on steps 0, 20 up to 180 and stops on 10, 30 up to 190, so each start meets a
    // stopped generator, and tempo changes reach it both playing and stopped.
    if (i % 20 == 0) g->start(60.0 + i, 0.0);
    if (i % 20 == 10) g->stop();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  done = true;
  render.join();
  g->stop();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_GT(reads.load(), 0);
}

TEST(CXMIDIClockGeneratorTest, TempoLimitsAndCommand) {
  CXMIDIClockGenerator bare;
  // A generator that is only constructed reports tempo 0 and answers kCXErrNilP for the time; the
  // master made below already runs at 120.
  EXPECT_DOUBLE_EQ(bare.GetCurrentBPM(), 0.0);
  AudioClockTime t;
  EXPECT_EQ(bare.GetCurrentTime(kAudioClockTimeFormat_Beats, &t), kCXErrNilP);
  EXPECT_EQ(bare.AddMIDIReceiver(5), 0);  // no list yet: nothing happens
  EXPECT_TRUE(bare.midiReceivers().empty());

  ASSERT_EQ(CTimePoller::CreateMasterMIDIClockGenerator(), 0);
  CXMIDIClockGenerator* first = CTimePoller::GetMasterMIDIClockGenerator();
  ASSERT_EQ(CTimePoller::CreateMasterMIDIClockGenerator(), 0);
  CXMIDIClockGenerator* g = CTimePoller::GetMasterMIDIClockGenerator();
  ASSERT_NE(g, nullptr);
  (void)first;
  EXPECT_TRUE(g->isClockRunning());
  EXPECT_DOUBLE_EQ(g->GetCurrentBPM(), 120.0);
  // SetCurrentBPM answers the tempo it replaces. The limits here are 30 to 200: 250 is stored as
  // 200 and 10 as 30, while -3 leaves the tempo as it was.
  EXPECT_DOUBLE_EQ(g->SetCurrentBPM(250.0), 120.0);
  EXPECT_DOUBLE_EQ(g->GetCurrentBPM(), 200.0);
  EXPECT_DOUBLE_EQ(g->SetCurrentBPM(-3.0), 200.0);
  EXPECT_DOUBLE_EQ(g->GetCurrentBPM(), 200.0);
  g->SetCurrentBPM(10.0);
  EXPECT_DOUBLE_EQ(g->GetCurrentBPM(), 30.0);
  EXPECT_EQ(g->GetCurrentTime(kAudioClockTimeFormat_Beats, &t), 0);
  EXPECT_EQ(g->GetCurrentTime(kAudioClockTimeFormat_Beats, nullptr), kCXErrNilP);

  double ninety = 90.0;
  // The command carries the address of a double in its integer parameter, so the variable must
  // live until the call returns.
  EXPECT_EQ(g->DoCommand(kCXMIDIClockGeneratorSetTempoCmd, reinterpret_cast<uint64_t>(&ninety)), 0);
  EXPECT_DOUBLE_EQ(g->GetCurrentBPM(), 90.0);
  EXPECT_EQ(g->RemoveMIDIReceiver(77), 0);
  EXPECT_EQ(CTimePoller::DisposeMasterMIDIClockGenerator(), 0);
  EXPECT_EQ(CTimePoller::GetMasterMIDIClockGenerator(), nullptr);

  // The time poller makes its master only through the hooks the MIDI layer installs.
  CTimePoller::InstallMIDIClockHooks({});
  EXPECT_EQ(CTimePoller::CreateMasterMIDIClockGenerator(), kCXErrNilP);
  EXPECT_EQ(CTimePoller::GetMasterMIDIClockGenerator(), nullptr);
  // Puts back the hooks emptied above; without them CreateMasterMIDIClockGenerator would go on
  // failing for the rest of the process.
  CXMIDIClockGenerator::InstallAsMasterClock();
  ASSERT_EQ(CTimePoller::CreateMasterMIDIClockGenerator(), 0);
  EXPECT_NE(CTimePoller::GetMasterMIDIClockGenerator(), nullptr);
  EXPECT_EQ(CTimePoller::DisposeMasterMIDIClockGenerator(), 0);
}
