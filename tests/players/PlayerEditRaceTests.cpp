// Sixteen players play on output bus 0 of the null device while the main
// thread cuts, pastes, undoes and marks them: the audio thread's buffers are
// its own, so the thread sanitizer has nothing to report. BREV_STRESS_SECONDS
// makes the run longer (a few seconds by default).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "editing/XAudioTransportUser.h"
#include "effects/NullDriverSupport.h"
#include "engine/XAudioOutputManager.h"
#include "players/PlayerEditTestSupport.h"

using namespace playertest;

namespace {

// The second argument is a length here, so range(100, 50) covers frames 100 to 149.
Ref<XAudioSelection> range(uint64_t start, uint64_t length) { return makeRef<XAudioSelection>(-1, start, length); }

class PlayerEditRace : public PlayerEditFixture {};

}  // namespace

TEST_F(PlayerEditRace, SixteenPlayersPlayWhileTheMainThreadEditsThem) {
  const char* env = std::getenv("BREV_STRESS_SECONDS");
  // atof gives 0 for text that is not a number; the loop then does not run and the check on the
  // rounds fails.
  const double seconds = env ? std::atof(env) : 3.0;
  fxtest::NullDriver null;
  ASSERT_TRUE(null.driver());
  ASSERT_TRUE(null.setOutputRate(44100));
  const std::string source = dir.file("tone.wav");
  ASSERT_EQ(sox("-n -r 44100 -c 2 -b 16 '" + source + "' synth 1 sine 440 sine 660 vol 0.5"), 0);
  Ref<XAudioOutputManager> bus = makeRef<XAudioOutputManager>(2, 8, 0);
  ASSERT_EQ(bus->signInAudioDriver(), 0);
  constexpr int kPlayers = 16;
  for (int i = 0; i < kPlayers; ++i) {
    // Every player gets its own copy of the tone, so no two of them edit the same file.
    const std::string copy = dir.file("tone" + std::to_string(i) + ".wav");
    ASSERT_EQ(sox("'" + source + "' '" + copy + "'"), 0);
    Ref<XAudioFilePlayer> p = playerOn(copy);
    ASSERT_TRUE(p);
    // The tone lasts one second; cycling keeps the players running for the whole test, as the
    // isPlaying() check at the end expects.
    p->setCycleON(true);
    p->addAudioOutputManager(bus);
    p->setIsON(true);
  }
  const uint64_t frames = players[0]->numOfFrames();
  ASSERT_EQ(null.driver()->doStart(), 0);
  for (auto& p : players) p->doPlay(1);

  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int rounds = 0;
  for (; std::chrono::steady_clock::now() < end; ++rounds) {
    XAudioFilePlayer& p = *players[size_t(rounds % kPlayers)];
    // The start stays below 22050 in a file of 44100 frames, so the copied range, the paste
    // position 8000 frames later and the cut fit in the file.
    const uint64_t at = uint64_t(rounds * 997) % (frames / 2);
    p.copy(range(at, 4000).get());
    ASSERT_EQ(p.pasteClipboard(at + 8000), 0);
    endEvent(p);
    ASSERT_EQ(p.cut(range(at + 100, 2500).get()), 0);
    endEvent(p);
    ASSERT_TRUE(p.addGenericMarkerAt(at + 50));
    endEvent(p);
    // 4000 frames pasted and 2500 cut leave 1500 more than before; the undo loop then has to
    // return to the exact first length.
    EXPECT_EQ(p.numOfFrames(), frames + 1500);
    while (p.undoManager()->canUndo()) ASSERT_TRUE(p.undoManager()->undo());
    EXPECT_EQ(p.numOfFrames(), frames);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The players take turns, so more than sixteen rounds means that each was edited at least once.
  EXPECT_GT(rounds, kPlayers);
  for (auto& p : players) {
    EXPECT_TRUE(p->isPlaying());
    p->doStop(false);
  }
  // The driver stops pulling audio before the bus is disposed.
  null.driver()->doStop();
  bus->dispose();
}
