// The master MIDI clock manager sending MIDI beat clock to a mido port.
#include <algorithm>

#include "midi/CXMIDIClockGenerator.h"
#include "platform/coremidi/MidiServices.h"
#include "midi/sds/SdsFixture.h"

using namespace brevtest;

namespace {

class BeatClockTest : public MidiJackTest {
protected:
  void SetUp() override {
    sdstest::guiApp();
    MidiJackTest::SetUp();
  }
  size_t ticks(int ms) {
    size_t n = 0;
    for (const auto& m : peer_->receive(100000, ms))
      if (m.size() == 1 && m[0] == 0xF8) ++n;
    return n;
  }
  double beats(CXMIDIClockGenerator& g) {
    AudioClockTime t;
    g.GetCurrentTime(kAudioClockTimeFormat_Beats, &t);
    return t.value;
  }
};

}  // namespace

TEST_F(BeatClockTest, TwentyFourTicksPerBeatUntilTheDestinationGoes) {
  startPeer();
  const int32_t index = destination();
  ASSERT_GT(index, 0);
  const MIDIEndpointRef endpoint = MidiServices::destination(static_cast<uint32_t>(index - 1));
  ASSERT_NE(endpoint, 0u);
  CXMIDIClockGenerator g;
  ASSERT_EQ(g.Initialize(120.0), 0);
  for (double tempo : {120.0, 180.0}) {
    g.SetCurrentBPM(tempo);
    ASSERT_EQ(g.AddMIDIReceiver(endpoint), 0);
    ASSERT_EQ(g.AddMIDIReceiver(endpoint), 0);  // once only
    EXPECT_EQ(g.midiReceivers().size(), 1u);
    const double b0 = beats(g);
    ASSERT_TRUE(spinUntil([&] { return beats(g) - b0 >= 6.0; })) << tempo;
    const double b1 = beats(g);
    ASSERT_EQ(g.RemoveMIDIReceiver(endpoint), 0);
    const double b2 = beats(g);
    const size_t got = ticks(1500);
    // The ticks of the beats between adding and removing: within one tick
    // above; below, the last ticks may still wait for the server's next
    // cycles on a busy machine (three ticks; 23 or 25 a beat would be nine
    // to thirteen off over these beats).
    EXPECT_GE(double(got), (b1 - b0) * 24.0 - 3.0) << tempo;
    EXPECT_LE(double(got), (b2 - b0) * 24.0 + 1.0) << tempo;
    EXPECT_GT(got, size_t(tempo / 60.0 * 24.0)) << tempo;
    // Gone: no more ticks.
    EXPECT_EQ(ticks(500), 0u) << tempo;
    EXPECT_TRUE(g.isClockRunning());
  }
}
